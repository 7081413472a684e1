#pragma once
// Writing pictures, for the asset generators and tests: DDS files (DXT1,
// DXT5 or 32-bit ARGB; 2D with a full mip chain, or six-face cube maps),
// TGA and JPG. Input pixels are RGBA bytes, top row first. Any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace gpu {

enum class DdsEncoding : uint8_t { DXT1, DXT5, A8R8G8B8 };

// One 2D picture as a DDS file; with `mips`, the whole chain down to 1x1 is
// stored (box-filtered). Width and height must be multiples of 4 for DXT.
std::vector<uint8_t> encodeDds(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, DdsEncoding encoding,
                               bool mips);
// A cube map from six square faces in the order +X, -X, +Y, -Y, +Z, -Z, one level.
std::vector<uint8_t> encodeDdsCube(const std::span<const uint8_t> faces[6], uint32_t side, DdsEncoding encoding);
// RGBA bytes from 0xAARRGGBB pixels (as the device reads surfaces back);
// with `opaque` every alpha is 255, the picture as it is seen on screen.
std::vector<uint8_t> argbToRgba(std::span<const uint32_t> argb, bool opaque = false);
// Uncompressed 32-bit TGA with its origin at the top left.
std::vector<uint8_t> encodeTga(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// Baseline JPG (alpha dropped); `quality` 1..100.
std::vector<uint8_t> encodeJpg(std::span<const uint8_t> rgba, uint32_t width, uint32_t height, int quality);

} // namespace gpu
