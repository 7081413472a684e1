#pragma once
// A timed full-screen pass over the finished frame (a colour fade, a
// picture, story text, tutorial sprites...). Holds its timing on the
// renderer's clock and a serial id from one process-wide counter (from 1),
// by which it can be switched off. The renderer owns its effects, keeps the
// active ones in order and ends those whose time is up (Render). The
// concrete effects live in render/effects.
// Main thread only.

class ContextRender;
class InterfaceTexture;
class Render;
class RenderToTexture;
struct Matrix;

class Effect {
public:
    static constexpr float kEndless = -1.0f; // a duration that never ends

    // All four times 0; takes the next serial id. Without a renderer a fade-out
    // starts at 0.
    explicit Effect(Render* render = nullptr);
    virtual ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Draws over `source` (the picture so far) into the bound target with
    // the given opacity and view-projection; width and height in pixels.
    // An effect that draws nothing leaves its target cleared.
    virtual void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                        float width, float height)
    {
        (void)context, (void)alpha, (void)viewProjection, (void)source, (void)width, (void)height;
    }
    // Fades out over its fade-out time from now, then ends.
    virtual void beginFadeOut();
    // The renderer ended it because its time was up (not when switched off).
    virtual void onEnd() { }
    // Effects that read the scene's depth (the fog) are given it here.
    virtual void setDepthInput(RenderToTexture* depth) { (void)depth; }
    // The picture of the effects that lay one over the frame (a cached
    // texture, or none); the others ignore it.
    virtual void setTexture(InterfaceTexture* picture) { (void)picture; }
    // The god rays' test: the sun is on screen, so the frame fills the
    // god-ray buffer and draws them. False for every other effect.
    virtual bool isSunOnScreen() const { return false; }

    int getId() const { return id_; }
    float getStart() const { return start_; }       // seconds on the renderer's clock
    float getDuration() const { return duration_; } // seconds from the start; kEndless: never ends
    float getFadeIn() const { return fadeIn_; }     // seconds
    float getFadeOut() const { return fadeOut_; }   // seconds
    float getEnd() const { return start_ + duration_; }

    void setTimes(float duration, float fadeIn, float fadeOut);
    void setStart(float start) { start_ = start; }
    Render* getRender() const { return render_; }

private:
    Render* render_;
    float start_ = 0.0f;
    float duration_ = 0.0f;
    float fadeIn_ = 0.0f;
    float fadeOut_ = 0.0f;
    int id_;
};
