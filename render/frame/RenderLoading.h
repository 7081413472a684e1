#pragma once
// The loading screen: a second renderer that the game's renderer drives
// through its start-up states. It uploads its own pictures and resolves its
// techniques of "lastPass", then draws the five logos, 4 s each with half a
// second of fade at each end ("loading"), the blurred still of the game with
// dots that count up after the first second ("uploadInit") and the fade to
// the game ("postInit"); each drawing sets phaseDone when its phase is over.
// Its clock advances 1/60 s per presented frame; it is reset only when the
// logos end, so a long "uploadInit" makes the fade-out end at once.
// A picture missing from the texture cache, or a technique that gives no
// variant, counts as ready and draws nothing. Made and owned by
// RenderNimbrel. Main thread only.

#include "render/device/Font.h"
#include "render/frame/Render.h"

#include <string>
#include <vector>

class InstanceShader;
class InterfaceTexture;

class RenderLoading : public InterfaceRender {
public:
    static constexpr const char* kShader = "lastPass";
    static constexpr const char* kLoadingTechnique = "loadingtechnique";
    static constexpr const char* kBackgroundTechnique = "loadingbackGroundTechnique";
    static constexpr const char* kLineTechnique = "LineTechnique";
    static constexpr int kLogoCount = 5;
    static constexpr float kLogoSeconds = 4.0f;
    static constexpr uint32_t kFontColour = 0xFFA8C9C0;

    RenderLoading(uint32_t widthWindow, uint32_t heightWindow, Render* owner);
    ~RenderLoading() override;

    // Stores the context, makes the font's device object and looks the
    // pictures up in the texture cache (those not there yet are looked for
    // again at the first upload).
    void init(ContextRender* context) override;
    void render() override { }
    // dt: seconds.
    void update(float dt) override { clock_ += dt; }
    // Uploads what has arrived and resolves the techniques; 0 when all is
    // ready, else 1.
    unsigned uploadPending() override;

    // The drawings of the three start-up states.
    virtual bool drawLogos();
    virtual bool drawLoading();
    virtual bool drawFadeOut();
    void resetPhaseDone() { phaseDone = false; }

    float getClock() const { return clock_; }
    void setClock(float seconds) { clock_ = seconds; }
    Render* getOwner() const { return owner_; }
    InterfaceTexture* getBackground() const { return background_; }
    InterfaceTexture* getLogo(int index) const { return logos_[size_t(index)]; }
    Font& getFont() { return font_; }

    // The logo shown at the clock (index; past 4 the sequence is over) and
    // its opacity.
    static float logoOpacity(float clock, int& index);
    // The dots of the clock: none up to 1 s, then ".", "..", "...", "...."
    // on a 1.2 s cycle.
    static const char* dots(float clock);
    // The still for the window's shape: the 16:9 one for 16:9 and 16:10.
    static const char* backgroundPath(uint32_t width, uint32_t height);

    bool phaseDone = false; // the current drawing's phase is over

protected:
    // One picture with the loading technique: the projection, then per pass
    // the picture, the opacity and the quad. Nothing without either.
    void drawImage(InterfaceTexture* image, const Matrix& projection, float x0, float y0, float x1, float y1,
                   uint32_t targetWidth, uint32_t targetHeight, float opacity);
    void drawBackground(float opacity);
    void findTextures(bool last);

    Render* owner_;
    float clock_ = 0.0f; // seconds
    InterfaceTexture* background_ = nullptr;
    InterfaceTexture* spinner_ = nullptr; // uploaded, not drawn
    InstanceShader* backgroundShader_ = nullptr;
    InstanceShader* loadingShader_ = nullptr;
    InstanceShader* lineShader_ = nullptr;
    bool shadersResolved_[3] = {false, false, false};
    std::vector<InterfaceTexture*> pendingTextures_;
    std::vector<InterfaceTexture*> logos_;
    Font font_;
    bool texturesFound_ = false;
};
