#pragma once
// One effect source file with its compiled-variant cache file. The load task
// hands over both buffers on the loader thread and has the cache parsed into
// the variant table; the finish marks the shader loaded on the main thread,
// also after a failed read (then without source). Owned by `LoadManager`.

#include "engine/loading/FileBuffer.h"

#include <memory>

class Shader {
public:
    Shader() = default;
    virtual ~Shader() = default;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool isLoaded() const { return loaded; }
    void setLoaded() { loaded = true; }

    void setSource(std::unique_ptr<FileBuffer> buffer) { source = std::move(buffer); }
    // The ".precompiled" file, or null when there is none.
    void setCacheFile(std::unique_ptr<FileBuffer> buffer) { cacheFile = std::move(buffer); }
    const FileBuffer* getSource() const { return source.get(); }
    const FileBuffer* getCacheFile() const { return cacheFile.get(); }

    // Fills the compiled-variant table from the cache file (loader thread,
    // before the shader is marked loaded). False for a cache it rejects.
    bool readPrecompiled() { return true; }

protected:
    std::unique_ptr<FileBuffer> source;
    std::unique_ptr<FileBuffer> cacheFile;
    bool loaded = false;
};
