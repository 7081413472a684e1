/*
 * Puts the wall's body and physics flag back to their constructed values.
 */
#include "gameplay/objects/PhysicalWall.h"

#include "engine/physics/PhysicObject.h"

void PhysicalWall::reset()
{
    if (listed && body)
        body->enablePhysics(initialEnabled_);
    physicsEnabled = initialPhysics_;
}
