#!/usr/bin/env bash
# Applies the host database's PostgreSQL migrations, in order and each in one transaction, to a new
# database on the server ERP_TEST_PG_URI names, runs contracts.sql in it, and drops it. Exits 77
# (skipped) when ERP_TEST_PG_URI is not set.
set -euo pipefail

if [ -z "${ERP_TEST_PG_URI:-}" ]; then
  echo "ERP_TEST_PG_URI is not set: skipped"
  exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
migrations=("$here"/../../../hostdb/postgresql/[0-9][0-9][0-9]_*.sql)

# The same server and settings, another database: postgresql://who@where[/db][?settings].
address="${ERP_TEST_PG_URI%%\?*}"
settings="${ERP_TEST_PG_URI#"$address"}"
if [[ "$address" =~ ^postgres(ql)?://[^/]*$ ]]; then
  server="$address"
else
  server="${address%/*}"
fi
database="erp_contracts_$$_$RANDOM"
uri="$server/$database$settings"

psql_on() { PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 "$@"; }

psql_on "$ERP_TEST_PG_URI" -c "create database $database"
trap 'psql_on "$ERP_TEST_PG_URI" -c "drop database if exists $database with (force)"' EXIT
# The Oracle behaviour the engine installs when it connects: the services must keep their contracts
# under the search path the engine's connections run with.
psql_on "$uri" -1 -f "$here/../../../src/platform/db/postgresql/erp_oracle.sql"
for migration in "${migrations[@]}"; do
  psql_on "$uri" -1 -f "$migration"
done
psql_on "$uri" -v uri="$uri" -v migrations="${#migrations[@]}" -f "$here/contracts.sql"
