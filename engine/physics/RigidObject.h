#pragma once

#include <memory>
#include <string_view>

#include "engine/physics/PhysicObject.h"

class BasicShapeAttributes;
class btRigidBody;
class btDefaultMotionState;
class btTransform;

// A rigid body with a default motion state on a shared shape. Mass 0 makes
// a static body; without contact response it is a sensor. Created by
// PhysicsManager::createRigidObject; owned by its owner. Main thread only.
class RigidObject : public PhysicObject {
public:
    // The start transform is the position followed by the description's
    // local rotation and offset; the shape comes from the manager's cache
    // (which takes the description) and gets the description's scale.
    RigidObject(std::string_view name, const Vector3& position, std::unique_ptr<BasicShapeAttributes> description,
                float mass, int32_t group, int32_t mask, bool response);
    ~RigidObject() override;

    void resetVelocities() override;
    std::unique_ptr<PhysicObject> clone() const override;
    void setPosition(const Vector3& position) override;
    void move(const Vector3& delta) override;
    void setRotation(const Quaternion& rotation) override;
    // Changes the body's mass properties; getMass keeps the construction mass.
    void setMass(float mass) override;
    void setLinearVelocity(const Vector3& velocity) override;

    void addToWorld(btDiscreteDynamicsWorld& world) override;
    void removeFromWorld(btDiscreteDynamicsWorld& world) override;
    void restoreWorldGravity(const btVector3& gravity) override;

    btRigidBody* getBody() const { return body_.get(); }

private:
    // Clone constructor: same shape, starting at the given transform.
    RigidObject(btCollisionShape* shape, const btTransform& start, float mass, int32_t group, int32_t mask,
                bool response);
    void build(const btTransform& start);
    void setWorldTransform(const btTransform& transform);

    std::unique_ptr<btDefaultMotionState> motionState_;
    std::unique_ptr<btRigidBody> body_;
};
