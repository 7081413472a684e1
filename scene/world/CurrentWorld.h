#pragma once
// The current world. Making a world current unloads and deletes the
// previous one, makes the new one the bot registry's world, then reads its
// cinematics. Main thread only.

#include <memory>

class MultiScene;
class MultiSceneNimbrel;

MultiScene* getCurrentMultiScene();
// Takes the world (null: deletes the current one and leaves none).
void setCurrentMultiScene(std::unique_ptr<MultiSceneNimbrel> world);
