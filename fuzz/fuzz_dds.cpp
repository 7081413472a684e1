// libFuzzer target for the picture readers: any bytes through the DDS reader
// (full and header-only) and stb_image, then the DXT decompressor over what
// was accepted. Nothing may read outside the input or crash.

#include "platform/gpu/Image.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {
// Keeps decompression of huge declared sizes out of the run (bytes of RGBA out).
constexpr uint64_t kMaxDecodedBytes = uint64_t(64) << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    gpu::Image header;
    std::string error;
    const bool headerOk = gpu::decodeImage(bytes, header, &error, true);
    gpu::Image image;
    const bool ok = gpu::decodeImage(bytes, image, &error, false);
    if (gpu::isDds(bytes) && headerOk != ok)
        __builtin_trap(); // the two readings must agree
    if (!ok)
        return 0;
    uint64_t decoded = 0;
    for (const gpu::ImageLevel& level : image.surfaces)
        decoded += uint64_t(level.width) * level.height * 4;
    if (decoded <= kMaxDecodedBytes)
        gpu::decompressImage(image);
    return 0;
}
