/*
 * Runs script code on behalf of game objects and carries the scripts' own calls back into the
 * engine. Around each run the object is recorded as the current caller, from which scripts reach
 * its father and target. Delayed code is queued in the sequencer, which update drives with the
 * clock, and it returns through runCommand to the same path. After shutdown there is neither
 * sequencer nor script host, and calls that need them do nothing until restart. Player calls
 * resolve a stored handle on each use, while sound, menu and cinematic calls go to their
 * singletons.
 */
#include "logic/facade/LogicManager.h"

#include "engine/input/InputManager.h"
#include "engine/util/ProcessService.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "logic/facade/ScriptNumbers.h"
#include "logic/scripting/ScriptingManager.h"
#include "particles/InterfaceParticleEmitter.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <algorithm>
#include <cmath>

LogicManager& LogicManager::getInstance() { return ProcessService<LogicManager>::get(); }

// Publishes this object in the global slots through which gameplay reaches scripts, world lookup
// and emitter frames. The sequencer is handed a reference to this object, so it must not outlive
// it; owning it through a unique_ptr keeps that true.
LogicManager::LogicManager()
    : sequencer(std::make_unique<Sequencer>(*this)), scripting(&ScriptingManager::getInstance())
{
    ScriptDoor::set(this);
    WorldLookup::set(this);
    EmitterWorld::set(&emitterFrames_);
}

LogicManager::~LogicManager()
{
    // Each slot is cleared only if it still points here. If a second instance has taken the slots
    // over, destroying the first must not close them for the second.
    if (ScriptDoor::get() == this) {
        ScriptDoor::set(nullptr);
    }
    if (WorldLookup::get() == this) {
        WorldLookup::set(nullptr);
    }
    if (EmitterWorld::get() == &emitterFrames_)
        EmitterWorld::set(nullptr);
}

void LogicManager::executeScript(std::string_view code, InterfaceWorldObject* object)
{
    setCaller(object);
    // Without a script host the code is dropped silently, but the caller is still set and cleared,
    // so no stale caller is left behind.
    if (scripting != nullptr) {
        scripting->doString(code);
    }
    setCaller(nullptr);
}

void LogicManager::callFunction(std::string_view function, std::initializer_list<std::string_view> arguments,
                                InterfaceWorldObject* object)
{
    setCaller(object);
    if (scripting != nullptr) {
        scripting->callFunction(function, arguments);
    }
    setCaller(nullptr);
}

void LogicManager::runCommand(const std::string& code, InterfaceWorldObject* object) { executeScript(code, object); }

void LogicManager::forgetObject(InterfaceWorldObject* object)
{
    if (sequencer) {
        sequencer->dropCommandsOf(object);
    }
    // Only a matching caller is cleared: forgetting one object while another object's script runs
    // must leave that script its caller.
    if (object != nullptr && caller == object->scriptHandle()) {
        caller = ScriptHandle{};
    }
}

const Matrix* LogicManager::getCheckpoint() const
{
    MultiScene* world = getCurrentMultiScene();
    return world ? world->getCheckpoint() : nullptr;
}

void LogicManager::setPlayerController(Controller* controller)
{
    // A handle is kept instead of the pointer, so the player calls below look the controller up
    // each time and skip their work when it resolves to null.
    playerController = controller ? controller->scriptHandle() : ScriptHandle{};
}

Controller* LogicManager::getPlayerController() const { return ScriptHandled<Controller>::resolve(playerController); }

void LogicManager::update()
{
    if (sequencer) {
        sequencer->update(platform::timeGetTime());
    }
}

// The global slots stay set, so calls can still arrive through them afterwards. This is why each
// use of the sequencer or the script host tests for null first.
void LogicManager::shutdown()
{
    sequencer.reset();
    scripting = nullptr;
}

void LogicManager::restart()
{
    // The new sequencer is built before the old one is destroyed, and commands still pending in
    // the old one go with it. The player controller's handle is not touched here.
    sequencer = std::make_unique<Sequencer>(*this);
    scripting = &ScriptingManager::getInstance();
    caller = ScriptHandle{};
    plotActive = false;
}

void LogicManager::setCaller(InterfaceWorldObject* object)
{
    caller = object ? object->scriptHandle() : ScriptHandle{};
}

InterfaceWorldObject* LogicManager::getCaller() const { return ScriptHandled<InterfaceWorldObject>::resolve(caller); }

InterfaceWorldObject* LogicManager::getCallerFather() const
{
    // The caller is resolved once and the result tested, because there may be no caller at all, or
    // it may have been destroyed while its script was still running.
    InterfaceWorldObject* object = getCaller();
    return object ? object->getFather() : nullptr;
}

InterfaceWorldObject* LogicManager::getCallerTarget() const
{
    InterfaceWorldObject* object = getCaller();
    return object ? object->getTarget() : nullptr;
}

// The text is passed as an argument and not as the format, so a percent sign in a script's message
// is printed as it stands.
void LogicManager::print(const std::string& text) { debugLog("%s", text.c_str()); }

