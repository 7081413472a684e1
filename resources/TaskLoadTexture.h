#pragma once
// Reads a texture or cube-map file and hands its bytes to the texture; the finish marks the texture loaded, also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class InterfaceTexture;

class TaskLoadTexture final : public TaskLoadFile<InterfaceTexture> {
public:
    using TaskLoadFile::TaskLoadFile;
    void run() override;

protected:
    void complete() override;
};
