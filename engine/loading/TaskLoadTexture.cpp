/*
 * Moves the file's bytes into the texture without parsing them here; after a failed read the
 * texture gets no buffer but is still marked loaded.
 */
#include "engine/loading/TaskLoadTexture.h"

#include "render/device/InterfaceTexture.h"

TaskLoadTexture::TaskLoadTexture(LoaderCounter* owner, std::string path, InterfaceTexture* target)
    : InterfaceTask(owner), path_(std::move(path)), buffer_(std::make_unique<FileBuffer>(path_, true)), target_(target)
{
}

void TaskLoadTexture::run()
{
    if (!buffer_->load()) {
        failLoading(path_);
        return;
    }
    target_->setFileBuffer(std::move(buffer_));
}

void TaskLoadTexture::complete()
{
    target_->setLoaded();
}