void LogicManager::delayCommand(const std::string& owner, const std::string& code, float milliseconds,
                                InterfaceWorldObject* object)
{
    if (!sequencer) {
        return;
    }
    // Truncate toward zero, then wrap into the unsigned clock arithmetic.
    double whole = std::trunc(static_cast<double>(milliseconds));
    // The clamp keeps the conversion to a 64-bit integer in range, and NaN or infinity becomes 0.
    // For example, 2500.9 gives 2500, while -250 gives 4294967046 after the unsigned cast, which
    // moves a 32-bit clock value back by 250 when added to it.
    int64_t delay = std::isfinite(whole) ? static_cast<int64_t>(std::clamp(whole, -4294967295.0, 4294967295.0)) : 0;
    sequencer->addCommand(owner, code, static_cast<uint32_t>(delay), object);
}

// In this and the next three calls the owner string names the track, the same string that
// delayCommand queues under.
void LogicManager::pauseTrack(const std::string& owner)
{
    if (sequencer) {
        sequencer->pauseTrack(owner);
    }
}

void LogicManager::resumeTrack(const std::string& owner)
{
    if (sequencer) {
        sequencer->resumeTrack(owner);
    }
}

void LogicManager::clearTrack(const std::string& owner)
{
    if (sequencer) {
        sequencer->clearTrack(owner);
    }
}

void LogicManager::executeTrack(const std::string& owner)
{
    if (sequencer) {
        sequencer->executeTrack(owner);
    }
}

namespace {

using facade::truncated;

// A script sound path with every "/" turned into "\\" (registry keys use
// backslashes).
std::string soundKey(const std::string& path)
{
    std::string key = path;
    std::replace(key.begin(), key.end(), '/', '\\');
    return key;
}

// The maximum is taken while the value is still signed: -5 becomes 0, where a direct cast would
// give a fade of 4294967291 milliseconds.
uint32_t fadeMilliseconds(float milliseconds) { return static_cast<uint32_t>(std::max(0, truncated(milliseconds))); }

} // namespace

void LogicManager::activateWorldObject(InterfaceWorldObject* object)
{
    if (object != nullptr) {
        object->activate();
    }
}

void LogicManager::particleEnable(InterfaceWorldObject* object, float emitterId, bool on)
{
    int id = truncated(emitterId);
    // The sign is tested before the cast so that -1 cannot turn into a huge unsigned id. An id
    // such as 0.9 truncates to 0 and is refused as well.
    InterfaceParticleEmitter* emitter =
        (object != nullptr && id > 0) ? object->getParticleEmitter(static_cast<uint32_t>(id)) : nullptr;
    if (emitter == nullptr) {
        debugLog("LogicManager::particleEnable -> no emitter %d", id);
        return;
    }
    if (on) {
        emitter->start();
    } else {
        emitter->stop();
    }
}

void LogicManager::setPlayerActive(bool on)
{
    if (Controller* player = getPlayerController()) {
        player->setActive(on);
    }
}

void LogicManager::executePlayerAnimation(const std::string& animation, bool flag1, bool flag2)
{
    if (Controller* player = getPlayerController()) {
        player->playAnimation(animation, flag1, flag2);
    }
}

void LogicManager::handlePlayerEvent(InterfaceWorldObject* object, float kind, bool flag)
{
    // The object is forwarded without a test, so the controller may receive null here when a
    // script passes nil.
    if (Controller* player = getPlayerController()) {
        player->handleEvent(object, truncated(kind), flag);
    }
}

void LogicManager::executeAnimation(Controller* controller, const std::string& animation, bool flag1, bool flag2)
{
    if (controller != nullptr) {
        controller->playAnimation(animation, flag1, flag2);
    }
}

void LogicManager::handleControllerEvent(Controller* controller, float kind, bool flag)
{
    if (controller != nullptr) {
        // This form has no object to report, so the controller always receives null in its place.
        controller->handleEvent(nullptr, truncated(kind), flag);
    }
}

void LogicManager::controlVibrate(float left, float right, float /*ignored*/)
{
    InputManager& input = InputManager::getInstance();
    // When the pad is not active the request is dropped, not kept until it becomes active.
    if (input.isPadActive()) {
        input.vibrate(truncated(left), truncated(right));
    }
}

void LogicManager::setCinematicActive(bool on) { CameraManager::getInstance().setCinematicActive(on); }

void LogicManager::pushMenu(float id) { MenuManager::getInstance().pushMenu(truncated(id)); }

bool LogicManager::isCinematicActive() const { return CameraManager::getInstance().isCinematicActive(); }

void LogicManager::playSound(const std::string& path, bool flag1, bool flag2)
{
    SoundManager::getInstance().playSound(soundKey(path), flag1, flag2);
}

void LogicManager::playStream(const std::string& path) { SoundManager::getInstance().playStream(soundKey(path)); }

void LogicManager::pauseSound(const std::string& name, bool paused)
{
    SoundManager::getInstance().pauseSound(name, paused);
}

void LogicManager::fadeSound(const std::string& path, float volume, float milliseconds)
{
    // Only the path and the time are converted; the volume is passed on exactly as the script gave
    // it.
    SoundManager::getInstance().fadeSound(soundKey(path), volume, fadeMilliseconds(milliseconds));
}

void LogicManager::setNextSong(const std::string& song, const std::string& next, float volume, float milliseconds)
{
    // Both names are passed without soundKey, so a script must already write them the way the
    // sound manager expects.
    SoundManager::getInstance().setNextSong(song, next, volume, fadeMilliseconds(milliseconds));
}

void LogicManager::activateSound3D() { SoundManager::getInstance().activateSound3D(); }
