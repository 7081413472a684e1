/*
 * Fetches a context's device or its weak link, answering a null context with null or an empty
 * link.
 */
#include "render/device/EffectDevice.h"

#include "render/device/ContextRender.h"

gpu::Device* effectDeviceOf(ContextRender* context) { return context ? context->getDevice() : nullptr; }

std::weak_ptr<gpu::Device> effectDeviceLinkOf(ContextRender* context)
{
    return context ? context->deviceLink() : std::weak_ptr<gpu::Device>();
}
