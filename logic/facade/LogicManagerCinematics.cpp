// The facade's cinematics: everything forwards to the cinematic registry.
#include "logic/facade/LogicManager.h"

#include "logic/facade/ScriptNumbers.h"
#include "scene/world/CinematicManager.h"

using facade::truncated;

float LogicManager::getIdCinematic(const std::string& name)
{
    // The id is returned as a float, the form in which the calls below take it back and truncate
    // it.
    return static_cast<float>(CinematicManager::getInstance().getId(name));
}

float LogicManager::getCinematicDuration(const std::string& name)
{
    // The multiplication is done in double and narrowed once at the end; 2.5 seconds gives 2500.
    return static_cast<float>(static_cast<double>(CinematicManager::getInstance().getDurationByName(name)) * 1000.0);
}

void LogicManager::playCinematic(float id, float time, bool loop)
{
    // Truncation keeps an id of -1 at -1, but turns -0.5 into 0.
    CinematicManager::getInstance().play(truncated(id), time, loop, false);
}

void LogicManager::playInverseCinematic(float id) { CinematicManager::getInstance().playInverse(truncated(id)); }

void LogicManager::pauseCinematic(float id) { CinematicManager::getInstance().pause(truncated(id)); }

void LogicManager::resumeCinematic(float id) { CinematicManager::getInstance().resume(truncated(id)); }

void LogicManager::stopCinematic(float id) { CinematicManager::getInstance().stop(truncated(id)); }

// The script order is time then id, the registry's is id then time. Both parameters are floats, so
// swapping them by mistake would still compile.
void LogicManager::resetCinematic(float time, float id) { CinematicManager::getInstance().reset(truncated(id), time); }

void LogicManager::setAnimationPosition(int id, float position)
{
    // This id is already an integer, so it needs no truncation.
    CinematicManager::getInstance().setPosition(id, position);
}

void LogicManager::setCinematicInitialState(const std::string& name)
{
    CinematicManager::getInstance().setInitialState(name);
}
