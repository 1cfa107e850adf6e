#!/usr/bin/env bash
# Speed and memory of the export and the import, side by side with the server's own
# tools. One command: installs what is missing, builds Release, starts a private
# server, generates the sales, times everything and prints one table.
#
#   bash bench/corre.sh [N ...]          sizes to measure (default 1000 10000 50000 200000)
#   bash bench/corre.sh --humo           N=50, one run, small files: checks that every step works
#
# Options:
#   --corridas R      runs per figure, the median is kept (default 3)
#   --bin CARPETA     use the programs already built there (no build)
#   --servidor-pruebas  use the test server on EXPIMP_PRUEBAS_PUERTO (default 33071)
#                     instead of starting the benchmark server; its databases are dropped at the end
# Environment: BENCH_PUERTO (33081), BENCH_DATOS (.mariadb/bench), BENCH_REPARA_MB (200),
#   BENCH_HISTORIAL_VENTAS (2000), BENCH_MOVIMIENTOS (10000), BENCH_SEMILLA (20240131).
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

humo=0
corridas=3
bin=""
servidor_pruebas=0
tamanos=()
while (($#)); do
  case "$1" in
    --humo) humo=1; shift ;;
    --corridas) corridas="$2"; shift 2 ;;
    --bin) bin="$2"; shift 2 ;;
    --servidor-pruebas) servidor_pruebas=1; shift ;;
    -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    [0-9]*) tamanos+=("$1"); shift ;;
    *) echo "Argumento desconocido: $1" >&2; exit 2 ;;
  esac
done

