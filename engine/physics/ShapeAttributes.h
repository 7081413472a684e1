#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math3D.h"

class btTriangleMesh;

// Shape descriptions: engine-side descriptions of collision shapes (kind,
// dimensions, local offset, rotation and scale, name). Built on the loader
// thread (parseShapeAttributes); PhysicsManager::createShape turns one into
// a shared library shape on the main thread and owns it from then on.

enum class ShapeKind : int32_t {
    Box = 0,
    Sphere = 1,
    Capsule = 2,
    Cylinder = 3,
    Cone = 4,
    Compound = 5,
    BvhTriangleMesh = 9,
};

class BasicShapeAttributes {
public:
    explicit BasicShapeAttributes(ShapeKind kind) : kind(kind) { }
    virtual ~BasicShapeAttributes();

    // Builds the description's data from a triangle position list (three
    // corners per triangle); nothing in the base. Loader thread.
    virtual void buildTriangleMesh(const std::vector<Vector3>& trianglePositions);

    ShapeKind kind;
    Vector3 offset{0.0f, 0.0f, 0.0f}; // local position in the body
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Quaternion rotation; // local rotation (identity)
    std::string name;
};

class BoxShapeAttributes : public BasicShapeAttributes {
public:
    BoxShapeAttributes() : BasicShapeAttributes(ShapeKind::Box) { }
    Vector3 halfExtents{0.0f, 0.0f, 0.0f};
};

class SphereShapeAttributes : public BasicShapeAttributes {
public:
    SphereShapeAttributes() : BasicShapeAttributes(ShapeKind::Sphere) { }
    float radius = 0.0f;
};

class CapsuleShapeAttributes : public BasicShapeAttributes {
public:
    CapsuleShapeAttributes() : BasicShapeAttributes(ShapeKind::Capsule) { }
    float radius = 0.0f;
    float height = 0.0f; // of the cylindrical part only, never negative
};

class CylinderShapeAttributes : public BasicShapeAttributes {
public:
    CylinderShapeAttributes() : BasicShapeAttributes(ShapeKind::Cylinder) { }
    Vector3 halfExtents{0.0f, 0.0f, 0.0f};
};

// Cones are described but build an empty shape that collides with nothing.
class ConeShapeAttributes : public BasicShapeAttributes {
public:
    ConeShapeAttributes() : BasicShapeAttributes(ShapeKind::Cone) { }
    float radius1 = 0.0f;
    float radius2 = 0.0f;
    float height = 0.0f;
};

// Owns its children.
class CompoundShapeAttributes : public BasicShapeAttributes {
public:
    CompoundShapeAttributes() : BasicShapeAttributes(ShapeKind::Compound) { }
    void addChild(std::unique_ptr<BasicShapeAttributes> child);
    std::vector<BasicShapeAttributes*> getChildren() const;
    size_t childCount() const { return children_.size(); }

private:
    std::vector<std::unique_ptr<BasicShapeAttributes>> children_;
};

// A triangle mesh (32-bit indices, 4-component vertices) owned by the
// description; the library shape built from it refers to it, so the
// description lives as long as the shape.
class TriangleMeshShapeAttributes : public BasicShapeAttributes {
public:
    explicit TriangleMeshShapeAttributes(ShapeKind kind);
    ~TriangleMeshShapeAttributes() override;

    // Adds every complete triangle of the list with its corners reversed
    // (third, second, first), merging equal vertices; a trailing partial
    // triangle is ignored. Replaces any mesh built before.
    void buildTriangleMesh(const std::vector<Vector3>& trianglePositions) override;

    // Null until built, and null when the list held no whole triangle.
    btTriangleMesh* getTriangleMesh() const { return mesh_.get(); }
    int triangleCount() const;
    int vertexCount() const;

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};

class BvhTriangleMeshShapeAttributes : public TriangleMeshShapeAttributes {
public:
    BvhTriangleMeshShapeAttributes() : TriangleMeshShapeAttributes(ShapeKind::BvhTriangleMesh) { }
    bool useQuantizedAabbCompression = true;
    bool buildBvh = true;
};

// True for the kinds a character controller can sweep (box, sphere,
// capsule, cylinder).
bool isConvexShapeKind(ShapeKind kind);
