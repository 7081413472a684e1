#pragma once
// The effects, techniques and name prefixes of the render passes, and the
// look-up of an effect by name for them. Data faults the passes can do
// nothing about (an effect name that finds nothing, a technique no variant
// can be made of) are written to the trace once per run, so a loading
// screen that never ends names its cause without repeating it every upload
// step. Main thread only.

#include <string>
#include <string_view>

class Shader;

// The effects and techniques of the passes that draw a record with one
// given effect, and the prefixes of the per-slot effects.
namespace passeffects {

constexpr const char* kDepthEffect = "depth";
constexpr const char* kDepthTechnique = "depthGlobalTechnique";
constexpr const char* kGlowGodRaysEffect = "godRaysGlow";
constexpr const char* kGlowGodRaysTechnique = "glowGodRaysTechnique";
constexpr const char* kEdgeEffect = "eadge";
constexpr const char* kEdgeTechnique = "eadgeTechnique";

constexpr const char* kSpecularPrefix = "specular_";
constexpr const char* kAlphaColorPrefix = "AlphaColor";
constexpr const char* kAlphaLightPrefix = "AlphaLight";
constexpr const char* kAlphaDepthPrefix = "AlphaDepth";
constexpr const char* kAlphaNormalsPrefix = "AlphaNormals";

} // namespace passeffects

// The effect cached under the name, or none, then said once per name: the
// effect list is read before any record, so a miss is final.
Shader* findPassEffect(const std::string& name);
// Says once per name that no effect of that name is cached.
void reportMissingEffect(const std::string& name);

// True the first time `what` is given in this run.
bool firstReportOf(std::string_view what);
