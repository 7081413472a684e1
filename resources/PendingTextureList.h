#pragma once
// Where the extra-texture list hands each texture it requests: the
// renderer's list of textures still to upload. The renderer implements it;
// the cache's readers only append. Main thread.

class InterfaceTexture;

class PendingTextureList {
public:
    virtual ~PendingTextureList() = default;
    // Appends the texture (not owned; the cache keeps it) to the uploads.
    virtual void addTexture(InterfaceTexture* texture) = 0;
};
