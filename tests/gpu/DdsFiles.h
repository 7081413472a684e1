#pragma once
// Builders of tiny picture files for the device tests.

#include <cstdint>
#include <cstring>
#include <vector>

namespace ddsfiles {

struct DdsSpec {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t mips = 1;
    uint32_t fourCC = 0; // 0: uncompressed 32-bit
    uint32_t rMask = 0x00FF0000, gMask = 0x0000FF00, bMask = 0x000000FF, aMask = 0xFF000000;
    bool alphaPixels = true;
    bool cube = false;
    uint32_t cubeFaces = 0xFC00;
    bool mipCountFlag = true; // DDSD_MIPMAPCOUNT when mips > 1
    bool mipMapCap = false;   // DDSCAPS_MIPMAP
    uint32_t caps2 = 0;       // further caps2 bits (0x200000: volume)
    uint32_t depth = 0;       // with DDSD_DEPTH when not 0
    uint32_t storedMips = 0;  // levels actually stored (0: mips)
};

inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

inline uint32_t fourCC(const char* s)
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Bytes of the surfaces that follow the header.
inline size_t ddsPayload(const DdsSpec& s)
{
    size_t total = 0;
    for (uint32_t m = 0; m < (s.storedMips ? s.storedMips : s.mips); ++m) {
        const uint32_t w = s.width >> m ? s.width >> m : 1, h = s.height >> m ? s.height >> m : 1;
        if (s.fourCC)
            total += size_t((w + 3) / 4) * ((h + 3) / 4) * (s.fourCC == fourCC("DXT1") ? 8 : 16);
        else
            total += size_t(w) * h * 4;
    }
    return total * (s.cube ? 6 : 1);
}

// A DDS file whose payload bytes count up from 0 (so levels are distinguishable).
inline std::vector<uint8_t> makeDds(const DdsSpec& s)
{
    std::vector<uint8_t> v(128 + ddsPayload(s), 0);
    put32(v, 0, fourCC("DDS "));
    put32(v, 4, 124);
    put32(v, 8, 0x1007 | (s.mips > 1 && s.mipCountFlag ? 0x20000 : 0) | (s.depth ? 0x800000 : 0));
    put32(v, 12, s.height);
    put32(v, 16, s.width);
    put32(v, 24, s.depth);
    put32(v, 28, s.mips);
    put32(v, 76, 32);
    if (s.fourCC) {
        put32(v, 80, 0x4);
        put32(v, 84, s.fourCC);
    } else {
        put32(v, 80, 0x40 | (s.alphaPixels ? 0x1 : 0));
        put32(v, 88, 32);
        put32(v, 92, s.rMask);
        put32(v, 96, s.gMask);
        put32(v, 100, s.bMask);
        put32(v, 104, s.aMask);
    }
    put32(v, 108, 0x1000 | (s.mipMapCap ? 0x400000 : 0));
    put32(v, 112, (s.cube ? 0x200 | s.cubeFaces : 0) | s.caps2);
    for (size_t i = 128; i < v.size(); ++i)
        v[i] = uint8_t(i - 128);
    return v;
}

// An uncompressed 32-bit TGA, top-left origin; `bgra` holds width*height words as bytes B, G, R, A.
inline std::vector<uint8_t> makeTga(uint16_t width, uint16_t height, const std::vector<uint8_t>& bgra)
{
    std::vector<uint8_t> v(18, 0);
    v[2] = 2;
    v[12] = uint8_t(width);
    v[13] = uint8_t(width >> 8);
    v[14] = uint8_t(height);
    v[15] = uint8_t(height >> 8);
    v[16] = 32;
    v[17] = 0x28;
    v.insert(v.end(), bgra.begin(), bgra.end());
    return v;
}

// A 24-bit BMP; `rgb` holds the rows top row first, 3 bytes R, G, B per
// pixel. Stored bottom-up (the usual way) or, with `topDown`, top row first
// under a negative height.
inline std::vector<uint8_t> makeBmp(int32_t width, int32_t height, const std::vector<uint8_t>& rgb, bool topDown)
{
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> v(54 + rowBytes * uint32_t(height), 0);
    v[0] = 'B';
    v[1] = 'M';
    put32(v, 2, uint32_t(v.size()));
    put32(v, 10, 54);
    put32(v, 14, 40);
    put32(v, 18, uint32_t(width));
    put32(v, 22, uint32_t(topDown ? -height : height));
    v[26] = 1;
    v[28] = 24;
    for (int32_t row = 0; row < height; ++row) {
        const int32_t stored = topDown ? row : height - 1 - row;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* px = &rgb[(size_t(row) * width + x) * 3];
            uint8_t* out = &v[54 + size_t(stored) * rowBytes + size_t(x) * 3];
            out[0] = px[2];
            out[1] = px[1];
            out[2] = px[0];
        }
    }
    return v;
}

} // namespace ddsfiles

#include "engine/loading/FileBuffer.h"
#include "platform/core/FileSystem.h"

#include <memory>
#include <string>

namespace ddsfiles {

// A FileBuffer holding `bytes`, read back from a file of that name in the build folder.
inline std::unique_ptr<FileBuffer> fileBufferWith(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = std::string(NIMBRELS_BINARY_DIR) + "/gpu_test_" + name;
    platform::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto buffer = std::make_unique<FileBuffer>(path, true);
    buffer->load();
    return buffer;
}

} // namespace ddsfiles
