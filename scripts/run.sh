#!/usr/bin/env bash
# Builds the game and runs it from its writable game folder build/game/.
# Usage: bash scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
nimbrels_install_deps

jobs=$(nproc 2>/dev/null || echo 8)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs" --target game
cd build/game
exec ./nimbrels
