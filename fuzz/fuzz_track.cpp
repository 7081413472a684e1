// libFuzzer target for the cinematic track reader: any bytes, read from a
// file as the loader reads them, then every node of an accepted track
// sampled at its keys, between them and out of range. Nothing may read
// outside the file or crash, and an accepted track has a usable length.

#include "engine/loading/FileBuffer.h"
#include "scene/animation/CinematicAnimation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per fuzzing process, rewritten for every input.
const std::string& scratchPath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/fuzz_track_XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    if (size && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);

    auto file = std::make_unique<FileBuffer>(path);
    if (!file->load())
        std::abort();
    CinematicAnimation track(path);
    std::string reason;
    const bool ok = track.parse(std::move(file), &reason);
    if (ok != reason.empty())
        __builtin_trap(); // a rejection always says why, an acceptance never
    if (!ok) {
        if (track.getNodeCount() != 0 || track.getLength() != 0.0f)
            __builtin_trap(); // a rejected track is left empty
        return 0;
    }
    if (!std::isfinite(track.getLength()) || !(track.getLength() > 0.0f))
        __builtin_trap();
    const uint32_t keys = track.getKeyCount();
    const float probes[] = {-1.0f, 0.0f, 0.37f, 0.5f, 0.999999f, 1.0f, 3.0f, NAN, INFINITY};
    for (const auto& node : track.getNodeList()) {
        for (float t : probes) {
            volatile float sink = samplePosition(*node, t, keys).x + sampleRotation(*node, t, keys).w;
            (void)sink;
        }
    }
    return 0;
}
