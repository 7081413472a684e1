/*
 * Reads the whole font file in run and moves the buffer into the font, which leaves buffer_ null,
 * so a task runs once only.
 */
#include "engine/loading/TaskLoadFontTTF.h"

#include "render/effects/FontTTF.h"

TaskLoadFontTTF::TaskLoadFontTTF(LoaderCounter* owner, std::string path, FontTTF* target)
    : InterfaceTask(owner), path_(std::move(path)), buffer_(std::make_unique<FileBuffer>(path_, true)), target_(target)
{
}

void TaskLoadFontTTF::run()
{
    if (!buffer_->load()) {
        failLoading(path_);
        return;
    }
    target_->setFileBuffer(std::move(buffer_));
}

void TaskLoadFontTTF::complete()
{
    target_->setLoaded();
}
