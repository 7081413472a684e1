#pragma once
// FileTexture: the shared upload of Texture and CubeMap, the two textures
// made from file bytes. Not used on its own. Main thread, except for the
// load task's hand-over of the bytes.

#include "render/device/InterfaceTexture.h"

#include <span>
#include <string_view>

class FileTexture : public InterfaceTexture {
public:
    ~FileTexture() override;

    // Not loaded: false. Already uploaded: true. Else makes the device texture
    // from the bytes (bytes that do not decode, or a load that failed and left
    // no bytes, give no texture), frees the bytes, clears `loaded` and is true.
    bool upload(ContextRender* context) override;
    gpu::TextureHandle getTexture() const override { return texture_; }

protected:
    // The device call that makes the texture.
    virtual gpu::TextureHandle createFromBytes(ContextRender& context, std::span<const uint8_t> bytes,
                                               std::string_view path) = 0;

private:
    gpu::TextureHandle texture_;
    std::weak_ptr<gpu::Device> device_;
};
