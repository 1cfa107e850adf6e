#!/usr/bin/env bash
# Builds the Windows programs on Debian with mingw-w64 and Debian's packages only:
#   bash scripts/windows.sh              libraries (once), programs, folder and installer
#   bash scripts/windows.sh --en-cache   exit status 0 when the libraries are already built
#   bash scripts/windows.sh --prefijo    the folder of those libraries
# The Windows libraries (Qt, MariaDB's client library, libsodium) are built from Debian's
# source packages into a cache folder named by their versions, which later runs reuse:
# $EXPIMP_WINDOWS_CACHE (default /var/cache/expimpventas-windows).
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${EXPIMP_WINDOWS_CACHE:-/var/cache/expimpventas-windows}"
trabajos="${EXPIMP_WINDOWS_TRABAJOS:-8}"
triple=x86_64-w64-mingw32

# Debian source packages (bookworm). A new version gives a new cache folder; a library
# whose recipe changed (its revision below) is built again into the same folder.
qt_version=6.4.2+dfsg-10
mariadb_version=1:10.11.18-0+deb12u1
sodium_version=1.0.18-1+deb12u1
hechas=(.libsodium-1 .libmariadb-2 .qtbase-1)
clave="qt6-base_${qt_version}+mariadb_${mariadb_version#*:}+libsodium_${sodium_version}"
prefijo="$cache/$clave"
completas() {
  local h
  for h in "${hechas[@]}"; do [[ -e "$prefijo/$h" ]] || return 1; done
}

case "${1:-}" in
  --en-cache) completas; exit ;;
  --prefijo) echo "$prefijo"; exit ;;
esac

compilacion="$raiz/build-windows"
entrega="$compilacion/expimpventas"
toolchain="$raiz/cmake/mingw-w64.cmake"
export EXPIMP_WINDOWS_PREFIJO="$prefijo"

# apt-get source through a sources list and lists folder of our own: the machine's own
# apt configuration is left as it was.
fuentes="$cache/fuentes"
apt_propio() {
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  printf '%s\n' \
    'deb-src http://deb.debian.org/debian bookworm main' \
    'deb-src http://deb.debian.org/debian bookworm-updates main' >"$apt/sources.list"
  local opciones=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  "$@" "${opciones[@]}"
}

trae_fuente() {  # package version folder
  local paquete=$1 version=$2 carpeta=$3
  [[ -d "$fuentes/$carpeta" ]] && return
  mkdir -p "$fuentes"
  if ! (cd "$fuentes" && apt_propio apt-get source -q "$paquete=$version"); then
    apt_propio apt-get update -qq
    (cd "$fuentes" && apt_propio apt-get source -q "$paquete=$version")
  fi
}

construye_sodium() {
  [[ -e "$prefijo/${hechas[0]}" ]] && return
  trae_fuente libsodium "$sodium_version" "libsodium-${sodium_version%-*}"
  local obra="$cache/obra/libsodium"
  rm -rf "$obra"
  mkdir -p "$obra"
  cp -a "$fuentes/libsodium-${sodium_version%-*}/." "$obra"
  (
    cd "$obra"
    autoreconf -fi >/dev/null
    ./configure -q --host=$triple --prefix="$prefijo" --disable-static --enable-shared \
      CC=$triple-gcc-posix
    make -s -j "$trabajos"
    make -s install
  )
  touch "$prefijo/${hechas[0]}"
}

construye_mariadb() {
  [[ -e "$prefijo/${hechas[1]}" ]] && return
  local carpeta="mariadb-${mariadb_version#*:}"
  carpeta="${carpeta%-*}"
  trae_fuente mariadb "$mariadb_version" "$carpeta"
  local obra="$cache/obra/libmariadb"
  rm -rf "$obra"
  mkdir -p "$obra"
  cp -a "$fuentes/$carpeta/libmariadb" "$obra/fuente"
  # 3.3.19 sets the length of date and time results to 0 when they are bound and
  # after a NULL, and no longer back when a value is read: Qt's driver then reads
  # every date (or every one after a NULL) as invalid.
  patch -d "$obra/fuente" -p1 -s <"$raiz/scripts/windows/libmariadb-longitud-fechas.patch"
  # Authentication plugins inside the library: a loose plugin would be looked for at a
  # path of this machine.
  local plugins=() p
  for p in CLIENT_ED25519 CACHING_SHA2_PASSWORD SHA256_PASSWORD DIALOG MYSQL_CLEAR_PASSWORD \
           MYSQL_OLD_PASSWORD PVIO_NPIPE PVIO_SHMEM; do
    plugins+=("-DCLIENT_PLUGIN_$p=STATIC")
  done
  cmake -S "$obra/fuente" -B "$obra/build" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefijo" -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF \
    -DWITH_CURL=OFF -DCLIENT_PLUGIN_AUTH_GSSAPI_CLIENT=OFF \
    "${plugins[@]}" >/dev/null
  cmake --build "$obra/build" -j "$trabajos" >/dev/null
  cmake --install "$obra/build" >/dev/null
  # Windows' build installs no pkg-config file; the project finds the library by one.
  local version
  version="$(sed -n 's/^SET(CPACK_PACKAGE_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\))/\2/p' \
    "$obra/fuente/CMakeLists.txt" | paste -sd.)"
  mkdir -p "$prefijo/lib/pkgconfig"
  printf '%s\n' "prefix=$prefijo" 'libdir=${prefix}/lib/mariadb' 'includedir=${prefix}/include/mariadb' \
    'Name: libmariadb' 'Description: MariaDB Connector/C' "Version: $version" \
    'Libs: -L${libdir} -llibmariadb' 'Cflags: -I${includedir}' >"$prefijo/lib/pkgconfig/libmariadb.pc"
  touch "$prefijo/${hechas[1]}"
}

