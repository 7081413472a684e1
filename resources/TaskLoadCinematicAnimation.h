#pragma once
// Reads and parses a cinematic track file; the finish marks the track loaded, which sends its "eventLoaded", also after a failed read. An owner is expected (the world waits for its tracks).
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class CinematicAnimation;

class TaskLoadCinematicAnimation final : public TaskLoadFile<CinematicAnimation> {
public:
    using TaskLoadFile::TaskLoadFile;
    void run() override;

protected:
    void complete() override;
};
