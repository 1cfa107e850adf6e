#!/usr/bin/env bash
# Installs, builds and runs every test against a private MariaDB server of its own
# (own data folder and port, so a running demo is untouched). Non-zero on any failure.
set -uo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
puerto="${EXPIMP_PRUEBAS_PUERTO:-33071}"
datos="$raiz/.mariadb/pruebas"
compilacion="$raiz/build"
nucleos="$(nproc 2>/dev/null || echo 2)"

bash scripts/instalar.sh || exit 1

cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$compilacion" -j "$nucleos" || exit 1

# A fresh server for every run: no state carried over from an earlier one.
bash scripts/servidor.sh detener --datos "$datos" --puerto "$puerto" >/dev/null 2>&1 || true
rm -rf "$datos"
bash scripts/servidor.sh iniciar --datos "$datos" --puerto "$puerto" || exit 1
# At the end, the shared server and any server of its own that a test crashed out of.
detiene_servidores() {
  bash "$raiz/scripts/servidor.sh" detener --datos "$datos" --puerto "$puerto" >/dev/null 2>&1
  local pid
  for pid in $(find "$compilacion" "$raiz/build-san" -name mariadb.pid 2>/dev/null); do
    bash "$raiz/scripts/servidor.sh" detener --datos "$(dirname "$pid")" >/dev/null 2>&1
  done
}
trap detiene_servidores EXIT

export EXPIMP_PRUEBAS_PUERTO="$puerto"
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own key or settings.
export XDG_CONFIG_HOME="$compilacion/pruebas-config"

resultado=0
(cd "$compilacion" && ctest --output-on-failure -j "$nucleos" --timeout 600) || resultado=1

# Second pass: the core and its tests (no widgets) under AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer, against the same server. Every report goes to a file
# of its own, so a report from a child process (the command line run by a test) is
# caught even when the test itself passed.
sanitizada="$raiz/build-san"
informes="$sanitizada/informes-sanitizador"
if cmake -S . -B "$sanitizada" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DEXPIMP_SANITIZE=ON -DEXPIMP_GUI=OFF >/dev/null \
   && cmake --build "$sanitizada" -j "$nucleos"; then
  rm -rf "$informes"
  mkdir -p "$informes"
  (
    cd "$sanitizada"
    export ASAN_OPTIONS="detect_leaks=1:log_path=$informes/asan:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$informes/ubsan"
    ctest --output-on-failure -j "$nucleos" --timeout 900
  ) || resultado=1
  if compgen -G "$informes/*" >/dev/null; then
    echo "Informes del sanitizador:" >&2
    cat "$informes"/* >&2
    resultado=1
  fi
else
  resultado=1
fi

# A bounded fuzzing run of the transfer file reader; a crash fails the command.
mkdir -p "$raiz/build-fuzz"
registroFuzz="$raiz/build-fuzz/fuzz.log"
if bash scripts/fuzz.sh "${EXPIMP_PRUEBAS_FUZZ_SEGUNDOS:-60}" >"$registroFuzz" 2>&1; then
  grep -E '^#[0-9]+: ' "$registroFuzz" | tail -1 || true
  echo "Corpus: $(find "$raiz/build-fuzz/corpus" -type f | wc -l) archivos"
else
  tail -60 "$registroFuzz" >&2
  resultado=1
fi
# The Windows programs, built with mingw-w64 and tested under wine against the same server.
bash scripts/pruebas-windows.sh || resultado=1
exit $resultado
