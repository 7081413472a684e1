#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite. Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
nimbrels_install_deps

# The include check: no file includes a header of a floor above its own
# (scripts/layers.txt), third-party headers stay in their folders.
python3 scripts/check_layers.py || { echo "layer check failed (scripts/layers.txt)" >&2; exit 1; }
echo "scripts/check_layers.py: layers kept"

# The code follows .clang-format (clang-format -i over the files fixes it).
unformatted=$(git ls-files -z '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror 2>&1 || true)
[ -z "$unformatted" ] || { echo "$unformatted" | head -20
  echo "format check failed: run clang-format -i over the files above" >&2; exit 1; }
echo "clang-format: the code follows .clang-format"

jobs=$(nproc 2>/dev/null || echo 8)
build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNIMBRELS_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
# Fuzz the file readers for a fixed time each (clang, libFuzzer): XML and
# configuration, effects and their variant cache, pictures, cinematic
# tracks, level sections, meshes. Before the tests, so that the test summary closes the run.
for run in "run.sh 30" "run_effects.sh 15" "run_dds.sh 15" "run_tracks.sh 10" "run_level.sh 10" "run_mesh.sh 15"; do
  log="$build/fuzz_${run%%.sh*}.log"
  bash fuzz/$run > "$log" 2>&1 || { tail -50 "$log"; echo "fuzzing failed: fuzz/$run" >&2; exit 1; }
  echo "fuzz/$run: no crash"
done

ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300

