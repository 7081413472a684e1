#pragma once

#include <cstdint>

// The mode words of sounds: creation flags fixed when a sound is made and the
// play-mode bits the sound list selects. The numbering is the one the game's
// data and tuning were written against.
namespace soundmode {

constexpr uint32_t kDefault = 0;
constexpr uint32_t kLoopOff = 0x1;
constexpr uint32_t kLoopNormal = 0x2;
constexpr uint32_t kLoopBidi = 0x4;
constexpr uint32_t k2D = 0x8;
constexpr uint32_t k3D = 0x10;
constexpr uint32_t kHardware = 0x20;
constexpr uint32_t kSoftware = 0x40;
constexpr uint32_t kCreateStream = 0x80;
constexpr uint32_t kCreateSample = 0x100;
constexpr uint32_t kCreateCompressedSample = 0x200;
constexpr uint32_t kUnique = 0x20000;
constexpr uint32_t k3DHeadRelative = 0x40000;
constexpr uint32_t k3DWorldRelative = 0x80000;
constexpr uint32_t k3DInverseRolloff = 0x100000;
constexpr uint32_t k3DLinearRolloff = 0x200000;
constexpr uint32_t kBit22 = 0x400000;
constexpr uint32_t k3DCustomRolloff = 0x4000000;
constexpr uint32_t k3DIgnoreGeometry = 0x40000000;

constexpr uint32_t kLoopBits = kLoopNormal | kLoopBidi;

// Play modes of the sound list.
constexpr int kPlayLoop = 1;   // "loop"
constexpr int kPlayUnique = 2; // "unique"

// Dimensions of the sound list.
constexpr int kDimension2D = 1; // "2D"
constexpr int kDimension3D = 2; // "3D"

// The mode bits a play mode selects (0 for an unknown one).
constexpr uint32_t playModeBits(int playMode)
{
    constexpr uint32_t kTable[] = {0,
                                   kLoopNormal,
                                   kUnique,
                                   kLoopBidi,
                                   k3DHeadRelative,
                                   k3DWorldRelative,
                                   k3DInverseRolloff,
                                   k3DLinearRolloff,
                                   kBit22,
                                   k3DCustomRolloff,
                                   k3DIgnoreGeometry};
    return (playMode >= 1 && playMode <= 10) ? kTable[playMode] : kDefault;
}

} // namespace soundmode
