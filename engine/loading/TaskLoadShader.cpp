/*
 * Loads the shader source, which is required, and its variant cache, which is optional: a missing,
 * unreadable or rejected cache does not fail the task.
 */
#include "engine/loading/TaskLoadShader.h"

#include "platform/core/Log.h"
#include "render/device/Shader.h"

TaskLoadShader::TaskLoadShader(LoaderCounter* owner, std::string path, Shader* target)
    : InterfaceTask(owner), path_(std::move(path)), buffer_(std::make_unique<FileBuffer>(path_, true)), target_(target)
{
}

void TaskLoadShader::run()
{
    if (!buffer_->load()) {
        failLoading(path_);
        return;
    }
    std::unique_ptr<FileBuffer> cache;
    const std::string cachePath = path_ + kCacheSuffix;
    if (fileExists(cachePath)) {
        cache = std::make_unique<FileBuffer>(cachePath, true);
        if (!cache->load())
            cache.reset();
    }
    // Both buffers are handed over before readPrecompiled, which takes no argument and works from
    // what the shader already holds.
    target_->setSource(std::move(buffer_));
    target_->setCacheFile(std::move(cache));
    if (target_->getCacheFile() && !target_->readPrecompiled())
        debugLog("ERROR TaskLoadShader -> cache %s rejected", cachePath.c_str());
}

void TaskLoadShader::complete()
{
    target_->setLoaded();
}
