#pragma once
// The common shape of a task that reads one whole file for one resource: the
// file is read on the loader thread by the subclass's `run`, which hands the
// bytes to the resource, and the resource is marked loaded by `complete` on
// the main thread, also after a failed read. Made by `LoadManager` on the
// main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

template <class Target> class TaskLoadFile : public InterfaceTask {
public:
    TaskLoadFile(LoaderCounter* owner, std::string path, Target* target)
        : InterfaceTask(owner),
          path_(std::move(path)),
          buffer_(std::make_unique<FileBuffer>(path_, true)),
          target_(target)
    {
    }

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    // Reads the file; false, with the task failed and naming the file, when
    // it cannot be read.
    bool readFile()
    {
        if (buffer_->load())
            return true;
        failLoading(path_);
        return false;
    }

    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // passes to the target on success
    Target* target_;                     // not owned
};
