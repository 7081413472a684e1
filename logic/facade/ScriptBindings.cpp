/*
 * Builds the table of names through which scripts reach the engine. registerScriptClasses adds a
 * class to the binder, then passes the returned class object by reference to the functions that
 * chain methods onto it. A method pointer is a template argument and the string beside it is the
 * name a script calls. LuaScript publishes the binder when it creates its state, so registration
 * has to be finished before the first script runs. Two small adapters stand in where a world
 * object's own signature does not suit a script.
 */
#include "logic/scripting/ScriptingManager.h"

#include "logic/scripting/ScriptBinder.h"

#include "logic/facade/BotScriptMethods.h"
#include "logic/facade/CameraScriptMethods.h"
#include "gameplay/ai/Controller.h"
#include "engine/config/Value.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "logic/facade/LogicManager.h"

#include <optional>

namespace {

// An emitter crosses as its id when one is attached under it, else nil.
std::optional<uint32_t> scriptGetParticleEmitter(InterfaceWorldObject& self, uint32_t id)
{
    // The pointer is only tested, so no emitter address reaches the script. With emitter 7
    // attached, asking for 7 returns 7; otherwise the script gets nil. An attached id 0 still
    // passes a Lua if, because Lua treats 0 as true.
    return self.getParticleEmitter(id) ? std::optional<uint32_t>(id) : std::nullopt;
}

// A value argument must be a Value object made by the script.
void scriptSetData(InterfaceWorldObject& self, Value& value) { self.setData(&value); }

void registerLogicManagerCore(ScriptClass<LogicManager>& lm)
{
    // getInstance is static because a script has no LogicManager to call it on yet; the other
    // methods are called on the object it returns.
    lm.staticMethod<&LogicManager::getInstance>("getInstance")
        .method<&LogicManager::getCaller>("getCaller")
        .method<&LogicManager::getCallerFather>("getCallerFather")
        .method<&LogicManager::getCallerTarget>("getCallerTarget")
        .method<&LogicManager::print>("print");
}

void registerDelayedCommands(ScriptClass<LogicManager>& lm)
{
    // These names act on whole tracks, chosen by owner name. Running code may call them on its own
    // track, which is why the Sequencer looks a track up again by name for each command.
    lm.method<&LogicManager::delayCommand>("delayCommand")
        .method<&LogicManager::pauseTrack>("pauseTrack")
        .method<&LogicManager::resumeTrack>("resumeTrack")
        .method<&LogicManager::clearTrack>("clearTrack")
        .method<&LogicManager::executeTrack>("executeTrack");
}

void registerObjects(ScriptClass<LogicManager>& lm)
{
    // Taking a method's address this way needs a single, unambiguous method. Adding a C++ overload
    // of a bound name would stop this chain compiling, so a variant gets a name of its own, as
    // activateWorldObjectByName does.
    lm.method<&LogicManager::getWorldObject>("getWorldObject")
        .method<&LogicManager::activateWorldObject>("activateWorldObject")
        .method<&LogicManager::activateWorldObjectByName>("activateWorldObjectByName")
        .method<&LogicManager::setEnableWorldObject>("setEnableWorldObject")
        .method<&LogicManager::enablePhysics>("enablePhysics")
        .method<&LogicManager::enableScenePhysics>("enableScenePhysics")
        .method<&LogicManager::resetScene>("resetScene")
        .method<&LogicManager::handleCheckpoint>("handleCheckpoint")
        .method<&LogicManager::hideInterestPoint>("hideInterestPoint")
        .method<&LogicManager::showNextInterestPoint>("showNextInterestPoint")
        .method<&LogicManager::particleEnable>("particleEnable")
        .method<&LogicManager::enableTrigger>("enableTrigger")
        .method<&LogicManager::disableTrigger>("disableTrigger")
        .method<&LogicManager::deleteCaller>("deleteCaller")
        .method<&LogicManager::addTrigger>("addTrigger");
}

void registerPlayerBotsAndFlags(ScriptClass<LogicManager>& lm)
{
    // Renaming a C++ method breaks the build here, but changing its string does not: a script
    // using the old name fails only when it reaches the call.
    lm.method<&LogicManager::setPlayerActive>("setPlayerActive")
        .method<&LogicManager::executePlayerAnimation>("executePlayerAnimation")
        .method<&LogicManager::handlePlayerEvent>("handlePlayerEvent")
        .method<&LogicManager::executeAnimation>("executeAnimation")
        .method<&LogicManager::handleControllerEvent>("handleControllerEvent")
        .method<&LogicManager::controlVibrate>("controlVibrate")
        .method<&LogicManager::setCinematicActive>("setCinematicActive")
        .method<&LogicManager::setEffectsActive>("setEffectsActive")
        .method<&LogicManager::pushMenu>("pushMenu");
}

void registerSound(ScriptClass<LogicManager>& lm)
{
    // The strings are independent of the C++ names, so a method can be renamed in C++ without
    // touching level scripts if its string stays the same.
    lm.method<&LogicManager::playSound>("playSound")
        .method<&LogicManager::playStream>("playStream")
        .method<&LogicManager::pauseSound>("pauseSound")
        .method<&LogicManager::fadeSound>("fadeSound")
        .method<&LogicManager::setNextSong>("setNextSong")
        .method<&LogicManager::activateSound3D>("activateSound3D");
}

void registerCinematics(ScriptClass<LogicManager>& lm)
{
    // Lua looks names up by exact, case-sensitive spelling, so playCinematic and
    // playInverseCinematic are unrelated entries and neither falls back to the other.
    lm.method<&LogicManager::getIdCinematic>("getIdCinematic")
        .method<&LogicManager::getCinematicDuration>("getCinematicDuration")
        .method<&LogicManager::playCinematic>("playCinematic")
        .method<&LogicManager::playInverseCinematic>("playInverseCinematic")
        .method<&LogicManager::pauseCinematic>("pauseCinematic")
        .method<&LogicManager::resumeCinematic>("resumeCinematic")
        .method<&LogicManager::stopCinematic>("stopCinematic")
        .method<&LogicManager::resetCinematic>("resetCinematic")
        .method<&LogicManager::setAnimationPosition>("setAnimationPosition")
        .method<&LogicManager::setCinematicInitialState>("setCinematicInitialState");
}

void registerScreenAndQuality(ScriptClass<LogicManager>& lm)
{
    // Unusual spellings such as disactiveModeRenderByScene are part of the script interface.
    // Changing one here means changing every script that calls it.
    lm.method<&LogicManager::activeFadeToColor>("activeFadeToColor")
        .method<&LogicManager::removeFade>("removeFade")
        .method<&LogicManager::showTexture>("showTexture")
        .method<&LogicManager::removeTexture>("removeTexture")
        .method<&LogicManager::uploadTexture>("uploadTexture")
        .method<&LogicManager::setHighQualityRender>("setHighQualityRender")
        .method<&LogicManager::activeModeRenderByScene>("activeModeRenderByScene")
        .method<&LogicManager::disactiveModeRenderByScene>("disactiveModeRenderByScene")
        .method<&LogicManager::setInLowQualityScene>("setInLowQualityScene");
}

void registerStory(ScriptClass<LogicManager>& lm)
{
    // showPlot returns nothing, so a script can't tell from the call whether the plot was
    // accepted. getTotalTimeOfPlotLine delivers whole thousands: a total of 4.9 arrives as 4000.
    lm.method<&LogicManager::showPlot>("showPlot")
        .method<&LogicManager::getTotalTimeOfPlotLine>("getTotalTimeOfPlotLine")
        .method<&LogicManager::pushTutorial>("pushTutorial")
        .method<&LogicManager::popTutorial>("popTutorial")
        .method<&LogicManager::clearTutorials>("clearTutorials");
}

void registerWorldObject(ScriptClass<InterfaceWorldObject>& object)
{
    // setData and getParticleEmitter are bound to the free functions above, which take the object
    // as their first parameter, so scripts call them like the member functions around them.
    object.method<&InterfaceWorldObject::activate>("activate")
        .method<&InterfaceWorldObject::canActivate>("canActivate")
        .method<&InterfaceWorldObject::destroy>("destroy")
        .method<&InterfaceWorldObject::getWorldObjectType>("getWorldObjectType")
        .method<&InterfaceWorldObject::move>("move")
        .method<&scriptSetData>("setData")
        .method<&InterfaceWorldObject::setEnable>("setEnable")
        .method<&InterfaceWorldObject::isEnable>("isEnable")
        .method<&InterfaceWorldObject::newParticleEmitter>("newParticleEmitter")
        .method<&scriptGetParticleEmitter>("getParticleEmitter")
        .method<&InterfaceWorldObject::stopParticleEmitter>("stopParticleEmitter")
        .method<&InterfaceWorldObject::removeParticleEmitter>("removeParticleEmitter");
}

void registerValue(ScriptClass<Value>& value)
{
    // The constructor entry lets a script make a Value to fill and pass to setData. Integers and
    // floats need separate setters because Lua 5.2 has a single number type and could not choose
    // between them.
    value.constructor()
        .method<&Value::setInt>("setInt")
        .method<&Value::setBool>("setBool")
        .method<&Value::setFloat>("setFloat")
        .method<&Value::setChar>("setChar")
        .method<&Value::setString>("setString");
}

} // namespace

