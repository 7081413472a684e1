#pragma once
// Reader of the font list ".\data\fonts\fonts.xml": each "font" inside
// "fonts" names a TrueType file below ".\data\fonts\", which is asked of the
// resource cache (its load is queued on the loader thread) and appended to
// the renderer's font uploads; a "font" after "fonts" has closed is ignored.
// Made by the load sequence for its one file; main thread.

#include "engine/xml/XMLImporter.h"

#include <string_view>

class LoadManager;
class LoaderCounter;
class Render;

class XMLImporterFonts final : public XMLImporter {
public:
    static constexpr const char* kListPath = ".\\data\\fonts\\fonts.xml";
    static constexpr const char* kFontFolder = ".\\data\\fonts\\";

    // `owner` counts the loads (may be null); `render` may be null (nothing
    // is handed on).
    XMLImporterFonts(LoadManager& cache, LoaderCounter* owner, Render* render);

    size_t getFontCount() const { return count_; }

private:
    void onFonts(std::string_view element, const XMLAttributes& attributes);
    void onFontsEnd(std::string_view element);
    void onFont(std::string_view element, const XMLAttributes& attributes);

    LoadManager& cache_;
    LoaderCounter* owner_;
    Render* render_;
    bool open_ = false; // inside "fonts"
    size_t count_ = 0;  // fonts handed on
};
