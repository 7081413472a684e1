#pragma once
// The loading screen: a second renderer that the game's renderer drives
// through its start-up states. It uploads its own pictures, then draws the
// logo sequence ("loading"), the loading dots ("uploadInit") and the fade
// to the game ("postInit"); each drawing sets phaseDone when its phase is
// over. Made and owned by RenderNimbrel. Main thread only.
//
// Still to come: the pictures, the logos and the drawings; this one has
// nothing to upload and ends each phase at its first drawing.

#include "render/frame/Render.h"

class RenderLoading : public InterfaceRender {
public:
    RenderLoading(uint32_t widthWindow, uint32_t heightWindow, Render* owner)
        : InterfaceRender(widthWindow, heightWindow), owner_(owner)
    {
    }

    void render() override { }
    // dt: seconds.
    void update(float dt) override { clock_ += dt; }
    // 0 when the screen's own pictures are ready, else 1.
    unsigned uploadPending() override { return 0; }

    // The drawings of the three start-up states.
    virtual bool drawLogos()
    {
        phaseDone = true;
        clock_ = 0.0f;
        return false;
    }
    virtual bool drawLoading()
    {
        phaseDone = true;
        return true;
    }
    virtual bool drawFadeOut()
    {
        phaseDone = true;
        return true;
    }
    void resetPhaseDone() { phaseDone = false; }
    float getClock() const { return clock_; }
    Render* getOwner() const { return owner_; }

    bool phaseDone = false; // the current drawing's phase is over

protected:
    Render* owner_;
    float clock_ = 0.0f; // seconds
};
