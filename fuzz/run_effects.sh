#!/usr/bin/env bash
# Builds and runs the effect fuzz targets for a fixed time each (default
# 30 s): fuzz_effect on the demo effect files, fuzz_effect_cache on cache
# files made from them. A crash leaves its input in fuzz-build/ and fails.
# Usage: bash fuzz/run_effects.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" --target fuzz_effect fuzz_effect_cache >/dev/null

mkdir -p "$build/effect_seeds" "$build/effect_corpus" "$build/cache_seeds" "$build/cache_corpus"
cp data/shaders/*.fx "$build/effect_seeds/"
find build* -name '*.precompiled' -size -1M -exec cp {} "$build/cache_seeds/" \; 2>/dev/null || true
printf '\0\0\0\0' > "$build/cache_seeds/empty"

cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_effect -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 effect_corpus effect_seeds 2>&1 | tail -n 12
./fuzz_effect_cache -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
  -print_final_stats=1 cache_corpus cache_seeds 2>&1 | tail -n 12
