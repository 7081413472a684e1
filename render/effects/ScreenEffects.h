#pragma once
// The named screen effects the game registers on its renderer at load:
// the colour fade, the picture overlay, the two tutorial sprite effects and
// the four text effects of plot lines and tutorial texts.
// Still to come: the warning, menu, lens-flare and anti-aliasing effects.
// Main thread.

#include "render/effects/ShowColorEffect.h"

class Render;

namespace screeneffects {
inline constexpr const char* kColor = "colorEffect";
inline constexpr const char* kTexture = "texEffect";
inline constexpr const char* kTutorialAnimations = "tutorialAnimationsEffect";
inline constexpr const char* kTutorialControls = "tutorialControlsEffect";
inline constexpr const char* kPlot = "plot";
inline constexpr const char* kPlotShadow = "plotShadow";
inline constexpr const char* kTutorialPlot = "tutorialPlot";
inline constexpr const char* kTutorialPlotShadow = "tutorialPlotShadow";
} // namespace screeneffects

// Registers them; `onFadeEnd` runs when a timed colour fade ends by itself.
void createScreenEffects(Render& render, ShowColorEffect::EndAction onFadeEnd);
