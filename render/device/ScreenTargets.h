#pragma once
// The two process-wide screen-size render targets the post chain ping-pongs
// between. The renderer creates them (first init) and App's destructor
// releases them. Main thread only.

#include <cstdint>

class ContextRender;
class RenderToTexture;

// Null before creation and after release.
RenderToTexture* screenTargetA();
RenderToTexture* screenTargetB();
// Makes both, window-sized, colour A8R8G8B8 with their own D24S8, keepMainDepth
// off. A second call keeps the existing pair.
void createScreenTargets(ContextRender* context, uint32_t width, uint32_t height);
void releaseScreenTargets();
// Switches the first target between its own and the device's depth-stencil.
void setScreenTargetAKeepMainDepth(bool keep);
