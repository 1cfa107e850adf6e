#!/usr/bin/env bash
# The project's private MariaDB server: its own data folder, socket, pid file and
# loopback port. For the demo and the tests only: root has an empty password here.
#   scripts/servidor.sh iniciar|detener|estado [--datos CARPETA] [--puerto N]
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
orden="${1:-}"; shift || true
datos="$raiz/.mariadb/demo"
puerto=33061
while (($#)); do
  case "$1" in
    --datos) datos="$2"; shift 2 ;;
    --puerto) puerto="$2"; shift 2 ;;
    *) echo "Argumento desconocido: $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$datos"
datos="$(cd "$datos" && pwd)"
pid="$datos/mariadb.pid"
socket="$datos/mariadb.sock"
registro="$datos/mariadb.log"
usuario="$(id -un)"

vivo() { [[ -f $pid ]] && kill -0 "$(cat "$pid")" 2>/dev/null; }

responde() {
  mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$puerto" -u root -e 'SELECT 1' >/dev/null 2>&1
}

iniciar() {
  if vivo && responde; then
    return 0
  fi
  if [[ ! -d $datos/db/mysql ]]; then
    mkdir -p "$datos/db"
    mariadb-install-db --no-defaults --datadir="$datos/db" --user="$usuario" \
      --auth-root-authentication-method=normal --skip-test-db >"$datos/install.log" 2>&1 \
      || { cat "$datos/install.log" >&2; exit 1; }
  fi
  # A server that died (killed, power cut) leaves its pid file: the wait below must
  # not take that for the new server having died.
  if ! vivo; then rm -f "$pid"; fi
  # Its temporary tables in a folder of its own: whatever cleans /tmp cannot pull them away.
  mkdir -p "$datos/tmp"
  mariadbd --no-defaults --datadir="$datos/db" --user="$usuario" --tmpdir="$datos/tmp" \
    --bind-address=127.0.0.1 --port="$puerto" --socket="$socket" --pid-file="$pid" \
    --log-error="$registro" --skip-name-resolve=0 --innodb-buffer-pool-size=256M \
    --innodb-flush-log-at-trx-commit=2 --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --max-connections=200 </dev/null >/dev/null 2>&1 &
  # Crash recovery on a loaded machine can take over a minute.
  for _ in $(seq 1 300); do
    if mariadb --no-defaults -S "$socket" -u root -e 'SELECT 1' >/dev/null 2>&1; then
      # TCP from 127.0.0.1 is not "localhost" for the grant tables.
      mariadb --no-defaults -S "$socket" -u root -e \
        "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY ''; GRANT ALL ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;"
      if responde; then
        echo "Servidor MariaDB listo en 127.0.0.1:$puerto ($datos)"
        return 0
      fi
    fi
    if [[ -f $pid ]] && ! vivo; then break; fi
    sleep 0.5
  done
  echo "El servidor MariaDB no respondió; vea $registro" >&2
  tail -20 "$registro" >&2 || true
  exit 1
}

detener() {
  if ! vivo; then
    rm -f "$pid"
    return 0
  fi
  local p
  p="$(cat "$pid")"
  kill "$p"
  for _ in $(seq 1 120); do
    kill -0 "$p" 2>/dev/null || { echo "Servidor detenido"; return 0; }
    sleep 0.5
  done
  kill -9 "$p" 2>/dev/null || true
}

case "$orden" in
  iniciar) iniciar ;;
  detener) detener ;;
  estado) if vivo && responde; then echo "activo en $puerto"; else echo "detenido"; exit 1; fi ;;
  *) echo "Uso: $0 iniciar|detener|estado [--datos CARPETA] [--puerto N]" >&2; exit 2 ;;
esac
