# Throwaway PostgreSQL cluster for the tests. Source this file, then:
#   pg_cluster_start DIR   starts a private cluster in DIR (which must not exist or be empty) and
#                          exports ERP_TEST_PG_URI=postgresql://erp:PASSWORD@127.0.0.1:PORT/postgres
#   pg_cluster_stop DIR    stops it at once and removes DIR; safe to call twice, or after a failed start
# The server listens on the loopback only, with its socket inside DIR and a random password kept in a
# file only its owner reads. initdb refuses root, so as root the cluster belongs to user nobody.

_pg_cluster_bin() {
  ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true
}

_pg_cluster_run() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

pg_cluster_start() {
  local dir="${1:?pg_cluster_start needs a directory}"
  local bin password port attempt
  bin="$(_pg_cluster_bin)"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "pg_cluster_start: no PostgreSQL server under /usr/lib/postgresql/*/bin (install postgresql)" >&2
    return 1
  fi
  if [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "pg_cluster_start: $dir is not empty; give a new directory" >&2
    return 1
  fi
  mkdir -p "$dir" || return 1
  dir="$(cd "$dir" && pwd)"
  # pg_cluster_stop removes only a directory carrying this mark.
  : > "$dir/.pg-cluster"
  [ "$(id -u)" -ne 0 ] || chown nobody "$dir"

  password="$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')"
  (umask 077 && printf '%s\n' "$password" > "$dir/password")
  [ "$(id -u)" -ne 0 ] || chown nobody "$dir/password"

  if ! _pg_cluster_run "$bin/initdb" -D "$dir/data" -U erp --pwfile="$dir/password" --auth=scram-sha-256 \
         -E UTF8 --locale=C.UTF-8 -N > "$dir/initdb.log" 2>&1; then
    echo "pg_cluster_start: initdb failed:" >&2
    cat "$dir/initdb.log" >&2
    pg_cluster_stop "$dir"
    return 1
  fi
  # fsync off: the cluster lives as long as one test run.
  cat >> "$dir/data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
fsync = off
EOF

  # Another server may take a port between any check and our bind, so the server's own bind decides.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 30000))
    if _pg_cluster_run "$bin/pg_ctl" -D "$dir/data" -o "-p $port" -l "$dir/log" -w -t 60 start > /dev/null 2>&1; then
      export ERP_TEST_PG_URI="postgresql://erp:${password}@127.0.0.1:${port}/postgres"
      return 0
    fi
    grep -q "Address already in use" "$dir/log" 2>/dev/null || break
    : > "$dir/log"
  done
  echo "pg_cluster_start: the server did not start:" >&2
  tail -n 20 "$dir/log" >&2 2>/dev/null || true
  pg_cluster_stop "$dir"
  return 1
}

pg_cluster_stop() {
  local dir="${1:?pg_cluster_stop needs a directory}"
  local bin
  [ -d "$dir" ] || return 0
  bin="$(_pg_cluster_bin)"
  if [ -f "$dir/data/postmaster.pid" ] && [ -n "$bin" ]; then
    _pg_cluster_run "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop > /dev/null 2>&1 || true
  fi
  if [ -f "$dir/.pg-cluster" ]; then
    rm -rf "$dir"
  fi
  unset ERP_TEST_PG_URI
  return 0
}
