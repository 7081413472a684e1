#pragma once
// InterfaceTexture: what every texture the renderer binds looks like.
// The file-backed textures (`Texture`, `CubeMap`) get their bytes from the
// load task on the loader thread and are marked loaded on the main thread,
// also after a failed read (then they have no bytes and the upload makes no
// device texture); upload() turns them into device textures on the main
// thread and frees the bytes. Render targets are made ready.
// Owned by `LoadManager` (file textures) or their creators (targets); main
// thread except for the task's hand-over of the bytes.

#include "engine/loading/FileBuffer.h"
#include "platform/gpu/GpuTypes.h"

#include <memory>

class ContextRender;
namespace gpu {
class Device;
}

class InterfaceTexture {
public:
    InterfaceTexture() = default;
    virtual ~InterfaceTexture() = default;
    InterfaceTexture(const InterfaceTexture&) = delete;
    InterfaceTexture& operator=(const InterfaceTexture&) = delete;

    // Creates the device object; true once that is done (also when the bytes
    // did not decode), false while they have not arrived.
    virtual bool upload(ContextRender* context) = 0;
    // The device texture to bind; null when there is none.
    virtual gpu::TextureHandle getTexture() const = 0;

    bool isLoaded() const { return loaded; }
    bool isUploaded() const { return uploaded; }
    void setLoaded() { loaded = true; }

    // The file bytes, owned until the upload frees them; null without data.
    void setFileBuffer(std::unique_ptr<FileBuffer> buffer) { fileBuffer = std::move(buffer); }
    const FileBuffer* getFileBuffer() const { return fileBuffer.get(); }

protected:
    bool loaded = false;   // the bytes are in (or the read failed) and wait for upload
    bool uploaded = false; // the device object exists
    std::unique_ptr<FileBuffer> fileBuffer;
};
