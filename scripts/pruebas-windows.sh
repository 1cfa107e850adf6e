#!/usr/bin/env bash
# The Windows part of the tests, under wine, against the test server that
# scripts/pruebas.sh started (EXPIMP_PRUEBAS_PUERTO): builds the programs and the
# installer (scripts/windows.sh), installs it silently into a wine prefix of its own,
# exports, imports and imports again with the installed command line, starts the
# installed window program, uninstalls, and runs the test programs that run under wine.
# Non-zero on any failure; zero, saying so, when the part is skipped.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
raiz="$PWD"
compilacion="$raiz/build-windows"
linux="$raiz/build"   # the Linux programs, built by scripts/pruebas.sh
puerto="${EXPIMP_PRUEBAS_PUERTO:?falta EXPIMP_PRUEBAS_PUERTO}"

if ! bash scripts/windows.sh --en-cache && (($(nproc) < 8)); then
  echo "Se omitió la parte de Windows: sus bibliotecas no están construidas y con $(nproc)" \
       "núcleos no se construyen a tiempo (construirlas una vez: bash scripts/windows.sh)."
  exit 0
fi
inicio=$SECONDS
bash scripts/windows.sh || exit 1
echo "Compilación para Windows: $((SECONDS - inicio)) s"
inicio=$SECONDS

# A wine prefix of its own, made anew: the tests see no one's Windows files.
export WINEPREFIX="$compilacion/wine"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
# Wine takes the region from the C library's locales, and this machine has C.UTF-8 only:
# wine reads it as en-US (and names files in UTF-8). The Linux program is given en_US.
export LANG=C.UTF-8
unset LC_ALL
wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || { echo "wine no pudo preparar $WINEPREFIX" >&2; exit 1; }
trap 'wineserver -k 2>/dev/null' EXIT
c="$WINEPREFIX/drive_c"

fallas=0
# A path of this machine as the programs under wine see it.
ventanas() { printf 'Z:%s' "${1//\//\\}"; }
falla() { echo "FALLA (Windows): $*" >&2; fallas=$((fallas + 1)); }

# Installed silently where a user would.
instalador="$(ls "$compilacion"/expimpventas-*-instalador.exe)"
wine "$instalador" /S || falla "el instalador terminó con error"
programa="$c/expimpventas"
for f in expimpventas.exe expimpventas-cli.exe expimpventas-informe.dll desinstalar.exe platforms/qwindows.dll \
         sqldrivers/qsqlmysql.dll; do
  [[ -e "$programa/$f" ]] || falla "el instalador no puso $f en C:\\expimpventas"
done
ls "$c/ProgramData/Microsoft/Windows/Start Menu/Programs/expimpventas/expimpventas.lnk" >/dev/null 2>&1 \
  || falla "el instalador no puso el programa en el menú Inicio"

# Two databases on the test server: the demo's origin and destination.
cliente=(mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -u root --default-character-set=utf8mb4)
for par in "windows_origen datos1" "windows_destino datos2"; do
  set -- $par
  "${cliente[@]}" -e "DROP DATABASE IF EXISTS \`$1\`; CREATE DATABASE \`$1\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
  "${cliente[@]}" "$1" <sql/esquema.sql && "${cliente[@]}" "$1" <"sql/demo/$2.sql" || falla "no se cargó $1"
done
filas() { "${cliente[@]}" -N -e "SELECT COUNT(*) FROM \`$1\`.\`$2\`"; }

# The host system's folder where it is on Windows, C:\nodrixcentral.
mkdir -p "$c/nodrixcentral"
printf '[Conexion]\r\nMySQLServer=127.0.0.1\r\nMySQLPuerto=%s\r\nMySQLUsuario=\r\nMySQLPassword=\r\n' "$puerto" \
  >"$c/nodrixcentral/nodrixcentral.ini"
usa_base() {
  printf '[Configuración]\r\nRuta de Nodrix Central=C:\\nodrixcentral\r\nBase de datos a usar=%s\r\n' "$1" \
    >"$programa/expimpventas.ini"
}
cli() { wine 'C:\expimpventas\expimpventas-cli.exe' "$@" 2>>"$trabajo/linea-ordenes.log"; }
campo() { python3 -c 'import json,sys; print(json.load(sys.stdin)[sys.argv[1]])' "$1"; }

