/*
 * Moves the bytes to the texture only when the read succeeded.
 */
#include "resources/TaskLoadTexture.h"

#include "render/device/InterfaceTexture.h"

void TaskLoadTexture::run()
{
    if (readFile())
        target_->setFileBuffer(std::move(buffer_));
}

void TaskLoadTexture::complete() { target_->setLoaded(); }
