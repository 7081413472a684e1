/*
 * Switches the golem between its looks and drives its body parts from its skeleton. activate
 * starts the transformation, update advances the progress until it passes 1 and then puts on the
 * awake look, and reset returns everything to stone. The parts start following only once
 * setPhysicsEnable(true) has run on a golem with a body. The renderer, the AI and the world lookup
 * may each be missing, and the steps that need them are then skipped.
 */
#include "gameplay/objects/Golem.h"

#include "engine/physics/PhysicObject.h"
#include "engine/physics/PhysicsManager.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/objects/WorldLookup.h"
#include "render/device/ShaderParameter.h"
#include "render/frame/RemoveRenderObjectEvent.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/frame/RenderRecordSink.h"
#include "resources/LoadManager.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

namespace {

constexpr const char* kGolemType = "enemySpawn";
constexpr const char* kCloneType = "INVALID";
constexpr const char* kProgressParameter = "delta";

// applyLook indexes the table with the enum's value, so the rows must keep the order Stone,
// Transformation, Awake.
struct LookInfo {
    const char* material;
    const char* shader;
    const char* technique;
    const char* glowShader; // null: none
    const char* glowTechnique;
};

// By Golem::Look.
constexpr LookInfo kLooks[] = {
    {"golemPiedra", "defaultShader", "defaultShader", nullptr, "transfShader"},
    {"golemTransf", "transfShader", "transfShaderTechnique", "transfShader", "transfShaderGlowTechnique"},
    {"golem", "defaultShader", "toonTechnique", nullptr, "transfShader"},
};

// The running game renderer, or null (tests, tools).
RenderNimbrel* renderer() { return dynamic_cast<RenderNimbrel*>(RenderRecordSink::get()); }

WorldObject* findObject(const std::string& name)
{
    WorldLookup* world = WorldLookup::get();
    return world ? dynamic_cast<WorldObject*>(world->findWorldObject(name)) : nullptr;
}

} // namespace

// -1 marks a bone not found yet; init looks up only those, and update skips them.
Golem::Golem() : WorldObject(kGolemType) { bones_.fill(-1); }

// Null when there is no controller or it is of another kind, so callers check the result.
AIDefender* Golem::getAI() const { return dynamic_cast<AIDefender*>(controller); }

void Golem::applyLook(RenderObject& record, Look look, bool glowTechnique)
{
    const LookInfo& info = kLooks[static_cast<int>(look)];
    LoadManager& cache = LoadManager::getInstance();
    record.setMaterialSlot(0, cache.getMaterial(info.material), cache.findShader(info.shader), info.technique);
    record.setGlowShader(info.glowShader ? cache.findShader(info.glowShader) : nullptr,
                         glowTechnique ? info.glowTechnique : "");
    if (look != Look::Transformation)
        return;
    // The shader reads the progress live; one entry however often the golem wakes.
    const ShaderParameter delta{kShaderParamFloat, &progress_, kProgressParameter};
    // The address is part of the match: an entry that reads another golem's progress does not
    // count as this one's.
    for (const ShaderParameter& p : record.getShaderParameters()) {
        if (p.type == delta.type && p.value == delta.value && p.name == delta.name)
            return;
    }
    record.addShaderParameter(delta);
}

void Golem::changeLook(Look look)
{
    if (!renderObject)
        return;
    // Out of the golem queue and the edge list while its slots change, then
    // pending in both again: nothing is rebuilt per frame.
    RenderNimbrel* frame = renderer();
    if (frame)
        frame->clearGolem(this);
    applyLook(*renderObject, look);
    if (frame)
        frame->setGolem(this);
}

void Golem::startTransformation()
{
    // The progress is zeroed before the look changes, so the shader never starts from the end
    // value of an earlier run.
    progress_ = 0.0f;
    transforming_ = true;
    changeLook(Look::Transformation);
}

void Golem::finishTransformation()
{
    transforming_ = false;
    changeLook(Look::Awake);
}

void Golem::activate()
{
    setEnable(true);
    startTransformation();
    if (AIDefender* ai = getAI())
        ai->awaken();
}

