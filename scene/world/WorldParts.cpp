/*
 * Forwards the world's steps to the process-wide managers, one call for each step. WorldManagers
 * keeps no state: it asks for the manager's instance at the moment of the call, so the order of
 * effects is the order in which the world calls it. The two load-watch queries differ from the
 * rest, as they look for an existing resource cache and answer with an empty result when there is
 * none.
 */
#include "scene/world/WorldParts.h"

#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/util/ProcessService.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/DebugController.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/triggers/TriggerManager.h"
#include "platform/core/Log.h"
#include "resources/LoadManager.h"
#include "scene/world/CinematicManager.h"

void WorldManagers::enablePhysics() { PhysicsManager::getInstance().enable(); }
void WorldManagers::enableInput() { InputManager::getInstance().enable(); }
void WorldManagers::loadInputConfig() { InputManager::getInstance().loadConfig(); }
void WorldManagers::loadSoundConfig() { SoundManager::getInstance().loadConfig(); }
void WorldManagers::playSound(const std::string& path) { SoundManager::getInstance().playSound(path, false, false); }
void WorldManagers::playStream(const std::string& path)
{
    SoundManager::getInstance().playStream(path, Vector3(), Vector3());
}
void WorldManagers::stopAllSoundEffects() { SoundManager::getInstance().stopAllEffects(); }

void WorldManagers::registerCollisionCallback(InterfacePhysicsOwner* object, InterfaceCollisionHandler* handler,
                                              uint32_t mask)
{
    PhysicsManager::getInstance().registerCollisionCallback(object, handler, mask);
}

LoadManager& WorldManagers::getCache() { return LoadManager::getInstance(); }
// Goes through the virtual getCache, so a subclass that supplies another cache has that one
// cleared. The load-watch queries below do not: they look at the process-wide cache.
void WorldManagers::clearLevelObjects() { getCache().clearLevelObjects(); }
// Never makes the cache: a world that loads nothing has nothing to wait for.
uint32_t WorldManagers::getLastFileArrival()
{
    // find, unlike getInstance in getCache, can come back null; the 0 then reads the same as a
    // cache that has received no file yet.
    const LoadManager* cache = ProcessService<LoadManager>::find();
    return cache ? cache->getLastArrivalTime() : 0;
}
std::vector<std::string> WorldManagers::getUnfinishedFiles()
{
    // No cache gives an empty list, which a caller cannot tell from a cache that has finished its
    // files.
    const LoadManager* cache = ProcessService<LoadManager>::find();
    return cache ? cache->getUnfinished() : std::vector<std::string>();
}

// With firstSpawn true the bots are created but not initialised; initBots must follow once loading
// is done.
void WorldManagers::spawnPendingBots(bool firstSpawn) { AIManager::getInstance()->spawnPendingBots(firstSpawn); }
void WorldManagers::initBots() { AIManager::getInstance()->initBots(); }
// Also carries out the queued deletions and then the late spawns, so a bot deleted with deleteBot
// stays in the list until this runs.
void WorldManagers::updateBots(float dt) { AIManager::getInstance()->update(dt); }
void WorldManagers::runCinematicEvents() { CinematicManager::getInstance().runEvents(); }
void WorldManagers::initTriggers() { TriggerManager::getInstance().initTriggers(); }
void WorldManagers::updateTriggers(const Vector3& point) { TriggerManager::getInstance().update(point); }
void WorldManagers::resetTriggers() { TriggerManager::getInstance().resetTriggers(); }

CameraController* WorldManagers::getCameraController(const std::string& name)
{
    return CameraManager::getInstance().getController(name);
}
Camera* WorldManagers::getRenderCamera() { return CameraManager::getInstance().getCamera(); }
// Asks for the controllers registered as random, not whether the random camera is switched on.
bool WorldManagers::hasRandomCameras() { return !CameraManager::getInstance().getRandomControllers().empty(); }
void WorldManagers::setRandomCamera(bool on) { CameraManager::getInstance().setRandomCamera(on); }
void WorldManagers::resetAllCameras() { CameraManager::getInstance().resetAll(); }
void WorldManagers::updateCameras(float dt, const Vector3& playerPosition)
{
    CameraManager::getInstance().update(dt, playerPosition);
}
void WorldManagers::updateProjectiles(float dt) { ProjectileManager::getInstance().update(dt); }
void WorldManagers::resetDebugController() { DebugController::getInstance()->reset(); }
void WorldManagers::reportError(const std::string& message) { platform::tellUser(message); }
