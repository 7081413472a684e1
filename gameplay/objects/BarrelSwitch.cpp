/*
 * Turns the rider's speed into a spin shared by the barrel and the mill's rotor. init stores
 * handles to both mill and rotor, and onPlayerContact stores the rider with her speeds and wakes
 * the barrel. update then works out a drive, adds it to the spin or brakes, clamps the result and
 * rotates both objects. activate ends this by passing a fixed speed to the mill.
 */
#include "gameplay/objects/BarrelSwitch.h"

#include "gameplay/objects/Mill.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/player/PlayerController.h"
#include "platform/core/Clock.h"

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kSquareToZ = 0.2f;
constexpr float kNotDriven = 0.01f;

WorldObject* resolveObject(ScriptHandle handle)
{
    // The static cast holds because init stores only handles of a Mill or of an object that passed
    // the cast to WorldObject.
    return static_cast<WorldObject*>(ScriptHandled<InterfaceWorldObject>::resolve(handle));
}

} // namespace

// A brake time of -1 becomes 4294967295 when unsigned, which no difference of two clock readings
// can exceed, so such a barrel never brakes.
BarrelSwitch::BarrelSwitch(const std::string& type, const Settings& settings)
    : WorldObject(type), settings_(settings), brakeDelay_(static_cast<uint32_t>(settings.brakeCooldownTime))
{
    enabled = false;
}

Mill* BarrelSwitch::getFather() const { return dynamic_cast<Mill*>(resolveObject(father_)); }
WorldObject* BarrelSwitch::getRotor() const { return resolveObject(rotor_); }

void BarrelSwitch::init()
{
    if (settings_.father == kNoName)
        return;
    WorldLookup* world = WorldLookup::get();
    auto* mill = dynamic_cast<Mill*>(world ? world->findWorldObject(namePrefix(name) + settings_.father) : nullptr);
    father_ = mill ? mill->scriptHandle() : ScriptHandle{};
    // By the mill's helix name: the mill may not have looked it up yet.
    InterfaceWorldObject* helix = mill ? world->findWorldObject(mill->getHelixName()) : nullptr;
    rotor_ = dynamic_cast<WorldObject*>(helix) ? helix->scriptHandle() : ScriptHandle{};
}

void BarrelSwitch::onPlayerContact(PlayerController* rider)
{
    rider_ = rider;
    if (rider) {
        sprintSpeed_ = rider->minSuperJumpVelocity;
        runSpeed_ = rider->configuredMaxFloorVelocity;
        speedRatio_ = sprintSpeed_ != 0.0f ? runSpeed_ / sprintSpeed_ : 0.0f;
    }
    enabled = true;
}

void BarrelSwitch::update(float /*dt*/)
{
    if (!enabled && settled_)
        return;
    float drive = 0.0f;
    float limit = settings_.maxRotationSprint;
    if (enabled && rider_) {
        const float speed = vec3Length(rider_->velocity);
        // The configured speeds divide; a zero one drives nothing.
        if (speed <= runSpeed_) {
            // With maxVel 2 and a run speed of 5, a speed of 2.5 gives a drive of 1.
            drive = runSpeed_ != 0.0f ? speed * settings_.maxVel / runSpeed_ : 0.0f;
            limit = settings_.maxRotationRun;
        } else {
            drive = sprintSpeed_ != 0.0f ? speed * (speedRatio_ + settings_.maxVel) / sprintSpeed_ : 0.0f;
        }
        const WorldObject* girl = rider_->player;
        const float r = girl ? -girl->getEntity()->front.z : 0.0f;
        // The push goes against her facing along Z. Returning here leaves the spin as it is, and
        // neither barrel nor rotor turns in this update.
        if (r > -kSquareToZ && r < kSquareToZ) {
            rider_->bounceBack(r < 0.0f ? Vector3(0, 0, -1) : Vector3(0, 0, 1));
            return;
        }
        if (r > 0.0f)
            drive = -drive;
    }

    if (drive > -kNotDriven && drive < kNotDriven) {
        const uint32_t now = platform::timeGetTime();
        // The first update without drive marks the start of the rest; the next drive clears it.
        if (restStart_ == 0)
            restStart_ = now;
        if (now - restStart_ > brakeDelay_) {
            const float brake = settings_.brakeVelocity;
            spin_ += spin_ > 0.0f ? -brake : brake;
            // The band is slightly wider than one brake step, so the spin cannot swing back and
            // forth around zero. With a brake of 0.5, a spin of 0.8 drops to 0.3, which lies
            // within 0.51 and becomes 0.
            if (spin_ > -(brake + kNotDriven) && spin_ < brake + kNotDriven) {
                spin_ = 0.0f;
                settled_ = true;
            }
        }
    } else {
        spin_ += drive;
        settled_ = false;
        restStart_ = 0;
    }
    if (spin_ < -limit)
        spin_ = -limit;
    if (spin_ > limit)
        spin_ = limit;

    rotate(spin_ * kDegrees, 0.0f, 0.0f);
    if (WorldObject* rotor = getRotor())
        rotor->rotate(0.0f, 0.0f, spin_ * kDegrees);
}

void BarrelSwitch::activate()
{
    if (Mill* mill = getFather())
        mill->setHelixSpeed(settings_.maxRotationSprint * kDegrees);
    enabled = false;
    // With enabled off and settled_ on, update returns at once and the turning is left to the
    // mill.
    settled_ = true;
}

void BarrelSwitch::reset()
{
    Mill* mill = getFather();
    if (mill)
        mill->setHelixSpeed(0.0f);
    spin_ = 0.0f;
    enabled = false;
    settled_ = false;
    if (mill)
        if (ScriptDoor* scripts = ScriptDoor::get())
            scripts->callFunction("deActivate_" + mill->getName(), {}, this);
}
