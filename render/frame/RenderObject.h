#pragma once
// The render record of one drawable object: what the renderer draws for it
// and how. It names the main mesh and a chain of lower-detail meshes, one
// material slot (material, effect, technique) per mesh subset, the inputs
// that choose the effect permutation (skinning, lightmap, normal map,
// instancing), the per-object flags, the glow colour, a transparency
// override, a bounding sphere for culling and the last camera distance. It
// also keeps the draw entries its pass builders make, per pass and per LOD.
//
// A plain record without virtual operations, owned by its world object (or
// by a static batch); queues and render nodes hold it by pointer and never
// own it, and its entries point at its `visible` byte, so a record never
// moves while it is queued. Meshes, textures, materials, effects and the
// skeleton instance are shared and never released here; the matrix and the
// centre offset belong to the owner and must outlive the record's use.
// Main thread only.

#include "engine/util/MathHelpers.h"
#include "platform/math/Math3D.h"
#include "render/device/MeshHeader.h"
#include "render/device/ShaderParameter.h"
#include "render/device/ShaderVariantKey.h"
#include "render/frame/RenderEntry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContextRender;
class InstanceSkeletalAnimation;
class InterfaceTexture;
class Material;
class Mesh;
class Shader;
class StaticBatch;

// One step of the lower-detail chain; it applies from its own squared
// camera distance up to the next entry's. Neither material nor mesh: an
// empty entry, nothing is drawn from its distance on.
struct LodEntry {
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    float squaredDistance = 1.0f;

    bool isEmpty() const { return !material && !mesh; }
};

// The material, effect and technique of one mesh subset.
struct MaterialSlot {
    Material* material = nullptr;
    Shader* shader = nullptr; // none when its effect name found nothing
    std::string technique;
};

// The record's `lodType` bits, as the level files give them; a record is
// drawn only when they share a bit with its render node's mode mask.
enum RenderLodType : int { kLodHidden = 1, kLodDistance = 2, kLodEssential = 4 };

// buildShaderPass modes: which slots get an entry.
enum PassMode : int { kPassModeOpaque = 0, kPassModeAll = 4 };

using PassLists = std::vector<RenderEntryList>; // by pass number

// The record's data, copied member by member; kept apart so that a copy
// can never miss a field.
struct RenderObjectFields {
    float alpha_ = -1.0f; // -1 (kNoAlpha): transparency comes from the materials
    Mesh* mesh_ = nullptr;
    const Matrix* worldMatrix_ = nullptr; // row vectors: the translation is the fourth row
    const Vector3* offset_ = nullptr;
    InstanceSkeletalAnimation* skinning_ = nullptr; // allows USE_SKINNING
    std::optional<BoundingSphere> boundingSphere_;
    InterfaceTexture* lightmap_ = nullptr;  // LIGHTMAP_0_MAP
    InterfaceTexture* normalMap_ = nullptr; // NORMALMAP_0_MAP
    Vector4 glowColor_;                     // red, green, blue, alpha, 0..1
    std::vector<LodEntry> lods_;
    std::vector<MaterialSlot> materialSlots_;
    std::vector<ShaderParameter> shaderParameters_;
    PassLists passLists_;
    std::vector<PassLists> lodPassLists_; // by LOD index, then pass
    Shader* glowShader_ = nullptr;
    std::string glowTechnique_;
    int lodType_ = 0;     // RenderLodType bits
    float distance_ = 0;  // to the camera; the last sort key
    uint8_t visible_ = 1; // drawn this frame
    uint8_t visibleMesh_ = 1;
    uint8_t castShadow_ = 0;
    uint8_t glow_ = 0;
    uint8_t passesBuilt_ = 0; // a render node has built the passes
    uint8_t godRays_ = 0;
    uint8_t lodShown_ = 1;
    uint8_t instanced_ = 0; // drawn through an instance stream
};

class RenderObject : private RenderObjectFields {
public:
    // The transparency override that means "none".
    static constexpr float kNoAlpha = -1.0f;
    // The effect name and technique the level reader falls back to.
    static constexpr const char* kDefaultShaderName = "defaultShader";

    RenderObject() = default;
    ~RenderObject() = default;
    // A copy takes every field, its lists included, and a bounding sphere
    // of its own; its entries name the copy, not the source.
    RenderObject(const RenderObject& other);
    RenderObject& operator=(const RenderObject& other);

    // A record equal to this one whose sphere is made afresh from the scale
    // of the world matrix. Its matrix and offset still refer to the source's
    // owner until the caller sets them.
    std::unique_ptr<RenderObject> clone() const;

