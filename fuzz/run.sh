#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs fuzz_xml for a fixed time
# (default 30 s) on a seed corpus of the demo data files. New inputs go to
# fuzz-build/corpus; a crash leaves its input in fuzz-build/ and fails.
# Usage: bash fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" >/dev/null

seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/corpus"
i=0
while IFS= read -r -d '' f; do
  cp "$f" "$seeds/$(printf '%04d' "$i")_$(basename "$f")"
  i=$((i + 1))
done < <(find data tests/xml/data tests/config/data -name '*.xml' -print0 2>/dev/null)

cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_xml -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict=../fuzz/xml.dict -print_final_stats=1 corpus seeds 2>&1 | tail -n 25
exit "${PIPESTATUS[0]}"
