#!/usr/bin/env bash
# Runs the PostgreSQL benchmarks on a throwaway cluster of their own (stopped at the end): the data
# layer against libpq, the FCP generation on the server, and the 8-desktop throughput on both
# engines. Build first (./test or ./run builds everything).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/pgcluster.sh
cluster="$(mktemp -d "${TMPDIR:-/tmp}/erp-bench-pg.XXXXXX")"
files="$(mktemp -d)"
trap 'pg_cluster_stop "$cluster"; rm -rf "$files"' EXIT
pg_cluster_start "$cluster"
export ERP_BENCH_PG_URI="$ERP_TEST_PG_URI"
status=0
build/bin/pg_bench "$@" || status=1
build/bin/fcp_bench || status=1
build/bin/desktops_bench "$files/desktops.db" || status=1
build/bin/desktops_bench "$ERP_BENCH_PG_URI" || status=1
exit $status
