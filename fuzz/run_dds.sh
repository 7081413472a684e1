#!/usr/bin/env bash
# Builds and runs the picture-reader fuzz target for a fixed time (default
# 30 s) on seeds of tiny DDS and TGA files made here. A crash leaves its
# input in fuzz-build/ and fails.
# Usage: bash fuzz/run_dds.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=fuzz-build
cmake -S fuzz -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc 2>/dev/null || echo 8)" --target fuzz_dds >/dev/null

seeds="$build/dds_seeds"
mkdir -p "$seeds" "$build/dds_corpus"
python3 - "$seeds" <<'PY'
import struct, sys, os
out = sys.argv[1]
def dds(w, h, mips, fourcc=None, cube=False):
    flags = 0x1007 | (0x20000 if mips > 1 else 0)
    if fourcc:
        pf = struct.pack('<II4sIIIII', 32, 4, fourcc, 0, 0, 0, 0, 0)
        block = 8 if fourcc == b'DXT1' else 16
        size = sum(max(1, (w >> m) // 4 or 1) * max(1, (h >> m) // 4 or 1) * block for m in range(mips))
    else:
        pf = struct.pack('<IIIIIIII', 32, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
        size = sum(max(1, w >> m) * max(1, h >> m) * 4 for m in range(mips))
    caps2 = 0xFE00 if cube else 0
    head = struct.pack('<IIIIIII', 124, flags, h, w, 0, 0, mips) + b'\0' * 44 + pf + struct.pack('<IIIII', 0x1000, caps2, 0, 0, 0)
    return b'DDS ' + head + bytes(range(256)) * ((size * (6 if cube else 1)) // 256 + 1)
seeds = {
    'dxt1.dds': dds(4, 4, 1, b'DXT1'), 'dxt5.dds': dds(8, 8, 2, b'DXT5'), 'dxt3.dds': dds(8, 4, 3, b'DXT3'),
    'argb.dds': dds(4, 2, 2), 'cube.dds': dds(4, 4, 1, b'DXT1', True),
    'one.tga': bytes([0, 0, 2] + [0] * 9 + [2, 0, 2, 0, 32, 0x28]) + bytes(16),
}
for name, data in seeds.items():
    open(os.path.join(out, name), 'wb').write(data)
PY

cd "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
./fuzz_dds -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 dds_corpus dds_seeds 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
