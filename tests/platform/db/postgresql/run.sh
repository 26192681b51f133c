#!/bin/bash
# Checks schema erp_oracle on a fresh database of the server named by ERP_TEST_PG_URI: the schema's file
# is applied twice (it must be idempotent), then the contract runs. Skipped (77) without that variable.
#   run.sh ERP_ORACLE_SQL CONTRACT_SQL
set -euo pipefail

schema_sql="${1:?run.sh needs the schema file}"
contract_sql="${2:?run.sh needs the contract file}"

if [ -z "${ERP_TEST_PG_URI:-}" ]; then
  echo "ERP_TEST_PG_URI is not set: no PostgreSQL server to check erp_oracle on"
  exit 77
fi
if ! command -v psql > /dev/null; then
  echo "psql not found: install the Debian package postgresql-client" >&2
  exit 1
fi

# postgresql://user:password@host:port/database?options. The password travels to libpq in the
# environment, never on a command line that other users of the machine can read.
uri="$ERP_TEST_PG_URI"
scheme="${uri%%://*}://"
rest="${uri#*://}"
user=""
if [[ "$rest" == *@* ]]; then
  userinfo="${rest%%@*}"
  rest="${rest#*@}"
  user="${userinfo%%:*}"
  if [[ "$userinfo" == *:* ]]; then
    password="${userinfo#*:}"
    PGPASSWORD="$(printf '%b' "${password//%/\\x}")"
    export PGPASSWORD
  fi
fi
query=""
if [[ "$rest" == *\?* ]]; then
  query="?${rest#*\?}"
  rest="${rest%%\?*}"
fi
server="${rest%%/*}"
admin_database="${rest#"$server"}"
admin_database="${admin_database#/}"
admin_database="${admin_database:-postgres}"

on() {
  local database="$1"
  shift
  psql -X -q -v ON_ERROR_STOP=1 "${scheme}${user:+$user@}${server}/${database}${query}" "$@"
}

database="erp_oracle_contract_$$_$RANDOM"
on "$admin_database" -c "CREATE DATABASE $database"
trap 'on "$admin_database" -c "DROP DATABASE IF EXISTS $database WITH (FORCE)"' EXIT

# As the engine's connections run.
export PGOPTIONS="-c search_path=erp_oracle,pg_catalog,public -c client_min_messages=warning"
for pass in first second; do
  if ! on "$database" --single-transaction -f "$schema_sql"; then
    echo "erp_oracle could not be applied a $pass time" >&2
    exit 1
  fi
done
on "$database" -f "$contract_sql"
echo "erp_oracle keeps its contract"
