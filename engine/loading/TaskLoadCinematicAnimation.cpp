/*
 * Loads an animation file and passes its bytes to the target to parse, then tells the target from
 * `complete`.
 */
#include "engine/loading/TaskLoadCinematicAnimation.h"

#include "scene/animation/CinematicAnimation.h"

TaskLoadCinematicAnimation::TaskLoadCinematicAnimation(LoaderCounter* owner, std::string path, CinematicAnimation* target)
    : InterfaceTask(owner), path_(std::move(path)), buffer_(std::make_unique<FileBuffer>(path_, true)), target_(target)
{
}

void TaskLoadCinematicAnimation::run()
{
    // `parse` is reached only after a successful load.
    if (!buffer_->load() || !target_->parse(std::move(buffer_))) {
        failLoading(path_);
        return;
    }
}

void TaskLoadCinematicAnimation::complete()
{
    target_->onLoaded();
}
