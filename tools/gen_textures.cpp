// Writes the demo game's pictures into <data dir>/materials/:
// - the surfaces the material files name (rock, grass, wood, metal, cloth,
//   the girl, the golem, the sun and moon, the sea of clouds, glass and its
//   opacity, normal and specular maps, the mix mask, "default.jpg" that every
//   material falls back to), the two cloud domes as cube maps, and the
//   particle sprites and sprite sheets (smoke, sparks, birds, grass ...);
// - the lightmap and the normal map that level objects name (under
//   "lightmaps" and "normals");
// - under "additional textures", what the code and the extra-texture list
//   name: the sky's and the fog's cube maps, the menu and loading-screen
//   backdrops, the warning vignette, the lens flare, the spinner, the
//   logo cards and the title with their text drawn in DejaVu Sans, the menu
//   corner, the tutorial sheets and the cannon's barrel view.
// DDS (DXT1, DXT5, with mip chains where a surface is tiled), one TGA and
// one JPG. Usage: gen_textures <output data dir> [font folder]
// The font folder defaults to the one of the system's fonts-dejavu-core.

#include "platform/core/FileSystem.h"
#include "platform/gpu/FontFaces.h"
#include "platform/gpu/ImageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using gpu::DdsEncoding;
namespace fs = std::filesystem;

constexpr float kPi = 3.14159265f;
constexpr uint32_t kSurfaceSide = 256; // tiled material textures, pixels
constexpr uint32_t kOverlaySide = 256;
constexpr uint32_t kCubeSide = 64;       // the fog's cube map
constexpr uint32_t kSkyCubeSide = 128;   // the sky's gradient
constexpr uint32_t kCloudCubeSide = 256; // the cloud domes: 90 degrees of sky a face
constexpr uint32_t kLogoSide = 512;      // drawn 1024 x 1024 by the loading screen
constexpr uint32_t kStillWidth = 512;    // loading stills
constexpr uint32_t kStillHeight = 256;
constexpr int kJpgQuality = 90;
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kFontFamily = "DejaVu Sans";

struct Rgba {
    float r, g, b, a;
};

// A picture as a function of (u, v) in 0..1, u to the right, v down.
using Pattern = std::function<Rgba(float u, float v)>;

