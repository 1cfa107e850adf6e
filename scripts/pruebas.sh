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
trap 'bash "$raiz/scripts/servidor.sh" detener --datos "$datos" --puerto "$puerto" >/dev/null 2>&1' EXIT

export EXPIMP_PRUEBAS_PUERTO="$puerto"
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own key or settings.
export XDG_CONFIG_HOME="$compilacion/pruebas-config"
export HOME_PRUEBAS="$compilacion/pruebas-home"

resultado=0
(cd "$compilacion" && ctest --output-on-failure -j "$nucleos" --timeout 600) || resultado=1
exit $resultado
