// bench_effects: (1) cold start, every demo variant compiled, against warm
// start, every variant from the ".precompiled" files; (2) per-frame parameter
// setting by name on a variant against setting the same uniforms by cached
// location straight on the device, with the names as literals and as
// std::string built each frame (every lookup then hashes the name). Runs on the GL device (SDL offscreen when
// headless), or on the null device when GL cannot open.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/TaskQueue.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/effect/Effect.h"
#include "platform/math/Math3D.h"
#include "render/device/EffectBuilder.h"
#include "render/device/InstanceShader.h"
#include "render/device/Shader.h"
#include "resources/XMLImporterShaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 2000;        // parameter rounds per measurement
constexpr int kObjectsPerFrame = 50; // entries drawn with one variant per frame
constexpr int kRounds = 7;           // interleaved measurements, best kept
constexpr size_t kNameRing = 4096;   // built names in use at once: far more than the name cache holds

// Builds effects on the device it was given and ignores the context argument, so the bench needs
// no ContextRender. The device is borrowed and must outlive the builder.
class DeviceBuilder : public EffectBuilder {
public:
    explicit DeviceBuilder(gpu::Device* d) : device(d) { }
    std::unique_ptr<gpu::Effect> create(ContextRender*, const uint8_t* blob, size_t length, std::string& error) override
    {
        return gpu::Effect::create(device, blob, length, &error);
    }
    gpu::Device* device;
};

// One variant to ask for: the name the manager knows the shader by, the technique inside it, and
// the defines that select the variant.
struct Request {
    const char* shader;
    const char* technique;
    ShaderDefineList defines;
};