uint32_t hash(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float hash01(int x, int y, uint32_t seed) { return float(hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise that tiles with period `cells`.
float valueNoise(float u, float v, int cells, uint32_t seed)
{
    const float x = u * float(cells), y = v * float(cells);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int cx, int cy) {
        return hash01(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Five octaves of value noise, tiling over 0..1.
float fractal(float u, float v, uint32_t seed, int baseCells = 4)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += valueNoise(u, v, baseCells << octave, seed + uint32_t(octave)) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

float smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba scaled(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Rgba withAlpha(const Rgba& c, float a) { return {c.r, c.g, c.b, a}; }

float radius(float u, float v) { return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f; }

// ---- pictures in floats, for the ones that are painted in layers ----------

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<Rgba> pixels;

    Rgba& at(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
};

Picture paint(uint32_t width, uint32_t height, const Pattern& pattern)
{
    Picture p{width, height, std::vector<Rgba>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            p.at(x, y) = pattern((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
    return p;
}

// Puts `colour` over the pixel with the given coverage (0..1).
void blendOver(Picture& p, int x, int y, const Rgba& colour, float coverage)
{
    if (x < 0 || y < 0 || x >= int(p.width) || y >= int(p.height))
        return;
    Rgba& d = p.at(uint32_t(x), uint32_t(y));
    const float a = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    const float outA = a + d.a * (1 - a);
    if (outA <= 0) {
        d = {colour.r, colour.g, colour.b, 0};
        return;
    }
    auto channel = [&](float s, float t) { return (s * a + t * d.a * (1 - a)) / outA; };
    d = {channel(colour.r, d.r), channel(colour.g, d.g), channel(colour.b, d.b), outA};
}

std::vector<uint8_t> bytesOf(const Picture& p)
{
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const Rgba& c = p.pixels[i];
        const float channels[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
            rgba[i * 4 + size_t(k)] = uint8_t(std::clamp(channels[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return rgba;
}

std::vector<uint8_t> render(uint32_t width, uint32_t height, const Pattern& pattern)
{
    return bytesOf(paint(width, height, pattern));
}

// ---- text, drawn with the shipped open font --------------------------------

class TextPainter {
public:
    // False (with the reason on stderr) when the fonts cannot be installed.
    bool load(const fs::path& folder)
    {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            const fs::path path = folder / file;
            std::vector<char> bytes;
            std::string error;
            if (!platform::readWholeFile(path.string(), bytes, &error)) {
                std::fprintf(stderr, "gen_textures: cannot read the font %s: %s\n", path.string().c_str(),
                             error.c_str());
                return false;
            }
            if (!gpu::FontFaces::instance().addMemoryFont(
                    {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})) {
                std::fprintf(stderr, "gen_textures: %s is not a font FreeType reads\n", path.string().c_str());
                return false;
            }
        }
        return true;
    }

    // Draws one line of ASCII text centred on (cx, cy), `height` pixels high
    // (ascender plus descender) or less where it would be wider than
    // `maxWidth`, with an optional soft shadow.
    void draw(Picture& p, const std::string& text, int height, bool bold, float cx, float cy, const Rgba& colour,
              const Rgba* shadow = nullptr, int maxWidth = 0)
    {
        gpu::FontFaces& faces = gpu::FontFaces::instance();
        std::vector<gpu::FontGlyph> glyphs;
        gpu::FontInfo info;
        int width = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const gpu::FontHandle font =
                faces.createFont(height, bold ? 700 : gpu::FontFaces::kRegularWeight, false, kFontFamily);
            if (!font || !faces.fontInfo(font, info)) {
                std::fprintf(stderr, "gen_textures: no %s font of height %d\n", kFontFamily, height);
                failed_ = true;
                return;
            }
            glyphs.assign(text.size(), {});
            width = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                faces.renderGlyph(font, static_cast<unsigned char>(text[i]), glyphs[i]);
                width += glyphs[i].advance;
            }
            faces.releaseFont(font);
            if (maxWidth <= 0 || width <= maxWidth || attempt == 1)
                break;
            height = std::max(8, height * maxWidth / width);
        }
        const int baseline = int(std::lround(cy)) + (info.ascender - info.descender) / 2;
        auto stamp = [&](int dx, int dy, const Rgba& c) {
            int pen = int(std::lround(cx)) - width / 2;
            for (const gpu::FontGlyph& g : glyphs) {
                for (uint32_t y = 0; y < g.height; ++y)
                    for (uint32_t x = 0; x < g.width; ++x)
                        blendOver(p, pen + g.left + int(x) + dx, baseline - g.top + int(y) + dy, c,
                                  g.coverage[size_t(y) * g.width + x] / 255.0f);
                pen += g.advance;
            }
        };
        if (shadow) {
            const int offset = std::max(1, height / 24);
            stamp(offset, offset, *shadow);
        }
        stamp(0, 0, colour);
    }

    bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

TextPainter& text()
{
    static TextPainter painter;
    return painter;
}

// ---- material surfaces -------------------------------------------------------

Rgba rock(float u, float v)
{
    const Rgba c = mix({0.32f, 0.30f, 0.28f, 1}, {0.62f, 0.58f, 0.52f, 1}, fractal(u, v, 11));
    const float cracks = std::abs(valueNoise(u, v, 8, 12) - 0.5f) < 0.03f ? 0.6f : 1.0f;
    return scaled(c, cracks);
}

Rgba rockSpecular(float u, float v)
{
    const float wet = std::pow(fractal(u, v, 11), 2.0f) * 1.4f;
    return {wet, wet, wet, 1};
}

Rgba grass(float u, float v)
{
    const float blades = valueNoise(u * 4, v, 64, 31);
    return mix({0.20f, 0.45f, 0.12f, 1}, {0.50f, 0.78f, 0.28f, 1}, blades * 0.7f + fractal(u, v, 32) * 0.3f);
}

Rgba blendMask(float u, float v)
{
    const float t = std::clamp((fractal(u, v, 51) - 0.35f) * 3.0f, 0.0f, 1.0f);
    return {t, t, t, 1};
}

Rgba defaultChecker(float u, float v)
{
    const bool odd = (int(u * 8) + int(v * 8)) & 1;
    return odd ? Rgba{0.75f, 0.75f, 0.75f, 1} : Rgba{0.55f, 0.55f, 0.55f, 1};
}

Rgba flatGrey(float u, float v)
{
    const float n = 0.5f + (fractal(u, v, 91) - 0.5f) * 0.06f;
    return {n, n, n, 1};
}

// Tangent-space normal map (z up) of a height field.
Pattern normalMap(std::function<float(float, float)> height, float strength)
{
    return [height = std::move(height), strength](float u, float v) {
        const float e = 1.0f / 256.0f;
        const float dx = height(u + e, v) - height(u - e, v);
        const float dy = height(u, v + e) - height(u, v - e);
        const float nx = -dx * strength, ny = -dy * strength, nz = 1;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        return Rgba{nx / len * 0.5f + 0.5f, ny / len * 0.5f + 0.5f, nz / len * 0.5f + 0.5f, 1};
    };
}

// Rounded cobbles: the height falls from each cell's centre.
float cobbles(float u, float v)
{
    const int cells = 6;
    const float x = u * cells, y = v * cells;
    float nearest = 9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int cx = int(std::floor(x)) + i, cy = int(std::floor(y)) + j;
            const int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
            const float px = float(cx) + 0.2f + 0.6f * hash01(wx, wy, 301);
            const float py = float(cy) + 0.2f + 0.6f * hash01(wx, wy, 302);
            nearest = std::min(nearest, std::hypot(x - px, y - py));
        }
    return 1.0f - std::clamp(nearest, 0.0f, 1.0f) + fractal(u, v, 303) * 0.1f;
}

Rgba wood(float u, float v)
{
    const float warp = fractal(u, v, 111) * 0.35f;
    const float rings = 0.5f + 0.5f * std::sin((u * 9.0f + warp * 6.0f) * 2 * kPi);
    const float grain = valueNoise(u, v * 0.125f, 64, 112);
    const Rgba light{0.66f, 0.46f, 0.27f, 1}, dark{0.40f, 0.25f, 0.13f, 1};
    return mix(dark, light, rings * 0.7f + grain * 0.3f);
}

Rgba metal(float u, float v)
{
    const float brush = valueNoise(u * 0.0625f, v, 128, 121) * 0.5f + valueNoise(u * 0.125f, v, 64, 122) * 0.5f;
    const float k = 0.55f + brush * 0.25f + (fractal(u, v, 123) - 0.5f) * 0.1f;
    return {k * 0.95f, k, k * 1.05f, 1};
}

// The flag's cloth: a woven red field with a white band.
Rgba cloth(float u, float v)
{
    const float weave = 0.9f + 0.1f * std::sin(u * 2 * kPi * 64) * std::sin(v * 2 * kPi * 64);
    const bool band = v > 0.4f && v < 0.6f;
    const Rgba field = band ? Rgba{0.92f, 0.90f, 0.85f, 1} : Rgba{0.75f, 0.12f, 0.10f, 1};
    return scaled(field, weave * (0.92f + fractal(u, v, 131) * 0.16f));
}

// The girl: skin at the top of the sheet, her blue dress below, a belt.
Rgba girl(float u, float v)
{
    const float n = fractal(u, v, 141);
    if (v < 0.3f)
        return scaled({0.95f, 0.78f, 0.66f, 1}, 0.95f + n * 0.1f);
    if (std::abs(v - 0.55f) < 0.03f)
        return {0.35f, 0.22f, 0.12f, 1};
    return scaled({0.22f, 0.38f, 0.78f, 1}, 0.85f + n * 0.3f);
}

Rgba hair(float u, float v)
{
    const float strands = valueNoise(u, v * 0.0625f, 96, 151);
    return mix({0.22f, 0.10f, 0.05f, 1}, {0.55f, 0.28f, 0.12f, 1}, strands * 0.8f + fractal(u, v, 152) * 0.2f);
}

Rgba golemStone(float u, float v)
{
    const Rgba stone = mix({0.30f, 0.31f, 0.29f, 1}, {0.55f, 0.55f, 0.50f, 1}, fractal(u, v, 161));
    const float moss = smooth(0.55f, 0.7f, fractal(u, v, 162, 2));
    return mix(stone, {0.28f, 0.42f, 0.18f, 1}, moss * 0.7f);
}

// The awake golem: its stone with glowing runes.
Rgba golemAwake(float u, float v)
{
    const Rgba stone = golemStone(u, v);
    const float lines = std::abs(std::sin((u * 6.0f + fractal(u, v, 171) * 0.8f) * 2 * kPi));
    const float band = smooth(0.3f, 0.6f, valueNoise(u, v, 4, 172));
    const float rune = (1.0f - smooth(0.0f, 0.12f, lines)) * band;
    return mix(stone, {0.35f, 0.95f, 1.0f, 1}, rune);
}

// The sea of clouds under the islands: white, its density in the alpha.
Rgba cloudSea(float u, float v)
{
    const float d = fractal(u, v, 181, 2);
    const float a = smooth(0.35f, 0.7f, d);
    return withAlpha(mix({0.72f, 0.76f, 0.84f, 1}, {1, 1, 1, 1}, d * 1.3f), a);
}

Rgba sun(float u, float v)
{
    const float granules = fractal(u, v, 191, 8);
    return mix({1.0f, 0.62f, 0.18f, 1}, {1.0f, 0.95f, 0.75f, 1}, granules * 1.2f);
}

Rgba moon(float u, float v)
{
    Rgba c = mix({0.55f, 0.56f, 0.60f, 1}, {0.85f, 0.86f, 0.88f, 1}, fractal(u, v, 201));
    for (int i = 0; i < 14; ++i) {
        const float cx = hash01(i, 0, 202), cy = hash01(i, 1, 202), r = 0.03f + 0.08f * hash01(i, 2, 202);
        const float d = std::hypot(u - cx, v - cy) / r;
        if (d < 1.0f)
            c = scaled(c, d < 0.85f ? 0.82f : 1.08f);
    }
    return c;
}

Rgba glass(float u, float v)
{
    const float streak = smooth(0.9f, 1.0f, std::sin((u + v) * 2 * kPi * 3) * 0.5f + 0.5f);
    return mix({0.55f, 0.80f, 0.90f, 1}, {0.95f, 1.0f, 1.0f, 1}, streak * 0.8f + fractal(u, v, 211) * 0.1f);
}

// The glass's opacity: mostly clear, its frame and frost opaque.
Rgba glassOpacity(float u, float v)
{
    const float edge = std::min({u, 1 - u, v, 1 - v});
    const float a =
        std::clamp(0.3f + (1.0f - smooth(0.0f, 0.08f, edge)) * 0.6f + (fractal(u, v, 212) - 0.5f) * 0.15f, 0.0f, 1.0f);
    return {a, a, a, 1};
}

// A glowing stone: dark with bright veins, which the glow pass picks up.
Rgba glowStone(float u, float v)
{
    const float vein = 1.0f - smooth(0.0f, 0.06f, std::abs(fractal(u, v, 221) - 0.5f));
    return mix({0.12f, 0.08f, 0.20f, 1}, {0.45f, 1.0f, 0.95f, 1}, vein);
}

// Baked light over a house: warm, darker into the corners, one lit window.
Rgba houseLightmap(float u, float v)
{
    const float edge = std::min({u, 1 - u, v, 1 - v});
    float k = 0.55f + 0.45f * smooth(0.0f, 0.25f, edge);
    if (u > 0.6f && u < 0.8f && v > 0.3f && v < 0.5f)
        k = 1.0f;
    return {k, k * 0.93f, k * 0.8f, 1};
}

// ---- cube maps ---------------------------------------------------------------

using DirectionPattern = std::function<Rgba(float x, float y, float z)>;

std::vector<uint8_t> cubeMap(uint32_t side, const DirectionPattern& pattern, DdsEncoding encoding)
{
    // Directions of the six faces, +X, -X, +Y, -Y, +Z, -Z, with u right and v down.
    std::vector<uint8_t> faces[6];
    std::span<const uint8_t> spans[6];
    for (int face = 0; face < 6; ++face) {
        faces[face] = render(side, side, [&](float u, float v) {
            const float a = u * 2 - 1, b = v * 2 - 1;
            switch (face) {
            case 0: return pattern(1, -b, -a);
            case 1: return pattern(-1, -b, a);
            case 2: return pattern(a, 1, b);
            case 3: return pattern(a, -1, -b);
            case 4: return pattern(a, -b, 1);
            default: return pattern(-a, -b, -1);
            }
        });
        spans[face] = faces[face];
    }
    return gpu::encodeDdsCube(spans, side, encoding);
}

// The fog's sky: a vertical gradient from haze at the horizon to blue above.
Rgba fogSky(float x, float y, float z)
{
    const float up = y / std::sqrt(x * x + y * y + z * z);
    const Rgba haze{0.82f, 0.86f, 0.92f, 1}, zenith{0.35f, 0.55f, 0.85f, 1}, below{0.70f, 0.74f, 0.80f, 1};
    return up >= 0 ? mix(haze, zenith, std::pow(up, 0.6f)) : mix(haze, below, -up);
}

// Smooth value noise over space: a direction's pattern has no seam and no
// pinch at the poles, which latitude and longitude would give it.
float valueNoise3(float x, float y, float z, uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
    auto fade = [](float t) { return t * t * (3 - 2 * t); };
    const float fx = fade(x - float(x0)), fy = fade(y - float(y0)), fz = fade(z - float(z0));
    auto at = [&](int i, int j, int k) { return hash01(i, j * 7919 + k * 104729, seed); };
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    auto plane = [&](int k) {
        return lerp(lerp(at(x0, y0, k), at(x0 + 1, y0, k), fx), lerp(at(x0, y0 + 1, k), at(x0 + 1, y0 + 1, k), fx), fy);
    };
    return lerp(plane(z0), plane(z0 + 1), fz);
}

// Five octaves of it over the unit direction (x, y, z), `scale` cells
// across the sphere's radius at the first.
float fractal3(float x, float y, float z, uint32_t seed, float scale)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += valueNoise3(x * scale, y * scale, z * scale, seed + uint32_t(octave)) * weight;
        total += weight;
        weight *= 0.5f;
        scale *= 2.0f;
    }
    return sum / total;
}

// The sky behind everything: deep blue at the zenith, paler towards a
// hazy horizon, the sea of clouds' white below. The skybox turns, so it
// holds no sun: the sky's effect adds the sun's glow where the sun is.
Rgba skyGradient(float x, float y, float z)
{
    const float up = y / std::sqrt(x * x + y * y + z * z);
    const Rgba horizon{0.72f, 0.82f, 0.94f, 1}, zenith{0.13f, 0.33f, 0.76f, 1}, below{0.88f, 0.91f, 0.96f, 1};
    return up >= 0 ? mix(horizon, zenith, std::pow(up, 0.45f)) : mix(horizon, below, std::min(1.0f, -up * 4));
}

// A cloud dome: clouds in the alpha, in a band of the sky around the
// height `centre` (the sine of the elevation), fading out over `spread`
// beyond `half` on either side and never below the horizon (the sea of
// clouds is there). `cover` of 0..1 sets how much of the band is cloud.
// Each cloud is white where it faces up and greys towards its underside.
DirectionPattern cloudDome(uint32_t seed, float centre, float half, float spread, float cover, float scale)
{
    return [=](float x, float y, float z) {
        const float len = std::sqrt(x * x + y * y + z * z);
        x /= len, y /= len, z /= len;
        // Flattened vertically: clouds stretch along the horizon.
        const float d = fractal3(x, y * 2.2f, z, seed, scale);
        const float band = smooth(half + spread, half, std::abs(y - centre)) * smooth(-0.01f, 0.05f, y);
        const float edge = 0.62f - 0.22f * cover;
        const float a = smooth(edge, edge + 0.16f, d) * band;
        const float above = fractal3(x, (y + 0.02f) * 2.2f, z, seed, scale);
        const float lit = std::clamp(0.55f + (d - above) * 9.0f + (d - edge) * 1.5f, 0.0f, 1.0f);
        return withAlpha(mix({0.70f, 0.75f, 0.86f, 1}, {1.0f, 1.0f, 1.0f, 1}, lit), a);
    };
}

// ---- particle sprites and sheets ---------------------------------------------

// A sheet of `columns` x `rows` frames, frame index left to right, top down.
Pattern sheet(int columns, int rows, std::function<Rgba(int frame, float u, float v)> frame)
{
    return [columns, rows, frame = std::move(frame)](float u, float v) {
        const int cx = std::min(columns - 1, int(u * float(columns))), cy = std::min(rows - 1, int(v * float(rows)));
        return frame(cy * columns + cx, u * float(columns) - float(cx), v * float(rows) - float(cy));
    };
}

// A soft glowing dot with a faint four-point star.
Pattern glowSprite(Rgba colour)
{
    return [colour](float u, float v) {
        const float r = radius(u, v);
        const float core = std::exp(-r * r * 30.0f), halo = std::exp(-r * r * 5.0f) * 0.5f;
        const float star = std::exp(-std::abs(u - 0.5f) * 60.0f) + std::exp(-std::abs(v - 0.5f) * 60.0f);
        const float a = std::clamp(core + halo + star * 0.25f * (1 - r), 0.0f, 1.0f);
        return withAlpha(mix(colour, {1, 1, 1, 1}, core), a);
    };
}

Rgba smokeFrame(int frame, float u, float v)
{
    const float grow = 0.55f + 0.03f * float(frame);
    const float r = radius(u, v) / grow;
    const float n = fractal(u, v, 231 + uint32_t(frame), 2);
    const float a = (1.0f - smooth(0.3f, 0.9f, r + (n - 0.5f) * 0.6f)) * (1.0f - float(frame) / 24.0f);
    return withAlpha(mix({0.38f, 0.38f, 0.40f, 1}, {0.85f, 0.85f, 0.88f, 1}, n * 1.3f), std::min(1.0f, a * 1.3f));
}

Rgba cloudPuff(int frame, float u, float v)
{
    float density = 0;
    for (int i = 0; i < 5; ++i) {
        const float cx = 0.3f + 0.4f * hash01(frame, i, 241), cy = 0.35f + 0.3f * hash01(frame, i, 242);
        const float r = 0.18f + 0.12f * hash01(frame, i, 243);
        density = std::max(density, 1.0f - std::hypot(u - cx, v - cy) / r);
    }
    const float n = fractal(u, v, 244 + uint32_t(frame), 2);
    const float a = smooth(0.0f, 0.5f, density + (n - 0.5f) * 0.4f);
    return withAlpha(mix({0.80f, 0.83f, 0.90f, 1}, {1, 1, 1, 1}, v < 0.5f ? 1.0f : 1.6f - v * 1.2f), a);
}

// A bird seen from below, its wings at the flap phase of the frame.
Rgba birdFrame(int frame, float u, float v)
{
    const float x = u - 0.5f, y = v - 0.5f;
    const float lift = std::sin(float(frame) / 8.0f * 2 * kPi) * 0.25f;
    const float body = (x * x) / 0.01f + (y * y) / 0.003f;
    const float span = std::abs(x);
    const float wingY = -lift * span * 2.0f; // wing line rises or falls from the body
    const float wing = span < 0.42f ? std::abs(y - wingY) / (0.06f * (1.0f - span * 1.8f) + 0.01f) : 9.0f;
    const float a = (body < 1.0f || wing < 1.0f) ? 1.0f : 0.0f;
    return {0.12f, 0.12f, 0.15f, a};
}

Rgba butterfly(float u, float v)
{
    const float x = std::abs(u - 0.5f), y = v - 0.5f;
    const float upper = std::hypot((x - 0.2f) / 0.2f, (y + 0.12f) / 0.22f);
    const float lower = std::hypot((x - 0.14f) / 0.13f, (y - 0.18f) / 0.15f);
    const float wing = std::min(upper, lower);
    if (x < 0.025f && std::abs(y) < 0.3f)
        return {0.1f, 0.08f, 0.06f, 1};
    if (wing > 1.0f)
        return {0, 0, 0, 0};
    const Rgba orange{1.0f, 0.55f, 0.12f, 1}, black{0.08f, 0.06f, 0.05f, 1};
    const bool spot = std::hypot((x - 0.26f) / 0.04f, (y + 0.15f) / 0.04f) < 1.0f;
    return spot ? Rgba{1, 1, 0.9f, 1} : mix(orange, black, smooth(0.75f, 0.9f, wing));
}

Rgba windStreak(float u, float v)
{
    const float a = std::exp(-std::pow((v - 0.5f) / 0.12f, 2.0f)) * std::sin(kPi * u);
    return {0.92f, 0.96f, 1.0f, a * 0.8f};
}

// A ribbon across its width (v), brighter along its middle.
Rgba breezeRibbon(float u, float v)
{
    const float a = std::sin(kPi * v) * (0.5f + 0.5f * valueNoise(u, v, 8, 251));
    return {0.80f, 0.95f, 1.0f, a};
}

Rgba trailRibbon(float u, float v)
{
    const float a = std::pow(std::sin(kPi * v), 2.0f) * (1.0f - u * 0.8f);
    return {0.85f, 0.92f, 1.0f, a};
}

// A grass tuft: a few blades growing from the bottom edge.
Rgba grassTuft(int frame, float u, float v)
{
    const int blades = 5 + frame % 3;
    for (int i = 0; i < blades; ++i) {
        const float base = 0.15f + 0.7f * hash01(frame, i, 261);
        const float heightOf = 0.5f + 0.45f * hash01(frame, i, 262);
        const float lean = (hash01(frame, i, 263) - 0.5f) * 0.5f;
        const float t = (1.0f - v) / heightOf; // 0 at the root, 1 at the tip
        if (t < 0 || t > 1)
            continue;
        const float centre = base + lean * t * t;
        const float halfWidth = 0.045f * (1.0f - t);
        if (std::abs(u - centre) < halfWidth)
            return mix({0.20f, 0.42f, 0.10f, 1}, {0.55f, 0.80f, 0.30f, 1}, t);
    }
    return {0.3f, 0.5f, 0.2f, 0};
}

// ---- screen pictures ---------------------------------------------------------

Rgba menuOverlay(float u, float v)
{
    return {0.05f, 0.06f, 0.08f, 0.45f + 0.4f * std::clamp(radius(u, v) - 0.3f, 0.0f, 1.0f)};
}

Rgba warningVignette(float u, float v)
{
    return {0.9f, 0.08f, 0.05f, std::pow(std::clamp(radius(u, v) - 0.45f, 0.0f, 1.0f) / 0.55f, 1.5f)};
}

Rgba lensFlare(float u, float v)
{
    const float r = radius(u, v);
    const float core = std::exp(-r * r * 18.0f);
    const float ring = std::exp(-(r - 0.7f) * (r - 0.7f) * 300.0f) * 0.35f;
    return {1.0f, 0.92f, 0.75f, std::clamp(core + ring, 0.0f, 1.0f)};
}

Rgba spinner(float u, float v)
{
    const float r = radius(u, v);
    const float angle = std::atan2(v - 0.5f, u - 0.5f) / (2 * kPi) + 0.5f;
    const float inRing = std::exp(-(r - 0.75f) * (r - 0.75f) * 200.0f);
    return {1, 1, 1, inRing * (0.25f + 0.75f * angle)};
}

// A blurred, island-coloured still behind the loading screen.
Pattern blurredStill(uint32_t seed)
{
    return [seed](float u, float v) {
        const Rgba sky = mix({0.45f, 0.65f, 0.90f, 1}, {0.85f, 0.90f, 0.98f, 1}, v * 1.6f);
        const float island = valueNoise(u, 0.5f, 3, seed) * 0.25f + 0.55f;
        Rgba c = v > island ? mix({0.35f, 0.55f, 0.25f, 1}, {0.40f, 0.32f, 0.22f, 1}, (v - island) * 3) : sky;
        const float clouds = std::clamp((fractal(u * 0.5f, v * 0.5f, seed + 1) - 0.5f) * 2.5f, 0.0f, 1.0f);
        return mix(c, {0.95f, 0.96f, 1.0f, 1}, clouds * (1.0f - v));
    };
}

// A logo card: a dark plate with soft edges, a coloured ring and the name.
std::vector<uint8_t> logoCard(const char* name, Rgba colour)
{
    Picture card = paint(kLogoSide, kLogoSide, [colour](float u, float v) {
        const float edge = std::clamp(std::min({u, 1 - u, v, 1 - v}) * 12.0f, 0.0f, 1.0f);
        const float r = std::hypot(u - 0.5f, (v - 0.36f) * 1.0f);
        const float ring = 1.0f - smooth(0.0f, 0.012f, std::abs(r - 0.17f) - 0.02f);
        const Rgba plate = mix({0.07f, 0.07f, 0.09f, 1}, {0.13f, 0.13f, 0.16f, 1}, 1.0f - v);
        return withAlpha(mix(plate, colour, ring), edge);
    });
    const Rgba shadow{0, 0, 0, 0.8f};
    text().draw(card, name, int(kLogoSide / 8), true, kLogoSide * 0.5f, kLogoSide * 0.72f, colour, &shadow,
                int(kLogoSide * 0.84f));
    return gpu::encodeDds(bytesOf(card), kLogoSide, kLogoSide, DdsEncoding::DXT5, false);
}

// The title a script shows: the game's name over a soft glow.
std::vector<uint8_t> title()
{
    const uint32_t w = 512, h = 256;
    Picture p = paint(w, h, [](float u, float v) {
        const float glow = std::exp(-std::pow((u - 0.5f) / 0.35f, 2.0f) - std::pow((v - 0.45f) / 0.2f, 2.0f));
        return Rgba{1.0f, 0.85f, 0.45f, glow * 0.5f};
    });
    const Rgba shadow{0.1f, 0.05f, 0.0f, 0.9f};
    text().draw(p, "NIMBRELS", 96, true, w * 0.5f, h * 0.45f, {1, 0.97f, 0.88f, 1}, &shadow, int(w * 0.9f));
    text().draw(p, "a tale of floating islands", 32, false, w * 0.5f, h * 0.78f, {1, 0.95f, 0.85f, 1}, &shadow,
                int(w * 0.9f));
    return gpu::encodeDds(bytesOf(p), w, h, DdsEncoding::DXT5, false);
}

// The menu's corner frame (drawn mirrored into the four corners): two gold
// bars along the top and left edges that meet in a ring.
Rgba menuCorner(float u, float v)
{
    const Rgba gold = mix({0.55f, 0.38f, 0.12f, 1}, {1.0f, 0.86f, 0.45f, 1}, 1.0f - (u + v) * 0.5f);
    const float barTop = (v > 0.06f && v < 0.1f) ? 1.0f - smooth(0.5f, 1.0f, u) : 0.0f;
    const float barLeft = (u > 0.06f && u < 0.1f) ? 1.0f - smooth(0.5f, 1.0f, v) : 0.0f;
    const float ring = 1.0f - smooth(0.0f, 0.01f, std::abs(std::hypot(u - 0.16f, v - 0.16f) - 0.08f) - 0.015f);
    const float a = std::max({barTop, barLeft, ring});
    return withAlpha(gold, a);
}

// The glide tutorial's sheet: a small figure with spread arms tilting from
// side to side, over a faint disc.
Rgba glideFrame(int frame, float u, float v)
{
    const float tilt = std::sin(float(frame) / 8.0f * 2 * kPi) * 0.35f;
    const float x = u - 0.5f, y = v - 0.5f;
    const float rx = x * std::cos(tilt) + y * std::sin(tilt), ry = -x * std::sin(tilt) + y * std::cos(tilt);
    const bool head = std::hypot(rx, ry + 0.18f) < 0.06f;
    const bool body = std::abs(rx) < 0.04f && ry > -0.12f && ry < 0.16f;
    const bool arms = std::abs(ry + 0.05f) < 0.025f + std::abs(rx) * 0.05f && std::abs(rx) < 0.36f;
    const float disc = (1.0f - smooth(0.38f, 0.46f, radius(u, v) * 0.5f + 0.25f)) * 0.35f;
    if (head || body || arms)
        return {1, 1, 1, 1};
    return {0.2f, 0.35f, 0.6f, disc};
}

// A key or button sheet of two frames: raised, then pressed.
std::vector<uint8_t> controlSheet(const char* label, bool round, Rgba colour)
{
    const uint32_t frameW = 128, frameH = 64;
    Picture p = paint(frameW * 2, frameH, [round, colour](float u, float v) {
        const int frame = u < 0.5f ? 0 : 1;
        const float fu = u * 2 - float(frame);
        const float x = (fu - 0.5f) * 2, y = (v - 0.5f - (frame ? 0.04f : 0.0f)) * 2;
        float d; // distance outside the shape, in units of the frame
        if (round) {
            d = std::hypot(x * 2.0f, y) - 0.8f;
        } else {
            const float qx = std::abs(x) - 0.75f, qy = std::abs(y) - 0.55f;
            d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - 0.2f;
        }
        const float a = 1.0f - smooth(0.0f, 0.04f, d);
        const Rgba face = frame ? scaled(colour, 0.7f) : colour;
        return withAlpha(mix(face, scaled(face, 0.6f), smooth(-0.25f, 0.0f, d)), a);
    });
    for (int frame = 0; frame < 2; ++frame)
        text().draw(p, label, round ? 34 : 22, true, float(frameW) * (float(frame) + 0.5f),
                    float(frameH) * (0.5f + (frame ? 0.04f : 0.0f)), {1, 1, 1, 1});
    return gpu::encodeDds(bytesOf(p), frameW * 2, frameH, DdsEncoding::DXT5, false);
}

// The view out of a cannon's barrel: dark rifled steel around a clear mouth.
Rgba barrelView(float u, float v)
{
    const float r = radius(u, v);
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    const float rifling = 0.5f + 0.5f * std::sin(angle * 12.0f + r * 6.0f);
    const float k = 0.12f + 0.25f * rifling * smooth(0.5f, 1.2f, r) + 0.1f * (1.0f - r);
    const float a = smooth(0.5f, 0.58f, r);
    return {k, k * 0.98f, k * 0.95f, a};
}

struct Output {
    const char* file; // under <data>/materials/
    std::function<std::vector<uint8_t>()> make;
};

std::function<std::vector<uint8_t>()> dds(uint32_t w, uint32_t h, Pattern pattern, DdsEncoding e, bool mips)
{
    return [=] { return gpu::encodeDds(render(w, h, pattern), w, h, e, mips); };
}

std::function<std::vector<uint8_t>()> cube(uint32_t side, DirectionPattern pattern, DdsEncoding e)
{
    return [=] { return cubeMap(side, pattern, e); };
}

bool write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f)
        return false;
    const bool ok = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: gen_textures <output data dir> [font folder]\n");
        return 2;
    }
    const fs::path materials = fs::path(argv[1]) / "materials";
    const fs::path extra = materials / "additional textures";
    for (const fs::path& folder : {extra, materials / "lightmaps", materials / "normals"}) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "gen_textures: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
            return 1;
        }
    }
    if (!text().load(argc == 3 ? fs::path(argv[2]) : fs::path(kDefaultFontFolder)))
        return 1;

    const uint32_t s = kSurfaceSide, o = kOverlaySide;
    const DdsEncoding dxt1 = DdsEncoding::DXT1, dxt5 = DdsEncoding::DXT5;
    const Output outputs[] = {
        // Level surfaces.
        {"cesped.dds", dds(s, s, grass, dxt1, true)},
        {"roca.dds", dds(s, s, rock, dxt1, true)},
        {"roca_n.dds", dds(s, s, normalMap([](float u, float v) { return fractal(u, v, 11); }, 20), dxt1, true)},
        {"roca_spec.dds", dds(s, s, rockSpecular, dxt1, true)},
        {"roca_lod.dds", dds(64, 64, rock, dxt1, true)},
        {"cristal.dds", dds(s, s, glass, dxt1, true)},
        {"cristal_a.dds", dds(s, s, glassOpacity, dxt1, true)},
        {"brillo.dds", dds(s, s, glowStone, dxt1, true)},
        {"mascara.dds", dds(s, s, blendMask, dxt1, true)},
        {"gris.dds", dds(32, 32, flatGrey, dxt1, true)},
        {"madera.dds", dds(s, s, wood, dxt1, true)},
        {"metal.dds", dds(s, s, metal, dxt1, true)},
        {"tela.dds", dds(s, s, cloth, dxt1, true)},
        {"chica.dds", dds(s, s, girl, dxt1, true)},
        {"pelo.dds", dds(s, s, hair, dxt1, true)},
        {"golem.dds", dds(s, s, golemAwake, dxt1, true)},
        {"golem_piedra.dds", dds(s, s, golemStone, dxt1, true)},
        {"nubes.dds", dds(s, s, cloudSea, dxt5, true)},
        {"sol.dds", dds(128, 128, sun, dxt1, true)},
        {"luna.dds", dds(128, 128, moon, dxt1, true)},
        {"default.jpg", [] { return gpu::encodeJpg(render(64, 64, defaultChecker), 64, 64, kJpgQuality); }},
        {"lightmaps/casa_lm.dds", dds(128, 128, houseLightmap, dxt1, true)},
        {"normals/piedra_n.dds", dds(s, s, normalMap(cobbles, 6), dxt1, true)},
        // The two cloud domes.
        // Banks of cloud low over the horizon, and scattered ones higher up.
        {"nubes1_cube.dds", cube(kCloudCubeSide, cloudDome(271, 0.08f, 0.1f, 0.25f, 0.7f, 3.0f), dxt5)},
        {"nubes2_cube.dds", cube(kCloudCubeSide, cloudDome(281, 0.45f, 0.25f, 0.35f, 0.4f, 2.0f), dxt5)},
        // Particles: sprites and sheets.
        {"humo.dds", dds(256, 256, sheet(4, 4, smokeFrame), dxt5, true)},
        {"chispa.dds", dds(64, 64, glowSprite({1.0f, 0.75f, 0.35f, 1}), dxt5, true)},
        {"viento.dds", dds(128, 128, windStreak, dxt5, true)},
        {"nube.dds", dds(256, 256, sheet(2, 2, cloudPuff), dxt5, true)},
        {"pajaro.dds", dds(256, 128, sheet(4, 2, birdFrame), dxt5, true)},
        {"mariposa.dds", dds(128, 128, butterfly, dxt5, true)},
        {"luciernaga.dds", dds(64, 64, glowSprite({0.75f, 1.0f, 0.35f, 1}), dxt5, true)},
        {"brisa.dds", dds(128, 32, breezeRibbon, dxt5, true)},
        {"estela.dds", dds(128, 32, trailRibbon, dxt5, true)},
        {"hierba.dds", dds(256, 128, sheet(4, 2, grassTuft), dxt5, true)},
        // What the code and the extra-texture list name.
        {"additional textures/cubemap.dds", cube(kSkyCubeSide, skyGradient, dxt1)},
        {"additional textures/cubemap_fog.dds", cube(kCubeSide, fogSky, dxt1)},
        {"additional textures/overlayMenu_16_9_da.dds", dds(o, o, menuOverlay, dxt5, false)},
        {"additional textures/overlayMenu_4_3_da.dds", dds(o, o, menuOverlay, dxt5, false)},
        {"additional textures/warning.dds", dds(o, o, warningVignette, dxt5, false)},
        {"additional textures/lensFlare1.dds", dds(128, 128, lensFlare, dxt5, true)},
        {"additional textures/loadingCirculo.dds", dds(128, 128, spinner, dxt5, false)},
        {"additional textures/screenshotDesenfocado_16_9.dds",
         dds(kStillWidth, kStillHeight, blurredStill(81), dxt1, false)},
        {"additional textures/screenshotDesenfocado_4_3.dds",
         dds(kStillHeight * 2, kStillHeight * 2 * 3 / 4, blurredStill(82), dxt1, false)},
        {"additional textures/fmod.dds", [] { return logoCard("OpenAL Soft", {0.9f, 0.9f, 0.9f, 1}); }},
        {"additional textures/bullet.dds", [] { return logoCard("Bullet Physics", {0.95f, 0.55f, 0.15f, 1}); }},
        {"additional textures/cal3d.dds", [] { return logoCard("Cal3D", {0.3f, 0.6f, 0.95f, 1}); }},
        {"additional textures/tarrowin.dds", [] { return logoCard("Lua  Expat  SDL", {0.6f, 0.9f, 0.4f, 1}); }},
        {"additional textures/logo.dds", [] { return logoCard("NIMBRELS", {0.98f, 0.85f, 0.35f, 1}); }},
        {"additional textures/titulo.dds", title},
        {"additional textures/menuMarco.dds", dds(256, 256, menuCorner, dxt5, false)},
        {"additional textures/tutoPlaneo.dds", dds(512, 256, sheet(4, 2, glideFrame), dxt5, false)},
        {"additional textures/tutoTeclado.dds", [] { return controlSheet("SPACE", false, {0.85f, 0.85f, 0.88f, 1}); }},
        {"additional textures/tutoPad.dds", [] { return controlSheet("A", true, {0.25f, 0.75f, 0.3f, 1}); }},
        {"additional textures/interiorCanon.tga",
         [] { return gpu::encodeTga(render(256, 256, barrelView), 256, 256); }},
    };
    int failures = 0;
    for (const Output& out : outputs) {
        const fs::path path = materials / out.file;
        if (!write(path, out.make())) {
            std::fprintf(stderr, "gen_textures: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    if (text().failed())
        ++failures;
    return failures == 0 ? 0 : 1;
}