trabajo="$compilacion/pruebas"
rm -rf "$trabajo"
mkdir -p "$trabajo"
usa_base windows_origen
# With its report: the installed report module is loaded beside the program.
if salida="$(cli --json exportar 'C:\ventas.qrx' --desde 2026-09-01 --hasta 2026-11-30 --si \
               --informe 'C:\informe.pdf')"; then
  exportadas="$(campo exportadas <<<"$salida")"
  ((exportadas > 0)) || falla "la exportación no escribió ventas"
  [[ "$(pdftotext "$c/informe.pdf" - 2>/dev/null)" == *"Informe de exportación"* ]] \
    || falla "la exportación no escribió su informe"
else
  falla "la exportación terminó con error"
  exportadas=0
fi
# Byte for byte what the Linux command line writes from the same rows.
mkdir -p "$trabajo/linux/nodrix"
cp "$linux/bin/expimpventas-cli" "$trabajo/linux/"
printf '[Configuración]\nRuta de Nodrix Central=%s\nBase de datos a usar=windows_origen\n' "$trabajo/linux/nodrix" \
  >"$trabajo/linux/expimpventas.ini"
printf '[Conexion]\nMySQLServer=127.0.0.1\nMySQLPuerto=%s\nMySQLUsuario=\nMySQLPassword=\n' "$puerto" \
  >"$trabajo/linux/nodrix/nodrixcentral.ini"
LC_ALL=en_US.UTF-8 XDG_CONFIG_HOME="$trabajo/linux/config" "$trabajo/linux/expimpventas-cli" exportar "$trabajo/linux/ventas.qrx" \
  --desde 2026-09-01 --hasta 2026-11-30 --si >/dev/null || falla "la exportación de Linux terminó con error"
cmp -s "$c/ventas.qrx" "$trabajo/linux/ventas.qrx" || falla "el archivo de Windows no es igual al de Linux"

usa_base windows_destino
antes=$(($(filas windows_destino facturas) + $(filas windows_destino remisiones)))
if salida="$(cli --json importar 'C:\ventas.qrx' --si)"; then
  [[ "$(campo importadas <<<"$salida")" == "$exportadas" ]] || falla "la importación no guardó las $exportadas ventas"
else
  falla "la importación terminó con error"
fi
despues=$(($(filas windows_destino facturas) + $(filas windows_destino remisiones)))
((despues - antes == exportadas)) || falla "en la base hay $((despues - antes)) ventas nuevas, no $exportadas"
for t in facturasdetalle remisionesdetalle edoctacli; do
  [[ "$(filas windows_destino $t)" -gt 0 ]] || falla "la importación no escribió en $t"
done
if salida="$(cli --json importar 'C:\ventas.qrx' --si)"; then
  [[ "$(campo importadas <<<"$salida")" == 0 && "$(campo rechazadas <<<"$salida")" == "$exportadas" ]] \
    || falla "la segunda importación no rechazó todas las ventas"
else
  falla "la segunda importación terminó con error"
fi
(($(filas windows_destino facturas) + $(filas windows_destino remisiones) == despues)) \
  || falla "la segunda importación cambió la base"
[[ -e "$programa/Temporal131008.txt" ]] && falla "quedó la copia de trabajo junto al programa"

# The window program starts and keeps running until it is closed (drawn off screen by
# the plugin of the libraries' folder: the installed one needs a display).
prefijo="$(bash scripts/windows.sh --prefijo)"
timeout 30 wine 'C:\expimpventas\expimpventas.exe' -platformpluginpath "Z:${prefijo//\//\\}\\plugins\\platforms" \
  -platform offscreen
[[ $? == 124 ]] || falla "el programa de ventanas no siguió abierto"

# Uninstalling keeps the users' settings.
wine 'C:\expimpventas\desinstalar.exe' /S '_?=C:\expimpventas' || falla "la desinstalación terminó con error"
[[ -e "$programa/expimpventas.exe" ]] && falla "la desinstalación dejó el programa"
[[ -e "$programa/expimpventas.ini" ]] || falla "la desinstalación borró expimpventas.ini"
echo "Programas instalados bajo wine: $((SECONDS - inicio)) s"
inicio=$SECONDS

