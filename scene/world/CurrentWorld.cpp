#include "scene/world/CurrentWorld.h"

#include "gameplay/ai/AIManager.h"
#include "scene/world/MultiSceneNimbrel.h"

namespace {
// The game's tear-down empties it (the world goes before the services).
std::unique_ptr<MultiSceneNimbrel> gCurrentWorld;
} // namespace

MultiScene* getCurrentMultiScene() { return gCurrentWorld.get(); }

void setCurrentMultiScene(std::unique_ptr<MultiSceneNimbrel> world)
{
    if (world && world.get() == gCurrentWorld.get()) {
        (void)world.release(); // already ours
        return;
    }
    if (gCurrentWorld) {
        gCurrentWorld->unload();
        gCurrentWorld.reset();
    }
    gCurrentWorld = std::move(world);
    if (gCurrentWorld) {
        // The current world takes the bots spawned from now on.
        AIManager::getInstance()->setWorld(gCurrentWorld.get());
        gCurrentWorld->loadCinematics();
    }
}
