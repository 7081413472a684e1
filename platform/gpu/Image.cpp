// Picture decoding: the DDS path (DdsReader.cpp), stb_image for the rest,
// and the CPU fallback for DXT blocks when the driver cannot take them.

#include "platform/gpu/Image.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cstring>

#include <stb/stb_image.h>

namespace gpu {
namespace {

// decompressDxt copies this struct with memcpy into the output, so the four bytes must stay in the
// order r, g, b, a with nothing added between them.
struct Rgba {
    uint8_t r, g, b, a;
};

// Widens each channel to 8 bits by repeating its top bits in the low ones, so both ends of the
// range are reached exactly: red 31 gives 248 | 7 = 255, red 16 gives 128 | 4 = 132, and 0 stays
// 0.
Rgba expand565(uint16_t c)
{
    const uint8_t r = uint8_t((c >> 11) & 31), g = uint8_t((c >> 5) & 63), b = uint8_t(c & 31);
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255};
}

// Built byte by byte as little-endian, so neither the alignment of `p` nor the byte order of the
// machine matters.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The four colours of a colour block; `threeColor` for DXT1 blocks with c0 <= c1.
void colorPalette(const uint8_t* block, bool allowThreeColor, Rgba palette[4])
{
    const uint16_t c0 = readU16(block), c1 = readU16(block + 2);
    palette[0] = expand565(c0);
    palette[1] = expand565(c1);
    const Rgba& a = palette[0];
    const Rgba& b = palette[1];
    // The order of the two stored endpoints selects the mode. Equal endpoints fall into the
    // three-colour branch, but only when the caller allows it; DXT3 and DXT5 use four colours
    // whatever the order.
    if (c0 > c1 || !allowThreeColor) {
        // With a.r = 255 and b.r = 0 the two blends come out as 170 and 85, so index 2 lies nearer
        // c0 and index 3 nearer c1.
        palette[2] = {uint8_t((2 * a.r + b.r) / 3), uint8_t((2 * a.g + b.g) / 3), uint8_t((2 * a.b + b.b) / 3), 255};
        palette[3] = {uint8_t((a.r + 2 * b.r) / 3), uint8_t((a.g + 2 * b.g) / 3), uint8_t((a.b + 2 * b.b) / 3), 255};
    } else {
        palette[2] = {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2), 255};
        // Index 3 is transparent black here, the one way a DXT1 texel gets an alpha other than
        // 255.
        palette[3] = {0, 0, 0, 0};
    }
}

// Fills `out` row by row, top left texel first. Colour is decoded first because the palette writes
// alpha 255, which the DXT3 and DXT5 branches then replace.
void decodeBlock(PixelFormat format, const uint8_t* block, Rgba out[16])
{
    // DXT1 blocks are 8 bytes of colour alone; the other two formats put 8 bytes of alpha in front
    // of the same colour layout.
    const uint8_t* colorBlock = format == PixelFormat::DXT1 ? block : block + 8;
    Rgba palette[4];
    colorPalette(colorBlock, format == PixelFormat::DXT1, palette);
    const uint32_t indices = uint32_t(colorBlock[4]) | uint32_t(colorBlock[5]) << 8 | uint32_t(colorBlock[6]) << 16 |
                             uint32_t(colorBlock[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];

    if (format == PixelFormat::DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Two texels share a byte, low nibble first: texel 5 is the high nibble of byte 2.
            const uint8_t nibble = uint8_t((block[i / 2] >> ((i & 1) * 4)) & 15);
            // Multiplying by 17 repeats the nibble, so 15 becomes 255 and 8 becomes 136.
            out[i].a = uint8_t(nibble * 17);
        }
    } else if (format == PixelFormat::DXT5) {
        const uint8_t a0 = block[0], a1 = block[1];
        uint8_t alpha[8] = {a0, a1};
        if (a0 > a1) {
            // Six blends between the endpoints: a0 = 210 and a1 = 0 give 180 in slot 2 down to 30
            // in slot 7.
            for (int i = 1; i < 7; ++i)
                alpha[i + 1] = uint8_t(((7 - i) * a0 + i * a1) / 7);
        } else {
            // Only four blends here, as slots 6 and 7 are fixed at 0 and 255: a0 = 50 and a1 = 100
            // give 60, 70, 80, 90.
            for (int i = 1; i < 5; ++i)
                alpha[i + 1] = uint8_t(((5 - i) * a0 + i * a1) / 5);
            alpha[6] = 0;
            alpha[7] = 255;
        }
        uint64_t bits = 0;
        // The 3-bit indices cross byte borders (texel 5 uses bits 15 to 17), so all 48 bits are
        // joined before any index is taken.
        for (int i = 0; i < 6; ++i)
            bits |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            out[i].a = alpha[(bits >> (3 * i)) & 7];
    }
}

bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

