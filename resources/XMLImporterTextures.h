#pragma once
// Reader of the extra-texture list (".\data\materials\additional
// textures\extraTextures.xml"): the pictures no material names but the
// screen effects, the loading screen, the menus and the tutorials look up.
// Each "texture" or "cube" element requests its file (beside the list) from
// the cache for the owner and appends it to the renderer's uploads; the end
// of "extra" stops the requests. Made by the load sequence for its one file;
// main thread.

#include "engine/xml/XMLImporter.h"

#include <string_view>

class LoadManager;
class LoaderCounter;
class PendingTextureList;

class XMLImporterTextures final : public XMLImporter {
public:
    // `owner` counts the loads (may be null); `uploads` may be null (nothing
    // is handed on).
    XMLImporterTextures(LoadManager& cache, LoaderCounter* owner, PendingTextureList* uploads);

    static constexpr const char* kListPath = ".\\data\\materials\\additional textures\\extraTextures.xml";

private:
    void onTexture(std::string_view element, const XMLAttributes& attributes);
    void onExtraEnd(std::string_view element);

    LoadManager& cache_;
    LoaderCounter* owner_;
    PendingTextureList* uploads_;
    bool closed_ = false; // "extra" has ended: later elements request nothing
};
