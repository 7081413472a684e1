#pragma once
// The screen effects the game makes once at load, after the world has
// become current, in this order: the colour fade, the picture overlay, the
// warning, the two tutorial sprite effects, the lens flare (on for good),
// the menu backdrop, the fog and the god rays (into the renderer's own
// slots, not registered), the anti-aliasing pass "xfaa" (only with
// render/fxaa, on for good) and the four text effects of plot lines and
// tutorial texts. Pictures are looked up in the texture cache (listed by
// the extra-texture file, never loaded here). Main thread.

#include "render/effects/ShowColorEffect.h"

#include <functional>

class InterfaceWorldObject;
class Render;

namespace screeneffects {
inline constexpr const char* kColor = "colorEffect";
inline constexpr const char* kTexture = "texEffect";
inline constexpr const char* kWarning = "warningEffect";
inline constexpr const char* kTutorialAnimations = "tutorialAnimationsEffect";
inline constexpr const char* kTutorialControls = "tutorialControlsEffect";
inline constexpr const char* kLensFlare = "lensFlareEffect";
inline constexpr const char* kMenu = "menuEffect";
inline constexpr const char* kXfaa = "xfaa";
inline constexpr const char* kPlot = "plot";
inline constexpr const char* kPlotShadow = "plotShadow";
inline constexpr const char* kTutorialPlot = "tutorialPlot";
inline constexpr const char* kTutorialPlotShadow = "tutorialPlotShadow";

inline constexpr const char* kSunObject = "meshes_sol";
inline constexpr const char* kLensFlarePicture = ".\\data\\materials\\additional textures\\lensFlare1.dds";
inline constexpr const char* kMenuPicture16x9 = ".\\data\\materials\\additional textures\\overlayMenu_16_9_da.dds";
inline constexpr const char* kMenuPicture4x3 = ".\\data\\materials\\additional textures\\overlayMenu_4_3_da.dds";
inline constexpr const char* kFogCube = ".\\data\\materials\\additional textures\\cubemap_fog.dds";
inline constexpr const char* kWarningPicture = ".\\data\\materials\\additional textures\\warning.dds";
} // namespace screeneffects

struct ScreenEffectsSetup {
    ShowColorEffect::EndAction onFadeEnd; // runs when a timed colour fade ends by itself
    InterfaceWorldObject* sun = nullptr;  // the world's "meshes_sol", or none
    int aspectClass = 0;                  // the window's: 1 (16:9) takes the wide menu backdrop
    bool fxaa = false;                    // render/fxaa: make "xfaa"
    // Runs after the god rays, before the anti-aliasing pass (the game's
    // renderer makes its targets there); empty: nothing runs.
    std::function<void()> beforeAntiAliasing;
};

void createScreenEffects(Render& render, const ScreenEffectsSetup& setup);
// The same without a sun, with the narrow backdrop and no "xfaa".
void createScreenEffects(Render& render, ShowColorEffect::EndAction onFadeEnd);
