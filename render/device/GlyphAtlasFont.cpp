/*
 * Draws text as textured quads cut from an atlas that fills as characters are first used. drawText
 * aligns the lines, fetches each glyph, collects clipped quads and only then lets prepareDevice
 * bring program and texture up to date for a single draw call. Glyph coverage is kept in memory
 * and the texture is a copy of it, with a dirty flag linking the two. The font belongs to the face
 * registry and the texture and program to the device, so they are released separately.
 */
#include "render/device/GlyphAtlasFont.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint32_t kGlyphPadding = 1; // pixels between glyphs in the atlas

// Positions arrive already in clip space, so no matrix is applied.
const char* kTextVS = R"(#version 450 core
in vec3 position;
in vec2 texcoord;
out vec2 uv;
void main() { gl_Position = vec4(position, 1.0); uv = texcoord; }
)";
// Only the atlas alpha is read; the colour comes from the tint, whose alpha scales the coverage.
const char* kTextFS = R"(#version 450 core
uniform sampler2D glyphs;
uniform vec4 tint;
in vec2 uv;
out vec4 color;
void main() { color = vec4(tint.rgb, tint.a * texture(glyphs, uv).a); }
)";

} // namespace

std::unique_ptr<DeviceFont> DeviceFont::create(ContextRender& context, int height, int weight, bool italic,
                                               std::string_view face)
{
    if (!context.isOpen())
        return nullptr;
    const gpu::FontHandle font = context.createFont(height, weight, italic, face);
    if (!font) {
        debugLog("font: no installed face for \"%s\" at %d px", std::string(face).c_str(), height);
        return nullptr;
    }
    // The new object takes over the font handle and releases it in its destructor.
    return std::make_unique<GlyphAtlasFont>(context.deviceLink(), font);
}

GlyphAtlasFont::GlyphAtlasFont(std::weak_ptr<gpu::Device> device, gpu::FontHandle font)
    : device_(std::move(device)), font_(font)
{
    gpu::FontFaces::instance().fontInfo(font_, info_);
    coverage_.assign(size_t{kAtlasWidth} * atlasHeight_, 0);
}

GlyphAtlasFont::~GlyphAtlasFont()
{
    // Done with or without a device, since the registry outlasts it.
    gpu::FontFaces::instance().releaseFont(font_);
    if (std::shared_ptr<gpu::Device> device = device_.lock()) {
        device->releaseTexture(texture_);
        device->releaseProgram(program_);
    }
}

const GlyphAtlasFont::Glyph& GlyphAtlasFont::glyph(uint8_t character)
{
    Glyph& entry = glyphs_[character];
    if (entry.made)
        return entry;
    // Marked before rendering, so a character that fails is not rendered again at every use.
    entry.made = true;
    gpu::FontGlyph bitmap;
    if (!gpu::FontFaces::instance().renderGlyph(font_, character, bitmap))
        return entry;
    entry.left = bitmap.left;
    entry.top = bitmap.top;
    entry.advance = bitmap.advance;
    // A character without pixels, such as a space, keeps its advance but takes no atlas room and
    // is never drawn.
    if (bitmap.width > 0 && bitmap.height > 0)
        entry.placed = place(entry, bitmap);
    return entry;
}

// Shelf packing: glyphs go left to right in rows as tall as their tallest;
// the atlas doubles in height when a row does not fit.
bool GlyphAtlasFont::place(Glyph& entry, const gpu::FontGlyph& bitmap)
{
    // The padding goes to the right and below: a 10 x 14 glyph reserves 11 x 15.
    const uint32_t w = bitmap.width + kGlyphPadding;
    const uint32_t h = bitmap.height + kGlyphPadding;
    // A new shelf would not help a glyph wider than the whole atlas.
    if (w > kAtlasWidth)
        return false;
    // The next shelf starts below the tallest glyph of this one: a shelf at 0 with height 15 is
    // followed by one at 15.
    if (shelfX_ + w > kAtlasWidth) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // A loop, as one doubling may not be enough for a tall glyph.
    while (shelfY_ + h > atlasHeight_) {
        if (atlasHeight_ * 2 > kMaxAtlasHeight) {
            // The message appears once per font; later glyphs that do not fit are left out
            // silently but still advance the pen.
            if (!full_)
                debugLog("font: glyph atlas of \"%s\" is full", info_.family.c_str());
            full_ = true;
            return false;
        }
        atlasHeight_ *= 2;
        // The width is fixed, so existing rows keep their offsets and glyphs already placed stay
        // valid; the new rows start blank.
        coverage_.resize(size_t{kAtlasWidth} * atlasHeight_, 0);
    }
    // The bitmap's rows are packed tightly while atlas rows are kAtlasWidth apart, so each row is
    // copied separately.
    for (uint32_t row = 0; row < bitmap.height; ++row)
        std::copy_n(&bitmap.coverage[size_t{row} * bitmap.width], bitmap.width,
                    &coverage_[size_t{shelfY_ + row} * kAtlasWidth + shelfX_]);
    entry.x = shelfX_;
    entry.y = shelfY_;
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    // The texture is refreshed later, in prepareDevice, so several new glyphs share one upload.
    dirty_ = true;
    return true;
}

