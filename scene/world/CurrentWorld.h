#pragma once
// The current world. Making a world current unloads and deletes the
// previous one, then reads the new world's cinematics. Main thread only.

class MultiScene;
class MultiSceneNimbrel;

MultiScene* getCurrentMultiScene();
// Takes ownership of `world` (may be null: deletes the current one).
void setCurrentMultiScene(MultiSceneNimbrel* world);