    // ---- plain accessors ----
    void setMesh(Mesh* m) { mesh_ = m; }
    Mesh* getMesh() const { return mesh_; }
    void setWorldMatrix(const Matrix* m) { worldMatrix_ = m; }
    const Matrix* getWorldMatrix() const { return worldMatrix_; }
    // The owner's offset from its body centre to its visible pivot; the
    // world matrix already stands at the pivot.
    void setOffset(const Vector3* o) { offset_ = o; }
    const Vector3* getOffset() const { return offset_; }
    void setSkinning(InstanceSkeletalAnimation* s) { skinning_ = s; }
    InstanceSkeletalAnimation* getSkinning() const { return skinning_; }
    void setLightmap(InterfaceTexture* t) { lightmap_ = t; }
    InterfaceTexture* getLightmap() const { return lightmap_; }
    void setNormalMap(InterfaceTexture* t) { normalMap_ = t; }
    InterfaceTexture* getNormalMap() const { return normalMap_; }

    void setAlpha(float a) { alpha_ = a; }
    float getAlpha() const { return alpha_; }
    void setGlowColor(float r, float g, float b, float a) { glowColor_ = {r, g, b, a}; }
    void setGlowColor(const Vector4& rgba) { glowColor_ = rgba; }
    const Vector4& getGlowColor() const { return glowColor_; } // red, green, blue, alpha, 0..1
    float getGlowAlpha() const { return glowColor_.w; }
    void setGlowAlpha(float a) { glowColor_.w = a; }
    void setGlowShader(Shader* effect, const std::string& technique)
    {
        glowShader_ = effect;
        glowTechnique_ = technique;
    }
    void getGlowShader(Shader*& effect, std::string& technique) const
    {
        effect = glowShader_;
        technique = glowTechnique_;
    }
    Shader* getGlowShader() const { return glowShader_; }
    const std::string& getGlowTechnique() const { return glowTechnique_; }

    void setLodType(int t) { lodType_ = t; }
    int getLodType() const { return lodType_; }
    void setDistance(float d) { distance_ = d; }
    float getDistance() const { return distance_; }

    void setVisible(bool on) { visible_ = on ? 1 : 0; }
    bool isVisible() const { return visible_ != 0; }
    // The byte every entry of this record points at.
    const uint8_t* getVisibleFlag() const { return &visible_; }
    void setVisibleMesh(bool on) { visibleMesh_ = on ? 1 : 0; }
    bool isVisibleMesh() const { return visibleMesh_ != 0; }
    void setCastShadow(bool on) { castShadow_ = on ? 1 : 0; }
    bool getCastShadow() const { return castShadow_ != 0; }
    void setGlow(bool on) { glow_ = on ? 1 : 0; }
    bool getGlow() const { return glow_ != 0; }
    void setPassesBuilt(bool on) { passesBuilt_ = on ? 1 : 0; }
    bool getPassesBuilt() const { return passesBuilt_ != 0; }
    void setGodRays() { godRays_ = 1; }
    bool getGodRays() const { return godRays_ != 0; }
    void setLodShown(bool on) { lodShown_ = on ? 1 : 0; }
    bool getLodShown() const { return lodShown_ != 0; }
    void setInstanced() { instanced_ = 1; }
    bool isInstanced() const { return instanced_ != 0; }

    // ---- the LOD chain, held in ascending squared distance ----
    void addLod(Material* material, Mesh* mesh, float squaredDistance);
    // Grows the chain with (none, none, 1.0) up to the index, then sets it.
    void setLod(unsigned index, Material* material, Mesh* mesh, float squaredDistance);
    // The entry that applies at the squared camera distance: -1 for the
    // main mesh and slots; `empty` when the chosen entry draws nothing.
    void selectLod(float squaredDistance, int& index, bool& empty) const;
    const std::vector<LodEntry>& getLods() const { return lods_; }
    size_t getLodCount() const { return lods_.size(); }

    // ---- material slots; slot i belongs to subset i of the mesh ----
    // Slot 0 (made when there is none) with the effect found by name.
    void setMainMaterial(Material* material, const std::string& effectName, const std::string& technique);
    // Grows the slots with empty ones up to the index, then sets it.
    void setMaterialSlot(unsigned index, Material* material, Shader* effect, const std::string& technique);
    // Sets slot `index`; an empty effect name or technique falls back to
    // the material's own, then to `defaultName`.
    void setMaterial(const std::string& defaultName, const std::string& effectName, Material* material, unsigned index,
                     const std::string& technique);
    // Empty values for a slot that does not exist.
    void getMaterialSlot(unsigned index, Material*& material, Shader*& effect, std::string& technique) const;
    const std::vector<MaterialSlot>& getMaterialSlots() const { return materialSlots_; }
    size_t getMaterialSlotCount() const { return materialSlots_.size(); }
    // Some slot's material has a property on the channel.
    bool hasMaterialChannel(int channel) const;
    // The alpha override is set, or some slot's material has an opacity channel.
    bool isTransparent() const;

