/*
 * Keeps an object's entity, physics body, animation and render record in step, so that callers
 * move the object and not its parts. The entity stands at the body's position plus centerOffset,
 * and the code here adds or subtracts that offset when it passes a position between them. The
 * record is given addresses inside the entity and this object, which fixes the order of teardown
 * in releaseParts. In update the animation runs first, and its root motion becomes the move of the
 * step.
 */
#include "gameplay/objects/WorldObject.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "render/frame/RenderRecordSink.h"
#include "particles/ParticleManager.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

namespace {

constexpr const char* kDefaultType = "INVALID";
const Vector3 kNoVelocity{0, 0, 0};

// Direct3D rotation to the animation library's convention and back.
Quaternion toAnimationRotation(const Quaternion& q) { return {q.x, q.y, q.z, -q.w}; }

std::unique_ptr<WorldObject>& defaultObjectSlot() { return ProcessService<DefaultWorldObject>::get().object; }

} // namespace

WorldObject::WorldObject() : WorldObject(kDefaultType) { }

// The entity registry is given this raw pointer; releaseParts takes it out again by id.
WorldObject::WorldObject(const std::string& type_) : type(type_), entity(std::make_unique<Entity>())
{
    id = EntityRegistry::getInstance().addEntity(kEntityKind, this);
}

WorldObject::~WorldObject() { releaseParts(); }

void WorldObject::releaseParts()
{
    // The parts may already have been released when the destructor calls this; the flag makes a
    // second run do nothing.
    if (destroyed)
        return;
    // An object destroyed after the services went (at exit, without the
    // game's owner of services) has nothing left to tell them.
    if (EntityRegistry* registry = ProcessService<EntityRegistry>::find())
        registry->removeEntity(id, kEntityKind); // also drops its delayed commands
    // The record goes before animation and entity because it was given pointers to both, and it
    // leaves the sink before it is freed.
    if (renderObject) {
        if (RenderRecordSink* sink = RenderRecordSink::get())
            sink->removeRenderObject(renderObject.get());
        renderObject.reset();
    }
    animation.reset();
    entity.reset();
    // An object removed during play must not leave its sound playing where
    // it stood; the sound manager keeps the sound itself.
    if (!sound.isNone()) {
        if (SoundManager* sounds = ProcessService<SoundManager>::find())
            sounds->stopChannel(soundName, sound);
        sound = ChannelHandle();
    }
    if (PhysicsManager* physics = ProcessService<PhysicsManager>::find()) {
        physics->unregisterCollisionCallback(this);
        if (body)
            physics->removeObject(std::move(body)); // the body stops naming this object at once
    }
    body.reset();
    destroyed = true;
    releaseEmitters();
}

// ---- transform ---------------------------------------------------------------

Vector3 WorldObject::getPosition() const
{
    // With physics on the body decides; otherwise the result is the entity's position,
    // centerOffset included.
    if (body && physicsEnabled)
        return body->getPosition();
    return entity->position;
}

void WorldObject::setPosition(const Vector3& p)
{
    // With centerOffset (0,1,0) and p (2,0,3), the body goes to (2,0,3) and the entity to (2,1,3).
    // With physics off the body is left where it was.
    if (body && physicsEnabled)
        body->setPosition(p);
    entity->setPosition(p + centerOffset);
    if (animation)
        animation->setRootPosition(entity->position);
}

void WorldObject::setRotation(const Quaternion& q)
{
    entity->setRotation(q);
    if (body)
        body->setRotation(quaternionMultiply(q, rotationOffset));
    if (animation)
        animation->setRootRotation(toAnimationRotation(q));
}

void WorldObject::move(const Vector3& d)
{
    if (body) {
        // With root motion the entity and the body each take d on their own. Otherwise the body
        // moves first and the entity is placed from wherever it ended up.
        if (animation && animation->hasRootMotion()) {
            entity->translate(d);
            body->move(d);
        } else {
            body->move(d);
            entity->setPosition(body->getPosition() + centerOffset);
        }
    } else {
        entity->translate(d);
    }
    if (animation)
        animation->setRootPosition(entity->position);
}

void WorldObject::setMatrix(const Matrix& m)
{
    entity->setMatrix(m);
    if (body) {
        // m places the entity, offset included, so the body gets that position with the offset
        // taken off.
        body->setPosition(entity->position - centerOffset);
        body->setRotation(entity->rotation);
    }
}

void WorldObject::setCenterOffset(const Vector3& o)
{
    centerOffset = o;
    if (renderObject)
        renderObject->setOffset(&centerOffset);
    entity->setPosition(entity->position + o);
}

void WorldObject::rotate(float yaw, float pitch, float roll)
{
    entity->rotate(yaw, pitch, roll);
    setRotation(entity->rotation);
}

// ---- parts -------------------------------------------------------------------

