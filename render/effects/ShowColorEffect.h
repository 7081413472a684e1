#pragma once
// "colorEffect": the full-screen fade to a colour that scripts start with
// "activeFadeToColor" and end with "removeFade". When a timed fade ends by
// itself it runs its end action (the game lets the pause menu open again).
// Owned by the renderer; main thread only.

#include "render/frame/Effect.h"

#include <functional>

class ShowColorEffect : public Effect {
public:
    using EndAction = std::function<void()>;

    explicit ShowColorEffect(Render* render) : Effect(render) { }

    void onEnd() override
    {
        if (endAction_)
            endAction_();
    }
    void setEndAction(EndAction action) { endAction_ = std::move(action); }

    // Red, green, blue as given (0 to 1 for the usual range; not clamped).
    void setColor(float red, float green, float blue)
    {
        color_[0] = red;
        color_[1] = green;
        color_[2] = blue;
    }
    const float* getColor() const { return color_; }

private:
    float color_[3] = {0.0f, 0.0f, 0.0f};
    EndAction endAction_;
};