// The published script API, in registration order. Each family of methods
// registers in its own function, one line per method; registering a class
// again returns it with its methods.
void registerScriptClasses(ScriptBinder& binder)
{
    // The class is registered with NoCopy because scripts share the one object that getInstance
    // returns.
    auto lm = binder.addClass<LogicManager>("LogicManager", "", ScriptPolicy::NoCopy);
    registerLogicManagerCore(lm);
    registerDelayedCommands(lm);
    registerObjects(lm);
    registerPlayerBotsAndFlags(lm);
    registerSound(lm);
    registerCinematics(lm);
    registerScreenAndQuality(lm);
    registerStory(lm);
    // These two receive the binder instead of lm, so they ask it themselves for the classes they
    // extend. LogicManager is already registered by then.
    registerBotScriptMethods(binder);
    registerCameraScriptMethods(binder);

    // No constructor is registered for this class here, unlike Value, so scripts work on objects
    // the engine gives them.
    auto object = binder.addClass<InterfaceWorldObject>("InterfaceWorldObject", "This is our InterfaceWorldObject ");
    registerWorldObject(object);

    auto value = binder.addClass<Value>("Value", "This is our Value");
    registerValue(value);

    // The returned class is dropped because no methods are chained on it here; the call still
    // makes the type known to the binder.
    binder.addClass<Controller>("Controller", "This is our Controller");
}
