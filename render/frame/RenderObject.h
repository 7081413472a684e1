#pragma once
// The record that tells the renderer what to draw for one object: its mesh,
// the matrix and pivot offset it follows, its skinning instance, and the
// per-object flags (shown, casts shadows, glows). A plain record owned by
// its world object; queues and render nodes hold it by pointer. Main thread
// only.
//
// This holds what the world-object model uses; the material slots, LOD
// chain and pass lists grow here with the renderer.

#include "engine/util/MathHelpers.h"
#include "platform/math/Math3D.h"

#include <cstdint>
#include <string>
#include <vector>

class InstanceSkeletalAnimation;
class InterfaceTexture;
class Material;
class Mesh;

// One step of the lower-detail chain; it applies from its own squared
// camera distance on. Neither material nor mesh: nothing is drawn from its
// distance on.
struct LodEntry {
    Material* material = nullptr;
    Mesh* mesh = nullptr;
    float squaredDistance = 1.0f;

    bool isEmpty() const { return !material && !mesh; }
};

// The material of one mesh subset, with the effect name and technique the
// level gave (empty: the material's own, then the fallback).
struct MaterialSlot {
    Material* material = nullptr;
    std::string fallbackShader;
    std::string shader;
    std::string technique;
};

// The record's `lodType` bits, as the level files give them.
enum RenderLodType : int { kLodHidden = 1, kLodDistance = 2, kLodEssential = 4 };

class RenderObject {
public:
    // The effect name the level reader falls back to.
    static constexpr const char* kDefaultShaderName = "defaultShader";

    RenderObject() = default;
    RenderObject(const RenderObject&) = default;
    RenderObject& operator=(const RenderObject&) = default;

    // A record equal to this one, owned by the caller.
    RenderObject* clone() const { return new RenderObject(*this); }

    void setMesh(Mesh* m) { mesh = m; }
    Mesh* getMesh() const { return mesh; }
    void setWorldMatrix(const Matrix* m) { worldMatrix = m; }
    const Matrix* getWorldMatrix() const { return worldMatrix; }
    void setOffset(const Vector3* o) { offset = o; }
    const Vector3* getOffset() const { return offset; }
    void setSkinning(InstanceSkeletalAnimation* s) { skinning = s; }
    InstanceSkeletalAnimation* getSkinning() const { return skinning; }
    void setVisible(bool on) { visible = on ? 1 : 0; }
    bool isVisible() const { return visible != 0; }
    void setVisibleMesh(bool on) { visibleMesh = on ? 1 : 0; }
    bool isVisibleMesh() const { return visibleMesh != 0; }
    void setCastShadow(bool on) { castShadow = on ? 1 : 0; }
    bool getCastShadow() const { return castShadow != 0; }
    void setGlow(bool on) { glow = on ? 1 : 0; }
    bool getGlow() const { return glow != 0; }
    void setAlpha(float a) { alpha = a; }
    float getAlpha() const { return alpha; }
    void setLodType(int t) { lodType = t; }
    int getLodType() const { return lodType; }
    void setGlowColor(float r, float g, float b, float a) { glowColor = {r, g, b, a}; }
    const Vector4& getGlowColor() const { return glowColor; }
    void setLightmap(InterfaceTexture* t) { lightmap = t; }
    InterfaceTexture* getLightmap() const { return lightmap; }
    void setNormalMap(InterfaceTexture* t) { normalMap = t; }
    InterfaceTexture* getNormalMap() const { return normalMap; }

    // Appends an entry of the lower-detail chain.
    void addLod(Material* m, Mesh* lodMesh, float squaredDistance) { lods.push_back({m, lodMesh, squaredDistance}); }
    const std::vector<LodEntry>& getLods() const { return lods; }
    // Sets slot `index` (subset `index` of the mesh), growing the slots.
    void setMaterial(const std::string& defaultName, const std::string& effectName, Material* m, unsigned index,
                     const std::string& technique)
    {
        if (materialSlots.size() <= index)
            materialSlots.resize(index + 1);
        materialSlots[index] = {m, defaultName, effectName, technique};
    }
    const std::vector<MaterialSlot>& getMaterialSlots() const { return materialSlots; }

    // Copies the main mesh's box (its own coordinates); false without a mesh.
    bool getMeshBox(Box& out) const;

    float alpha = -1;                          // -1: transparency comes from the materials
    Mesh* mesh = nullptr;                      // not owned
    const Matrix* worldMatrix = nullptr;       // the owner's world matrix
    const Vector3* offset = nullptr;           // the owner's pivot offset
    InstanceSkeletalAnimation* skinning = nullptr; // not owned
    int lodType = 0;
    Vector4 glowColor;
    InterfaceTexture* lightmap = nullptr;
    InterfaceTexture* normalMap = nullptr;
    std::vector<LodEntry> lods;
    std::vector<MaterialSlot> materialSlots;
    uint8_t visible = 1;
    uint8_t visibleMesh = 1;
    uint8_t castShadow = 0;
    uint8_t glow = 0;
    uint8_t godRays = 0;
};
