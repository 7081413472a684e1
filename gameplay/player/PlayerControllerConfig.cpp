// The girl's configuration: the keys loadConfig reads and saveConfig writes
// back, and the pieces loadConfig sets up (her air current, the strike
// camera, her emitters).

#include "engine/config/ConfigValues.h"
#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/player/PlayerWorld.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "platform/core/Log.h"

#include <variant>

namespace {

using Field = std::variant<float PlayerController::*, int PlayerController::*, bool PlayerController::*,
                           Vector3 PlayerController::*>;

// One row ties a config entry to the member it fills, so loadConfig and saveConfig can each walk a
// table instead of naming every value by hand. The strings are literals, so the rows own nothing
// and the tables can be constant.
struct Key {
    const char* section;
    const char* name;
    // The member's type picks the ConfigValues call: a float member goes through getFloat and
    // setFloat, a bool member through getBool and setBool. A further type added to Field would
    // fall into the last branch of both visitors, which handles Vector3, so it needs its own
    // branch in each.
    Field field;
};

using P = PlayerController;

// Read in this order.
const Key kReadKeys[] = {
    {"player", "groundAcceleration", &P::groundAcceleration},
    {"player", "deAcceleration", &P::deAcceleration},
    {"player", "sprintAcceleration", &P::sprintAcceleration},
    {"player", "sprintDeAcceleration", &P::sprintDeAcceleration},
    {"player", "airDeAcceleration", &P::airDeAcceleration},
    {"player", "alphaAngle", &P::alphaAngle},
    {"player", "alphaAngleDelta", &P::alphaAngleDelta},
    {"player", "angleCorrectionFactor", &P::angleCorrectionFactor},
    {"player", "glidingAngleVelocity", &P::glidingAngleVelocity},
    {"player", "glidingMaxAngle", &P::glidingMaxAngle},
    {"player", "glidingMinAngle", &P::glidingMinAngle},
    {"player", "glidingSteeringVelocity", &P::glidingSteeringVelocity},
    {"player", "glidingHeight", &P::glidingHeight},
    {"player", "canFallHeight", &P::canFallHeight},
    {"player", "newGlidingDirectionFactor", &P::newGlidingDirectionFactor},
    {"player", "minAirUpVelocity", &P::minAirUpVelocity},
    {"player", "gravityFloor", &P::gravityFloor},
    {"player", "gravityAir", &P::gravityAir},
    {"player", "minSuperJumpVelocity", &P::minSuperJumpVelocity},
    {"player", "maxSuperJumpVelocity", &P::maxSuperJumpVelocity},
    {"player", "jumpDirectionSteering", &P::jumpDirectionSteering},
    {"player", "jumpOriginalForce", &P::jumpOriginalForce},
    {"player", "maxJumpForce", &P::maxJumpForce},
    {"player", "jumpDelta", &P::jumpDelta},
    {"player", "jumpAirshockForce", &P::jumpAirshockForce},
    {"player", "airshockCooldown", &P::airshockCooldown},
    {"player", "jumpAirshockDuration", &P::jumpAirshockDuration},
    {"player", "maxAirVelocity", &P::maxAirVelocity},
    {"player", "maxFloorVelocity", &P::configuredMaxFloorVelocity},
    {"player", "minAirVelocity", &P::minAirVelocity},
    {"player", "minFloorVelocity", &P::minFloorVelocity},
    {"player", "minJumpVelocity", &P::minJumpVelocity},
    {"player", "groundInertia", &P::groundInertia},
    {"player", "landingAngle", &P::landingAngle},
    {"player", "backFlipAngle", &P::backFlipAngle},
    {"player", "superJumpForce", &P::superJumpForce},
    {"player", "superJumpControlCooldown", &P::superJumpControlCooldown},
    {"player", "superJumpTime", &P::superJumpTime},
    {"player", "idleVariationTime", &P::idleVariationTime},
    {"player", "velXTreshold", &P::velXTreshold},
    {"player", "velXDelta", &P::velXDelta},
    {"player", "accelerationBoostDelta", &P::accelerationBoostDelta},
    {"player", "maxAccelerationBoost", &P::maxAccelerationBoost},
    {"physics", "gravity", &P::gravity},
    {"player", "fallingBadTime", &P::fallingBadTime},
    {"player", "floorImpactBackflipJumpForce", &P::floorImpactBackflipJumpForce},
    {"player", "floorImpactBackflipGravity", &P::floorImpactBackflipGravity},
    {"player", "cannonControlCooldown", &P::cannonControlCooldown},
    {"player", "influenceAirCurrentToDirection", &P::influenceAirCurrentToDirection},
    {"player", "turnMaxAngle", &P::turnMaxAngle},
    {"player", "turnMinAngle", &P::turnMinAngle},
    {"player", "insideTowerSpeed", &P::insideTowerSpeed},
    {"player", "insideTowerMaxVelocity", &P::insideTowerMaxVelocity},
    {"player", "sidesDelta", &P::sidesDelta},
    {"player", "arrowInvert", &P::arrowInvert},
};

// Written back in this order. The two forces keep their stored x and z and
// take the y the jumps use; maxFloorVelocity is the configured limit, never
// the live one.
const Key kSavedKeys[] = {
    {"player", "deAcceleration", &P::deAcceleration},
    {"player", "sprintAcceleration", &P::sprintAcceleration},
    {"player", "sprintDeAcceleration", &P::sprintDeAcceleration},
    {"player", "glidingAngleVelocity", &P::glidingAngleVelocity},
    {"player", "glidingMaxAngle", &P::glidingMaxAngle},
    {"player", "glidingMinAngle", &P::glidingMinAngle},
    {"player", "glidingSteeringVelocity", &P::glidingSteeringVelocity},
    {"player", "glidingHeight", &P::glidingHeight},
    {"player", "canFallHeight", &P::canFallHeight},
    {"player", "accelerationBoostDelta", &P::accelerationBoostDelta},
    {"player", "angleCorrectionFactor", &P::angleCorrectionFactor},
    {"player", "maxAccelerationBoost", &P::maxAccelerationBoost},
    {"player", "gravityFloor", &P::gravityFloor},
    {"player", "gravityAir", &P::gravityAir},
    {"player", "minSuperJumpVelocity", &P::minSuperJumpVelocity},
    {"player", "maxSuperJumpVelocity", &P::maxSuperJumpVelocity},
    {"player", "jumpDirectionSteering", &P::jumpDirectionSteering},
    {"player", "jumpOriginalForce", &P::jumpOriginalForce},
    {"player", "maxJumpForce", &P::maxJumpForce},
    {"player", "jumpDelta", &P::jumpDelta},
    {"player", "jumpAirshockForce", &P::jumpAirshockForce},
    {"player", "airshockCooldown", &P::airshockCooldown},
    {"player", "jumpAirshockDuration", &P::jumpAirshockDuration},
    {"player", "maxAirVelocity", &P::maxAirVelocity},
    {"player", "maxFloorVelocity", &P::configuredMaxFloorVelocity},
    {"player", "minAirVelocity", &P::minAirVelocity},
    {"player", "minFloorVelocity", &P::minFloorVelocity},
    {"player", "minJumpVelocity", &P::minJumpVelocity},
    {"player", "landingAngle", &P::landingAngle},
    {"player", "backFlipAngle", &P::backFlipAngle},
    {"player", "superJumpForce", &P::superJumpForce},
    {"player", "superJumpControlCooldown", &P::superJumpControlCooldown},
    {"player", "cannonControlCooldown", &P::cannonControlCooldown},
    {"player", "velXTreshold", &P::velXTreshold},
    {"player", "velXDelta", &P::velXDelta},
    {"player", "influenceAirCurrentToDirection", &P::influenceAirCurrentToDirection},
    {"player", "idleVariationTime", &P::idleVariationTime},
    {"player", "turnMaxAngle", &P::turnMaxAngle},
    {"player", "turnMinAngle", &P::turnMinAngle},
    {"player", "insideTowerSpeed", &P::insideTowerSpeed},
    {"player", "insideTowerMaxVelocity", &P::insideTowerMaxVelocity},
    {"player", "sidesDelta", &P::sidesDelta},
    {"player", "arrowInvert", &P::arrowInvert},
};
// The counts stop a row from being dropped or added by accident; change them together with the
// tables. Twelve keys are read but not written back, which makes 55 against 43:
// groundAcceleration, groundInertia and the physics gravity are among them, so changes to those at
// run time do not survive a save.
static_assert(std::size(kReadKeys) == 55);
static_assert(std::size(kSavedKeys) == 43);

// The emitter templates, in the order of creation, and the field each fills.
struct EmitterSlot {
    // A name may stand in more than one row, as "chicaVolteretaAro" does. Each row still gets its
    // own createEmitter call and its own field, so the two uses can be positioned, started and
    // stopped separately.
    const char* name;
    InterfaceParticleEmitter* PlayerController::*field;
};
const EmitterSlot kEmitters[] = {
    {"superSalto", &P::superJumpReadyEmitter},
    {"impactoChica", &P::grassDustEmitter},
    {"impactoChicaCemento", &P::stoneDustEmitter},
    {"superSaltoOndaSuelo", &P::groundWaveEmitter},
    {"superSaltoLineas", &P::speedLinesEmitter},
    {"chicaVolteretaAro", &P::jumpRingEmitter},
    {"saltoLineas", &P::jumpLinesEmitter},
    {"vientoEnCaraLineas", &P::windLinesEmitter},
    {"vientoEnCaraNubes", &P::windCloudsEmitter},
    {"chicaVoltereta", &P::somersaultEmitter},
    {"chicaVolteretaAro", &P::somersaultRingEmitter},
    {"golpeVarka", &P::strikeEmitter},
};

// Appends "name" to a list of quoted names, once.
void addName(std::string& list, const std::string& name)
{
    // The quotes belong to the search as well as to the output. Without them "chicaVoltereta"
    // would be found inside "chicaVolteretaAro" and be left out of the list; with the closing
    // quote the two differ.
    const std::string quoted = "\"" + name + "\"";
    if (list.find(quoted) != std::string::npos)
        return; // a template used twice is named once
    // The separator is chosen before the append, so the first name gets none: "superSalto" alone,
    // then "superSalto", "golpeVarka" after a second call.
    list += (list.empty() ? "" : ", ") + quoted;
}

} // namespace

