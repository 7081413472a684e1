// Writes the demo game's pictures into <data dir>/materials/: surface
// textures for the materials (DXT1 and DXT5 DDS with mip chains, a TGA, a
// JPG, the "default.jpg" every material falls back to) and, under
// "additional textures", the pictures the screen effects, the fog and the
// loading screen name (overlays, the warning vignette, the lens flare, the
// fog's cube map, the loading stills, spinner and logo cards).
// Usage: gen_textures <output data dir>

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
constexpr uint32_t kSurfaceSide = 256;   // material textures, pixels
constexpr uint32_t kOverlaySide = 256;
constexpr uint32_t kCubeSide = 64;
constexpr uint32_t kStillWidth = 512;    // loading stills
constexpr uint32_t kStillHeight = 256;
constexpr int kJpgQuality = 90;

struct Rgba {
    float r, g, b, a;
};

// A picture as a function of (u, v) in 0..1, u to the right, v down.
using Shader = std::function<Rgba(float u, float v)>;

uint32_t hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise that tiles with period `cells`.
float valueNoise(float u, float v, int cells, uint32_t seed) {
    const float x = u * float(cells), y = v * float(cells);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&](int cx, int cy) {
        return float(hash(((cx % cells) + cells) % cells, ((cy % cells) + cells) % cells, seed) & 0xFFFF) / 65535.0f;
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

float fractal(float u, float v, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int octave = 0; octave < 5; ++octave) {
        sum += valueNoise(u, v, 4 << octave, seed + uint32_t(octave)) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

Rgba mix(const Rgba& a, const Rgba& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::vector<uint8_t> render(uint32_t width, uint32_t height, const Shader& shader) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba c = shader((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            const float channels[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i)
                rgba[(size_t(y) * width + x) * 4 + size_t(i)] = uint8_t(std::clamp(channels[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return rgba;
}

bool write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    const bool ok = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// --- material surfaces ---

Rgba rock(float u, float v) {
    const Rgba c = mix({0.32f, 0.30f, 0.28f, 1}, {0.62f, 0.58f, 0.52f, 1}, fractal(u, v, 11));
    const float cracks = std::abs(valueNoise(u, v, 8, 12) - 0.5f) < 0.03f ? 0.6f : 1.0f;
    return {c.r * cracks, c.g * cracks, c.b * cracks, 1};
}

Rgba moss(float u, float v) {
    return mix({0.16f, 0.30f, 0.10f, 1}, {0.42f, 0.60f, 0.20f, 1}, fractal(u, v, 21));
}

Rgba grass(float u, float v) {
    const float blades = valueNoise(u * 4, v, 64, 31);
    return mix({0.20f, 0.45f, 0.12f, 1}, {0.50f, 0.78f, 0.28f, 1}, blades * 0.7f + fractal(u, v, 32) * 0.3f);
}

Rgba sand(float u, float v) {
    const float dunes = 0.5f + 0.5f * std::sin((u + fractal(u, v, 41) * 0.3f) * 2 * kPi * 4);
    return mix({0.76f, 0.66f, 0.46f, 1}, {0.90f, 0.82f, 0.62f, 1}, dunes * 0.6f + fractal(u, v, 42) * 0.4f);
}

Rgba blendMask(float u, float v) {
    const float t = std::clamp((fractal(u, v, 51) - 0.35f) * 3.0f, 0.0f, 1.0f);
    return {t, t, t, 1};
}

// Leaves with cut-out alpha, for alpha-tested foliage.
Rgba leaves(float u, float v) {
    const float n = fractal(u, v, 61);
    const float cut = valueNoise(u, v, 16, 62);
    return {0.18f + 0.25f * n, 0.40f + 0.30f * n, 0.10f, cut > 0.45f ? 1.0f : 0.0f};
}

Rgba defaultChecker(float u, float v) {
    const bool odd = (int(u * 8) + int(v * 8)) & 1;
    return odd ? Rgba{0.75f, 0.75f, 0.75f, 1} : Rgba{0.55f, 0.55f, 0.55f, 1};
}

// Flat normal map (z up) with a gentle bump.
Rgba normalBumps(float u, float v) {
    const float e = 1.0f / 256.0f;
    const float dx = fractal(u + e, v, 71) - fractal(u - e, v, 71);
    const float dy = fractal(u, v + e, 71) - fractal(u, v - e, 71);
    const float nx = -dx * 20, ny = -dy * 20, nz = 1;
    const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
    return {nx / len * 0.5f + 0.5f, ny / len * 0.5f + 0.5f, nz / len * 0.5f + 0.5f, 1};
}

// --- additional textures ---

float radius(float u, float v) { return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f; }

Rgba menuOverlay(float u, float v) {
    return {0.05f, 0.06f, 0.08f, 0.45f + 0.4f * std::clamp(radius(u, v) - 0.3f, 0.0f, 1.0f)};
}

Rgba warningVignette(float u, float v) {
    return {0.9f, 0.08f, 0.05f, std::pow(std::clamp(radius(u, v) - 0.45f, 0.0f, 1.0f) / 0.55f, 1.5f)};
}

Rgba lensFlare(float u, float v) {
    const float r = radius(u, v);
    const float core = std::exp(-r * r * 18.0f);
    const float ring = std::exp(-(r - 0.7f) * (r - 0.7f) * 300.0f) * 0.35f;
    return {1.0f, 0.92f, 0.75f, std::clamp(core + ring, 0.0f, 1.0f)};
}

Rgba spinner(float u, float v) {
    const float r = radius(u, v);
    const float angle = std::atan2(v - 0.5f, u - 0.5f) / (2 * kPi) + 0.5f;
    const float inRing = std::exp(-(r - 0.75f) * (r - 0.75f) * 200.0f);
    return {1, 1, 1, inRing * (0.25f + 0.75f * angle)};
}

// A blurred, island-coloured still behind the loading screen.
Shader blurredStill(uint32_t seed) {
    return [seed](float u, float v) {
        const Rgba sky = mix({0.45f, 0.65f, 0.90f, 1}, {0.85f, 0.90f, 0.98f, 1}, v * 1.6f);
        const float island = valueNoise(u, 0.5f, 3, seed) * 0.25f + 0.55f;
        Rgba c = v > island ? mix({0.35f, 0.55f, 0.25f, 1}, {0.40f, 0.32f, 0.22f, 1}, (v - island) * 3) : sky;
        const float clouds = std::clamp((fractal(u * 0.5f, v * 0.5f, seed + 1) - 0.5f) * 2.5f, 0.0f, 1.0f);
        return mix(c, {0.95f, 0.96f, 1.0f, 1}, clouds * (1.0f - v));
    };
}

// A logo card: a coloured emblem (ring and bar) on a dark plate with soft edges.
Shader logoCard(Rgba colour) {
    return [colour](float u, float v) {
        const float du = (u - 0.5f) * 2, dv = (v - 0.5f) * 4;
        const float r = std::sqrt(du * du * 4 + dv * dv * 0.25f);
        const bool emblem = (r > 0.45f && r < 0.6f) || (std::abs(dv) < 0.25f && std::abs(du) < 0.7f);
        const float edge = std::clamp(std::min({u, 1 - u, v, 1 - v}) * 10.0f, 0.0f, 1.0f);
        const Rgba plate{0.08f, 0.08f, 0.10f, edge};
        return emblem ? Rgba{colour.r, colour.g, colour.b, edge} : plate;
    };
}

// The fog's sky: a vertical gradient from haze at the horizon to blue above.
Rgba skyDirection(float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    const float up = y / len;
    const Rgba haze{0.82f, 0.86f, 0.92f, 1}, zenith{0.35f, 0.55f, 0.85f, 1}, below{0.70f, 0.74f, 0.80f, 1};
    return up >= 0 ? mix(haze, zenith, std::pow(up, 0.6f)) : mix(haze, below, -up);
}

std::vector<uint8_t> cubeFace(int face) {
    // Directions of the six faces, +X, -X, +Y, -Y, +Z, -Z, with u right and v down.
    return render(kCubeSide, kCubeSide, [face](float u, float v) {
        const float a = u * 2 - 1, b = v * 2 - 1;
        switch (face) {
        case 0: return skyDirection(1, -b, -a);
        case 1: return skyDirection(-1, -b, a);
        case 2: return skyDirection(a, 1, b);
        case 3: return skyDirection(a, -1, -b);
        case 4: return skyDirection(a, -b, 1);
        default: return skyDirection(-a, -b, -1);
        }
    });
}

struct Output {
    const char* file;
    std::function<std::vector<uint8_t>()> make;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_textures <output data dir>\n");
        return 2;
    }
    const fs::path materials = fs::path(argv[1]) / "materials";
    const fs::path extra = materials / "additional textures";
    std::error_code ec;
    fs::create_directories(extra, ec);
    if (ec) {
        std::fprintf(stderr, "gen_textures: cannot create %s\n", extra.string().c_str());
        return 1;
    }
    auto dds = [](uint32_t w, uint32_t h, Shader s, DdsEncoding e, bool mips) {
        return [=] { return gpu::encodeDds(render(w, h, s), w, h, e, mips); };
    };
    const uint32_t side = kSurfaceSide, o = kOverlaySide;
    const Output outputs[] = {
        {"rock.dds", dds(side, side, rock, DdsEncoding::DXT1, true)},
        {"moss.dds", dds(side, side, moss, DdsEncoding::DXT1, true)},
        {"blend.dds", dds(side, side, blendMask, DdsEncoding::DXT1, true)},
        {"leaves.dds", dds(side, side, leaves, DdsEncoding::DXT5, true)},
        {"rock_normal.dds", dds(side, side, normalBumps, DdsEncoding::DXT1, true)},
        {"grass.tga", [] { return gpu::encodeTga(render(kSurfaceSide, kSurfaceSide, grass), kSurfaceSide, kSurfaceSide); }},
        {"sand.jpg", [] { return gpu::encodeJpg(render(kSurfaceSide, kSurfaceSide, sand), kSurfaceSide, kSurfaceSide, kJpgQuality); }},
        {"default.jpg", [] { return gpu::encodeJpg(render(64, 64, defaultChecker), 64, 64, kJpgQuality); }},
        {"additional textures/overlayMenu_16_9_da.dds", dds(o, o, menuOverlay, DdsEncoding::DXT5, false)},
        {"additional textures/overlayMenu_4_3_da.dds", dds(o, o, menuOverlay, DdsEncoding::DXT5, false)},
        {"additional textures/warning.dds", dds(o, o, warningVignette, DdsEncoding::DXT5, false)},
        {"additional textures/lensFlare1.dds", dds(128, 128, lensFlare, DdsEncoding::DXT5, true)},
        {"additional textures/loadingCirculo.dds", dds(128, 128, spinner, DdsEncoding::DXT5, false)},
        {"additional textures/screenshotDesenfocado_16_9.dds", dds(kStillWidth, kStillHeight, blurredStill(81), DdsEncoding::DXT1, false)},
        {"additional textures/screenshotDesenfocado_4_3.dds", dds(kStillHeight * 2, kStillHeight * 2 * 3 / 4, blurredStill(82), DdsEncoding::DXT1, false)},
        {"additional textures/fmod.dds", dds(256, 128, logoCard({0.9f, 0.9f, 0.9f, 1}), DdsEncoding::DXT5, false)},
        {"additional textures/bullet.dds", dds(256, 128, logoCard({0.95f, 0.55f, 0.15f, 1}), DdsEncoding::DXT5, false)},
        {"additional textures/cal3d.dds", dds(256, 128, logoCard({0.3f, 0.6f, 0.95f, 1}), DdsEncoding::DXT5, false)},
        {"additional textures/tarrowin.dds", dds(256, 128, logoCard({0.6f, 0.9f, 0.4f, 1}), DdsEncoding::DXT5, false)},
        {"additional textures/logo.dds", dds(256, 128, logoCard({0.98f, 0.85f, 0.35f, 1}), DdsEncoding::DXT5, false)},
        {"additional textures/cubemap_fog.dds", [] {
             std::vector<uint8_t> faces[6];
             std::span<const uint8_t> spans[6];
             for (int f = 0; f < 6; ++f) {
                 faces[f] = cubeFace(f);
                 spans[f] = faces[f];
             }
             return gpu::encodeDdsCube(spans, kCubeSide, DdsEncoding::DXT1);
         }},
    };
    int failures = 0;
    for (const Output& out : outputs) {
        const fs::path path = materials / out.file;
        if (!write(path, out.make())) {
            std::fprintf(stderr, "gen_textures: cannot write %s\n", path.string().c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
