#!/usr/bin/env bash
# Builds and runs the level-section reader fuzz target for a fixed time
# (default 10 s) on seeds made of the demo's level files and the reader
# tests' elements. A crash leaves its input in fuzz-build/ and fails.
# Usage: bash fuzz/run_level.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" --target fuzz_level >/dev/null

seeds="$build/level_seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/level_corpus"
cp data/levels/*.xml "$seeds/" 2>/dev/null || true
cat > "$seeds/kinds.xml" <<'XML'
<scene version="1">
  <obj name="roca" nameMesh="roca.mesh" mtx="2 0 0 0 2 0 0 0 2 1 2 3" collisionGroup="scenario" canCollideWith="all"
       contactResponse="1" loadInScene="1"><material subMesh="1" name="roca"/>
    <collision type="box" width="2"/><collision type="mesh" slippery="1"/><collision type="capsule" radius="9" height="1"/>
    <collision type="cone"/><collision type="sphere"/><collision type="cylinder"/>
    <lod nameMesh="roca_lod1.mesh" material="m" lodFactor="60"/><lod death="1" lodFactor="200"/></obj>
  <obj objType="playerSpawn" name="chica" nameMesh="chica.mesh" animation="1" collisionGroup="player" kinematic="1"
       loadInScene="1"><collision type="mesh"/></obj>
  <obj objType="altarPart" name="p" objectName="altar"/><obj objType="altar" name="altar"/>
  <obj objType="bala" name="bala" loadInScene="0" collisionGroup="projectile"/>
  <obj objType="bala" name="bala" loadInScene="0" collisionGroup="projectile"><material subMesh="1"/></obj>
  <obj objType="wisp" name="w"/><obj objType="wisp" name="w"/><obj objType="enemySpawn" name="golem"/>
  <obj objType="camera" cameraType="cinematic" name="c"/><obj objType="camera" cameraType="menu" name="m"/>
  <obj objType="trigger" name="t" aabb="0 0 0 1 1 1"/><obj objType="Omnilight" name="l" lightTime1="1"/>
  <obj objType="mill" name="mill" millPartName1="a"/><obj objType="handcuff" name="h"/>
  <obj objType="emitter" type="vegetation"/><obj objType="interestPoint" name="i"/><obj objType="waypoint" name="g"/>
  <spline name="s" knots="2"><knot knotPos="1 2 3"/></spline>
</scene>
XML

# The target works in a game folder of its own: every path it is given is absolute.
cd "$build"
export NIMBRELS_FUZZ_CONFIG=$PWD/../data/config.xml
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_level -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict="$PWD/../fuzz/level.dict" -print_final_stats=1 "$PWD/level_corpus" "$PWD/level_seeds" 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
