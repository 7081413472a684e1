#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/loading/Event.h"
#include "engine/physics/ShapeAttributes.h"
#include "engine/xml/XMLAttributes.h"
#include "platform/math/Math3D.h"

class InterfacePhysicsBodyKeeper;
class InterfacePhysicsOwner;
class PhysicObject;

// One level object's collision data on its way from the level reader to the
// loader thread (buildShapes: descriptions and triangle meshes) and back to
// the main thread (createObjects: the bodies). Carries data only: execute
// does nothing. Made by the level reader, owned by its TaskLoadPhysicsMesh.
class MeshLoadPhysicsEvent : public Event {
public:
    // What the build reads of a mesh: its name, its box and the corners of
    // its triangles (three per triangle). Filled in from the loaded mesh
    // before buildShapes runs (see TaskLoadPhysicsMesh); `present` is false
    // where no mesh was named.
    struct MeshData {
        bool present = false;
        std::string name;
        bool hasBox = false; // the mesh loaded with data
        Vector3 boxMin;
        Vector3 boxMax;
        std::vector<Vector3> triangles;
    };

    // One "collision" element and the mesh its triangles come from.
    struct Set {
        XMLAttributes attributes;
        MeshData mesh;
    };

    MeshLoadPhysicsEvent();
    ~MeshLoadPhysicsEvent() override;

    void execute() override { }

    // Loader thread: the object's description (none, one set's own, or a
    // compound with the object's scale) and one description per slippery
    // set, triangle meshes included.
    void buildShapes();
    // Main thread: the slippery bodies (named by `defaultOwner` in contacts,
    // kept by the section) and the object's own body, kinematic or rigid
    // (held by `owner`).
    void createObjects();

    static constexpr int32_t kSlipperyGroup = 1024; // "slippery"
    static constexpr int32_t kSlipperyMask = 1;     // "player"
    static constexpr float kSlipperyFriction = 0.0f;

    InterfacePhysicsOwner* owner = nullptr;        // the object whose body is made
    InterfacePhysicsOwner* defaultOwner = nullptr; // what contacts with the slippery bodies name
    std::unique_ptr<BasicShapeAttributes> description;
    std::vector<std::unique_ptr<BasicShapeAttributes>> slipperyDescriptions; // one per slippery set
    MeshData mesh;                                                           // the object's own mesh (name and box)
    InterfacePhysicsBodyKeeper* section = nullptr;                           // keeps the slippery bodies
    float mass = 0.0f;
    int32_t group = 0;
    int32_t mask = 0;
    float friction = 0.0f;
    Vector3 position;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Quaternion rotation;
    std::vector<Set> collisionSets;
    std::vector<Set> slipperySets;
    bool response = false;
    bool kinematic = false;
    bool addNow = false;

    // What createObjects made (not owned: their holders keep them).
    PhysicObject* body = nullptr;
    std::vector<PhysicObject*> slipperyBodies;
};
