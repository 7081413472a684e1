// bench_render: the cost of Render::drawRenderList, the loop every geometry
// pass of the frame runs. 2,000 entries sorted into 20 runs of 100 (one
// variant each, one pass; 10 materials and 50 meshes, sorted by material
// then mesh inside a run; 10% skinned; 4 parameters of the record's own)
// are drawn through the renderer, against a hand-written loop that makes
// the same device calls with every parameter handle resolved once before
// timing. Both are warmed alike and measured in turns; prints the CPU ns
// per entry of both and the ratio: on the recording device (goal: at most
// 1.2), then on GL offscreen (no goal: the software rasteriser's own work
// weighs in).
//
// Usage: bench_render [frames]   (default 200). GL runs with
// SDL_VIDEODRIVER=offscreen.

#include "engine/loading/InterfaceTask.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/device/ShaderVariantKey.h"
#include "render/frame/CameraView.h"
#include "render/frame/Render.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "scene/animation/BonePalette.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "tests/support/BoxMesh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times one sorted list of entries through two loops that share device, scene and camera, so what
// differs between the times is the renderer's own overhead. main calls runOn once per backend;
// runOn has build fill a Scene, resolves one Handles per variant, then lets round time the two
// loops alternately. The order of Scene::variants ties it together: sort keys and handles both
// index by it. The exit code tells whether the scenes could be set up, not whether the goal was
// met.
constexpr int kEntries = 2000;
// Must divide kEntries evenly. With 30, a run would be 66 entries and the last record's variant
// 1999 / 66 = 30, one past the end of the variants.
constexpr int kVariants = 20; // runs of kEntries / kVariants
constexpr int kMaterials = 10;
constexpr int kMeshes = 50;
constexpr int kSkinnedEvery = 10; // one record in ten
// The effect's p0 to p3 and the four initial values in build are written out by hand, so a change
// here has to be made there too.
constexpr int kObjectParameters = 4;
constexpr int kRounds = 7; // best of, after one that warms

using Clock = std::chrono::steady_clock;
using testsupport::BoxMesh;

// The bench hands its finished list straight to drawRenderList, so the hooks that would create
// scene nodes or register objects do nothing.
class BenchRender : public Render {
public:
    BenchRender() : Render(64, 64) { }
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection&) override { return nullptr; }
    void addRenderObject(RenderObject*) override { }
    void removeRenderObject(RenderObject*) override { }
};

// "t3", "p2": a letter and a number, built without temporaries.
std::string numbered(char letter, int n)
{
    std::string out(1, letter);
    out.append(std::to_string(n));
    return out;
}

// All techniques share one vertex and one fragment shader and differ by name alone. GL may drop a
// uniform that no shader reads, or cut an array down to the highest index used, so the vertex
// shader reads p0 to p3 and bones[215], the last element.
std::string effectSource()
{
    std::string s = R"FX(
float4x4 viewProjection;
float4x4 model;
float4 bones[216];
float p0;
float p1;
float p2;
float p3;
float diffuseAmount_0;
vertex vs {
    in vec3 p : POSITION;
    void main()
    {
        vec3 q = p * (1.0 + p0 + p1 + p2 + p3) + bones[0].xyz + bones[215].xyz;
        gl_Position = viewProjection * model * vec4(q, 1);
    }
}
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(diffuseAmount_0); } }
)FX";
    for (int v = 0; v < kVariants; ++v) {
        s.append("technique ").append(numbered('t', v)).append(" { pass { vertex = vs; fragment = fs; } }\n");
    }
    return s;
}

// The handles a hand-written loop resolves once per variant.
struct Handles {
    ShaderParameterHandle viewProjection, model, bones;
    // Slot k belongs to the parameter "p" + k, the order in which build adds them to a record;
    // drawByHand pairs the two by index.
    std::array<ShaderParameterHandle, kObjectParameters> objects;
};

struct Result {
    double ns = 1e30; // per entry, best round
};

