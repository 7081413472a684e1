/*
 * Reads a font file and moves its bytes into the font.
 */
#include "resources/TaskLoadFontTTF.h"

#include "render/device/FontTTF.h"

void TaskLoadFontTTF::run()
{
    if (readFile())
        target_->setFileBuffer(std::move(buffer_));
}

void TaskLoadFontTTF::complete() { target_->setLoaded(); }
