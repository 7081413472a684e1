/*
 * Touches each service so that it exists before the caller's static; C++ destroys statics in
 * reverse order of construction.
 */
#include "gameplay/objects/ObjectServices.h"

#include "engine/physics/PhysicsManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "particles/ParticleManager.h"

void keepObjectServicesAlive()
{
    EntityRegistry::getInstance();
    PhysicsManager::getInstance();
    ParticleManager::getInstance();
    ScriptHandled<InterfaceWorldObject>::table();
    ScriptHandled<Controller>::table();
}