// Owns what the list's raw pointers refer to, apart from the variants, which come from the effect.
// It therefore has to be gone before runOn clears the LoadManager.
struct Scene {
    std::vector<std::unique_ptr<BoxMesh>> meshes;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<InstanceShader*> variants;
    // Records keep pointers to elements of places and values while both still grow. A deque's
    // push_back leaves elements where they are; a vector would move them and leave those pointers
    // dangling.
    std::deque<Matrix> places;
    std::deque<std::array<float, kObjectParameters>> values;
    std::vector<std::unique_ptr<RenderObject>> records;
    std::unique_ptr<InstanceSkeletalAnimation> skeleton;
    RenderEntryList list;
};

// Returns false when the effect file, a variant or a mesh upload fails; the scene is then partly
// filled and the caller drops it undrawn.
bool build(Scene& scene, ContextRender& context, const std::filesystem::path& dir)
{
    const std::string path = (dir / "bench.fx").string();
    if (!platform::writeFileAtomic(path, effectSource()))
        return false;
    LoadManager& cache = LoadManager::getInstance();
    Shader* effect = cache.getShader(nullptr, "bench", path);
    // Every technique is entered in the use map before the queue below is drained, so a task that
    // reads the map finds all 20.
    for (int v = 0; v < kVariants; ++v)
        effect->addUseMap(techniqueUseName(numbered('t', v)));
    // Runs the pending loads on this thread until the queue yields nothing, because the variants
    // are asked for right after.
    while (auto task = cache.getPendingQueue().pop()) {
        task->run();
        task->finish();
    }
    for (int v = 0; v < kVariants; ++v) {
        // Starts null so that a lookup that sets nothing is caught by the check below.
        InstanceShader* variant = nullptr;
        effect->getInstanceShader(&context, variant, numbered('t', v));
        if (!variant || !variant->ensureEffect(&context))
            return false;
        scene.variants.push_back(variant);
    }
    for (int m = 0; m < kMeshes; ++m) {
        scene.meshes.push_back(std::make_unique<BoxMesh>(numbered('m', m)));
        if (!scene.meshes.back()->upload(&context))
            return false;
    }
    for (int m = 0; m < kMaterials; ++m) {
        scene.materials.push_back(std::make_unique<Material>("bench", "t0"));
        scene.materials.back()->setProperty(kChannelDiffuse, MaterialProperty("diffuse", 0.1f * float(m)));
    }
    // One skeleton serves all 200 skinned records; the hand-written loop still computes and
    // uploads the palette for each of them.
    scene.skeleton = std::make_unique<InstanceSkeletalAnimation>(nullptr);

    // Sorting goes by index rather than by pointer, so the order doesn't depend on where the heap
    // put the objects.
    struct Key {
        int variant, material, mesh, record;
    };
    std::vector<Key> keys;
    for (int i = 0; i < kEntries; ++i) {
        auto record = std::make_unique<RenderObject>();
        // A grid 40 wide and 50 deep: record 85 stands at x 5, z 2.
        scene.places.push_back(matrixTranslation(float(i % 40), 0, float(i / 40)));
        record->setWorldMatrix(&scene.places.back());
        scene.values.push_back({0.01f * float(i), 0.02f, 0.03f, 0.04f});
        for (int k = 0; k < kObjectParameters; ++k)
            record->addShaderParameter(
                ShaderParameter{kShaderParamFloat, &scene.values.back()[size_t(k)], numbered('p', k)});
        // A multiple of ten also gets material 0 below, and no other record does, so the ten
        // skinned entries of each run sort to its front.
        if (i % kSkinnedEvery == 0)
            record->setSkinning(scene.skeleton.get());
        scene.records.push_back(std::move(record));
        // Records 23 and 73 both get variant 0, material 1 and mesh 49: i and i + 50 agree within
        // a run. Sorted, a run of 100 thus has 10 materials with 5 meshes each, every mesh drawn
        // twice in a row, which makes 10 material changes and 50 mesh binds.
        keys.push_back({i / (kEntries / kVariants), (i * 7) % kMaterials, (i * 13) % kMeshes, i});
    }
    // std::sort may swap the two entries whose keys are equal; they share variant, material, mesh
    // and skinning, so the state changes stay the same.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.variant != b.variant)
            return a.variant < b.variant;
        if (a.material != b.material)
            return a.material < b.material;
        return a.mesh < b.mesh;
    });
    for (const Key& k : keys) {
        RenderObject* record = scene.records[size_t(k.record)].get();
        RenderEntry e;
        e.renderObject = record;
        e.material = scene.materials[size_t(k.material)].get();
        e.mesh = scene.meshes[size_t(k.mesh)].get();
        e.variant = scene.variants[size_t(k.variant)];
        e.subset = -1;
        e.visibleFlag = record->getVisibleFlag();
        scene.list.push_back(e);
    }
    return true;
}