bool startsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> magic)
{
    // The length test must come first, since std::equal reads as many bytes as `magic` holds.
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool isBmp(std::span<const uint8_t> bytes) { return startsWith(bytes, {'B', 'M'}); }

// TGA has no magic: of the formats stb_image reads here it is the one that
// is not PNG, JPEG or BMP.
bool isTga(std::span<const uint8_t> bytes)
{
    return !isBmp(bytes) && !startsWith(bytes, {0x89, 'P', 'N', 'G'}) && !startsWith(bytes, {0xFF, 0xD8});
}

// The image descriptor byte of a TGA header; bit 4 says the pixels of each
// row run right to left (stb_image honours only the top-to-bottom bit 5).
constexpr size_t kTgaDescriptor = 17;
constexpr uint8_t kTgaRightToLeft = 0x10;

// Swaps whole 4-byte pixels from both ends towards the middle; with an odd width the centre pixel
// stays put. Needs RGBA8 data with no padding between rows.
void mirrorRows(Image& image)
{
    const size_t rowBytes = size_t(image.width) * 4;
    for (size_t row = 0; row < image.height; ++row) {
        uint8_t* left = image.data.data() + row * rowBytes;
        uint8_t* right = left + rowBytes - 4;
        for (; left < right; left += 4, right -= 4)
            std::swap_ranges(left, left + 4, right);
    }
}

} // namespace

bool decompressDxt(PixelFormat format, uint32_t width, uint32_t height, std::span<const uint8_t> blocks,
                   std::vector<uint8_t>& out)
{
    if (format == PixelFormat::RGBA8)
        return false;
    // The loops below index `blocks` without further checks and rely on this test.
    if (blocks.size() < compressedLevelSize(format, width, height))
        return false;
    const size_t blockBytes = format == PixelFormat::DXT1 ? 8 : 16;
    // Rounds up to whole blocks, so a width of 5 takes 2 blocks and a width of 1 still takes one.
    const uint32_t blocksX = std::max(1u, (width + 3) / 4), blocksY = std::max(1u, (height + 3) / 4);
    out.assign(size_t(width) * height * 4, 0);
    Rgba texels[16];
    for (uint32_t by = 0; by < blocksY; ++by) {
        for (uint32_t bx = 0; bx < blocksX; ++bx) {
            decodeBlock(format, blocks.data() + (size_t(by) * blocksX + bx) * blockBytes, texels);
            for (uint32_t py = 0; py < 4; ++py) {
                const uint32_t y = by * 4 + py;
                // Blocks on the right and bottom edges can reach past the level; a 2x2 mip still
                // stores a 4x4 block, and only its top left 2x2 texels are copied.
                if (y >= height)
                    break;
                for (uint32_t px = 0; px < 4; ++px) {
                    const uint32_t x = bx * 4 + px;
                    if (x >= width)
                        break;
                    std::memcpy(&out[(size_t(y) * width + x) * 4], &texels[py * 4 + px], 4);
                }
            }
        }
    }
    return true;
}

// Works into separate vectors and moves them in only after the last surface, so a failure leaves
// the image as it was. Surfaces keep their order, which keeps Image::level() valid.
bool decompressImage(Image& image)
{
    if (image.pixelFormat == PixelFormat::RGBA8)
        return true;
    std::vector<uint8_t> data;
    std::vector<ImageLevel> surfaces;
    std::vector<uint8_t> level;
    for (const ImageLevel& s : image.surfaces) {
        if (s.offset + s.size > image.data.size())
            return false;
        if (!decompressDxt(image.pixelFormat, s.width, s.height, {image.data.data() + s.offset, s.size}, level))
            return false;
        // Must run before the insert below, while data.size() is still the offset at which this
        // level will start.
        surfaces.push_back({s.width, s.height, data.size(), level.size()});
        data.insert(data.end(), level.begin(), level.end());
    }
    image.data = std::move(data);
    image.surfaces = std::move(surfaces);
    image.pixelFormat = PixelFormat::RGBA8;
    return true;
}

bool decodeImage(std::span<const uint8_t> bytes, Image& out, std::string* error, bool headerOnly)
{
    if (isDds(bytes))
        return readDds(bytes, out, error, headerOnly);
    out = Image{};
    if (bytes.empty())
        return fail(error, "empty picture file");
    // stb_image takes the length as an int.
    if (bytes.size() > size_t(INT_MAX))
        return fail(error, "picture file too large");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels))
        return fail(error, stbi_failure_reason() ? stbi_failure_reason() : "unknown picture format");
    // INT_MIN is left out because negating it overflows; it stays negative and the range check
    // refuses it.
    if (isBmp(bytes) && h < 0 && h != INT_MIN)
        h = -h; // a top-down BMP: its rows are read in order
    if (w <= 0 || h <= 0 || uint32_t(w) > kMaxImageSide || uint32_t(h) > kMaxImageSide)
        return fail(error, "picture size out of range");
    out.width = uint32_t(w);
    out.height = uint32_t(h);
    out.fileFormat = channels == 4 || channels == 2 ? Format::A8R8G8B8 : Format::X8R8G8B8;
    // Filled in before the headerOnly return, so callers that skip the pixels still learn the
    // sizes.
    out.surfaces.push_back({out.width, out.height, 0, size_t(out.width) * out.height * 4});
    if (headerOnly)
        return true;

    // The final 4 asks for RGBA output whatever the file holds, which is why fileFormat was set
    // from the channel count of the header pass.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        // Drops the size and surface already filled in, so a failed decode does not leave an image
        // that claims pixels.
        out = Image{};
        return fail(error, stbi_failure_reason() ? stbi_failure_reason() : "picture does not decode");
    }
    out.data.assign(pixels, pixels + out.surfaces[0].size);
    stbi_image_free(pixels);
    if (isTga(bytes) && bytes.size() > kTgaDescriptor && (bytes[kTgaDescriptor] & kTgaRightToLeft))
        mirrorRows(out);
    return true;
}

} // namespace gpu