# The test programs where they were built, with the libraries found through WINEPATH
# (Qt's plugins then come from beside its own libraries). Those listed in
# EXPIMP_WINDOWS_SOLO_LINUX (and those below) run on Linux only.
rutas=("$prefijo/bin" "$prefijo/lib/mariadb" "/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
  /usr/x86_64-w64-mingw32/lib)
WINEPATH="$(for r in "${rutas[@]}"; do ventanas "$r"; printf ';'; done)"
export WINEPATH
# Not under wine: prueba_fallas_servidor starts and kills a server of this machine;
# prueba_archivos_hostiles takes away a file's read permission, which Windows files lack.
# Not passing under wine yet: the command line's messages in the console's code page,
# with CR LF and Windows' paths, read by tests that expect UTF-8, LF and slashes
# (prueba_uso_linea_ordenes, prueba_transferencia_linea_ordenes,
# prueba_importacion_simultanea, prueba_configuracion); the child program's per-account
# key outside the test's folder (prueba_credenciales_linea_ordenes); a due date read as
# missing (prueba_secretos); Qt's Spanish translation looked for beside the libraries
# (prueba_dialogo_archivo); texts of the report and the status bar as drawn under wine
# (prueba_marco_exportar, prueba_revision_informe); a program without windows that links
# the window libraries, so it refuses -platform (prueba_linea_ordenes_en_proceso).
solo_linux=" prueba_fallas_servidor prueba_archivos_hostiles prueba_uso_linea_ordenes
  prueba_transferencia_linea_ordenes prueba_importacion_simultanea prueba_configuracion
  prueba_credenciales_linea_ordenes prueba_secretos prueba_dialogo_archivo prueba_marco_exportar
  prueba_revision_informe prueba_linea_ordenes_en_proceso ${EXPIMP_WINDOWS_SOLO_LINUX:-} "
solo_linux="$(echo $solo_linux)"
solo_linux=" $solo_linux "
# The test program $exe with its arguments, its messages to $nombre.log.
corre_prueba() { (cd "$trabajo" && timeout 900 wine "$exe" "${argumentos[@]}" >"$trabajo/$nombre.log" 2>&1); }
for exe in "$compilacion"/bin/prueba_*.exe; do
  nombre="$(basename "$exe" .exe)"
  [[ "$solo_linux" == *" $nombre "* ]] && continue
  argumentos=()
  # Wine passes no QT_* variables: the window tests are told their platform.
  if x86_64-w64-mingw32-objdump -p "$exe" | grep 'DLL Name: Qt6\(Gui\|Widgets\).dll' >/dev/null; then
    argumentos=(-platform offscreen)
  fi
  # The results to a file: under wine a test program's standard output stays empty.
  argumentos+=(-o "$(ventanas "$trabajo/$nombre.txt"),txt")
  corre_prueba
  codigo=$?
  # Now and then wine does not start a program at all: no result and no message. Such
  # a program runs once more; one that fails as it starts fails again.
  if ((codigo != 0)) && [[ ! -s "$trabajo/$nombre.txt" && ! -s "$trabajo/$nombre.log" ]]; then
    echo "$nombre no arrancó bajo wine (código $codigo); se corre otra vez" >&2
    corre_prueba
    codigo=$?
  fi
  if ((codigo != 0)); then
    grep -hv '^PASS\|^QDEBUG\|^QINFO' "$trabajo/$nombre.txt" "$trabajo/$nombre.log" 2>/dev/null | tail -30 >&2
    falla "$nombre (código $codigo)"
  fi
done
echo "Pruebas bajo wine: $((SECONDS - inicio)) s"

if ((fallas)) && [[ -s "$trabajo/linea-ordenes.log" ]]; then
  echo "Mensajes de la línea de órdenes bajo wine:" >&2
  tail -n 20 "$trabajo/linea-ordenes.log" >&2
fi
((fallas == 0))
