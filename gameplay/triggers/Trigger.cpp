/*
 * Turns a point's movement through a box into script calls. Each placement change rewrites the
 * matrix's translation from position_ and rebuilds the inverse, which test uses to bring the point
 * into the box's frame. inside_ holds the last result, so a call is made only when that result
 * changes. init must run once the named objects can be found in the world, since it stores the
 * handles that getFather and getTarget resolve on demand.
 */
#include "gameplay/triggers/Trigger.h"

#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "platform/core/Log.h"

namespace {

constexpr const char* kEnterPrefix = "onEnter";
constexpr const char* kExitPrefix = "onExit";

ScriptHandle handleOf(InterfaceWorldObject* object) { return object ? object->scriptHandle() : ScriptHandle{}; }

ScriptHandle findByName(const std::string& name)
{
    if (name == Trigger::kNoName)
        return {};
    WorldLookup* world = WorldLookup::get();
    return world ? handleOf(world->findWorldObject(name)) : ScriptHandle{};
}

} // namespace

Trigger::Trigger(const Vector3& max, const Vector3& min, const std::string& name, const Matrix& matrix,
                 const std::string& fatherName, const std::string& targetName, bool enabled)
    : matrix_(matrix),
      position_(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]),
      name_(name),
      fatherName_(fatherName),
      targetName_(targetName),
      min_(min),
      max_(max),
      initialEnabled_(enabled)
{
    InterfaceWorldObject::setEnable(enabled);
    placementChanged();
    id = EntityRegistry::getInstance().addEntity(kEntityKind, this);
}

// The copy's initial flag is the source's current state, so copying a trigger that has been
// switched off gives one that reset leaves off.
Trigger::Trigger(const Trigger& other)
    : InterfaceWorldObject(),
      matrix_(other.matrix_),
      inverse_(other.inverse_),
      invertible_(other.invertible_),
      position_(other.position_),
      target_(other.target_),
      name_(other.name_),
      fatherName_(other.fatherName_),
      targetName_(other.targetName_),
      min_(other.min_),
      max_(other.max_),
      initialEnabled_(other.isEnable())
{
    InterfaceWorldObject::setEnable(other.isEnable());
    id = EntityRegistry::getInstance().addEntity(kEntityKind, this);
}

Trigger::~Trigger() { EntityRegistry::getInstance().removeEntity(id, kEntityKind); }

InterfaceWorldObject* Trigger::getFather() { return ScriptHandled<InterfaceWorldObject>::resolve(father_); }

InterfaceWorldObject* Trigger::getTarget() { return ScriptHandled<InterfaceWorldObject>::resolve(target_); }

void Trigger::setPosition(const Vector3& p)
{
    position_ = p;
    placementChanged();
}

void Trigger::move(const Vector3& delta)
{
    position_ += delta;
    placementChanged();
}

void Trigger::placementChanged()
{
    // Only the translation row changes; the rest of the matrix keeps its rotation and scale.
    matrix_.m[3][0] = position_.x;
    matrix_.m[3][1] = position_.y;
    matrix_.m[3][2] = position_.z;
    invertible_ = matrixInverse(matrix_, inverse_);
    if (!invertible_)
        debugLog("Trigger %s: its matrix has no inverse; it holds no point", name_.c_str());
}

void Trigger::init()
{
    father_ = findByName(fatherName_);
    target_ = findByName(targetName_);
}

void Trigger::setEnable(bool on)
{
    InterfaceWorldObject::setEnable(on);
    if (!on)
        inside_ = false;
}

bool Trigger::contains(const Vector3& local) const
{
    return min_.x <= local.x && local.x <= max_.x && min_.y <= local.y && local.y <= max_.y && min_.z <= local.z &&
           local.z <= max_.z;
}

void Trigger::test(const Vector3& point)
{
    // With a matrix that only translates by (10, 0, 0) and a box from -1 to 1 on each axis, (10.5,
    // 0, 0) becomes (0.5, 0, 0), inside, and (11.5, 0, 0) becomes (1.5, 0, 0), outside.
    const bool now = invertible_ && contains(vec3TransformCoord(point, inverse_));
    if (now == inside_)
        return;
    // The edge is taken before the script runs: a script that switches this
    // trigger off (which forgets the girl) is not overridden afterwards.
    inside_ = now;
    if (ScriptDoor* scripts = ScriptDoor::get()) {
        const std::string function = (now ? kEnterPrefix : kExitPrefix) + name_;
        // The script may remove this trigger; TriggerManager keeps it alive
        // until its walk ends, and nothing here reads it afterwards.
        scripts->callFunction(function, {fatherName_}, this);
    }
}

void Trigger::reset()
{
    // Needed on its own, as setEnable clears the flag only when switching off. No onExit is
    // called, and a point still in the box gets onEnter at the next test if the trigger is
    // enabled.
    inside_ = false;
    setEnable(initialEnabled_);
}