repara_mb="${BENCH_REPARA_MB:-200}"
historial_ventas="${BENCH_HISTORIAL_VENTAS:-2000}"
movimientos="${BENCH_MOVIMIENTOS:-10000}"
semilla="${BENCH_SEMILLA:-20240131}"
if ((humo)); then
  ((${#tamanos[@]})) || tamanos=(50)
  corridas=1
  repara_mb=2
  historial_ventas=50
fi
((${#tamanos[@]})) || tamanos=(1000 10000 50000 200000)

# --- Tools -------------------------------------------------------------------------
if [[ ! -x /usr/bin/time ]] || ! command -v mariadb-dump >/dev/null || ! command -v python3 >/dev/null; then
  if ((servidor_pruebas)); then
    echo "Faltan /usr/bin/time, mariadb-dump o python3: bash scripts/instalar.sh --bench" >&2
    exit 1
  fi
  bash scripts/instalar.sh --bench
fi

# --- Build -------------------------------------------------------------------------
if [[ -z $bin ]]; then
  compilacion="$raiz/build-bench"
  cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEXPIMP_BENCH=ON -DEXPIMP_GUI=OFF >/dev/null
  cmake --build "$compilacion" --target expimpventas-cli repara_bench -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
  bin="$compilacion/bin"
fi
bin="$(cd "$bin" && pwd)"
cli="$bin/expimpventas-cli"
repara="$bin/repara_bench"

# --- Server ------------------------------------------------------------------------
if ((servidor_pruebas)); then
  puerto="${EXPIMP_PRUEBAS_PUERTO:-33071}"
  prefijo="humo$$"
else
  puerto="${BENCH_PUERTO:-33081}"
  bash scripts/servidor.sh iniciar --datos "${BENCH_DATOS:-$raiz/.mariadb/bench}" --puerto "$puerto" >/dev/null
  prefijo="bench"
fi
sql=(mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -u root --default-character-set=utf8mb4)
sql_local=("${sql[@]}" --local-infile=1)
volcado=(mariadb-dump --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -u root
         --default-character-set=utf8mb4 --no-create-info --skip-triggers --single-transaction)

# --- Work folder, configuration ----------------------------------------------------
trabajo="$(mktemp -d "${TMPDIR:-/tmp}/expimp-bench.XXXXXX")"
bases=()
limpia() {
  if ((servidor_pruebas)); then
    for b in "${bases[@]}"; do "${sql[@]}" -e "DROP DATABASE IF EXISTS \`$b\`" 2>/dev/null || true; done
  fi
  rm -rf "$trabajo"
}
trap limpia EXIT

# The encryption key and the host settings store live in the work folder only.
export XDG_CONFIG_HOME="$trabajo/config"
export LC_ALL=C.UTF-8
mkdir -p "$trabajo/nodrix" "$trabajo/programa" "$XDG_CONFIG_HOME"
# The import keeps its working copy beside the program: a copy of its own here, so
# that another run or a test with the same build is never in the way.
cp "$cli" "$trabajo/programa/"
cli="$trabajo/programa/$(basename "$cli")"
printf '[Conexion]\nMySQLServer=127.0.0.1\nMySQLPuerto=%s\n' "$puerto" >"$trabajo/nodrix/nodrixcentral.ini"

# ini BASE: the program's INI file for that database.
ini() {
  local archivo="$trabajo/$1.ini"
  printf '[Configuración]\nRuta de Nodrix Central=%s\nBase de datos a usar=%s\n' "$trabajo/nodrix" "$1" >"$archivo"
  echo "$archivo"
}

# base_nueva NOMBRE: an empty database with the host schema.
base_nueva() {
  bases+=("$1")
  "${sql[@]}" -e "DROP DATABASE IF EXISTS \`$1\`; CREATE DATABASE \`$1\`"
  "${sql[@]}" "$1" <sql/esquema.sql
}

falla() {
  echo "ERROR: $*" >&2
  exit 1
}

# corre CMD...: runs CMD, its standard output to $trabajo/salida and its errors to
# $trabajo/errores; a failure stops the benchmark with them.
corre() {
  if ! "$@" >"$trabajo/salida" 2>"$trabajo/errores"; then
    cat "$trabajo/errores" >&2
    falla "falló: $*"
  fi
}

# cronometra RESULTADO CMD...: runs CMD, appends its wall time in seconds to RESULTADO.
# CMD goes through corre.
cronometra() {
  local destino="$1"; shift
  local inicio fin
  inicio=$(date +%s.%N)
  corre "$@"
  fin=$(date +%s.%N)
  echo "$inicio $fin" | awk '{printf "%.6f\n", $2 - $1}' >>"$destino"
}

mediana() {
  sort -g "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# Results, one "clave valor" per line; the table is printed from them at the end.
resultados="$trabajo/resultados"
: >"$resultados"
anota() { echo "$1 $2" >>"$resultados"; }

desde=2023-01-01
hasta=2024-12-31

# exporta BASE ARCHIVO MUESTRAS [argumentos...]: one timed export of the sales of BASE.
exporta() {
  local base="$1" archivo="$2" muestras="$3"; shift 3
  rm -f "$archivo"
  cronometra "$muestras" "$cli" --ini "$(ini "$base")" exportar "$archivo" --desde $desde --hasta $hasta --si "$@"
}

# importa BASE_DESTINO ARCHIVO MUESTRAS ESPERADAS [PREPARA]: one timed import with posting
# into a fresh destination (PREPARA, if given, fills it first, untimed).
importa() {
  local destino="$1" archivo="$2" muestras="$3" esperadas="$4" prepara="${5:-}"
  base_nueva "$destino"
  [[ -z $prepara ]] || "${sql[@]}" "$destino" <"$prepara"
  cronometra "$muestras" "$cli" --ini "$(ini "$destino")" --json importar "$archivo" --si
  comprueba_importadas "$archivo" "$esperadas"
}

# memoria BASE_DESTINO ARCHIVO ESPERADAS: the peak memory (kB) of one more import into a
# fresh destination. Untimed: the wrapper that measures it costs a process start, which
# the timed runs leave out as their baselines do.
memoria() {
  local destino="$1" archivo="$2" esperadas="$3"
  base_nueva "$destino"
  corre /usr/bin/time -f '%M' -o "$trabajo/rss" "$cli" --ini "$(ini "$destino")" --json importar "$archivo" --si
  comprueba_importadas "$archivo" "$esperadas"
  cat "$trabajo/rss"
}

# comprueba_importadas ARCHIVO ESPERADAS: the last import's JSON counts them all.
comprueba_importadas() {
  local importadas
  importadas=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["importadas"])' "$trabajo/salida")
  [[ $importadas == "$2" ]] || falla "se importaron $importadas de $2 ventas de $1"
}

# vuelca_ventas BASE ARCHIVO: the server's own dump of the rows the export writes, the
# headers of the date range and their lines.
vuelca_ventas() {
  local tabla
  for tabla in facturas remisiones; do
    "${volcado[@]}" --where "Id IN (SELECT Id FROM $tabla WHERE Fecha BETWEEN '$desde' AND '$hasta')" \
      "$1" "$tabla" "${tabla}detalle" >>"$2"
  done
}

# carga_volcado BASE ARCHIVO
carga_volcado() {
  "${sql[@]}" "$1" <"$2"
}

# Tables of the import's result, as the dump and LOAD DATA load them; the counters
# row already exists in a fresh schema, so it is replaced.
tablas_resultado=(facturas facturasdetalle remisiones remisionesdetalle clientes edoctacli cxc anexopagosctes saldoscli)

# vuelca_texto BASE CARPETA: every table of the result as the server's own text file
# for LOAD DATA (tab-separated, \N for NULL), written by the server in CARPETA.
vuelca_texto() {
  local tabla
  mkdir -p "$2"
  for tabla in "${tablas_resultado[@]}" contadores; do
    "${sql[@]}" "$1" -e "SELECT * INTO OUTFILE '$2/$tabla.txt' CHARACTER SET utf8mb4 FROM \`$tabla\`"
  done
}

# ordenes_carga_local CARPETA: the statements that load those files from the client,
# with the same session settings as a mariadb-dump file.
ordenes_carga_local() {
  local tabla
  echo "SET UNIQUE_CHECKS=0; SET FOREIGN_KEY_CHECKS=0;"
  for tabla in "${tablas_resultado[@]}"; do
    echo "LOAD DATA LOCAL INFILE '$1/$tabla.txt' INTO TABLE \`$tabla\` CHARACTER SET utf8mb4;"
  done
  echo "LOAD DATA LOCAL INFILE '$1/contadores.txt' REPLACE INTO TABLE contadores CHARACTER SET utf8mb4;"
}

filas() {
  "${sql[@]}" -N -e "SELECT COUNT(*) FROM \`$2\`" "$1"
}

cuenta_ventas() {
  # Header records of a transfer file: lines that start with the item "M".
  grep -c -a '^"M",' "$1" || true
}

echo "Servidor 127.0.0.1:$puerto; programas en $bin; $corridas corrida(s) por cifra." >&2

# --- Export and import at every size ---------------------------------------------------
for n in "${tamanos[@]}"; do
  echo "N=$n: generando ventas..." >&2
  origen="${prefijo}_origen_$n"
  base_nueva "$origen"
  python3 bench/genera_ventas.py ventas --ventas "$n" --semilla "$semilla" | "${sql[@]}" "$origen"

  # Every figure and its baseline take turns in each run, so that both see the same
  # load of the (shared) machine.
  echo "N=$n: exportación y mariadb-dump..." >&2
  archivo="$trabajo/ventas_$n.qrx"
  for _ in $(seq "$corridas"); do
    exporta "$origen" "$archivo" "$trabajo/exporta_$n"
    rm -f "$trabajo/volcado_$n.sql"
    cronometra "$trabajo/volcado_$n" vuelca_ventas "$origen" "$trabajo/volcado_$n.sql"
  done
  [[ $(cuenta_ventas "$archivo") == "$n" ]] || falla "el archivo $archivo no tiene $n ventas"
  anota "exporta_$n" "$(mediana "$trabajo/exporta_$n")"
  anota "volcado_$n" "$(mediana "$trabajo/volcado_$n")"

  echo "N=$n: importación, carga con mariadb y LOAD DATA..." >&2
  destino="${prefijo}_destino_$n"
  carga="$trabajo/carga_$n.sql"
  textos="$trabajo/textos_$n"
  for corrida in $(seq "$corridas"); do
    importa "$destino" "$archivo" "$trabajo/importa_$n" "$n"
    if ((corrida == 1)); then
      # The rows the import left, as the server's own dump and as text files for
      # LOAD DATA LOCAL INFILE, the server's fastest load; both into an empty schema.
      "${volcado[@]}" "$destino" "${tablas_resultado[@]}" >"$carga"
      "${volcado[@]}" --replace "$destino" contadores >>"$carga"
      vuelca_texto "$destino" "$textos"
      ordenes_carga_local "$textos" >"$trabajo/carga_local_$n.sql"
    fi
    base_nueva "${prefijo}_carga"
    cronometra "$trabajo/carga_$n" carga_volcado "${prefijo}_carga" "$carga"
    base_nueva "${prefijo}_carga_local"
    cronometra "$trabajo/local_$n" "${sql_local[@]}" "${prefijo}_carga_local" -e "source $trabajo/carga_local_$n.sql"
  done
  for tabla in "${tablas_resultado[@]}"; do
    [[ $(filas "$destino" $tabla) == $(filas "${prefijo}_carga" $tabla) ]] \
      || falla "la carga de la base no dejó en $tabla las filas de la importación"
    [[ $(filas "$destino" $tabla) == $(filas "${prefijo}_carga_local" $tabla) ]] \
      || falla "LOAD DATA no dejó en $tabla las filas de la importación"
  done
  rm -rf "$textos" "$carga"
  anota "importa_$n" "$(mediana "$trabajo/importa_$n")"
  rss=$(memoria "$destino" "$archivo" "$n")
  anota "rss_$n" "$rss"
  anota "carga_$n" "$(mediana "$trabajo/carga_$n")"
  anota "local_$n" "$(mediana "$trabajo/local_$n")"
done

# --- A customer with a long statement ------------------------------------------------
echo "Cliente con $movimientos movimientos: $historial_ventas ventas..." >&2
origen="${prefijo}_origen_historial"
base_nueva "$origen"
python3 bench/genera_ventas.py ventas --ventas "$historial_ventas" --clientes 1 --prefijo H --semilla "$semilla" \
  | "${sql[@]}" "$origen"
archivo="$trabajo/historial.qrx"
exporta "$origen" "$archivo" "$trabajo/exporta_historial"
python3 bench/genera_ventas.py historial --cliente H00001 --movimientos "$movimientos" --semilla "$semilla" \
  >"$trabajo/historial.sql"
for _ in $(seq "$corridas"); do
  importa "${prefijo}_destino_historial" "$archivo" "$trabajo/nuevo" "$historial_ventas"
  importa "${prefijo}_destino_historial" "$archivo" "$trabajo/historial" "$historial_ventas" "$trabajo/historial.sql"
done
[[ $("${sql[@]}" -N -e "SELECT COUNT(*) FROM edoctacli WHERE Clave='H00001'" "${prefijo}_destino_historial") -gt $movimientos ]] \
  || falla "el cliente con historial no recibió los movimientos"
anota "ventas_historial" "$historial_ventas"
anota "movimientos" "$movimientos"
anota "importa_nuevo" "$(mediana "$trabajo/nuevo")"
anota "importa_historial" "$(mediana "$trabajo/historial")"

# --- Quote repair of a large copy ----------------------------------------------------
echo "Reparación de comillas de una copia de $repara_mb MB..." >&2
grande="$trabajo/grande.qrx"
python3 - "$trabajo/ventas_${tamanos[-1]}.qrx" "$grande" "$repara_mb" <<'EOF'
import sys
fuente, destino, megas = sys.argv[1], sys.argv[2], int(sys.argv[3])
datos = open(fuente, "rb").read()
# The sales of the file repeated between its column lists and its end marker.
cuerpo_desde = datos.index(b"\r\n\xa0facturas\xa0\r\n") + 2
cuerpo_hasta = datos.rindex(b"\xa0Qrx\xa0\r\n")
cabeza, cuerpo, cola = datos[:cuerpo_desde], datos[cuerpo_desde:cuerpo_hasta], datos[cuerpo_hasta:]
# The writer carries a value's double quotes as acute accents; older files have the
# inch marks as two double quotes and a blank, which is what the repair is for.
cuerpo = cuerpo.replace(b"\xb4\xb4 ", b'"" ')
with open(destino, "wb") as salida:
    salida.write(cabeza)
    escritos = len(cabeza) + len(cola)
    while escritos < megas * 1024 * 1024:
        salida.write(cuerpo)
        escritos += len(cuerpo)
    salida.write(cola)
EOF
anota "repara_mb" "$(($(stat -c %s "$grande") / 1024 / 1024))"
anota "repara_casos" "$(grep -o -a -E '""[ |]' "$grande" | wc -l)"
for _ in $(seq "$corridas"); do
  cp "$grande" "$trabajo/copia.qrx"
  cronometra "$trabajo/repara" "$repara" "$trabajo/copia.qrx"
  rm -f "$trabajo/cp.qrx"
  cronometra "$trabajo/cp" cp "$grande" "$trabajo/cp.qrx"
done
rm -f "$trabajo/copia.qrx" "$trabajo/cp.qrx" "$grande"
anota "repara" "$(mediana "$trabajo/repara")"
anota "cp" "$(mediana "$trabajo/cp")"

# --- Table ------------------------------------------------------------------------
python3 bench/tabla.py "$resultados" "$humo" "${tamanos[@]}"
if ((!servidor_pruebas)); then
  # Every run's figure stays beside the build, for a look at the spread.
  guardados="$raiz/build-bench/ultima-corrida"
  rm -rf "$guardados"
  mkdir -p "$guardados"
  find "$trabajo" -maxdepth 1 -type f ! -name '*.qrx' ! -name '*.sql' ! -name '*.ini' ! -name salida ! -name errores \
    ! -name rss -exec cp {} "$guardados/" \;
  echo "Cifras de cada corrida: $guardados" >&2
fi
