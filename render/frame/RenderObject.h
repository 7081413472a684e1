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

class Mesh;
class InstanceSkeletalAnimation;

class RenderObject {
public:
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
    void setCastShadow(bool on) { castShadow = on ? 1 : 0; }
    void setGlow(bool on) { glow = on ? 1 : 0; }
    void setAlpha(float a) { alpha = a; }
    void setLodType(int t) { lodType = t; }

    // Copies the main mesh's box (its own coordinates); false without a mesh.
    bool getMeshBox(Box& out) const;

    float alpha = -1;                          // -1: transparency comes from the materials
    Mesh* mesh = nullptr;                      // not owned
    const Matrix* worldMatrix = nullptr;       // the owner's world matrix
    const Vector3* offset = nullptr;           // the owner's pivot offset
    InstanceSkeletalAnimation* skinning = nullptr; // not owned
    int lodType = 0;
    uint8_t visible = 1;
    uint8_t visibleMesh = 1;
    uint8_t castShadow = 0;
    uint8_t glow = 0;
    uint8_t godRays = 0;
};
