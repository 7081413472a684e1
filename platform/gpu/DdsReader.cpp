// The DDS reader: the classic 128-byte header (magic + 124-byte surface
// description), no DX10 extension and no volume textures. Every size is computed in 64-bit and
// checked against the file length before a byte is copied.

#include "platform/gpu/Image.h"

#include <algorithm>
#include <cstring>

namespace gpu {
namespace {

constexpr uint32_t kDdsMagic = makeFourCC('D', 'D', 'S', ' ');
constexpr size_t kHeaderSize = 124;
constexpr size_t kDataOffset = 4 + kHeaderSize;
constexpr size_t kPixelFormatSize = 32;

// Header field offsets, counted from the byte after the magic.
constexpr size_t kOffSize = 0;
constexpr size_t kOffFlags = 4;
constexpr size_t kOffHeight = 8;
constexpr size_t kOffWidth = 12;
constexpr size_t kOffDepth = 20;
constexpr size_t kOffMipCount = 24;
constexpr size_t kOffPfSize = 72;
constexpr size_t kOffPfFlags = 76;
constexpr size_t kOffFourCC = 80;
constexpr size_t kOffBitCount = 84;
constexpr size_t kOffRMask = 88;
constexpr size_t kOffGMask = 92;
constexpr size_t kOffBMask = 96;
constexpr size_t kOffAMask = 100;
constexpr size_t kOffCaps = 104;
constexpr size_t kOffCaps2 = 108;

constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kCapsMipMap = 0x400000;
constexpr uint32_t kCaps2Volume = 0x200000;
constexpr uint32_t kFourCCDx10 = makeFourCC('D', 'X', '1', '0');
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCubeFaces = 6;

// The caller must have checked that offset + 4 lies inside the span. memcpy is used because the
// bytes need not be aligned for a 32-bit load.
uint32_t readU32(std::span<const uint8_t> bytes, size_t offset)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v; // files are little-endian, as is every machine we build for
}

// Returns false so that a caller can report and leave in one statement.
bool fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// The source pixel layouts of uncompressed files we accept: 32-bit words.
enum class RgbLayout { None, ARGB, XRGB, ABGR, XBGR };

// Recognizes a layout by its channel masks. Green must sit in the second byte; red and blue then
// decide between the two orders. An alpha mask counts only when the file's alpha flag is set: with
// the flag clear, a mask of 0xFF000000 still gives XRGB or XBGR. With it set, a mask other than
// 0xFF000000 or 0 is refused.
RgbLayout rgbLayoutOf(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool alpha)
{
    if (bits != 32 || g != 0x0000FF00u)
        return RgbLayout::None;
    if (!alpha)
        a = 0;
    if (r == 0x00FF0000u && b == 0x000000FFu)
        return a == 0xFF000000u ? RgbLayout::ARGB : a == 0 ? RgbLayout::XRGB : RgbLayout::None;
    if (r == 0x000000FFu && b == 0x00FF0000u)
        return a == 0xFF000000u ? RgbLayout::ABGR : a == 0 ? RgbLayout::XBGR : RgbLayout::None;
    return RgbLayout::None;
}

} // namespace

bool isDds(std::span<const uint8_t> bytes) { return bytes.size() >= 4 && readU32(bytes, 0) == kDdsMagic; }

// Counts halvings of the longer side down to 1, rounding down: 256x64 has 9 levels, and 5x3 has 3
// (5, 2, 1).
uint32_t fullMipCount(uint32_t width, uint32_t height)
{
    uint32_t side = std::max(width, height);
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

size_t compressedLevelSize(PixelFormat format, uint32_t width, uint32_t height)
{
    // Blocks cover 4x4 pixels and partial ones are stored whole: 5x4 in DXT1 takes 2 blocks, 16
    // bytes, and a 1x1 level still takes 8. Every format other than DXT1 is counted at 16 bytes,
    // so uncompressed images must not be sized here.
    const uint64_t blocks = uint64_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4);
    const uint64_t blockBytes = format == PixelFormat::DXT1 ? 8 : 16;
    return size_t(blocks * blockBytes);
}

