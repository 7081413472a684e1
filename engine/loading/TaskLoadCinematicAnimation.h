#pragma once
// Reads and parses a cinematic track file; the finish marks the track loaded, which sends its "eventLoaded", also after a failed read. An owner is expected (the world waits for its tracks).
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

class CinematicAnimation;

class TaskLoadCinematicAnimation final : public InterfaceTask {
public:
    TaskLoadCinematicAnimation(LoaderCounter* owner, std::string path, CinematicAnimation* target);
    void run() override;

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    void complete() override;

private:
    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // passes to the target on success
    CinematicAnimation* target_;                         // not owned
};
