#pragma once
// Reads a TrueType font file and hands its bytes to the font; the finish marks the font's data ready, also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

class FontTTF;

class TaskLoadFontTTF final : public InterfaceTask {
public:
    TaskLoadFontTTF(LoaderCounter* owner, std::string path, FontTTF* target);
    void run() override;

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    void complete() override;

private:
    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // passes to the target on success
    FontTTF* target_;                         // not owned
};