// The list is built on the first call and shared after that, so the cold and the warm load ask for
// the same nine variants in the same order.
const std::vector<Request>& demoRequests()
{
    static const std::vector<Request> requests = {
        {"lastPass", "lastPassTechnique", {}},
        {"lastPass", "loadingtechnique", {}},
        {"lastPass", "loadingbackGroundTechnique", {}},
        {"lastPass", "LineTechnique", {}},
        {"lastPass", "basicTechnique", {}},
        {"defaultShader", "defaultShader", {{"HAS_NORMALS", "1"}}},
        {"defaultShader", "defaultShader", {{"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
        {"defaultShader", "defaultShader", {{"USE_SKINNING", "1"}, {"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}},
        {"defaultShader",
         "defaultShader",
         {{"USE_INSTANCE", "1"},
          {"HAS_NORMALS", "1"},
          {"DIFFUSEMAP_0_MAP", "1"},
          {"NUM_TEX_COORD", "2"},
          {"LIGHTMAP_0_MAP", "1"}}},
    };
    return requests;
}

// Loads the effect list from `folder` and makes every demo variant; returns ms.
double loadAll(const std::filesystem::path& folder, int& made)
{
    // Queues and manager are new on each call, so a second call finds no shader kept by the first
    // one's manager and has to go back to the folder.
    TaskQueue pending, finished;
    LoadManager manager(pending, finished);
    LoaderCounter owner;
    // The time covers reading the list, running the load tasks and making the variants. Building
    // the manager comes before it, and the locals are destroyed only after the return value has
    // been worked out.
    auto start = Clock::now();
    XMLImporterShaders reader(manager, &owner);
    reader.parseFile((folder / "shaders.xml").string());
    // No loader thread runs here: each task is run and finished on this thread, one after the
    // other. Variants can be asked for only after this loop, since the shaders have to be loaded
    // first.
    while (auto task = pending.pop()) {
        task->run();
        task->finish();
    }
    made = 0;
    for (const Request& r : demoRequests()) {
        Shader* shader = manager.findShader(r.shader);
        InstanceShader* variant = nullptr;
        // A shader that is missing or did not load leaves the variant null. It is then not
        // counted, so a result below nine shows that a time covers less work than it should.
        if (shader && shader->isLoaded())
            shader->getInstanceShaderWithDefines(nullptr, r.defines, variant, r.technique);
        made += variant != nullptr;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

// Runs the start-up comparison, then the parameter comparison. The goal in the output is only
// printed: a ratio above it still ends with status 0.
int main()
{
    // With no video driver chosen and no display to open, SDL is told to use its offscreen driver.
    // This has to come before the device is created, because SDL reads the variable when its video
    // part starts.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    gpu::DeviceWindow window;
    window.width = 640;
    window.height = 360;
    std::unique_ptr<gpu::Device> device = gpu::createDevice(gpu::Backend::GL, window, &error);
    const char* backend = "GL";
    // The null device keeps the bench usable without GL. Its times leave out the driver's work, so
    // each result line carries the backend's name.
    if (!device) {
        std::printf("GL device unavailable (%s); using the null device\n", error.c_str());
        device = gpu::createDevice(gpu::Backend::Null, window, &error);
        backend = "null";
    }
    DeviceBuilder builder(device.get());
    // The builder is a local registered by pointer, and it has to be in place before the first
    // variant is made.
    setEffectBuilder(&builder);

    // ---- cold against warm start ------------------------------------------------
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nimbrels_bench_effects_" + std::to_string(getpid()));
    // A folder left by an earlier run with the same process id could still hold cache files, which
    // would turn the cold start into a warm one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Anything the loads write in their folder stays out of the source tree. Without the recursive
    // option only the files directly in the folder are copied, not what lies in subfolders.
    std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", dir / "shaders");
    int madeCold = 0, madeWarm = 0;
    // The order matters: the cold load is the one that leaves the cache files the warm load reads.
    // The two times compare fairly only when both counts are equal.
    double cold = loadAll(dir / "shaders", madeCold);
    double warm = loadAll(dir / "shaders", madeWarm);
    std::printf("[%s] cold start: %d variants in %.1f ms; warm start (cache files): %d variants in %.1f ms; "
                "cold/warm = %.2f\n",
                backend, madeCold, cold, madeWarm, warm, warm > 0 ? cold / warm : 0.0);

    // ---- parameters by name against cached locations ---------------------------------
    {
        // A third load, not timed, provides the variant to measure. Its manager stays in scope for
        // as long as the variant is used.
        TaskQueue pending, finished;
        LoadManager manager(pending, finished);
        LoaderCounter owner;
        XMLImporterShaders reader(manager, &owner);
        reader.parseFile((dir / "shaders" / "shaders.xml").string());
        while (auto task = pending.pop()) {
            task->run();
            task->finish();
        }
        InstanceShader* variant = nullptr;
        manager.findShader("defaultShader")
            ->getInstanceShaderWithDefines(nullptr, {{"HAS_NORMALS", "1"}, {"DIFFUSEMAP_0_MAP", "1"}}, variant,
                                           "defaultShader");
        if (!variant) {
            std::printf("no variant to measure\n");
            return 1;
        }
        Matrix model = matrixTranslation(1, 2, 3), view = matrixRotationY(0.3f), viewProjection;
        float alpha = 0.5f, zfar = 500.0f;
        const float one = 1.0f;

        // The same uniforms straight on the device, locations looked up once,
        // on a program of the same stages.
        const gpu::EffectDesc& desc = variant->getEffect()->desc();
        // The first pass of the first technique names its stages by index. Taking the GLSL and the
        // vertex inputs from those stages gives the plain program the same shader code as the
        // variant.
        const gpu::PassDesc& pass = desc.techniques[0].passes[0];
        gpu::ProgramDesc programDesc;
        programDesc.vertexSource = desc.stages[pass.vertexStage].glsl;
        programDesc.fragmentSource = desc.stages[pass.fragmentStage].glsl;
        for (const gpu::VertexInputDesc& in : desc.stages[pass.vertexStage].inputs)
            programDesc.inputs.push_back({in.name, in.usage, in.usageIndex});
        gpu::ProgramHandle program = device->createProgram(programDesc, &error);
        int lViewProjection = device->uniformLocation(program, "viewProjection");
        int lView = device->uniformLocation(program, "view");
        int lZfar = device->uniformLocation(program, "zfar");
        int lModel = device->uniformLocation(program, "model");
        int lAlpha = device->uniformLocation(program, "alpha");
        int lAmount = device->uniformLocation(program, "diffuseAmount_0");

        // The pass is opened before the clock starts and closed after it stops, so only the sets
        // and the commits are timed.
        auto runByName = [&]() {
            unsigned passes = 0;
            variant->begin(&passes);
            variant->beginPass(0);
            auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) {
                variant->setMatrix("viewProjection", viewProjection);
                variant->setMatrix("view", view);
                variant->setFloat("zfar", zfar);
                for (int o = 0; o < kObjectsPerFrame; ++o) {
                    // The matrix differs from one object to the next, so a setter that skipped
                    // unchanged values would still have work here. The two floats stay the same
                    // throughout.
                    model.m[3][0] = float(o);
                    variant->setMatrix("model", model);
                    variant->setFloat("alpha", alpha);
                    variant->setFloat("diffuseAmount_0", one);
                    // One commit per object, as a draw for each would need. Its cost is part of
                    // the by-name figure; the by-location loop has no counterpart, since its sets
                    // go straight to the device.
                    variant->commitChanges();
                }
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            variant->endPass();
            variant->end();
            return ms;
        };
        // The names as std::string built every frame, each set's name in a
        // string of its own (as names made among other allocations land at
        // new addresses): the name cache misses, every lookup hashes.
        std::vector<std::string> ring(kNameRing);
        size_t next = 0;
        // The reference stays good until the ring comes round to its slot again. A frame uses 3 +
        // 3 * 50 = 153 names, so 4096 slots last about 26 frames.
        auto built = [&](const char* text) -> const std::string& {
            std::string& s = ring[next];
            next = (next + 1) % kNameRing;
            s.assign(text);
            return s;
        };
        // The same loop as runByName, except that copying each name into its string falls inside
        // the timed part too. The figure is therefore the lookup plus that copy.
        auto runByBuiltName = [&]() {
            unsigned passes = 0;
            variant->begin(&passes);
            variant->beginPass(0);
            auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) {
                variant->setMatrix(built("viewProjection"), viewProjection);
                variant->setMatrix(built("view"), view);
                variant->setFloat(built("zfar"), zfar);
                for (int o = 0; o < kObjectsPerFrame; ++o) {
                    model.m[3][0] = float(o);
                    variant->setMatrix(built("model"), model);
                    variant->setFloat(built("alpha"), alpha);
                    variant->setFloat(built("diffuseAmount_0"), one);
                    variant->commitChanges();
                }
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            variant->endPass();
            variant->end();
            return ms;
        };
        // The program is set once, outside the clock, as the pass is in the other two loops.
        auto runByLocation = [&]() {
            device->setProgram(program);
            auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f) {
                device->setUniform(program, lViewProjection, gpu::UniformType::Mat4, 1, &viewProjection.m[0][0]);
                device->setUniform(program, lView, gpu::UniformType::Mat4, 1, &view.m[0][0]);
                device->setUniform(program, lZfar, gpu::UniformType::Float, 1, &zfar);
                for (int o = 0; o < kObjectsPerFrame; ++o) {
                    model.m[3][0] = float(o);
                    device->setUniform(program, lModel, gpu::UniformType::Mat4, 1, &model.m[0][0]);
                    device->setUniform(program, lAlpha, gpu::UniformType::Float, 1, &alpha);
                    device->setUniform(program, lAmount, gpu::UniformType::Float, 1, &one);
                }
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            // Clears the current program, so the next by-name round does not start with this one
            // set and it is not in use when it is released.
            device->setProgram({});
            return ms;
        };
        // Interleaved rounds, best of each: the machine may be busy.
        double byName = 1e30, byBuiltName = 1e30, byLocation = 1e30;
        // These results are dropped; first-use costs such as filling the ring's strings fall here
        // and not in a measured round.
        runByName(); // warm every side once
        runByBuiltName();
        runByLocation();
        for (int round = 0; round < kRounds; ++round) {
            // Other load on the machine can only add time, so the smallest round is the closest to
            // the real cost.
            byName = std::min(byName, runByName());
            byBuiltName = std::min(byBuiltName, runByBuiltName());
            byLocation = std::min(byLocation, runByLocation());
        }
        device->releaseProgram(program);
        // Three sets per frame and three per object: 2000 * 153 = 306,000. Milliseconds times 1e6
        // are nanoseconds, so a round of 30.6 ms comes to 100 ns per set.
        double sets = double(kFrames) * (3 + 3 * kObjectsPerFrame);
        std::printf("[%s] parameters by name: %.1f ns per set; by cached location: %.1f ns per set; "
                    "ratio %.2f (goal <= 1.5)\n",
                    backend, byName * 1e6 / sets, byLocation * 1e6 / sets, byLocation > 0 ? byName / byLocation : 0.0);
        std::printf("[%s] names built as std::string each frame (hashed): %.1f ns per set; ratio to cached "
                    "location %.2f\n",
                    backend, byBuiltName * 1e6 / sets, byLocation > 0 ? byBuiltName / byLocation : 0.0);
    }
    // Clears the registered pointer before the builder it points to goes out of scope.
    setEffectBuilder(nullptr);
    std::filesystem::remove_all(dir);
    return 0;
}
