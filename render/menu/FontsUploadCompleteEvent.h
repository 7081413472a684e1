#pragma once
// Builds the four menu pages once the game's fonts are installed (the
// renderer's "fontsToUploadComplead"): registers a Menu under each id with
// the renderer and fills it from its file with one shared reader, in the
// order pause, options, credits, main. Queued by the game; main thread only.

#include "engine/loading/Event.h"

#include <cstdint>

class ContextRender;
class Render;

class FontsUploadCompleteEvent : public Event {
public:
    static constexpr const char* kEventName = "fontsToUploadComplead";

    // `width`, `height`: the main window's client size, pixels.
    FontsUploadCompleteEvent(Render* renderer, uint32_t width, uint32_t height, ContextRender* context)
        : renderer(renderer), width(width), height(height), context(context)
    {
    }
    void execute() override;

private:
    Render* renderer;       // receives the pages, not owned
    uint32_t width, height; // pixels
    ContextRender* context; // not owned
};
