#pragma once
// The base of every screen effect: a timed full-screen pass over the
// finished frame (fades, pictures, overlays, text, fog, god rays). It keeps
// its timing on the renderer's clock (start, duration, fade-in and fade-out
// seconds) and a serial id; each kind draws itself with one technique.
// Made once at start-up, registered with and owned by the renderer, which
// activates, expires and chains them. Main thread only.

class ContextRender;
class Render;
class RenderToTexture;
struct Matrix;

class Effect {
public:
    static constexpr float kEndless = -1.0f; // a duration that never expires

    // Takes the next serial id (from 1); all times 0.
    explicit Effect(Render* render);
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Draws over `source` (the picture so far) into the bound target with
    // the given opacity and view-projection; width and height in pixels.
    virtual void render(ContextRender* context, float alpha, const Matrix& viewProjection, RenderToTexture* source,
                        float width, float height) = 0;
    // Fades out over fadeOut seconds from now, then ends.
    virtual void beginFadeOut();
    // Called once when the renderer ends the effect because its time is up.
    virtual void onEnd() { }
    // Effects that read the scene's depth (the fog) are given it here.
    virtual void setDepthInput(RenderToTexture* depth) { (void)depth; }

    int getId() const { return id_; }
    float getDuration() const { return duration_; }
    float getStart() const { return start_; }
    float getFadeIn() const { return fadeIn_; }
    float getFadeOut() const { return fadeOut_; }
    float getEnd() const { return start_ + duration_; }
    void setStart(float clock) { start_ = clock; }
    // Seconds; duration kEndless for an effect that never ends by itself.
    void setTimes(float duration, float fadeIn, float fadeOut);
    Render* getRender() const { return render_; }

protected:
    Render* render_; // the owner

private:
    float start_ = 0.0f;    // renderer clock seconds at activation or fade-out
    float duration_ = 0.0f; // seconds from start_; kEndless: never ends
    float fadeIn_ = 0.0f;   // seconds
    float fadeOut_ = 0.0f;  // seconds
    int id_;
};
