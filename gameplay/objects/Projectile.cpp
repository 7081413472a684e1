/*
 * Flies an owned world object in a straight line, with smoke emitters following it, until its life
 * runs out or a contact stops it. The constructor places the object, registers for its contacts
 * and attaches the trails; init() then starts a flight, and update() advances it. Both endings
 * clear alive_, after which update() does nothing until init() runs again.
 */
#include "gameplay/objects/Projectile.h"

#include "engine/physics/PhysicsManager.h"
#include "engine/xml/CollisionGroup.h"
#include "gameplay/objects/WorldObject.h"
#include "particles/InterfaceParticleEmitter.h"

Projectile::Projectile(int number, std::unique_ptr<WorldObject> object, const Vector3& from, const Vector3& direction,
                       float speed)
    : speed_(speed),
      object_(std::move(object)),
      position_(from),
      direction_(direction),
      name_(kNamePrefix + std::to_string(number)),
      number_(number)
{
    object_->setPosition(from);
    object_->setStatic(false);
    object_->setName(name_);
    // Everything stops it but wisps, air currents and ballistas.
    PhysicsManager::getInstance().registerCollisionCallback(object_.get(), this,
                                                            static_cast<uint32_t>(CollisionGroups::kPhysicNonBallista));
    for (const char* trail : kTrailEmitters) {
        const uint32_t id = object_->newParticleEmitter(trail, 0, false);
        // A missing template gives id 0, which finds no emitter, so trails_ never holds null.
        if (InterfaceParticleEmitter* emitter = object_->getParticleEmitter(id))
            trails_.push_back(emitter);
    }
    for (InterfaceParticleEmitter* emitter : trails_)
        emitter->computeNumParticles();
}

// The object goes first: it drops the contact registration that names this
// controller.
Projectile::~Projectile() { object_.reset(); }

void Projectile::init()
{
    // Needed before the first update(): life_ is constructed as 0, and any positive step would end
    // the flight at once.
    life_ = kLife;
    alive_ = true;
    object_->setRotation(Quaternion());
    for (InterfaceParticleEmitter* emitter : trails_)
        emitter->start();
}

void Projectile::update(float dt)
{
    if (!alive_)
        return;
    life_ -= dt;
    if (life_ < 0.0f) {
        alive_ = false;
        for (InterfaceParticleEmitter* emitter : trails_)
            emitter->stop();
    }
    // Speed is in units per second: 20 with a step of 0.05 moves the object 1 unit.
    object_->move(direction_ * speed_ * dt);
    const Vector3 p = object_->getPosition();
    for (InterfaceParticleEmitter* emitter : trails_) {
        emitter->setPosition(p);
        // The trail points backwards, against the flight.
        emitter->setDirection(-direction_);
    }
}

void Projectile::onCollisionEnter(const ContactPoint& /*point*/, InterfacePhysicsOwner* /*other*/)
{
    alive_ = false;
    // With alive_ false, update() returns before its countdown, so it leaves this value untouched.
    life_ = kLifeAfterContact;
}

void Projectile::setPosition(const Vector3& from)
{
    // Records the launch point only; update() moves the object and leaves this field alone.
    position_ = from;
    object_->setPosition(from);
}
