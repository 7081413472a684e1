#include "resources/TaskLoadCinematicAnimation.h"

#include "scene/animation/CinematicAnimation.h"

void TaskLoadCinematicAnimation::run()
{
    if (!buffer_->load() || !target_->parse(std::move(buffer_))) {
        failLoading(path_);
        return;
    }
}

void TaskLoadCinematicAnimation::complete()
{
    target_->onLoaded();
}
