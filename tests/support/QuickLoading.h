#pragma once
// A loading screen that ends each of its phases at its first drawing and has
// nothing to upload, for tests that drive the renderer's start-up states in
// a few frames (the real one shows its logos for 1200 frames).

#include "render/frame/RenderLoading.h"

namespace testsupport {

class QuickLoading : public RenderLoading {
public:
    QuickLoading() : RenderLoading(64, 64, nullptr) { }
    unsigned uploadPending() override { return 0; }
    bool drawLogos() override
    {
        phaseDone = true;
        return false;
    }
    bool drawLoading() override
    {
        phaseDone = true;
        return true;
    }
    bool drawFadeOut() override
    {
        phaseDone = true;
        return true;
    }
};

} // namespace testsupport
