/*
 * Installs a loaded font file in the process's font registry and removes it again on destruction.
 */
#include "render/device/FontTTF.h"

#include "platform/core/Log.h"

#include <span>

FontTTF::~FontTTF()
{
    // Only an installed font has a handle to remove.
    if (installed && !gpu::FontFaces::instance().removeMemoryFont(handle))
        debugLog("FontTTF: %s was not installed any more\n", path.c_str());
}

bool FontTTF::upload()
{
    if (!loaded)
        return false;
    if (installed)
        return true;
    if (!fileBuffer || !fileBuffer->hasData()) {
        debugLog("ERROR FontTTF::upload -> %s has no data\n", path.c_str());
        return false;
    }
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(fileBuffer->getData()), fileBuffer->getSize());
    const gpu::FontResourceHandle h = gpu::FontFaces::instance().addMemoryFont(data);
    // The bytes are kept after a refusal, so a later call tries again.
    if (!h) {
        debugLog("ERROR FontTTF::upload -> %s is not a font file the game can install\n", path.c_str());
        return false;
    }
    // Recorded only after the registry accepts, so the destructor removes exactly what was added.
    setInstalled(h);
    // The registry keeps its own copy.
    fileBuffer.reset();
    return true;
}
