/*
 * Loads an effect source and the optional cache file beside it, then hands both to the shader.
 */
#include "resources/TaskLoadShader.h"

#include "render/device/Shader.h"

void TaskLoadShader::run()
{
    if (!readFile())
        return;
    std::unique_ptr<FileBuffer> cache;
    const std::string cachePath = path_ + kCacheSuffix;
    if (fileExists(cachePath)) {
        cache = std::make_unique<FileBuffer>(cachePath, true);
        // A cache that does not load is dropped and the shader gets null instead, so the source
        // alone is enough.
        if (!cache->load())
            cache.reset();
    }
    target_->setSource(std::move(buffer_));
    target_->setCacheFile(std::move(cache));
    if (target_->getCacheFile())
        target_->readPrecompiled(); // a damaged cache says itself which records it keeps
}

void TaskLoadShader::complete() { target_->setLoaded(); }
