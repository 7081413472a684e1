#pragma once
// Reads a TrueType font file and hands its bytes to the font; the finish marks the font's data ready, also after a failed read.
// Made by `LoadManager` on the main thread; `run` on the loader thread,
// `finish` on the main thread.

#include "engine/loading/TaskLoadFile.h"

class FontTTF;

class TaskLoadFontTTF final : public TaskLoadFile<FontTTF> {
public:
    using TaskLoadFile::TaskLoadFile;
    void run() override;

protected:
    void complete() override;
};
