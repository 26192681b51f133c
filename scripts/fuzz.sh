#!/usr/bin/env bash
# Fuzzes the SQL dialect layer with libFuzzer for the given seconds (default 300): builds
# fuzz/CMakeLists.txt with clang into build-fuzz/ and runs it over fuzz/corpus/translator, then the
# filter criterion check as long over fuzz/corpus/criterion. New inputs go to build-fuzz/corpus and
# build-fuzz/corpus-criterion; a finding is written to build-fuzz/ as crash-*, timeout-* or leak-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
. scripts/build.sh
erp_install_missing
if [ ! -f build-fuzz/build.ninja ]; then
  CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja
fi
cmake --build build-fuzz
mkdir -p build-fuzz/corpus
build-fuzz/fuzz_translator -max_total_time="$seconds" -timeout=10 -max_len=8192 -artifact_prefix=build-fuzz/ \
  -dict=fuzz/translator.dict build-fuzz/corpus fuzz/corpus/translator
mkdir -p build-fuzz/corpus-criterion
build-fuzz/fuzz_criterion -max_total_time="$seconds" -timeout=10 -max_len=4096 -artifact_prefix=build-fuzz/ \
  -dict=fuzz/criterion.dict build-fuzz/corpus-criterion fuzz/corpus/criterion
