#pragma once
// What the emitters need of the world they stand in: where the object an
// emitter hangs on stands and how it is turned (the ribbons are fitted to
// it, the trails hang off its axes), where a named world object stands (the
// plants' sun, "meshes_sol"), and the ray test the plants are placed and lit
// with. The gameplay floor opens the world of the game's objects; tests open
// their own. Without one open, owners have no frame, named objects are not
// found and rays go to the physics world. Main thread only.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <string>

class InterfaceWorldObject;

// An owner's placement; the axes carry the owner's scale.
struct EmitterOwnerFrame {
    Vector3 position;
    Quaternion rotation;
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Vector3 front{0, 0, 1};
};

class EmitterWorld {
public:
    virtual ~EmitterWorld() = default;

    // The owner's frame; false when it has none.
    virtual bool getOwnerFrame(const InterfaceWorldObject& owner, EmitterOwnerFrame& frame) = 0;
    // The position of the world's object of that name; false when there is none.
    virtual bool findObjectPosition(const std::string& name, Vector3& position) = 0;
    // The nearest hit between two points against every collision group, with
    // the group of the body hit (0 when it has none); false when nothing is hit.
    virtual bool castRay(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group);

    // The open world, or null.
    static EmitterWorld* get();
    static void set(EmitterWorld* world);

    // The same questions, answered by the open world or as without one.
    static bool ownerFrame(const InterfaceWorldObject* owner, EmitterOwnerFrame& frame);
    static bool objectPosition(const std::string& name, Vector3& position);
    static bool ray(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group);
};
