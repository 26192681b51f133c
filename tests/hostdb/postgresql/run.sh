#!/usr/bin/env bash
# Creates a company database with the program ERP_DB ($1: "erp-db create", which applies every
# migration in order, each in one transaction) in a new database on the server ERP_TEST_PG_URI names,
# runs contracts.sql in it, and drops it. Exits 77 (skipped) when ERP_TEST_PG_URI is not set.
set -euo pipefail

if [ -z "${ERP_TEST_PG_URI:-}" ]; then
  echo "ERP_TEST_PG_URI is not set: skipped"
  exit 77
fi
here="$(cd "$(dirname "$0")" && pwd)"
erp_db="$1"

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
created="$("$erp_db" create "$uri")"
# "created ADDRESS (schema version N) in S s"
migrations="$(sed -n 's/.*(schema version \([0-9]*\)).*/\1/p' <<< "$created")"
psql_on "$uri" -v uri="$uri" -v migrations="$migrations" -f "$here/contracts.sql"