// Reads the numbers first, then derives the working values from them, then sets up the pieces. A
// missing piece does not stop the load: its name is collected, the rest is still set up, and the
// result is false with the names in setupError_. So false means an incomplete set-up, not unread
// values.
bool PlayerController::loadConfig()
{
    ConfigValues& config = ConfigValues::getInstance();
    for (const Key& key : kReadKeys) {
        // The lambda is compiled once for each member type in Field, and the variant picks the
        // right one at run time.
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                // The choice must be made at compile time: with a plain if, the branches for the
                // other types would be compiled too, and assigning a float to a Vector3 member or
                // the reverse would break the build.
                if constexpr (std::is_same_v<T, float>)
                    this->*field = config.getFloat(key.section, key.name);
                else if constexpr (std::is_same_v<T, int>)
                    this->*field = config.getInt(key.section, key.name);
                else if constexpr (std::is_same_v<T, bool>)
                    this->*field = config.getBool(key.section, key.name);
                else
                    this->*field = config.getVec3(key.section, key.name);
            },
            key.field);
    }
    // The limit in use is a separate member from the configured one. Code may then change
    // maxFloorVelocity during play, and saveConfig still writes the value that was read.
    maxFloorVelocity = configuredMaxFloorVelocity;
    jumpForce = jumpOriginalForce;
    // The y parts are kept apart from their vectors because savedVector puts them back when
    // saving. These lines must follow the read loop, or they would copy the values from before the
    // load.
    jumpForceBaseY = jumpOriginalForce.y;
    launchVelocity = superJumpForce;
    superJumpForceY = superJumpForce.y;

    std::string prototype, camera, templates;
    // Her current is made once: the world holds it by name from then on.
    if (!playerCurrent) {
        // When cloning fails the pointer stays null, so a later loadConfig tries again. Once it
        // has succeeded, further loads skip this block and keep the same object.
        playerCurrent = PrototypeManager::getInstance()->clonePrototype(kCurrentPrototype);
        if (playerCurrent) {
            // The current starts out disabled and switched off, so loading alone does not set it
            // blowing. switchOff exists on AirCurrent only, hence the cast; a prototype of another
            // type is kept but just disabled.
            playerCurrent->setEnable(false);
            playerCurrent->init();
            if (auto* current = dynamic_cast<AirCurrent*>(playerCurrent.get()))
                current->switchOff();
            playerCurrent->setName(kCurrentPrototype);
            // The world receives a plain pointer while playerCurrent goes on holding the object,
            // so the object must not be replaced while the world still lists it.
            if (world_)
                world_->addDynamicObject(playerCurrent.get(), kCurrentPrototype);
        }
    }
    if (!playerCurrent)
        addName(prototype, kCurrentPrototype);

    // The controller is looked up again on each load and comes from the CameraManager. One of
    // another type is still stored, but it is not given her entity and is not reported as missing.
    airshockCamera = CameraManager::getInstance().getController(kStrikeCamera);
    if (airshockCamera) {
        if (auto* strike = dynamic_cast<AirshockCameraController*>(airshockCamera))
            strike->setNode(entity);
    } else {
        addName(camera, kStrikeCamera);
    }

    ParticleManager* particles = ParticleManager::getInstance();
    for (const EmitterSlot& slot : kEmitters) {
        InterfaceParticleEmitter* emitter = particles->createEmitter(slot.name, 0, false);
        // The field is assigned even when creation failed, so a missing template leaves null
        // there. Code that uses these emitters has to test them first, as sprint does.
        this->*slot.field = emitter;
        if (emitter) {
            emitter->computeNumParticles();
            // Stopped at once, so that no effect shows until a state starts it; sprint, for one,
            // starts superJumpReadyEmitter when she is fast enough.
            emitter->stop();
        } else {
            addName(templates, slot.name);
        }
    }
    if (prototype.empty() && camera.empty() && templates.empty())
        return true;
    // Each part below ends in a semicolon and the last one is cut off afterwards. With one camera
    // and two templates missing, the text names the camera controller, a semicolon, then both
    // templates, with nothing trailing. At least one part is present here, so pop_back removes a
    // semicolon and not a letter.
    std::string message = "the girl's set-up lacks";
    if (!prototype.empty())
        message += " the prototype " + prototype + ";";
    if (!camera.empty())
        message += " the camera controller " + camera + ";";
    if (!templates.empty())
        message += " the emitter templates " + templates + ";";
    message.pop_back();
    // Appended rather than assigned, so an error recorded earlier stays readable in front of this
    // one.
    setupError_ = setupError_.empty() ? message : setupError_ + "; " + message;
    debugLog("PlayerController: %s\n", message.c_str());
    return false;
}

