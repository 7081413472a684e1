#pragma once
// Compares a picture read back from the GPU (ARGB, row 0 at the top) with a
// stored reference TGA within a tolerance for rasteriser differences. On a
// mismatch it writes the actual picture and a difference picture (the
// channel differences, scaled up; pixels off the tolerance in red) into
// "golden-out" in the build folder and names them in the failure.
// NIMBRELS_UPDATE_GOLDEN=1 (or a list of picture names) rewrites the
// references that no longer match from the actual pictures. Used by the GL
// tests of the frame and the demo's views.

#include "platform/gpu/Image.h"
#include "platform/gpu/ImageWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

struct GoldenTolerance {
    int channel = 48;          // largest difference of one channel that still matches
    double offFraction = 0.01; // pixels allowed off the channel tolerance
};

inline std::vector<uint8_t> argbToRgba(const std::vector<uint32_t>& argb) { return gpu::argbToRgba(argb); }

inline void writeTgaFile(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h)
{
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> tga = gpu::encodeTga(rgba, w, h);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
}

// True when NIMBRELS_UPDATE_GOLDEN asks for the stored picture to be
// rewritten: "1" for every picture, or a comma-separated list of picture
// names without their extension ("towerTop,bridge").
inline bool updateRequested(const std::filesystem::path& golden)
{
    const char* update = std::getenv("NIMBRELS_UPDATE_GOLDEN");
    if (!update || !*update)
        return false;
    const std::string list = update;
    if (list == "1")
        return true;
    const std::string name = golden.stem().string();
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = std::min(list.find(',', from), list.size());
        if (list.compare(from, comma - from, name) == 0)
            return true;
        from = comma + 1;
    }
    return false;
}

// `reference`: the TGA path under the source folder, e.g.
// "tests/frame/golden/bloom.tga". Under NIMBRELS_UPDATE_GOLDEN a picture
// that is missing or no longer matches is rewritten from the actual one
// (one that still matches is left byte for byte as it is).
inline void expectMatchesGolden(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                const std::string& reference, GoldenTolerance tolerance = {})
{
    ASSERT_EQ(argb.size(), size_t(width) * height);
    const std::filesystem::path golden = std::filesystem::path(NIMBRELS_SOURCE_DIR) / reference;
    const std::vector<uint8_t> rgba = argbToRgba(argb);
    const bool update = updateRequested(golden);
    const std::string how = "NIMBRELS_UPDATE_GOLDEN=1 (or =" + golden.stem().string() + ") rewrites it";

    std::ifstream in(golden, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    gpu::Image image;
    std::string error;
    const bool readable = !file.empty() && gpu::decodeImage(file, image, &error);
    if (update && (!readable || image.width != width || image.height != height)) {
        writeTgaFile(golden, rgba, width, height);
        std::printf("golden picture written: %s\n", golden.string().c_str());
        return;
    }
    ASSERT_FALSE(file.empty()) << golden << " is missing; " << how;
    ASSERT_TRUE(readable) << golden << ": " << error << "; " << how;
    ASSERT_EQ(image.width, width) << golden << "; " << how;
    ASSERT_EQ(image.height, height) << golden << "; " << how;

    std::vector<uint8_t> difference(rgba.size());
    size_t off = 0;
    for (size_t i = 0; i < argb.size(); ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(image.data[i * 4 + c]) - int(rgba[i * 4 + c]));
            worst = std::max(worst, d);
            difference[i * 4 + c] = uint8_t(std::min(255, d * 4));
        }
        difference[i * 4 + 3] = 255;
        if (worst > tolerance.channel) {
            ++off;
            difference[i * 4 + 0] = 255;
            difference[i * 4 + 1] = 0;
            difference[i * 4 + 2] = 0;
        }
    }
    const size_t allowed = size_t(double(argb.size()) * tolerance.offFraction);
    if (off <= allowed)
        return;
    if (update) {
        writeTgaFile(golden, rgba, width, height);
        std::printf("golden picture rewritten (%zu pixels were off): %s\n", off, golden.string().c_str());
        return;
    }
    const std::filesystem::path out =
        std::filesystem::path(NIMBRELS_BINARY_DIR) / "golden-out" / golden.filename().replace_extension();
    writeTgaFile(out.string() + ".actual.tga", rgba, width, height);
    writeTgaFile(out.string() + ".diff.tga", difference, width, height);
    ADD_FAILURE() << off << " pixels off " << golden << " (at most " << allowed << "); see " << out.string()
                  << ".actual.tga and .diff.tga. If the change is meant, " << how
                  << ": look at the new picture before committing it";
}

} // namespace testsupport
