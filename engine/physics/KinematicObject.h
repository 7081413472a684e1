#pragma once

#include <memory>

#include "engine/physics/PhysicObject.h"

class BasicShapeAttributes;
class btKinematicCharacterController;
class btPairCachingGhostObject;
class btConvexShape;

// A walker's body: a pair-caching ghost object moved by the library's
// kinematic character controller, always with up axis +Y and gravity along
// -Y. Only convex shapes are accepted; anything else falls back to a capsule.
// Created by PhysicsManager::createKinematicObject; owned by its owner.
// Main thread only.
class KinematicObject : public PhysicObject {
public:
    KinematicObject(int32_t group, int32_t mask, std::unique_ptr<BasicShapeAttributes> description,
                    InterfacePhysicsOwner* owner, const Vector3& position, const Quaternion& rotation);
    ~KinematicObject() override;

    std::unique_ptr<PhysicObject> clone() const override;
    void setPosition(const Vector3& position) override;
    // Sets the walk direction: the displacement applied on every world step
    // until the next call.
    void move(const Vector3& delta) override;
    void setRotation(const Quaternion& rotation) override;
    // At most kWeightlessMass switches the controller's gravity off, more
    // makes it fall with the configured gravity.
    void setMass(float mass) override;
    void setLinearVelocity(const Vector3&) override { }
    virtual void setMaxSlope(float degrees);
    virtual float getMaxSlope() const; // degrees

    // Gravity of the controller as a magnitude downwards (-Y) whatever its
    // sign; 0 switches it off. The up axis never flips.
    void setControllerGravity(float magnitude);

    void addToWorld(btDiscreteDynamicsWorld& world) override;
    void removeFromWorld(btDiscreteDynamicsWorld& world) override;

    // Gravity goes through setControllerGravity: the controller's own
    // setGravity also turns its up axis against the given vector.
    btKinematicCharacterController* getCharacterController() const { return controller_.get(); }
    btPairCachingGhostObject* getGhostObject() const { return ghost_.get(); }

    static constexpr float kWeightlessMass = 0.01f;
    static constexpr float kFallbackCapsuleRadius = 0.5f; // metres
    static constexpr float kFallbackCapsuleHeight = 1.0f; // cylindrical part, metres

private:
    struct CloneTag { };
    KinematicObject(CloneTag, const KinematicObject& source);
    void buildController();

    std::unique_ptr<btPairCachingGhostObject> ghost_;
    std::unique_ptr<btKinematicCharacterController> controller_;
};