// The same device work as Render::drawRenderList without callbacks, by hand.
void drawByHand(const RenderEntryList& list, ContextRender& context, const CameraView& camera,
                const std::vector<Handles>& handles, const std::vector<InstanceShader*>& variants)
{
    BonePalette& palette = Render::getBonePalette();
    InstanceShader* current = nullptr;
    const Handles* h = nullptr;
    const Material* material = nullptr;
    Mesh* mesh = nullptr;
    for (const RenderEntry& e : list) {
        if (e.variant != current) {
            if (current) {
                current->endPass();
                current->end();
            }
            if (mesh)
                mesh->resetStreamFrequencies(&context);
            // Forgetting mesh and material makes the first entry of the new variant bind and apply
            // again. A material is applied to a given variant, so the new one hasn't received it
            // yet.
            mesh = nullptr;
            material = nullptr;
            current = e.variant;
            // The linear search runs only on a variant change, 20 times a frame. A variant absent
            // from the vector would index past the handles.
            h = &handles[size_t(std::find(variants.begin(), variants.end(), current) - variants.begin())];
            unsigned passes = 0;
            current->begin(&passes);
            current->beginPass(0);
            current->setMatrix(h->viewProjection, camera.getViewProjection());
        }
        const RenderObject& record = *e.renderObject;
        current->setMatrix(h->model, *record.getWorldMatrix());
        const std::vector<ShaderParameter>& own = record.getShaderParameters();
        // Relies on build: floats only, added in the order p0 to p3, and no more of them than the
        // handle array holds.
        for (size_t k = 0; k < own.size(); ++k)
            current->setFloat(h->objects[k], *static_cast<const float*>(own[k].value));
        if (e.material != material) {
            e.material->apply(current);
            material = e.material;
        }
        if (e.mesh != mesh) {
            if (mesh)
                mesh->resetStreamFrequencies(&context);
            e.mesh->bind(&context);
            mesh = e.mesh;
        }
        if (InstanceSkeletalAnimation* skinning = record.getSkinning()) {
            // The palette is one buffer shared with the renderer, so it is uploaded before the
            // next skinned record overwrites it.
            skinning->computeBonePalette(0, palette);
            current->setFloatArray(h->bones, palette.values, unsigned(BonePalette::kFloats));
        }
        current->commitChanges();
        mesh->drawAll(&context);
    }
    // Closes the last variant's pass, which no later change of variant would end. After an empty
    // list both pointers are null and nothing is called.
    if (current) {
        current->endPass();
        current->end();
    }
    if (mesh)
        mesh->resetStreamFrequencies(&context);
}

