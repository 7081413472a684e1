#pragma once
// Decoded pictures for texture creation: our DDS reader (DXT1/3/5, 32-bit
// ARGB/XRGB/ABGR, stored mip chains, six-face cube maps) and stb_image for
// TGA, PNG, JPG and BMP. Every count, size and offset is checked against
// the file length. Rows are stored top row first. Any thread.

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gpu {

enum class PixelFormat : uint8_t { RGBA8, DXT1, DXT3, DXT5 };

struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t offset = 0; // into Image::data
    size_t size = 0;   // bytes
};

struct Image {
    TextureKind kind = TextureKind::Texture2D;
    PixelFormat pixelFormat = PixelFormat::RGBA8; // RGBA8: bytes R, G, B, A
    Format fileFormat = Format::Unknown;          // what the file declared
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t faces = 1;               // 6 for cube maps, in the order +X, -X, +Y, -Y, +Z, -Z
    uint32_t levels = 1;              // stored mip levels per face
    std::vector<ImageLevel> surfaces; // faces × levels, face-major
    std::vector<uint8_t> data;

    const ImageLevel& level(uint32_t face, uint32_t mip) const { return surfaces[face * levels + mip]; }
    std::span<const uint8_t> bytes(uint32_t face, uint32_t mip) const
    {
        const ImageLevel& l = level(face, mip);
        return {data.data() + l.offset, l.size};
    }
};

// Largest side we accept, pixels.
constexpr uint32_t kMaxImageSide = 8192;

bool isDds(std::span<const uint8_t> bytes);

// Reads a DDS file. False with a reason in `error` on anything malformed or
// unsupported. `headerOnly` fills everything but `data` (sizes are still
// checked against the file).
bool readDds(std::span<const uint8_t> bytes, Image& out, std::string* error, bool headerOnly = false);

// Any supported file: DDS by its magic, else stb_image (decoded to RGBA8).
bool decodeImage(std::span<const uint8_t> bytes, Image& out, std::string* error, bool headerOnly = false);

// Bytes of one level of a block-compressed format.
size_t compressedLevelSize(PixelFormat format, uint32_t width, uint32_t height);
// Number of levels of a full mip chain down to 1x1.
uint32_t fullMipCount(uint32_t width, uint32_t height);

// Decompresses one DXT level to RGBA8 (width × height × 4 bytes into `out`).
// False when `blocks` is too short.
bool decompressDxt(PixelFormat format, uint32_t width, uint32_t height, std::span<const uint8_t> blocks,
                   std::vector<uint8_t>& out);

// Turns every compressed level of the image into RGBA8 in place.
bool decompressImage(Image& image);

} // namespace gpu
