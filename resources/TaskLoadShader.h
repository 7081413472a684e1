#pragma once
// Reads an effect source file and, when it exists, its compiled-variant cache
// (the whole effect path with ".precompiled" appended: a.fx has a.fx.precompiled),
// hands both to the shader and has the cache parsed into its variant table.
// The finish marks the shader loaded, also after a failed read. No effect is
// compiled here (that happens on the main thread). Made by `LoadManager`;
// `run` on the loader thread, `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class Shader;

class TaskLoadShader final : public TaskLoadFile<Shader> {
public:
    static constexpr const char* kCacheSuffix = ".precompiled";

    using TaskLoadFile::TaskLoadFile;
    void run() override;

protected:
    void complete() override;
};
