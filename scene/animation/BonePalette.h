#pragma once
// The bone matrices of one skinned submesh as the skinning shader takes
// them: per palette bone a 4 x 3 matrix for row vectors, the three rows of
// the bone's rotation (Cal3D's storage order) then its bone-space
// translation. Owned by the renderer, one reused for every submesh drawn;
// main thread.

#include <cstddef>

struct BonePalette {
    static constexpr int kBones = 72;
    static constexpr int kFloatsPerBone = 12;
    static constexpr int kFloats = kBones * kFloatsPerBone; // the effect parameter "bones"

    float values[kFloats] = {};
    float* bone(int j) { return values + std::size_t(j) * kFloatsPerBone; }
    const float* bone(int j) const { return values + std::size_t(j) * kFloatsPerBone; }
};