// Frames of one side; the mean CPU ns per entry of the round.
template <class Frame> double round(int frames, gpu::NullDevice* recorder, Frame frame)
{
    double total = 0;
    for (int f = 0; f < frames; ++f) {
        // Dropping the last frame's recorded calls keeps the record from growing over the round;
        // it happens before the clock starts, so it isn't timed.
        if (recorder)
            recorder->clearCalls();
        const auto start = Clock::now();
        frame();
        total += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    // 200 frames taking 40,000,000 ns in total give 200,000 ns a frame and 100 ns an entry. frames
    // must not be zero; main sees to that.
    return total / double(frames) / double(kEntries);
}

bool runOn(gpu::Backend backend, const char* name, int frames, bool withGoal)
{
    ContextRender context;
    std::string error;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, 256, 256, false}, backend, &error)) {
        std::printf("bench_render: no %s device (%s): skipped\n", name, error.c_str());
        // A missing GL device counts as a skip, a missing recording device as a failure.
        return backend != gpu::Backend::Null;
    }
    ContextRender::setCurrentContext(&context);
    // The cast holds for the Null backend alone; for others the pointer stays null and round has
    // nothing to clear.
    gpu::NullDevice* recorder =
        backend == gpu::Backend::Null ? static_cast<gpu::NullDevice*>(context.getDevice()) : nullptr;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (std::string("nimbrels_bench_render_")
                                                      .append(std::to_string(::getpid()))
                                                      .append(name[0] == 'G' ? "_gl" : "_null"));
    std::filesystem::create_directories(dir);

    bool ok = false;
    {
        // This scope destroys the scene and the renderer before the LoadManager is cleared and
        // while the context still exists.
        Scene scene;
        if (build(scene, context, dir)) {
            ok = true;
            BenchRender render;
            render.init(&context);
            CameraView camera(75.0f, 1280, 720, 0.1f, 3950.0f, {20, 30, -20}, {20, 0, 25}, {0, 1, 0});
            std::vector<Handles> handles;
            for (InstanceShader* v : scene.variants) {
                Handles h{v->getParameter("viewProjection"), v->getParameter("model"), v->getParameter("bones"), {}};
                for (int k = 0; k < kObjectParameters; ++k)
                    h.objects[size_t(k)] = v->getParameter(numbered('p', k));
                handles.push_back(h);
            }
            const auto ours = [&] { render.drawRenderList(scene.list, &context, &camera, {}, {}, nullptr); };
            const auto byHand = [&] { drawByHand(scene.list, context, camera, handles, scene.variants); };
            Result a, b;
            // Round 0 only warms up, so the loop runs eight times and seven count. Alternating the
            // sides spreads a slow spell of the machine over both.
            for (int r = 0; r <= kRounds; ++r) {
                const double ra = round(frames, recorder, ours);
                const double rb = round(frames, recorder, byHand);
                if (backend != gpu::Backend::Null)
                    context.present();
                if (r > 0) {
                    a.ns = std::min(a.ns, ra);
                    b.ns = std::min(b.ns, rb);
                }
            }
            std::printf("bench_render on %s: %d entries, %d variants, %d materials, %d meshes, 1 in %d skinned, "
                        "%d frames, best of %d\n",
                        name, kEntries, kVariants, kMaterials, kMeshes, kSkinnedEvery, frames, kRounds);
            std::printf("  Render::drawRenderList:  %8.1f ns/entry\n", a.ns);
            std::printf("  hand-written loop:       %8.1f ns/entry\n", b.ns);
            if (withGoal)
                std::printf("  ratio: %.3f (goal: at most 1.2)\n", a.ns / b.ns);
            else
                std::printf("  ratio: %.3f\n", a.ns / b.ns);
        } else {
            std::printf("bench_render: the %s scene could not be built\n", name);
        }
    }
    LoadManager::getInstance().clear();
    // With an error code, a failed removal neither throws nor changes the result.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi turns text that is no number into 0, which is raised to 1 frame.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    bool ok = runOn(gpu::Backend::Null, "the recording device", frames, true);
    // runOn stands left of && so that GL runs even after the first backend failed. It gets a tenth
    // of the frames, at least one: 200 becomes 20.
    ok = runOn(gpu::Backend::GL, "GL", std::max(1, frames / 10), false) && ok;
    return ok ? 0 : 1;
}