    // ---- per-record effect parameters, applied after an entry's own ----
    void addShaderParameter(const ShaderParameter& parameter) { shaderParameters_.push_back(parameter); }
    // Removes the first parameter equal in type, value and name.
    void removeShaderParameter(const ShaderParameter& parameter);
    const std::vector<ShaderParameter>& getShaderParameters() const { return shaderParameters_; }

    // ---- geometry ----
    // The main mesh's box in its own coordinates; none without a mesh.
    std::optional<Box> getMeshBounds() const;
    // Copies the main mesh's box; false without a mesh.
    bool getMeshBox(Box& out) const;
    // The bounding sphere in world space: its centre turned and moved by
    // the world matrix, its radius as made. False without a sphere.
    bool getWorldSphere(BoundingSphere& out) const;
    // The sphere as made (scaled, in the unrotated object frame); null
    // until the mesh has uploaded.
    const BoundingSphere* getBoundingSphere() const { return boundingSphere_ ? &*boundingSphere_ : nullptr; }
    // The distance from the point to the world translation.
    void updateDistance(const Vector3& cameraPosition);
    // Replaces the sphere by one made from the world scale and the box.
    void updateBoundingSphere(const Box& box);

    // ---- resources ----
    // Uploads what has arrived (mesh, lightmap, normal map, material
    // textures) and answers whether everything needed to build the passes
    // is there. When it is, the pass lists are emptied for the builders.
    // A record without a main mesh is ready at once and keeps its lists.
    bool isReady(ContextRender* context);

    // ---- pass lists and builders (RenderObjectPasses.cpp) ----
    // Builders answer false for "not possible yet, try again later" (an
    // effect still loading) and true when done, also with nothing added.
    // Each empties its target list first, so a retry never duplicates.
    void appendPermutationDefines(ShaderDefineList& defines, const Material* material, const Mesh* mesh, bool alpha,
                                  bool normalMap, bool skinning) const;
    bool buildOpaquePass(ContextRender* context, const ShaderDefineList* extra);
    bool buildSpecularPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra);
    bool buildAlphaPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra, int pass);
    // One effect and technique for the slots the mode takes (per slot), or
    // one entry for the whole record. A none effect adds nothing.
    bool buildShaderPass(const std::string& technique, ContextRender* context, Shader* effect, int mode, int pass,
                         bool perSlot);
    bool buildLodPass(Shader* effect, const std::string& technique, const ShaderDefineList* extra, int lodIndex,
                      int pass, ContextRender* context);
    void clearPassLists() { passLists_.clear(); }
    void appendPassList(int pass, RenderEntryList& target) const;
    // Pass 0 of that LOD only.
    void appendLodPassList(int lodIndex, RenderEntryList& target) const;
    // Pass 7 becomes a copy of the list (the lists grow to eight).
    void setGlowPassList(const RenderEntryList& list);
    const PassLists& getPassLists() const { return passLists_; }
    // Empty for a pass that was never built.
    const RenderEntryList& getPassList(int pass) const;
    const std::vector<PassLists>& getLodPassLists() const { return lodPassLists_; }

    // ---- static batches (StaticBatch.cpp) ----
    // Joins a batch whose first member draws alike (same mesh, alpha, slots,
    // normal map and flags); never with a lightmap or a skeleton.
    bool tryJoinBatch(StaticBatch& batch);
    // Gives the batch one instance mesh of `count` instances per step of
    // this record's LOD chain, and the batch's record the matching chain.
    void buildBatchLods(StaticBatch& batch, ContextRender* context, uint32_t count) const;

private:
    bool isSlotTransparent(const MaterialSlot& slot) const;
    // The target list, grown to and emptied.
    RenderEntryList& preparePass(int pass);
    // The per-slot builders need one slot per subset of the main mesh.
    bool slotsMatchSubsets() const;
    int32_t subsetOfSlot(size_t slot) const;
    RenderEntry makeEntry(Material* material, Mesh* mesh, InstanceShader* variant, int32_t subset);

    // The last world sphere and everything it was made from (the matrix by
    // address and by value, and the sphere as made): the frame asks for it
    // several times a frame, mostly of records that have not moved. Never
    // copied; a copy starts without one.
    struct WorldSphereMemo {
        const Matrix* matrix = nullptr;
        Matrix at;
        BoundingSphere made;
        BoundingSphere world;
        bool valid = false;
    };
    mutable WorldSphereMemo worldSphere_;
    bool buildPrefixedPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra, int pass,
                           bool specular);
    void rebindEntries();
};
