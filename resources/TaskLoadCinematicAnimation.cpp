/*
 * Reads a track file, lets the track parse the bytes, and tells the track on completion that it is
 * loaded.
 */
#include "resources/TaskLoadCinematicAnimation.h"

#include "scene/animation/CinematicAnimation.h"

void TaskLoadCinematicAnimation::run()
{
    if (!readFile())
        return;
    std::string reason;
    if (!target_->parse(std::move(buffer_), &reason))
        failThrown(reason.c_str()); // "Error loading file <path>: <reason>"
}

void TaskLoadCinematicAnimation::complete() { target_->onLoaded(); }
