#!/usr/bin/env bash
# Builds and runs the cinematic track fuzz target for a fixed time (default
# 15 s) on seeds of small track files made here. A crash leaves its input in
# fuzz-build/ and fails.
# Usage: bash fuzz/run_tracks.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" --target fuzz_track >/dev/null

seeds="$build/track_seeds"
mkdir -p "$seeds" "$build/track_corpus"
python3 - "$seeds" <<'PY'
import struct, sys, os
out = sys.argv[1]
def track(length, nodes, tag=0x66334422):
    keys = len(nodes[0][1]) if nodes else 0
    data = b'\0' * 8 + struct.pack('<IIfI', len(nodes), keys, length, tag)
    for name, frames in nodes:
        data += b''.join(struct.pack('<fff', *p) for p, q in frames)
        data += b''.join(struct.pack('<ffff', *q) for p, q in frames)
        data += name + b'\0' + b'\0' * 4
    return data
still = ((0, 0, 0), (0, 0, 0, 1))
turn = ((1, 2, 3), (0, 0.7071, 0, 0.7071))
seeds = {
    'one.trk': track(3.0, [(b'puente', [still, turn, still])]),
    'two.trk': track(6.0, [(b'eye', [still, turn]), (b'target', [turn, still])]),
    'single_key.trk': track(0.5, [(b'nodo', [turn])]),
    'empty.trk': track(1.0, []),
    'same_names.trk': track(2.0, [(b'n', [still, still]), (b'n', [turn, turn])]),
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_track -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 track_corpus track_seeds 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
