#include "scene/world/CurrentWorld.h"

#include "scene/world/MultiSceneNimbrel.h"

namespace {
MultiSceneNimbrel* gCurrentWorld = nullptr;
}

MultiScene* getCurrentMultiScene()
{
    return gCurrentWorld;
}

void setCurrentMultiScene(MultiSceneNimbrel* world)
{
    if (gCurrentWorld == world)
        return;
    if (gCurrentWorld) {
        gCurrentWorld->unload();
        delete gCurrentWorld;
    }
    gCurrentWorld = world;
    if (gCurrentWorld)
        gCurrentWorld->loadCinematics();
}
