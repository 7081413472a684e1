#pragma once
// Reads an effect source file and, when it exists, its compiled-variant cache
// (the whole effect path with ".precompiled" appended: a.fx has a.fx.precompiled),
// hands both to the shader and has the cache parsed into its variant table.
// The finish marks the shader loaded, also after a failed read. No effect is
// compiled here (that happens on the main thread). Made by `LoadManager`;
// `run` on the loader thread, `finish` on the main thread.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <memory>
#include <string>

class Shader;

class TaskLoadShader final : public InterfaceTask {
public:
    static constexpr const char* kCacheSuffix = ".precompiled";

    TaskLoadShader(LoaderCounter* owner, std::string path, Shader* target);
    void run() override;

    const std::string& getPath() const { return path_; }
    std::string getSourceName() const override { return path_; }

protected:
    void complete() override;

private:
    std::string path_;
    std::unique_ptr<FileBuffer> buffer_; // the source; passes to the shader on success
    Shader* target_;                     // not owned
};
