#pragma once
// The emitters' view of the game's objects: an owner's frame is its
// entity's (position, rotation and axes) for a world object, or its
// position and rotation for anything else scriptable; named objects are
// found through the open world lookup. The script facade opens it while it
// lives, beside the lookup. Main thread only.

#include "particles/EmitterWorld.h"

class WorldEmitterFrames : public EmitterWorld {
public:
    bool getOwnerFrame(const InterfaceWorldObject& owner, EmitterOwnerFrame& frame) override;
    bool findObjectPosition(const std::string& name, Vector3& position) override;
};
