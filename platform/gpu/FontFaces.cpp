/*
 * Turns font file bytes into 8-bit glyph bitmaps through FreeType. addMemoryFont probes a file and
 * records the name, weight and slant of its faces; createFont picks the cheapest match among those
 * records, opens that face again at the wanted size and notes which styles have to be made up;
 * renderGlyph then loads, alters and copies out one glyph. Resources and fonts sit in two maps of
 * one registry and are looked up by id. A file with the wanted or the default family must be
 * installed before createFont can succeed.
 */
#include "platform/gpu/FontFaces.h"

#include "platform/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstdlib>
#include <map>

namespace gpu {
namespace {

constexpr int kItalicMismatchCost = 10000; // an italic mismatch outweighs any weight difference
constexpr long kMaxFacesPerFile = 64;      // collections beyond this are cut

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Rounds FreeType's 26.6 fixed point to the nearest pixel: 100 is 1.5625 pixels, and (100 + 32) >>
// 6 gives 2.
int pixels(FT_Pos value26dot6) { return int((value26dot6 + 32) >> 6); }

} // namespace

// Fonts and resources share the file bytes by shared_ptr, so erasing a resource leaves the memory
// in place while a font still reads it. One id counter serves both maps and starts at 1, because 0
// is the null handle.
struct FontFaces::Impl {
    struct Face {
        long index = 0;
        std::string family;
        int weight = kRegularWeight;
        bool italic = false;
    };
    struct Resource {
        Bytes bytes;
        std::vector<Face> faces;
    };
    struct Font {
        Bytes bytes; // FreeType reads the face from them for the font's life
        FT_Face face = nullptr;
        FontInfo info;
        bool emboldened = false; // bold asked of a face that has no bold
        bool slanted = false;    // italic asked of a face that has no italic
    };

    FT_Library library = nullptr;
    uint32_t nextId = 1;
    std::map<uint32_t, Resource> resources;
    std::map<uint32_t, Font> fonts;

    // Null when FreeType did not start or cannot read the face. FreeType does not copy the bytes,
    // so the caller must keep them alive as long as the face and must close the face itself.
    FT_Face openFace(const Bytes& bytes, long index) const
    {
        FT_Face face = nullptr;
        if (!library || FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), index, &face) != 0)
            return nullptr;
        return face;
    }
};

FontFaces& FontFaces::instance()
{
    static FontFaces registry;
    return registry;
}

FontFaces::FontFaces() : impl_(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        debugLog("ERROR FontFaces -> FreeType does not start\n");
    }
}

FontFaces::~FontFaces()
{
    // Faces are closed before the library, because FT_Done_FreeType destroys those that remain and
    // closing them afterwards would touch freed memory.
    for (auto& [id, font] : impl_->fonts)
        FT_Done_Face(font.face);
    impl_->fonts.clear();
    if (impl_->library)
        FT_Done_FreeType(impl_->library);
}

FontResourceHandle FontFaces::addMemoryFont(std::span<const uint8_t> bytes, uint32_t* faceCount)
{
    if (faceCount)
        *faceCount = 0;
    if (bytes.empty())
        return {};
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    FT_Face first = impl_->openFace(copy, 0);
    if (!first)
        return {};
    const long count = std::min<long>(first->num_faces, kMaxFacesPerFile);
    FT_Done_Face(first);
    Impl::Resource resource;
    resource.bytes = copy;
    // A face that does not open or has no family name is skipped, since createFont finds faces by
    // name. The position in the list can therefore differ from the file's face index, which is
    // stored for that reason.
    for (long index = 0; index < count; ++index) {
        FT_Face face = impl_->openFace(copy, index);
        if (!face)
            continue;
        Impl::Face f;
        f.index = index;
        f.family = face->family_name ? face->family_name : "";
        f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        // The OS/2 table can give a finer weight than the bold flag, 600 for example, so it is
        // preferred. Without it a face is either 700 or the regular default.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->usWeightClass != 0)
            f.weight = int(os2->usWeightClass);
        else if (face->style_flags & FT_STYLE_FLAG_BOLD)
            f.weight = 700;
        FT_Done_Face(face);
        if (!f.family.empty())
            resource.faces.push_back(std::move(f));
    }
    if (resource.faces.empty())
        return {};
    if (faceCount)
        *faceCount = uint32_t(resource.faces.size());
    const uint32_t id = impl_->nextId++;
    impl_->resources.emplace(id, std::move(resource));
    return FontResourceHandle{id};
}

bool FontFaces::removeMemoryFont(FontResourceHandle resource) { return impl_->resources.erase(resource.id) != 0; }

