#pragma once
// A spring that throws the girl up with its force (a trigger's script sends
// her the event). Owned by its section. Main thread only.

#include "gameplay/objects/WorldObject.h"

class Spring : public WorldObject {
public:
    explicit Spring(const Vector3& force) : WorldObject("spring"), force_(force) { }
    const char* getWorldObjectType() const override { return "spring"; }
    const Vector3& getForce() const { return force_; }

private:
    Vector3 force_;
};
