#!/usr/bin/env bash
# The demo: installs, builds, starts the private MariaDB server with a demo host
# installation and launches the program on it.
#   datos1  sample sales of September to November 2026 (source)
#   datos2  empty destination with some customers
#   datos3  a few sales for the maintenance command
# Running it again rebuilds the three demo databases from scratch; nothing else is dropped.
#   scripts/demo.sh [--sin-ventana]
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
ventana=1
while (($#)); do
  case "$1" in
    --sin-ventana) ventana=0; shift ;;
    *) echo "Argumento desconocido: $1 (uso: $0 [--sin-ventana])" >&2; exit 2 ;;
  esac
done

puerto=33061
datos="$raiz/.mariadb/demo"
compilacion="$raiz/build"
programas="$compilacion/bin"
anfitrion="$raiz/demo/nodrixcentral"
destino="$raiz/demo/destino"
nucleos="$(nproc 2>/dev/null || echo 2)"

bash scripts/instalar.sh

echo "Compilando en $compilacion ..."
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$compilacion" -j "$nucleos" --target expimpventas expimpventas-cli

bash scripts/servidor.sh iniciar --datos "$datos" --puerto "$puerto"

cliente=(mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -u root --default-character-set=utf8mb4)
for base in datos1 datos2 datos3; do
  "${cliente[@]}" -e "DROP DATABASE IF EXISTS \`$base\`;
    CREATE DATABASE \`$base\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
  "${cliente[@]}" "$base" <sql/esquema.sql
  "${cliente[@]}" "$base" <"sql/demo/$base.sql"
done
echo "Bases de datos datos1, datos2 y datos3 listas."

# The host installation: its settings store names the private server. User and password
# are left blank: the program stores root and the empty password, encrypted under the
# installation's key (made beside the store), on its first start.
mkdir -p "$anfitrion"
printf '[Conexion]\nservidor=127.0.0.1\nMySQLServer=127.0.0.1\nMySQLPuerto=%s\nMySQLUsuario=\nMySQLPassword=\n' \
  "$puerto" >"$anfitrion/nodrixcentral.ini"

# The program's INI, beside the program (UTF-8).
escribe_ini() {
  printf '[Configuración]\nRuta de Nodrix Central=%s\nBase de datos a usar=%s\nUltima opción=0\n' \
    "$anfitrion" "$2" >"$1/expimpventas.ini"
}
escribe_ini "$programas" datos1

# A second copy of the program, on the destination database, to import into.
mkdir -p "$destino"
cp -f "$programas/expimpventas" "$destino/"
if [[ -f $programas/expimpventas.txt ]]; then
  cp -f "$programas/expimpventas.txt" "$destino/"
fi
escribe_ini "$destino" datos2

cat <<FIN

Demostración lista.
  Programa (exporta de datos1):   $programas/expimpventas
  Segunda copia (importa a datos2): $destino/expimpventas
  Carpeta de Nodrix Central:       $anfitrion
  Servidor MariaDB privado:        127.0.0.1:$puerto  (detener: bash scripts/servidor.sh detener)
FIN

if ((ventana == 0)); then
  exit 0
fi
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "No hay sesión gráfica (DISPLAY o WAYLAND_DISPLAY vacíos): no se puede abrir la ventana." >&2
  echo "Abra el programa desde el escritorio: $programas/expimpventas" >&2
  exit 1
fi
exec "$programas/expimpventas"
