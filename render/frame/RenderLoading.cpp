#include "render/frame/RenderLoading.h"

#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"

#include <algorithm>

namespace {

constexpr const char* kFolder = ".\\data\\materials\\additional textures\\";
// The cache finds a picture by its name without the extension.
constexpr const char* kSpinner = "loadingCirculo.dss";
constexpr const char* kLogos[RenderLoading::kLogoCount] = {"fmod.dss", "bullet.dss", "cal3d.dss", "tarrowin.dss",
                                                           "logo.dds"};

// Pixel units centred on the screen, y down.
Matrix logoProjection(float width, float height)
{
    return matrixOrthoOffCenterRH(-width / 2.0f, width / 2.0f, height / 2.0f, -height / 2.0f, -1.0f, 1.0f);
}

Matrix fullScreenProjection() { return matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f); }

} // namespace

RenderLoading::RenderLoading(uint32_t widthWindow, uint32_t heightWindow, Render* owner)
    : InterfaceRender(widthWindow, heightWindow),
      owner_(owner),
      logos_(kLogoCount, nullptr),
      font_(kFontColour, 80, "verdana", 700, 0, false)
{
}

RenderLoading::~RenderLoading() = default;

const char* RenderLoading::backgroundPath(uint32_t width, uint32_t height)
{
    // The window's aspect classes: 16:9 (1.76-1.78) and 16:10 (1.59-1.61)
    // take the wide still, everything else the 4:3 one.
    const float ratio = height ? float(width) / float(height) : 0.0f;
    const bool wide = (ratio >= 1.76f && ratio <= 1.78f) || (ratio >= 1.59f && ratio <= 1.61f);
    return wide ? "screenshotDesenfocado_16_9.dds" : "screenshotDesenfocado_4_3.dds";
}

void RenderLoading::init(ContextRender* context)
{
    context_ = context;
    if (context && context->isOpen())
        font_.create(*context);
    findTextures(false);
}

void RenderLoading::findTextures(bool last)
{
    // Pictures the extra-texture list registers after init are found at the
    // first upload; only then is a missing one given up on.
    const LoadManager& cache = LoadManager::getInstance();
    const std::string folder = kFolder;
    bool missing = false;
    auto find = [&](InterfaceTexture*& slot, const std::string& name) {
        if (slot)
            return;
        slot = cache.findTexture(folder + name);
        if (slot)
            pendingTextures_.push_back(slot);
        else
            missing = true;
    };
    find(spinner_, kSpinner);
    for (int i = 0; i < kLogoCount; ++i)
        find(logos_[size_t(i)], kLogos[i]);
    find(background_, backgroundPath(width_, height_));
    texturesFound_ = !missing || last;
    if (missing && last)
        debugLog("RenderLoading: a picture of the loading screen is not in the texture cache; it is not drawn\n");
}

unsigned RenderLoading::uploadPending()
{
    if (!texturesFound_)
        findTextures(true);
    bool ready = true;
    if (!pendingTextures_.empty()) {
        ContextRender* context = context_;
        pendingTextures_.erase(std::remove_if(pendingTextures_.begin(), pendingTextures_.end(),
                                              [context](InterfaceTexture* t) {
                                                  return !t || t->isUploaded() || (t->isLoaded() && t->upload(context));
                                              }),
                               pendingTextures_.end());
        ready = pendingTextures_.empty();
    }
    InstanceShader** slots[3] = {&backgroundShader_, &loadingShader_, &lineShader_};
    const char* techniques[3] = {kBackgroundTechnique, kLoadingTechnique, kLineTechnique};
    for (int i = 0; i < 3; ++i) {
        if (shadersResolved_[i])
            continue;
        Shader* shader = LoadManager::getInstance().findShader(kShader);
        if (!shader) {
            // An effect the list does not name never arrives: never wait for it.
            debugLog("RenderLoading: effect \"%s\" is not listed; \"%s\" is never drawn\n", kShader, techniques[i]);
            shadersResolved_[i] = true;
            continue;
        }
        if (!shader->isLoaded()) {
            ready = false;
            continue;
        }
        shader->getInstanceShader(context_, *slots[i], techniques[i]);
        if (!*slots[i])
            debugLog("RenderLoading: no variant of \"%s\" for \"%s\"; it is never drawn\n", kShader, techniques[i]);
        shadersResolved_[i] = true;
    }
    return ready ? 0 : 1;
}

float RenderLoading::logoOpacity(float clock, int& index)
{
    const int ms = int(clock * 1000.0f);
    const float s = float(ms % 4000) / 1000.0f;
    index = int(clock / kLogoSeconds);
    if (s < 0.5f)
        return 2.0f * s;
    if (s > 3.5f)
        return 1.0f - 2.0f * (s - 3.5f);
    return 1.0f;
}

const char* RenderLoading::dots(float clock)
{
    if (!(clock > 1.0f))
        return nullptr;
    const int n = int(clock * 100.0f) % 120;
    if (n < 40)
        return ".";
    if (n < 60)
        return "..";
    if (n < 90)
        return "...";
    return "....";
}

void RenderLoading::drawImage(InterfaceTexture* image, const Matrix& projection, float x0, float y0, float x1, float y1,
                              uint32_t targetWidth, uint32_t targetHeight, float opacity)
{
    unsigned passes = 0;
    if (!image || !loadingShader_ || !loadingShader_->begin(&passes))
        return;
    loadingShader_->setMatrix("viewProjection", projection);
    for (unsigned pass = 0; pass < passes; ++pass) {
        if (!loadingShader_->beginPass(pass))
            continue;
        loadingShader_->setTexture("diffuseTexture", image);
        loadingShader_->setFloat("delta", opacity);
        loadingShader_->commitChanges();
        ContextRender::drawScreenQuad(x0, y0, x1, y1, targetWidth, targetHeight);
        loadingShader_->endPass();
    }
    loadingShader_->end();
}

bool RenderLoading::drawLogos()
{
    int index = 0;
    const float opacity = logoOpacity(clock_, index);
    if (index >= kLogoCount) {
        phaseDone = true;
        clock_ = 0.0f;
        return false;
    }
    drawImage(logos_[size_t(index)], logoProjection(float(width_), float(height_)), -512.0f, -512.0f, 512.0f, 512.0f,
              1024, 1024, opacity);
    return false;
}

void RenderLoading::drawBackground(float opacity)
{
    drawImage(background_, fullScreenProjection(), -1.0f, -1.0f, 1.0f, 1.0f, width_, height_, opacity);
}

bool RenderLoading::drawLoading()
{
    const float opacity = clock_ < 0.5f ? 2.0f * clock_ : 1.0f;
    if (clock_ > 1.0f)
        phaseDone = true;
    drawBackground(opacity);
    if (const char* text = dots(clock_)) {
        // The game's fonts are installed by the uploads of this very state.
        if (!font_.hasDeviceFont() && context_ && context_->isOpen())
            font_.create(*context_);
        font_.drawText(text, TextRect{0, 0, int(width_), int(height_)});
    }
    return true;
}

bool RenderLoading::drawFadeOut()
{
    const float opacity = clock_ > 1.5f ? 1.0f - 2.0f * (clock_ - 1.5f) : 1.0f;
    if (clock_ > 2.0f)
        phaseDone = true;
    drawBackground(opacity);
    return true;
}
