#pragma once
// The permutation defines the pass builders hand to the effect variants,
// each with the value "1" unless noted. An effect only sees a define whose
// name one of its useMaps occurs in (".\data\shaders\shaders.xml"); the
// others are dropped.

#include "render/device/ShaderVariantKey.h"

namespace permutation {

constexpr const char* kUseShadows = "USE_SHADOWS";    // the geometry passes that the shadows reach
constexpr const char* kUseTransLod = "USE_TRANS_LOD"; // the transparent passes of a last LOD
constexpr const char* kUseAlpha = "USE_ALPHA";
constexpr const char* kUseInstance = "USE_INSTANCE";
constexpr const char* kUseSkinning = "USE_SKINNING";
constexpr const char* kHasNormals = "HAS_NORMALS";
constexpr const char* kNumTexCoord = "NUM_TEX_COORD"; // the mesh's texture-coordinate sets, in decimal
constexpr const char* kLightmap = "LIGHTMAP_0_MAP";
constexpr const char* kNormalMap = "NORMALMAP_0_MAP";
constexpr const char* kOn = "1";

// [(name, "1")], the list the callers pass as extra defines.
inline ShaderDefineList single(const char* name) { return {{name, kOn}}; }

} // namespace permutation
