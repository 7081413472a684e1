#!/usr/bin/env bash
# Builds and runs the ".mesh" reader fuzz target for a fixed time (default
# 30 s) on seeds of tiny mesh files made here and the small generated demo
# meshes of any build folder. A crash leaves its input in fuzz-build/ and
# fails.
# Usage: bash fuzz/run_mesh.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" --target fuzz_mesh >/dev/null

seeds="$build/mesh_seeds"
mkdir -p "$seeds" "$build/mesh_corpus"
find build*/game/data/meshes -name '*.mesh' -size -16k -exec cp {} "$seeds/" \; 2>/dev/null || true
python3 - "$seeds" <<'PY'
import struct, sys, os
out = sys.argv[1]
def mesh(stride, flags, uv_sets, positions, indices, index_size=2, subsets=None, extra=b''):
    n = len(positions)
    normals, c0, c1, tangents, skin = flags
    subsets = subsets or [(0, len(indices) // 3)]
    head = struct.pack('<15I', 0x66334422, 4, n, stride, len(indices) // 3, len(indices), index_size, uv_sets, 0,
                       normals, c0, c1, tangents, skin, len(subsets))
    head += struct.pack('<6f', 0, 0, 0, 1, 1, 1) + struct.pack('<I', 0x66334422)
    body = b''.join(struct.pack('<II', f, t) + b'\0' * 24 for f, t in subsets)
    for p in positions:
        body += struct.pack('<3f', *p) + b'\x01' * (stride - 12)
    body += b''.join(struct.pack('<H' if index_size == 2 else '<I', i) for i in indices)
    return head + body + extra
quad = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
seeds = {
    'quad.mesh': mesh(12, (0, 0, 0, 0, 0), 0, quad, [0, 1, 2, 0, 2, 3]),
    'wide.mesh': mesh(12, (0, 0, 0, 0, 0), 0, quad, [0, 1, 2, 0, 2, 3], 4),
    'skinned.mesh': mesh(56, (1, 0, 0, 1, 1), 1, quad, [0, 1, 2, 0, 2, 3]),
    'coloured.mesh': mesh(44, (0, 1, 1, 0, 1), 2, quad, [0, 1, 2, 0, 2, 3], 2, [(0, 1), (3, 1)]),
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_mesh -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 mesh_corpus mesh_seeds 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