// Measuring also renders and places characters not seen before, through glyph.
int GlyphAtlasFont::measure(std::string_view line)
{
    int width = 0;
    for (char c : line)
        width += glyph(static_cast<uint8_t>(c)).advance;
    return width;
}

bool GlyphAtlasFont::prepareDevice(gpu::Device& device)
{
    // The build is tried once; after a failure this font draws nothing instead of compiling at
    // every text.
    if (!programTried_) {
        programTried_ = true;
        std::string log;
        program_ = device.createProgram(
            {kTextVS, kTextFS, {{"position", gpu::usage::kPosition, 0}, {"texcoord", gpu::usage::kTexCoord, 0}}}, &log);
        if (!program_)
            debugLog("font: the text program does not build: %s", log.c_str());
        tintLocation_ = device.uniformLocation(program_, "tint");
        samplerLocation_ = device.uniformLocation(program_, "glyphs");
    }
    if (!program_)
        return false;
    // The texture is replaced when the atlas has grown. The new one holds nothing yet, hence the
    // dirty flag.
    if (textureHeight_ != atlasHeight_) {
        device.releaseTexture(texture_);
        texture_ = device.createTexture(kAtlasWidth, atlasHeight_, 1, gpu::Format::A8R8G8B8);
        textureHeight_ = atlasHeight_;
        dirty_ = true;
    }
    if (dirty_ && texture_) {
        // White texels with the coverage in the fourth byte, which is alpha in this format:
        // coverage 128 becomes FF FF FF 80. The whole atlas is sent each time.
        std::vector<uint8_t> bgra(coverage_.size() * 4, 0xFF);
        for (size_t i = 0; i < coverage_.size(); ++i)
            bgra[i * 4 + 3] = coverage_[i];
        device.updateTexture(texture_, 0, 0, 0, kAtlasWidth, atlasHeight_, bgra.data(), kAtlasWidth * 4);
        dirty_ = false;
    }
    return texture_ != gpu::TextureHandle{};
}

void GlyphAtlasFont::addQuad(const Glyph& g, int x, int y, const TextRect& clip, float targetW, float targetH)
{
    // The glyph's pixels and atlas texels, cut to the rectangle.
    float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    float x1 = x0 + static_cast<float>(g.width), y1 = y0 + static_cast<float>(g.height);
    float u0 = static_cast<float>(g.x), v0 = static_cast<float>(g.y);
    float u1 = u0 + static_cast<float>(g.width), v1 = v0 + static_cast<float>(g.height);
    const float cl = static_cast<float>(clip.left), ct = static_cast<float>(clip.top);
    const float cr = static_cast<float>(clip.right), cb = static_cast<float>(clip.bottom);
    // One texel covers one pixel, so both edges move by the same amount. A glyph 10 wide at x 95
    // with the clip at 100 starts at 100, 5 texels further in, and keeps 5 columns.
    if (x0 < cl) {
        u0 += cl - x0;
        x0 = cl;
    }
    if (y0 < ct) {
        v0 += ct - y0;
        y0 = ct;
    }
    if (x1 > cr) {
        u1 -= x1 - cr;
        x1 = cr;
    }
    if (y1 > cb) {
        v1 -= y1 - cb;
        y1 = cb;
    }
    // A glyph wholly outside the rectangle ends up with crossed or equal edges and adds nothing.
    if (x0 >= x1 || y0 >= y1)
        return;
    const float aw = static_cast<float>(kAtlasWidth), ah = static_cast<float>(atlasHeight_);
    auto vertex = [&](float px, float py, float u, float v) {
        // Pixels become clip coordinates with y turned upwards: on an 800 x 600 target, (200, 150)
        // becomes (-0.5, 0.5).
        return QuadVertex{px / targetW * 2.0f - 1.0f, 1.0f - py / targetH * 2.0f, 0.0f, u / aw, v / ah};
    };
    const QuadVertex tl = vertex(x0, y0, u0, v0), tr = vertex(x1, y0, u1, v0);
    const QuadVertex bl = vertex(x0, y1, u0, v1), br = vertex(x1, y1, u1, v1);
    // Two separate triangles that share the diagonal from bottom left to top right, so all glyphs
    // fit in one list.
    vertices_.insert(vertices_.end(), {tl, bl, tr, tr, bl, br});
}

