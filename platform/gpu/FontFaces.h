#pragma once
// gpu::FontFaces: the game's private TrueType faces and the sized fonts made
// from them, over FreeType. Font files the game ships are installed from
// their bytes in memory for this process only (nothing is installed on the
// system); a font is then made by family name, height, weight and italic
// flag from the installed face that fits best, and rasterises glyphs for the
// text drawer's atlases. Works without a display. One process-wide registry
// (FontFaces::instance()); main thread only.

#include "platform/gpu/GpuTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gpu {

using FontResourceHandle = Handle<struct FontResourceTag>; // one installed font file
using FontHandle = Handle<struct FontTag>;                 // one sized font

struct FontInfo {
    std::string family;  // the face's family name
    int height = 0;      // pixels, as asked
    int weight = 0;      // of the face chosen (400 regular, 700 bold)
    bool italic = false; // of the face chosen
    int ascender = 0;    // pixels above the baseline
    int descender = 0;   // pixels below it (positive)
    int lineHeight = 0;  // pixels from one baseline to the next
};

// One rasterised glyph: 8-bit coverage, top row first.
struct FontGlyph {
    uint32_t width = 0;
    uint32_t height = 0;
    int left = 0;                  // pixels from the pen to the bitmap's left edge
    int top = 0;                   // pixels from the baseline up to the bitmap's top row
    int advance = 0;               // pixels the pen moves on
    std::vector<uint8_t> coverage; // width * height bytes
};

class FontFaces {
public:
    static constexpr int kBoldWeight = 600; // from this weight on a face counts as bold
    static constexpr int kRegularWeight = 400;
    static constexpr int kMaxHeight = 1024; // pixels
    // The family a font of an uninstalled family is made from.
    static constexpr const char* kDefaultFamily = "DejaVu Sans";

    static FontFaces& instance();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // Installs every face of a TrueType/OpenType file from its bytes (copied).
    // Null when FreeType cannot read them; `faceCount` gets the faces added.
    FontResourceHandle addMemoryFont(std::span<const uint8_t> bytes, uint32_t* faceCount = nullptr);
    // Uninstalls a file; fonts already made from it keep working. False for
    // an unknown handle.
    bool removeMemoryFont(FontResourceHandle resource);

    // A font of an installed face whose family name matches `faceName`
    // (letter case ignored; a family not installed falls back to
    // kDefaultFamily), the face nearest in italic flag and then in weight.
    // Bold asked of a family without a bold face is emboldened, italic
    // without an italic face sheared. A positive height is the cell height
    // (ascender plus descender), a negative one the em height, in pixels.
    // Null when neither family is installed or the height is 0 or out of
    // range.
    FontHandle createFont(int height, int weight, bool italic, std::string_view faceName);
    void releaseFont(FontHandle font);

    bool fontInfo(FontHandle font, FontInfo& out) const;
    // Rasterises one code point; false for a null font. A code point the
    // face lacks gives the face's missing-glyph box.
    bool renderGlyph(FontHandle font, uint32_t codePoint, FontGlyph& out);

    size_t installedFaceCount() const;
    size_t liveFontCount() const;

private:
    FontFaces();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gpu
