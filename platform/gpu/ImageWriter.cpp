/*
 * Builds picture files in memory: DDS through a fixed header followed by the levels or faces, TGA
 * by hand, and JPG through stb_image_write. The DDS encoders check their input, write the header
 * first and then append each surface with writeLevel, which either reorders bytes or packs 4x4
 * blocks with stb_dxt. For a mip chain each level is filtered from the one before it, not from the
 * source picture. Input that is empty or too short gives an empty vector, and no state is kept
 * between calls.
 */
#include "platform/gpu/ImageWriter.h"

#include "platform/gpu/GpuTypes.h"
#include "platform/gpu/Image.h"

#include <algorithm>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace gpu {
namespace {

constexpr uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2CubeAllFaces = 0x200 | 0xFC00;

// Appends the low byte first, as DDS fields are little-endian: 124 is written as 7C 00 00 00.
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Writes exactly 128 bytes: the 4-byte magic and a 124-byte header. The fields have no names in
// the output, so the order and number of put32 calls are the format; one call more or less shifts
// all the pixel data.
void writeHeader(std::vector<uint8_t>& out, uint32_t width, uint32_t height, uint32_t levels, DdsEncoding encoding,
                 bool cube)
{
    const bool compressed = encoding != DdsEncoding::A8R8G8B8;
    put32(out, makeFourCC('D', 'D', 'S', ' '));
    put32(out, 124);
    // The last flag tells a reader how to take the size field written after the width: as the
    // bytes of the whole top level, or as the bytes of one row.
    put32(out, kHeaderFlags | (levels > 1 ? kFlagMipMapCount : 0) | (compressed ? kFlagLinearSize : kFlagPitch));
    put32(out, height);
    put32(out, width);
    put32(out, compressed ? uint32_t(compressedLevelSize(
                                encoding == DdsEncoding::DXT1 ? PixelFormat::DXT1 : PixelFormat::DXT5, width, height))
                          : width * 4);
    put32(out, 0); // depth
    put32(out, levels);
    for (int i = 0; i < 11; ++i)
        put32(out, 0);
    put32(out, 32);
    // Both branches write seven words, which with the size word above make up the 32 bytes it
    // announces.
    if (compressed) {
        put32(out, 0x4);
        put32(out, encoding == DdsEncoding::DXT1 ? uint32_t(Format::DXT1) : uint32_t(Format::DXT5));
        for (int i = 0; i < 5; ++i)
            put32(out, 0);
    } else {
        put32(out, 0x40 | 0x1);
        put32(out, 0);
        put32(out, 32);
        // Masks for red, green, blue and alpha in a little-endian 32-bit pixel, so the bytes lie
        // in the file as B, G, R, A. writeLevel has to store them in that order.
        put32(out, 0x00FF0000u);
        put32(out, 0x0000FF00u);
        put32(out, 0x000000FFu);
        put32(out, 0xFF000000u);
    }
    put32(out, kCapsTexture | (levels > 1 || cube ? kCapsComplex : 0) | (levels > 1 ? kCapsMipMap : 0));
    put32(out, cube ? kCaps2CubeAllFaces : 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
}

// Appends one surface with no padding or marker; a reader finds the next one purely from the
// sizes, so surfaces must be written in file order.
void writeLevel(std::vector<uint8_t>& out, const uint8_t* rgba, uint32_t width, uint32_t height, DdsEncoding encoding)
{
    if (encoding == DdsEncoding::A8R8G8B8) {
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            const uint8_t* p = rgba + i * 4;
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
        }
        return;
    }
    const bool alpha = encoding == DdsEncoding::DXT5;
    uint8_t block[64];
    uint8_t packed[16];
    for (uint32_t by = 0; by < std::max(1u, (height + 3) / 4); ++by) {
        for (uint32_t bx = 0; bx < std::max(1u, (width + 3) / 4); ++bx) {
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    // Repeats the edge texels where the level is smaller than the block: at width
                    // 2, columns 2 and 3 read column 1 again. Width and height must not be 0, or
                    // the subtraction wraps.
                    const uint32_t sx = std::min(width - 1, bx * 4 + x), sy = std::min(height - 1, by * 4 + y);
                    std::memcpy(block + (y * 4 + x) * 4, rgba + (size_t(sy) * width + sx) * 4, 4);
                }
            // The alpha flag decides how much of `packed` is filled, 16 bytes with it and 8
            // without, and the append below has to match.
            stb_compress_dxt_block(packed, block, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            out.insert(out.end(), packed, packed + (alpha ? 16 : 8));
        }
    }
}

// The next level of a chain, 2x2 box filter.
std::vector<uint8_t> halve(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height)
{
    const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side is down to 1: the same row or column is
                        // then read twice, and the average stays correct.
                        const uint32_t sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
                        sum += rgba[(size_t(sy) * width + sx) * 4 + c];
                    }
                // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43 and give 11, where plain
                // division would give 10.
                out[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
    return out;
}

// Callback for stb_image_write, which may deliver the file in several pieces; `context` is the
// vector encodeJpg passed in.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<uint8_t> encodeDds(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, DdsEncoding encoding,
                               bool mips)
{
    if (width == 0 || height == 0 || rgba.size() < size_t(width) * height * 4)
        return {};
    // The count goes into the header, so it has to be known before any level is made. An 8x4
    // picture has four: 8x4, 4x2, 2x1, 1x1.
    const uint32_t levels = mips ? fullMipCount(width, height) : 1;
    std::vector<uint8_t> out;
    writeHeader(out, width, height, levels, encoding, false);
    std::vector<uint8_t> level(rgba.begin(), rgba.begin() + size_t(width) * height * 4);
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        writeLevel(out, level.data(), w, h, encoding);
        if (i + 1 < levels) {
            // halve needs the size of the level it reads, so `w` and `h` change only afterwards.
            level = halve(level, w, h);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    return out;
}

std::vector<uint8_t> encodeDdsCube(const std::span<const uint8_t> faces[6], uint32_t side, DdsEncoding encoding)
{
    if (side == 0)
        return {};
    // All six faces are checked before anything is written, so a short one yields an empty result
    // and not a partial file.
    for (int f = 0; f < 6; ++f)
        if (faces[f].size() < size_t(side) * side * 4)
            return {};
    std::vector<uint8_t> out;
    writeHeader(out, side, side, 1, encoding, true);
    for (int f = 0; f < 6; ++f)
        writeLevel(out, faces[f].data(), side, side, encoding);
    return out;
}

std::vector<uint8_t> argbToRgba(std::span<const uint32_t> argb, bool opaque)
{
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        // Shifts work on the value and not on memory, so byte order does not matter: 0x80FF4020
        // becomes FF, 40, 20, 80.
        rgba[i * 4 + 0] = uint8_t(argb[i] >> 16);
        rgba[i * 4 + 1] = uint8_t(argb[i] >> 8);
        rgba[i * 4 + 2] = uint8_t(argb[i]);
        rgba[i * 4 + 3] = opaque ? uint8_t(0xFF) : uint8_t(argb[i] >> 24);
    }
    return rgba;
}

std::vector<uint8_t> encodeTga(std::span<const uint8_t> rgba, uint32_t width, uint32_t height)
{
    // The TGA header stores each side in 16 bits, hence the limit of 0xFFFF.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || rgba.size() < size_t(width) * height * 4)
        return {};
    // The 18-byte header: type 2 is uncompressed true colour, and 0x28 means 8 alpha bits with the
    // first row at the top. Sizes are low byte first, so a width of 300 is 2C 01.
    std::vector<uint8_t> out = {0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(width),
                                uint8_t(width >> 8),
                                uint8_t(height),
                                uint8_t(height >> 8),
                                32,
                                0x28};
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        const uint8_t* p = rgba.data() + i * 4;
        out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
    return out;
}

std::vector<uint8_t> encodeJpg(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, int quality)
{
    std::vector<uint8_t> out;
    if (width == 0 || height == 0 || rgba.size() < size_t(width) * height * 4)
        return out;
    // The clamp brings a quality outside 1..100 to the nearest end instead of failing.
    stbi_write_jpg_to_func(appendBytes, &out, int(width), int(height), 4, rgba.data(), std::clamp(quality, 1, 100));
    return out;
}

} // namespace gpu
