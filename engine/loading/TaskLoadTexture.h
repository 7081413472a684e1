#pragma once
// Reads a texture or cube-map file and hands its bytes to the texture; the finish marks the texture loaded, also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

class InterfaceTexture;

class TaskLoadTexture final : public InterfaceTask {
public:
    TaskLoadTexture(LoaderCounter* owner, std::string path, InterfaceTexture* target);
    void run() override;

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    void complete() override;

private:
    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // passes to the target on success
    InterfaceTexture* target_;                         // not owned
};
