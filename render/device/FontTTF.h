#pragma once
// One TrueType font file of the game. The load task hands it the file bytes;
// the finish marks it loaded (also after a failed read, then without bytes);
// the renderer's upload step installs it in the process's private font
// registry (gpu::FontFaces), and the destructor uninstalls it. Owned by
// `LoadManager`, cached by path; main thread except for the task's hand-over
// of the bytes.

#include "engine/loading/FileBuffer.h"
#include "platform/gpu/FontFaces.h"

#include <memory>
#include <string>

class FontTTF {
public:
    explicit FontTTF(std::string path) : path(std::move(path)) { }
    virtual ~FontTTF();
    FontTTF(const FontTTF&) = delete;
    FontTTF& operator=(const FontTTF&) = delete;

    const std::string& getPath() const { return path; }
    bool isLoaded() const { return loaded; }
    void setLoaded() { loaded = true; }
    bool isInstalled() const { return installed; }
    // False while the bytes have not arrived; true once installed. Else it
    // installs them: true on success, false (with a trace naming the file)
    // when there are none or the registry refuses them.
    bool upload();
    // The upload step installed the file in the font registry.
    void setInstalled(gpu::FontResourceHandle h)
    {
        handle = h;
        installed = true;
    }
    gpu::FontResourceHandle getHandle() const { return handle; }

    void setFileBuffer(std::unique_ptr<FileBuffer> buffer) { fileBuffer = std::move(buffer); }
    const FileBuffer* getFileBuffer() const { return fileBuffer.get(); }

protected:
    std::string path;
    std::unique_ptr<FileBuffer> fileBuffer;
    bool loaded = false;
    bool installed = false;
    gpu::FontResourceHandle handle; // null until installed
};
