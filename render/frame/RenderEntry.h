#pragma once
// One ready-made draw: the compiled effect variant, the material, the mesh
// and the subset to draw for one render record in one pass, so the frame
// never compiles or looks anything up. Built by the record's pass builders
// and copied by value into the queues' and nodes' lists. Every pointer is
// shared (the record, the variant, the material and the mesh are owned
// elsewhere); `visibleFlag` points at the record's visible byte, so records
// must not move while entries name them. Main thread only.

#include <cstdint>
#include <vector>

class InstanceShader;
class Material;
class Mesh;
class RenderObject;

// The passes a record is drawn in: the index into its pass lists.
enum RenderPass : int {
    kPassOpaque = 0,       // opaque geometry into the geometry buffer
    kPassAlphaColor = 1,   // transparent colour
    kPassAlphaLight = 2,   // transparent lighting
    kPassAlphaDepth = 3,   // transparent depth
    kPassAlphaNormals = 4, // transparent normals
    kPassSpecular = 5,
    kPassShadowDepth = 6,
    kPassGlow = 7,
    kPassGodRays = 8,
    kPassEdge = 9, // the outline of the girl and the golem
    kPassCount = 10
};

struct RenderEntry {
    Material* material = nullptr;         // none: the whole record with one effect
    RenderObject* renderObject = nullptr; // the record it was built from
    Mesh* mesh = nullptr;                 // main, LOD or batch instance mesh
    InstanceShader* variant = nullptr;
    int32_t subset = -1;                  // -1 draws the whole mesh
    const uint8_t* visibleFlag = nullptr; // the record's visible byte; 0 skips the entry

    bool isVisible() const { return visibleFlag && *visibleFlag; }
};

using RenderEntryList = std::vector<RenderEntry>;