construye_qt() {
  [[ -e "$prefijo/${hechas[2]}" ]] && return
  local carpeta="qt6-base-${qt_version%-*}"
  trae_fuente qt6-base "$qt_version" "$carpeta"
  local obra="$cache/obra/qtbase"
  rm -rf "$obra"
  mkdir -p "$obra"
  # Only what the programs use. Debian's source lacks the tablet and accessibility
  # bridges of Windows; without Direct2D, DirectWrite 3 does not link.
  local sin=() f
  for f in dbus network xml printsupport sql_sqlite sql_odbc sql_psql sql_db2 sql_ibase \
           sql_oci concurrent tabletevent direct2d directwrite3 accessibility pkg_config \
           system_zlib system_pcre2 system_png system_jpeg system_harfbuzz system_freetype; do
    sin+=("-DFEATURE_$f=OFF")
  done
  PKG_CONFIG_LIBDIR=/nonexistent cmake -S "$fuentes/$carpeta" -B "$obra" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefijo" -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql_mysql=ON -DMySQL_INCLUDE_DIR="$prefijo/include/mariadb" \
    -DMySQL_LIBRARY="$prefijo/lib/mariadb/liblibmariadb.dll.a" \
    "${sin[@]}" >"$obra/configuracion.log"
  cmake --build "$obra" -j "$trabajos"
  cmake --install "$obra" >/dev/null
  touch "$prefijo/${hechas[2]}"
}

bibliotecas() {
  completas && return
  mkdir -p "$prefijo"
  local inicio=$SECONDS
  construye_sodium
  construye_mariadb
  construye_qt
  rm -rf "$cache/obra"
  echo "Bibliotecas de Windows construidas en $((SECONDS - inicio)) s: $prefijo"
}

# Both programs and the tests, against the libraries above only.
programas() {
  local inicio=$SECONDS
  export PKG_CONFIG_LIBDIR="$prefijo/lib/pkgconfig"
  cmake -S "$raiz" -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >/dev/null
  cmake --build "$compilacion" -j "$trabajos"
  echo "Programas de Windows compilados en $((SECONDS - inicio)) s"
}

# The DLLs a program or library names that are ours to ship (not Windows' own); the
# compiler's folder is asked only once the compiler is installed.
copia_dependencias() {
  local pendientes=("$@") archivo dll carpeta
  local carpetas_dll=("$prefijo/bin" "$prefijo/lib/mariadb" "/usr/lib/gcc/$triple/$(
    $triple-gcc-posix -dumpversion)" "/usr/$triple/lib")
  while ((${#pendientes[@]})); do
    archivo=${pendientes[0]}
    pendientes=("${pendientes[@]:1}")
    for dll in $($triple-objdump -p "$archivo" | sed -n 's/^\s*DLL Name: //p'); do
      [[ -e "$entrega/$dll" ]] && continue
      for carpeta in "${carpetas_dll[@]}"; do
        if [[ -e "$carpeta/$dll" ]]; then
          cp "$carpeta/$dll" "$entrega/"
          pendientes+=("$entrega/$dll")
          break
        fi
      done
    done
  done
}

# The folder to ship: the programs, what they load, stripped.
entrega_programas() {
  rm -rf "$entrega"
  mkdir -p "$entrega"/{platforms,sqldrivers,styles,translations}
  # The command line's PDF report is a module of its own, loaded beside it.
  cp "$compilacion/bin/expimpventas.exe" "$compilacion/bin/expimpventas-cli.exe" \
     "$compilacion/bin/expimpventas-informe.dll" "$compilacion/bin/expimpventas.txt" "$entrega/"
  cp "$prefijo/plugins/platforms/qwindows.dll" "$entrega/platforms/"
  cp "$prefijo/plugins/sqldrivers/qsqlmysql.dll" "$entrega/sqldrivers/"
  cp "$prefijo/plugins/styles/qwindowsvistastyle.dll" "$entrega/styles/"
  cp /usr/share/qt6/translations/qtbase_es.qm "$entrega/translations/"
  # Qt looks for its plugins and translations here, never at this machine's paths.
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$entrega/qt.conf"
  copia_dependencias "$entrega"/*.exe "$entrega"/*.dll "$entrega"/*/*.dll
  find "$entrega" -name '*.exe' -o -name '*.dll' | xargs $triple-strip --strip-unneeded
}

instalador() {
  local version lista="$compilacion/desinstalacion.nsh"
  version="$(sed -n 's/^project(expimpventas VERSION \([0-9.]*\).*/\1/p' "$raiz/CMakeLists.txt")"
  salida="$compilacion/expimpventas-$version-instalador.exe"
  # The uninstaller removes exactly the shipped files, folders last.
  (
    cd "$entrega"
    find . -type f | sed 's#^\./##; s#/#\\#g; s#.*#  Delete "$INSTDIR\\&"#'
    find . -mindepth 1 -depth -type d | sed 's#^\./##; s#/#\\#g; s#.*#  RMDir "$INSTDIR\\&"#'
  ) >"$lista"
  makensis -V2 -DVERSION="$version" -DENTREGA="$entrega" -DARCHIVOS="$lista" -DSALIDA="$salida" \
    "$raiz/scripts/windows/instalador.nsi"
  echo "Instalador: $salida"
}

bash "$raiz/scripts/instalar.sh" --windows
bibliotecas
programas
entrega_programas
instalador
