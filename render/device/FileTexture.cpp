/*
 * Turns loaded file bytes into a device texture once, then drops the bytes.
 */
#include "render/device/FileTexture.h"

#include "platform/core/Log.h"
#include "render/device/ContextRender.h"

FileTexture::~FileTexture()
{
    // The lock fails once the device is gone, and the release is then skipped.
    if (auto device = device_.lock())
        device->releaseTexture(texture_);
}

bool FileTexture::upload(ContextRender* context)
{
    if (!loaded)
        return false;
    if (uploaded)
        return true;
    if (!context || !context->isOpen())
        return false;
    if (fileBuffer && fileBuffer->hasData()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(fileBuffer->getData());
        texture_ = createFromBytes(*context, {bytes, fileBuffer->getSize()}, fileBuffer->getPath());
    } else {
        // A load that failed still completes as loaded, without bytes.
        debugLog("ERROR texture upload -> no data (the file did not load)\n");
    }
    device_ = context->deviceLink();
    // Set after a failed load too, leaving a null texture.
    uploaded = true;
    // Comes after createFromBytes, which reads the bytes and path from this buffer.
    fileBuffer.reset();
    loaded = false;
    return true;
}
