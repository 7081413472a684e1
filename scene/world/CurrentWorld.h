#pragma once
// The current world. Making a world current unloads and deletes the
// previous one, then reads the new world's cinematics. Main thread only.

#include <memory>

class MultiScene;
class MultiSceneNimbrel;

MultiScene* getCurrentMultiScene();
// Takes the world (null: deletes the current one and leaves none).
void setCurrentMultiScene(std::unique_ptr<MultiSceneNimbrel> world);
