#!/usr/bin/env bash
# Fuzzes the reading of transfer files with libFuzzer (clang).
#   scripts/fuzz.sh [SEGUNDOS]   default 60; new inputs go to build-fuzz/corpus,
#   crashes to build-fuzz/fallos (each one then belongs in tests/fuzz/corpus, where
#   the test fuzz_corpus_transferencia replays it). Non-zero on a crash.
#   EXPIMP_FUZZ_TRABAJOS: parallel jobs (default half the cores, at most 8).
#   A longer run, e.g. overnight: scripts/fuzz.sh 28800
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
segundos="${1:-60}"
compilacion="$raiz/build-fuzz"

bash "$raiz/scripts/instalar.sh"
CC=clang CXX=clang++ cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEXPIMP_FUZZ=ON -DEXPIMP_GUI=OFF >/dev/null
cmake --build "$compilacion" --target fuzz_transferencia

mkdir -p "$compilacion/corpus" "$compilacion/fallos"
nucleos="$(nproc 2>/dev/null || echo 2)"
trabajos="${EXPIMP_FUZZ_TRABAJOS:-$(( nucleos / 2 < 8 ? (nucleos / 2 > 0 ? nucleos / 2 : 1) : 8 ))}"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$compilacion/bin/fuzz_transferencia" -fork="$trabajos" -max_total_time="$segundos" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$compilacion/fallos/" -print_final_stats=1 \
  "$compilacion/corpus" "$raiz/tests/fuzz/corpus"
