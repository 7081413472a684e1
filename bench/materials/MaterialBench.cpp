// bench_materials: `Material::apply` as the draw loop calls it, one material
// change after another over a few variants, against a plain loop that sets
// the same parameters through handles looked up beforehand (the least any
// caller can do), and against setting them by name on every change. Null
// device: only the cost on our side is measured.

#include "platform/gpu/effect/Effect.h"
#include "platform/gpu/effect/EffectCompiler.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChanges = 200000; // material changes per measurement
constexpr int kVariants = 3;     // passes a material is drawn by
constexpr int kRounds = 7;       // interleaved measurements, best kept

// A texture whose handle is fixed at construction. It starts out marked as uploaded, and upload()
// succeeds without touching the context, so no texture data is needed to time the parameter calls.
class StillTexture final : public InterfaceTexture {
public:
    explicit StillTexture(uint32_t id) : handle_{id} { uploaded = true; }
    bool upload(ContextRender*) override { return true; }
    gpu::TextureHandle getTexture() const override { return handle_; }

private:
    gpu::TextureHandle handle_;
};

// The parameters of a rock: diffuse, bump and specular-level channels.
const char* const kParameters = R"FX(
float diffuseAmount_0; texture2D diffuseTex_0;
float bumpAmount_0; texture2D bumpTex_0; float bumpMultSpin_0; float bumpSpin_0;
float specularlevelAmount_0; texture2D specularlevelTex_0;
float4x4 viewProjection;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique t { pass { vertex = vs; fragment = fs; } }
)FX";

// One parameter assignment of the baseline loops. The texture flag picks the field that counts:
// value when true, number when false. The pointer is not owned and refers to a texture local to
// main().
struct Slot {
    bool texture;
    InterfaceTexture* value;
    float number;
    std::string name;
};

// Runs f kRounds times back to back and returns the shortest run in milliseconds. The minimum is
// kept because interruptions by the system can only lengthen a run.
template <class F> double best(F&& f)
{
    double fastest = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        f();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return fastest;
}

} // namespace

int main()
{
    // Declared before the variants, so it is destroyed after the effects created on it.
    ContextRender context;
    std::string error;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null, &error)) {
        std::fprintf(stderr, "bench_materials: no device: %s\n", error.c_str());
        return 1;
    }
    gpu::EffectCompileOutput compiled = gpu::compileEffect(kParameters, {}, "rock.fx");
    if (compiled.result != gpu::EffectResult::Ok) {
        std::fprintf(stderr, "bench_materials: %s\n", compiled.errors.c_str());
        return 1;
    }
    // All variants are built from the same compiled blob, so a parameter name that exists in one
    // exists in the others.
    std::vector<std::unique_ptr<InstanceShader>> variants;
    for (int i = 0; i < kVariants; ++i) {
        variants.push_back(std::make_unique<InstanceShader>(nullptr, ShaderDefineList{}, "t", compiled.blob));
        variants.back()->createEffect(&context);
    }

    // These must outlive the material's use and the slots, which refer to them by plain pointer.
    // The ids differ, so each channel sets a different handle.
    StillTexture diffuse(1), bump(2), specular(3);
    Material rock("defaultShader", "defaultShader");
    std::vector<Slot> slots;
    // Fills the material and the baseline's slot list from the same property, so that both sides
    // set the same values. The slots are read back from p's own lists, textures first and then
    // floats, rather than from the arguments. The prefix "bump" gives the texture parameter
    // "bumpTex_0", which has to match the effect source above.
    auto channel = [&](int number, const char* prefix, InterfaceTexture* texture,
                       std::vector<std::pair<const char*, float>> extra) {
        MaterialProperty p(prefix, 1.0f);
        p.addTexture(texture, 0, std::string(prefix) + "Tex_0");
        for (auto& [name, value] : extra)
            p.addFloat(value, name);
        rock.setProperty(number, p);
        for (const auto& t : p.textures)
            slots.push_back({true, t.texture, 0, t.parameter});
        for (const auto& f : p.floats)
            slots.push_back({false, nullptr, f.value, f.parameter});
    };
    channel(kChannelDiffuse, "diffuse", &diffuse, {});
    channel(kChannelSpecularLevel, "specularlevel", &specular, {});
    channel(kChannelBump, "bump", &bump, {{"bumpMultSpin_0", 2.0f}, {"bumpSpin_0", 0.5f}});

    // The baseline's handles, looked up once per variant.
    std::vector<std::vector<int32_t>> handles(kVariants);
    // handles[v][k] belongs to slots[k], so the slot list must be complete and keep its order from
    // here on.
    for (int v = 0; v < kVariants; ++v)
        for (const Slot& s : slots)
            handles[v].push_back(variants[v]->getEffect()->findParameter(s.name));

    // Cycling through the variants (0, 1, 2, 0, ...) makes each change go to a different effect
    // than the one before.
    auto ours = [&] {
        for (int i = 0; i < kChanges; ++i)
            rock.apply(variants[i % kVariants].get());
    };
    auto raw = [&] {
        for (int i = 0; i < kChanges; ++i) {
            const int v = i % kVariants;
            gpu::Effect* effect = variants[v]->getEffect();
            for (size_t k = 0; k < slots.size(); ++k) {
                const Slot& s = slots[k];
                if (s.texture)
                    effect->setTexture(handles[v][k], s.value->getTexture());
                else
                    effect->setFloat(handles[v][k], s.number);
            }
        }
    };
    auto byName = [&] {
        for (int i = 0; i < kChanges; ++i) {
            InstanceShader& variant = *variants[i % kVariants];
            for (const Slot& s : slots) {
                if (s.texture)
                    variant.setTexture(s.name, s.value);
                else
                    variant.setFloat(s.name, s.number);
            }
        }
    };
    ours();
    raw();
    byName(); // warm all three
    double oursMs = 1e30, rawMs = 1e30, nameMs = 1e30;
    // Alternating the three loops keeps a slow spell of the machine from falling on just one of
    // them. Each loop gets 3 x 7 = 21 timed runs, and the fastest counts.
    for (int round = 0; round < 3; ++round) {
        oursMs = std::min(oursMs, best(ours));
        rawMs = std::min(rawMs, best(raw));
        nameMs = std::min(nameMs, best(byName));
    }
    // Turns the milliseconds of a whole run into nanoseconds per change: 1e6 / 200000 = 5, so a
    // run of 40 ms is 200 ns per change.
    const double perChange = 1e6 / kChanges;
    std::printf("material apply, %zu slots, %d variants, %d changes\n", slots.size(), kVariants, kChanges);
    std::printf("  apply:            %8.1f ns per change\n", oursMs * perChange);
    std::printf("  by handle (raw):  %8.1f ns per change\n", rawMs * perChange);
    std::printf("  by name:          %8.1f ns per change\n", nameMs * perChange);
    std::printf("  ratio apply / raw: %.2f (goal: within 1.5 of the handle loop; the issue sets no figure)\n",
                oursMs / rawMs);
    // The ratio is only reported: the exit code is 0 whatever it is, and 1 only when the device or
    // the effect could not be made.
    return 0;
}