void GlyphAtlasFont::drawText(std::string_view text, const TextRect& rect, int format, uint32_t argb)
{
    // The locked pointer keeps the device alive until the draw is over.
    std::shared_ptr<gpu::Device> device = device_.lock();
    if (!device || text.empty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const gpu::Viewport view = device->viewport();
    if (view.width == 0 || view.height == 0)
        return;

    // The block of lines, aligned in the rectangle; no allocation per text.
    const int lineCount = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const int lineHeight = info_.lineHeight > 0 ? info_.lineHeight : info_.height;
    const int blockHeight = lineHeight * lineCount;
    int top = rect.top;
    // Bottom wins over centre when both flags are set. With a rectangle from 0 to 100 and two
    // lines of 20, the block starts at 60 for bottom and 30 for centre. A block taller than the
    // rectangle starts above it and is clipped.
    if (format & kTextBottom)
        top = rect.bottom - blockHeight;
    else if (format & kTextVCenter)
        top = rect.top + (rect.bottom - rect.top - blockHeight) / 2;

    vertices_.clear();
    const float targetW = static_cast<float>(view.width), targetH = static_cast<float>(view.height);
    // The test includes the end of the text, so a last empty line is visited too; start then
    // passes the size and the loop stops.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const int width = measure(line);
        int pen = rect.left;
        // Right wins over centre, and each line is aligned by its own width.
        if (format & kTextRight)
            pen = rect.right - width;
        else if (format & kTextCenter)
            pen = rect.left + (rect.right - rect.left - width) / 2;
        const int baseline = top + info_.ascender;
        for (char c : line) {
            // Without the cast a signed char above 127 would give a wrong index; byte 0xE9 must
            // become 233.
            const Glyph& g = glyph(static_cast<uint8_t>(c));
            // The glyph's top is measured upwards from the baseline: with an ascender of 12 and a
            // top of 9, its first row lies 3 pixels below the line's top.
            if (g.placed)
                addQuad(g, pen + g.left, baseline - g.top, rect, targetW, targetH);
            // Characters without a placed bitmap move the pen as well, which keeps the line as
            // wide as measured.
            pen += g.advance;
        }
        top += lineHeight;
        start = end + 1;
    }
    // Runs after the loop, when every glyph of the text has been requested, so the upload includes
    // them all.
    if (vertices_.empty() || !prepareDevice(*device))
        return;

    // Only the render state is put back at the end; program, texture 0, its sampler and the
    // declaration stay as set here.
    const gpu::RenderState saved = device->renderState();
    gpu::RenderState state;
    state.cull = gpu::CullMode::None;
    state.depthTest = false;
    state.depthWrite = false;
    state.blend = true;
    state.srcBlend = gpu::BlendFactor::SrcAlpha;
    state.destBlend = gpu::BlendFactor::InvSrcAlpha;
    device->setRenderState(state);
    device->setProgram(program_);
    // ARGB is reordered to the shader's RGBA: 0x80FF0000 becomes about (1, 0, 0, 0.5).
    const float tint[4] = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
                           static_cast<float>(argb >> 24) / 255.0f};
    device->setUniform(program_, tintLocation_, gpu::UniformType::Vec4, 1, tint);
    const int unit = 0;
    device->setUniform(program_, samplerLocation_, gpu::UniformType::Int, 1, &unit);
    gpu::SamplerState sampler;
    // Glyphs sit on whole pixels at their own size, so point sampling keeps them sharp and does
    // not mix in neighbours.
    sampler.minFilter = sampler.magFilter = gpu::Filter::Point;
    sampler.mipFilter = gpu::Filter::None;
    sampler.addressU = sampler.addressV = gpu::Address::Clamp;
    device->setTexture(0, texture_, sampler);
    device->setVertexDeclaration(device->xyzTex1Declaration());
    // Each glyph adds six vertices, so five glyphs make 30 vertices and 10 triangles.
    device->drawPrimitiveUP(gpu::Primitive::TriangleList, static_cast<uint32_t>(vertices_.size() / 3), vertices_.data(),
                            sizeof(QuadVertex));
    device->setRenderState(saved);
}