bool readDds(std::span<const uint8_t> bytes, Image& out, std::string* error, bool headerOnly)
{
    // Nothing of an earlier image survives a failed read, though a later failure can leave the
    // format or the surface list filled in.
    out = Image{};
    // This one check covers all the header reads below, whose last field ends well inside the 124
    // bytes.
    if (bytes.size() < kDataOffset)
        return fail(error, "DDS file shorter than its header");
    if (!isDds(bytes))
        return fail(error, "not a DDS file");
    // The field offsets count from here, after the magic.
    const auto header = bytes.subspan(4);
    if (readU32(header, kOffSize) != kHeaderSize)
        return fail(error, "DDS header size is not 124");
    if (readU32(header, kOffPfSize) != kPixelFormatSize)
        return fail(error, "DDS pixel format size is not 32");

    const uint32_t flags = readU32(header, kOffFlags);
    const uint32_t width = readU32(header, kOffWidth);
    const uint32_t height = readU32(header, kOffHeight);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        return fail(error, "DDS size out of range");

    const uint32_t caps2 = readU32(header, kOffCaps2);
    // A depth of 0 or 1 is accepted even with the depth flag set, since that is still a flat
    // image.
    if ((caps2 & kCaps2Volume) || ((flags & kFlagDepth) && readU32(header, kOffDepth) > 1))
        return fail(error, "DDS volume textures not supported");

    // Writers often leave DDSD_MIPMAPCOUNT out while the caps say "mipmap"
    // and the chain is stored: a count above 1 is taken either way.
    const uint32_t mipCount = readU32(header, kOffMipCount);
    const bool saysMips = (flags & kFlagMipMapCount) || (readU32(header, kOffCaps) & kCapsMipMap);
    uint32_t levels = mipCount > 1 ? mipCount : 1;
    // A 64x64 image has at most 7 levels, so a count of 9 is an error when the file claims a chain
    // and becomes 1 when it does not. The limit also keeps the shifts by mip below 32 bits.
    if (levels > fullMipCount(width, height)) {
        if (saysMips)
            return fail(error, "DDS mip count larger than its chain");
        levels = 1; // a stray count in a file that claims no chain
    }

    uint32_t faces = 1;
    if (caps2 & kCaps2CubeMap) {
        // The size check below assumes six stored faces, so a cube with some left out is refused.
        if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces)
            return fail(error, "DDS cube map without all six faces");
        if (width != height)
            return fail(error, "DDS cube map faces are not square");
        faces = kCubeFaces;
    }

    const uint32_t pfFlags = readU32(header, kOffPfFlags);
    RgbLayout layout = RgbLayout::None;
    // Tested before the RGB flag, so a file that sets both is read as compressed.
    if (pfFlags & kPfFourCC) {
        const uint32_t fourCC = readU32(header, kOffFourCC);
        if (fourCC == kFourCCDx10)
            return fail(error, "DX10 header not supported");
        if (fourCC == uint32_t(Format::DXT1))
            out.pixelFormat = PixelFormat::DXT1;
        else if (fourCC == uint32_t(Format::DXT3))
            out.pixelFormat = PixelFormat::DXT3;
        else if (fourCC == uint32_t(Format::DXT5))
            out.pixelFormat = PixelFormat::DXT5;
        else
            return fail(error, "unsupported DDS compression");
        out.fileFormat = Format(fourCC);
    } else if (pfFlags & kPfRgb) {
        layout = rgbLayoutOf(readU32(header, kOffBitCount), readU32(header, kOffRMask), readU32(header, kOffGMask),
                             readU32(header, kOffBMask), readU32(header, kOffAMask), (pfFlags & kPfAlphaPixels) != 0);
        if (layout == RgbLayout::None)
            return fail(error, "unsupported DDS pixel layout");
        out.pixelFormat = PixelFormat::RGBA8;
        // Records only whether the file had alpha; ABGR files also report A8R8G8B8. The channel
        // order stays in layout, which drives the conversion at the end.
        out.fileFormat = (layout == RgbLayout::ARGB || layout == RgbLayout::ABGR) ? Format::A8R8G8B8 : Format::X8R8G8B8;
    } else {
        return fail(error, "unsupported DDS pixel format");
    }

    // Lay out every surface and check the total against the file.
    const bool compressed = out.pixelFormat != PixelFormat::RGBA8;
    // Fills the surface list in file order, each face with its whole mip chain before the next
    // face, and returns the bytes needed. It clears the list first so that it can run again with
    // fewer levels.
    auto layOut = [&](uint32_t levelCount) {
        uint64_t sum = 0;
        out.surfaces.clear();
        out.surfaces.reserve(size_t(faces) * levelCount);
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t mip = 0; mip < levelCount; ++mip) {
                // The shorter side reaches 0 first and is held at 1: 8x2 goes 4x1, 2x1, 1x1.
                const uint32_t w = std::max(1u, width >> mip);
                const uint32_t h = std::max(1u, height >> mip);
                const uint64_t size = compressed ? compressedLevelSize(out.pixelFormat, w, h) : uint64_t(w) * h * 4;
                // Offsets count from the start of the pixel data, not of the file, so they index
                // out.data directly. An uncompressed 4x4 chain starts at 0, 64 and 80, for a total
                // of 84.
                out.surfaces.push_back({w, h, size_t(sum), size_t(size)});
                sum += size;
            }
        }
        return sum;
    };
    uint64_t total = layOut(levels);
    if (total > uint64_t(bytes.size() - kDataOffset) && !saysMips && levels > 1) {
        levels = 1; // a stray count in a file that claims no chain: its one level
        total = layOut(levels);
    }
    // Extra bytes after the last surface are tolerated and not copied.
    if (total > uint64_t(bytes.size() - kDataOffset))
        return fail(error, "DDS file shorter than its surfaces");

    out.kind = faces == kCubeFaces ? TextureKind::Cube : TextureKind::Texture2D;
    out.width = width;
    out.height = height;
    out.faces = faces;
    out.levels = levels;
    // Even a header-only read has checked the full file length by now, so the caller must pass all
    // the bytes; only the copy is skipped.
    if (headerOnly)
        return true;

    const uint8_t* src = bytes.data() + kDataOffset;
    out.data.assign(src, src + total);
    if (!compressed) {
        // To R, G, B, A bytes. ARGB words are stored B, G, R, A; ABGR words R, G, B, A.
        const bool swapRB = layout == RgbLayout::ARGB || layout == RgbLayout::XRGB;
        // The fourth byte of an X layout carries no meaning, so it is made fully opaque.
        const bool opaque = layout == RgbLayout::XRGB || layout == RgbLayout::XBGR;
        for (size_t i = 0; i + 3 < out.data.size(); i += 4) {
            if (swapRB)
                std::swap(out.data[i], out.data[i + 2]);
            if (opaque)
                out.data[i + 3] = 0xFF;
        }
    }
    return true;
}

} // namespace gpu
