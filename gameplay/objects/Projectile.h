#pragma once
// One ballista shot: the controller of a world object cloned from a
// projectile prototype, which it owns. Fired from a point along a unit
// direction, it flies in a straight line with two smoke trails until it
// touches something or its life runs out; then it stays where it stopped
// until its registry retires it for reuse. Owned by ProjectileManager; main
// thread only.

#include "gameplay/ai/Controller.h"
#include "platform/math/Math3D.h"

#include <memory>
#include <string>
#include <vector>

class InterfaceParticleEmitter;

class Projectile : public Controller {
public:
    static constexpr float kLife = 12.0f;                    // seconds of projectile time
    static constexpr float kLifeAfterContact = 1.0f;         // seconds, kept after a contact
    static constexpr const char* kNamePrefix = "projectile"; // + its number
    static constexpr const char* kTrailEmitters[2] = {"canonBalaRastroHumo1", "canonBalaRastroHumo2"};

    // Takes the object (not null): places it at `from`, names it after the
    // number, makes it dynamic, listens to its contacts and attaches the
    // trails.
    Projectile(int number, std::unique_ptr<WorldObject> object, const Vector3& from, const Vector3& direction,
               float speed);
    ~Projectile() override;

    // A new flight: full life, alive, unrotated, trails on.
    void init() override;
    // Flies (the step in which its life runs out included) and carries the
    // trails along.
    void update(float dt) override;
    // Stops where it is; the registry retires it at its next update.
    void onCollisionEnter(const ContactPoint& point, InterfacePhysicsOwner* other) override;
    void onCollisionExit(const ContactPoint& /*point*/, InterfacePhysicsOwner* /*other*/) override { }

    const std::string& getName() const { return name_; }
    WorldObject* getObject() const { return object_.get(); }
    bool isAlive() const { return alive_; }
    int getNumber() const { return number_; }
    float getLife() const { return life_; }
    const Vector3& getDirection() const { return direction_; }
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    void setDirection(const Vector3& direction) { direction_ = direction; }
    // Also moves the object there.
    void setPosition(const Vector3& from);

private:
    bool alive_ = true;
    float speed_;
    float life_ = 0.0f; // seconds left
    std::unique_ptr<WorldObject> object_;
    Vector3 position_;                              // where it was last fired from
    Vector3 direction_;                             // unit length
    std::vector<InterfaceParticleEmitter*> trails_; // attached to the object, owned by the particle registry
    std::string name_;
    int number_;
};
