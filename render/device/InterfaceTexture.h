#pragma once
// Base of the file-backed textures (`Texture`, `CubeMap`). The load task hands
// it the file bytes on the loader thread and marks it loaded on the main
// thread, also after a failed read (then it has no bytes and the upload makes
// no device texture). Owned by `LoadManager`; main thread except for the
// task's hand-over of the bytes.

#include "engine/loading/FileBuffer.h"

#include <memory>

class InterfaceTexture {
public:
    InterfaceTexture() = default;
    virtual ~InterfaceTexture() = default;
    InterfaceTexture(const InterfaceTexture&) = delete;
    InterfaceTexture& operator=(const InterfaceTexture&) = delete;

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