// Gives the vector to write for a key. Members are compared by pointer, so just the two forces are
// altered and other vectors pass through. With a stored jumpOriginalForce of (1, 5, 2) and a
// jumpForceBaseY of 7, the file gets (1, 7, 2). The member itself is not changed.
Vector3 PlayerController::savedVector(Vector3 PlayerController::*field) const
{
    // The two forces: the stored x and z, the y every jump starts from.
    Vector3 v = this->*field;
    if (field == &PlayerController::jumpOriginalForce)
        v.y = jumpForceBaseY;
    else if (field == &PlayerController::superJumpForce)
        v.y = superJumpForceY;
    return v;
}

// Hands the table's values to ConfigValues by the same type dispatch as loadConfig. The method has
// to stay non-const: in a const one T would be const float, no comparison would match, and the
// float members would end up in the Vector3 branch and fail to compile.
void PlayerController::saveConfig()
{
    ConfigValues& config = ConfigValues::getInstance();
    for (const Key& key : kSavedKeys) {
        std::visit(
            [&](auto field) {
                using T = std::remove_reference_t<decltype(this->*field)>;
                if constexpr (std::is_same_v<T, float>)
                    config.setFloat(key.section, key.name, this->*field);
                else if constexpr (std::is_same_v<T, int>)
                    config.setInt(key.section, key.name, this->*field);
                else if constexpr (std::is_same_v<T, bool>)
                    config.setBool(key.section, key.name, this->*field);
                else
                    config.setVec3(key.section, key.name, savedVector(field));
            },
            key.field);
    }
}
