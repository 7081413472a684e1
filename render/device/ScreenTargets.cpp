/*
 * Owns the pair of screen-size targets as file-level pointers and hands them out unowned. Callers
 * must not keep a pointer past releaseScreenTargets, which destroys both objects.
 */
#include "render/device/ScreenTargets.h"

#include "render/device/RenderToTexture.h"

#include <memory>

namespace {
std::unique_ptr<RenderToTexture> g_screenTargetA;
std::unique_ptr<RenderToTexture> g_screenTargetB;
} // namespace

RenderToTexture* screenTargetA() { return g_screenTargetA.get(); }
RenderToTexture* screenTargetB() { return g_screenTargetB.get(); }

void createScreenTargets(ContextRender* context, uint32_t width, uint32_t height)
{
    // Testing the first is enough, since both are made and released together. A later call's width
    // and height are ignored.
    if (g_screenTargetA)
        return;
    g_screenTargetA = std::make_unique<RenderToTexture>();
    g_screenTargetB = std::make_unique<RenderToTexture>();
    g_screenTargetA->create(context, width, height, gpu::Format::A8R8G8B8, gpu::Format::D24S8, false);
    g_screenTargetB->create(context, width, height, gpu::Format::A8R8G8B8, gpu::Format::D24S8, false);
}

void releaseScreenTargets()
{
    g_screenTargetA.reset();
    g_screenTargetB.reset();
}

void setScreenTargetAKeepMainDepth(bool keep)
{
    if (g_screenTargetA)
        g_screenTargetA->setKeepMainDepth(keep);
}
