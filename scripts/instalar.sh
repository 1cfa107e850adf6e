#!/usr/bin/env bash
# Installs the Debian packages the project needs; only what is missing.
set -euo pipefail

paquetes=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libgl-dev
  mariadb-server mariadb-client
  libsodium-dev libmariadb-dev libjemalloc-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core qt6-translations-l10n
  poppler-utils
)
case "${1:-}" in
  --bench) paquetes+=(hyperfine time) ;;
  # The Windows programs: cross-compilers, installer maker, wine to test them, and
  # what building Debian's source packages takes.
  --windows) paquetes+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                        wine wine64 nsis dpkg-dev autoconf automake libtool make patch) ;;
esac

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltan+=("$p")
  fi
done
if ((${#faltan[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
echo "Instalando: ${faltan[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# The package scripts must not start the system's own database server.
politica=/usr/sbin/policy-rc.d
creada=0
if [[ ! -e $politica ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee $politica >/dev/null
  "${sudo_cmd[@]}" chmod +x $politica
  creada=1
fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${faltan[@]}"
if ((creada)); then
  "${sudo_cmd[@]}" rm -f $politica
fi