void Golem::init()
{
    WorldObject::init();
    // Hidden copies in the other looks, so that their materials and effects
    // upload with the level; the renderer drops them when the uploads are done.
    if (RenderNimbrel* frame = renderer(); frame && renderObject) {
        // The looks go onto copies, so the golem's own record keeps the look it has.
        std::unique_ptr<RenderObject> transformation = renderObject->clone();
        transformation->setVisible(false);
        applyLook(*transformation, Look::Transformation);
        auto awake = std::make_unique<RenderObject>();
        *awake = *renderObject;
        awake->setVisible(false);
        applyLook(*awake, Look::Awake, false);
        for (std::unique_ptr<RenderObject>* copy : {&transformation, &awake}) {
            frame->addRenderObject(copy->get());
            // The event takes over ownership while the renderer keeps the plain pointer from the
            // line before; the record's address does not change in the move.
            frame->addEvent(Render::kUploadsDone, std::make_unique<RemoveRenderObjectEvent>(std::move(*copy)));
        }
    }
    if (animation) {
        for (int i = 0; i < kPartCount; ++i) {
            if (bones_[i] < 0)
                bones_[i] = animation->getBoneId(kBoneNames[i]);
        }
    }
    // A name that is not found leaves null here, and the code that uses the parts checks for it.
    for (int i = 0; i < kPartCount; ++i)
        parts_[i] = findObject(kPartNames[i]);
}

void Golem::update(float dt)
{
    WorldObject::update(dt);
    if (transforming_) {
        // With steps of 0.5 s each adds 0.035: after 28 steps the progress is 0.98, and the 29th
        // takes it to 1.015 and ends the transformation. The value is not clamped, so it stays
        // slightly above 1.
        progress_ += dt * kTransformationRate;
        if (progress_ > 1.0f)
            finishTransformation();
    }
    if (!partsFollow_ || !animation)
        return;
    for (int i = 0; i < kPartCount; ++i) {
        if (parts_[i] && bones_[i] >= 0)
            parts_[i]->setPosition(animation->getBoneTranslationAbsolute(bones_[i]));
    }
    for (int i = 0; i < kPartCount; ++i) {
        if (parts_[i] && bones_[i] >= 0) {
            const Quaternion q = animation->getBoneRotationAbsolute(bones_[i]);
            // For a unit quaternion, negating w gives the inverse rotation, because (x, y, z, -w)
            // and (-x, -y, -z, w) are the same turn. The part thus gets the inverse of what the
            // bone call returns.
            parts_[i]->setRotation({q.x, q.y, q.z, -q.w});
        }
    }
}

void Golem::setPhysicsEnable(bool on)
{
    if (!body)
        return;
    if (!on) {
        // Only the mass changes; partsFollow_ stays set, so switching on again does not send the
        // golem back to its initial pose.
        body->setMass(0.0f);
        return;
    }
    body->setMass(kAwakeMass);
    // The flag doubles as the mark for the first switch-on. It is set even without an AI, in which
    // case the golem stays where it stands.
    if (!partsFollow_) {
        if (AIDefender* ai = getAI())
            setMatrix(ai->getInitialPose());
        partsFollow_ = true;
    }
}

void Golem::setPartsPhysics(bool on)
{
    // The flag records the last request, so bodies are not added or removed twice.
    if (on == partsSolid_)
        return;
    for (WorldObject* part : parts_) {
        if (part && part->getPhysicObject())
            part->getPhysicObject()->enablePhysics(on);
    }
    partsSolid_ = on;
}

void Golem::reset()
{
    progress_ = 0.0f;
    // Cleared along with the progress; otherwise update would carry on counting and later replace
    // the stone look with the awake one.
    transforming_ = false;
    changeLook(Look::Stone);
    if (AIDefender* ai = getAI())
        ai->backToStatue();
    // The statue's collision stands again; a trigger of that name has none.
    if (WorldObject* statue = findObject(kStatueCollision)) {
        if (PhysicObject* statueBody = statue->getPhysicObject()) {
            PhysicsManager::getInstance().queueAddition(statueBody);
            statueBody->resetVelocities();
        }
        statue->setPhysicsEnable(true);
    }
    // From here update leaves the parts where they are, and the next setPhysicsEnable(true) places
    // the golem at the AI's initial pose again.
    partsFollow_ = false;
    // Does something only if setPartsPhysics(false) ran before.
    setPartsPhysics(true);
}

std::unique_ptr<WorldObject> Golem::clone()
{
    auto copy = std::make_unique<Golem>();
    copy->type = kCloneType;
    // The bones and parts are not copied in this method; init looks them up for the golem it runs
    // on.
    cloneInto(*copy);
    return copy;
}