void WorldObject::setRenderInstance(std::unique_ptr<RenderObject> record)
{
    if (renderObject && renderObject != record) {
        // The old record must leave the sink before the assignment below frees it.
        if (RenderRecordSink* sink = RenderRecordSink::get())
            sink->removeRenderObject(renderObject.get());
    }
    renderObject = std::move(record);
    if (renderObject) {
        renderObject->setWorldMatrix(&entity->world);
        renderObject->setOffset(&centerOffset);
    }
}

void WorldObject::setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> instance)
{
    animation = std::move(instance);
    if (renderObject)
        renderObject->setSkinning(animation.get());
}

void WorldObject::setPhysicObject(std::unique_ptr<PhysicObject> b)
{
    // Here b and body own the same object; letting b delete it at the end of the call would leave
    // body dangling.
    if (b && b == body) {
        (void)b.release(); // already ours
        return;
    }
    if (body) {
        if (PhysicsManager* physics = ProcessService<PhysicsManager>::find())
            physics->removeObject(std::move(body));
    }
    body = std::move(b);
    if (body)
        body->setUserObject(this);
}

void WorldObject::setVisible(bool on)
{
    if (renderObject)
        renderObject->setVisible(on);
}

bool WorldObject::isVisible() const { return renderObject && renderObject->isVisible(); }

void WorldObject::setPhysicsEnable(bool on)
{
    if (on != physicsEnabled && body)
        body->enablePhysics(on);
    physicsEnabled = on;
}

const Box* WorldObject::getBoundingBox()
{
    // The pointer leads to a member that the next call fills again; it is null without a record or
    // when getMeshBox fails.
    return renderObject && renderObject->getMeshBox(boundingBox) ? &boundingBox : nullptr;
}

// ---- life --------------------------------------------------------------------

void WorldObject::init()
{
    if (soundName != kNoName && isEnable()) {
        soundName = kSoundFolder + soundName;
        sound = SoundManager::getInstance().playSound3D(soundName, getPosition(), kNoVelocity);
    }
    if (animation) {
        animation->setRootRotation(toAnimationRotation(entity->rotation));
        animation->setRootPosition(entity->position);
        // A zero-length step applies the entity's pose to the animation before the first real
        // update.
        animation->update(0.0f);
    }
}

void WorldObject::update(float dt)
{
    if (!enabled)
        return;
    if (animation) {
        // The root starts from the entity's pose, so its offset after the step is this step's
        // motion alone: entity x 5 and root x 5.2 give a moveDelta of 0.2, replacing any set
        // before.
        animation->setRootRotation(toAnimationRotation(entity->rotation));
        animation->setRootPosition(entity->position);
        animation->update(dt);
        if (animation->hasRootMotion()) {
            moveDelta = animation->getRootPosition() - entity->position;
            // The same function converts back, since negating w twice restores it.
            setRotation(toAnimationRotation(animation->getRootRotation()));
        }
    }
    move(moveDelta);
    if (!sound.isNone())
        SoundManager::getInstance().setSoundPosition(soundName, sound, getPosition(), kNoVelocity);
    moveDelta = Vector3();
}

void WorldObject::cloneInto(WorldObject& copy) const
{
    // The offset goes in first so that the copy stands exactly where this
    // object stands: setPosition adds the offset to the entity.
    copy.setCenterOffset(centerOffset);
    copy.setPosition(entity->position - centerOffset);
    copy.setRotation(entity->rotation);
    if (renderObject)
        copy.setRenderInstance(renderObject->clone());
    if (body) {
        copy.setPhysicObject(PhysicsManager::getInstance().addObject(body.get()));
    }
    if (animation) {
        auto instance = std::make_unique<InstanceSkeletalAnimation>(animation->getSkeleton());
        instance->attachMeshes();
        instance->blendCycleByName(kCloneCycle, 1.0f, 0.0f);
        // The record is already set, which lets setAnimationInstance link its skinning;
        // setRenderInstance makes no such link, so the order matters.
        copy.setAnimationInstance(std::move(instance));
    }
}

std::unique_ptr<WorldObject> WorldObject::clone()
{
    // The copy has the same type but registers under its own id, and "barrel" becomes
    // "barrel_clone". cloneInto carries over neither the sound name nor the enabled flag.
    auto copy = std::make_unique<WorldObject>(type);
    copy->name = name + "_clone";
    cloneInto(*copy);
    return copy;
}

// ---- the default object ------------------------------------------------------

WorldObject* getDefaultWorldObject()
{
    // Made on the first request, and again on the first one after deleteDefaultWorldObject; the
    // slot keeps ownership.
    std::unique_ptr<WorldObject>& slot = defaultObjectSlot();
    if (!slot)
        slot = std::make_unique<WorldObject>();
    return slot.get();
}

void deleteDefaultWorldObject()
{
    if (DefaultWorldObject* slot = ProcessService<DefaultWorldObject>::find())
        slot->object.reset();
}
