#pragma once
// The world object of the playable character. Owned by the world; main
// thread only.

#include "gameplay/objects/WorldObject.h"

class Player : public WorldObject {
public:
    using WorldObject::WorldObject;

    // Turns the object about the vertical so that its front points along
    // the horizontal part of `dir`; (0, 0, 0) levels the object's own front.
    // A vertical direction, or one the front already points along, leaves
    // the rotation as it is.
    void alignFront(const Vector3& dir);
};