FontHandle FontFaces::createFont(int height, int weight, bool italic, std::string_view faceName)
{
    if (height == 0 || std::abs(height) > kMaxHeight)
        return {};
    if (weight <= 0)
        weight = kRegularWeight;
    const Impl::Resource* bestResource = nullptr;
    const Impl::Face* best = nullptr;
    int bestCost = 0;
    // A family the game did not install falls back to the default one.
    bool known = false;
    for (const auto& [id, resource] : impl_->resources)
        for (const Impl::Face& face : resource.faces)
            known = known || sameNameIgnoringCase(face.family, faceName);
    const std::string_view family = known ? faceName : std::string_view(kDefaultFamily);
    for (const auto& [id, resource] : impl_->resources) {
        for (const Impl::Face& face : resource.faces) {
            if (!sameNameIgnoringCase(face.family, family))
                continue;
            // The lowest cost wins, and a tie keeps the face installed first because the
            // comparison is strict. For italic 700, an italic 400 face costs 300 and an upright
            // 700 face 10000, so the italic one is taken and then emboldened.
            const int cost = (face.italic != italic ? kItalicMismatchCost : 0) + std::abs(face.weight - weight);
            if (!best || cost < bestCost) {
                best = &face;
                bestResource = &resource;
                bestCost = cost;
            }
        }
    }
    if (!best)
        return {};
    FT_Face face = impl_->openFace(bestResource->bytes, best->index);
    if (!face)
        return {};
    FT_Size_RequestRec request{};
    request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // A height of 20 becomes 20 << 6 = 1280 in 26.6 units; the sign has already chosen what is
    // measured.
    request.height = FT_Long(std::abs(height)) << 6;
    if (FT_Request_Size(face, &request) != 0) {
        FT_Done_Face(face);
        return {};
    }
    Impl::Font font;
    font.bytes = bestResource->bytes;
    font.face = face;
    font.info.family = best->family;
    font.info.height = height;
    font.info.weight = best->weight;
    font.info.italic = best->italic;
    // What the face lacks is made up: a heavier outline for bold, a shear for italic.
    font.emboldened = weight >= kBoldWeight && best->weight < kBoldWeight;
    font.slanted = italic && !best->italic;
    if (font.emboldened)
        font.info.weight = weight;
    font.info.italic = best->italic || font.slanted;
    font.info.ascender = pixels(face->size->metrics.ascender);
    // FreeType measures the descender upwards, so below the baseline it is negative and is turned
    // round here.
    font.info.descender = -pixels(face->size->metrics.descender);
    font.info.lineHeight = pixels(face->size->metrics.height);
    const uint32_t id = impl_->nextId++;
    impl_->fonts.emplace(id, std::move(font));
    return FontHandle{id};
}

void FontFaces::releaseFont(FontHandle font)
{
    auto it = impl_->fonts.find(font.id);
    if (it == impl_->fonts.end())
        return;
    FT_Done_Face(it->second.face);
    impl_->fonts.erase(it);
}

bool FontFaces::fontInfo(FontHandle font, FontInfo& out) const
{
    auto it = impl_->fonts.find(font.id);
    if (it == impl_->fonts.end())
        return false;
    out = it->second.info;
    return true;
}

bool FontFaces::renderGlyph(FontHandle font, uint32_t codePoint, FontGlyph& out)
{
    out = FontGlyph{};
    auto it = impl_->fonts.find(font.id);
    if (it == impl_->fonts.end())
        return false;
    FT_Face face = it->second.face;
    const bool synthetic = it->second.emboldened || it->second.slanted;
    // Slant and embolden work on the glyph before it is rasterised, so a synthetic font loads it
    // unrendered and renders it after both steps; other fonts render during the load. The result
    // sits in the face's single slot, which the next load overwrites, hence the copy into out.
    if (FT_Load_Char(face, FT_ULong(codePoint), synthetic ? FT_LOAD_DEFAULT : FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    if (synthetic) {
        if (it->second.slanted && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Oblique(slot);
        if (it->second.emboldened)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.advance = pixels(slot->advance.x);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer)
        return true; // a blank glyph (a space) has no bitmap
    out.width = bitmap.width;
    out.height = bitmap.rows;
    // Rows are packed without padding, so row r starts at r * width whatever the pitch of the
    // source.
    out.coverage.resize(size_t(out.width) * out.height);
    for (uint32_t row = 0; row < out.height; ++row) {
        // A negative pitch stores the rows bottom first.
        const long pitch = bitmap.pitch;
        const uint8_t* src = pitch >= 0 ? bitmap.buffer + size_t(row) * size_t(pitch)
                                        : bitmap.buffer + size_t(out.height - 1 - row) * size_t(-pitch);
        std::copy(src, src + out.width, out.coverage.begin() + ptrdiff_t(size_t(row) * out.width));
    }
    return true;
}

size_t FontFaces::installedFaceCount() const
{
    size_t n = 0;
    for (const auto& [id, resource] : impl_->resources)
        n += resource.faces.size();
    return n;
}

size_t FontFaces::liveFontCount() const { return impl_->fonts.size(); }

} // namespace gpu
