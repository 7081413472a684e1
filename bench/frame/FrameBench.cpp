// bench_frame: the deferred frame after the geometry buffer, drawn by the
// game's renderer with the game's own effects and light-volume mesh: the
// glow and god-ray buffers, the blur, the shadows mix, eight light volumes,
// the final mix, the composition with the bloom and one screen effect, the
// last pass and the present, at 1280x720 and 1920x1080.
//
// On the recording device: CPU time per frame and per pass of the renderer,
// against a plain loop that makes the same device calls (recorded from one
// frame, every uniform location resolved once before timing); prints the
// ratio beside its goal (at most 1.3 for the whole frame). On GL offscreen:
// milliseconds per pass (the device finished after each), no goal.
//
// Usage: bench_frame [frames]   (default 100). GL runs with
// SDL_VIDEODRIVER=offscreen.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/MeshWriter.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/RenderLight.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/ShaderRequest.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/RenderConfig.h"
#include "tools/MeshShapes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The lights stand in a grid of four by two, laid out in runOn.
constexpr int kLights = 8;
constexpr int kRounds = 5; // best of, after one that warms

// A loading screen that is finished from the start: nothing waits for upload and each drawing step
// reports itself done, so the renderer's start-up has nothing to wait for here.
class DoneLoading : public RenderLoading {
public:
    DoneLoading(uint32_t w, uint32_t h) : RenderLoading(w, h, nullptr) { }
    unsigned uploadPending() override { return 0; }
    bool drawLogos() override { return true; }
    bool drawLoading() override { return true; }
    bool drawFadeOut() override { return true; }
};

// A light with fixed colour, radii and intensity; the lights of the scene differ in position
// alone. getColor returns a reference to a member, so a light has to outlive whoever holds that
// colour.
class BenchLight : public RenderLight {
public:
    explicit BenchLight(Vector3 p) : position_(p) { }
    Vector3 getPosition() const override { return position_; }
    const Vector3& getColor() const override { return color_; }
    float getRadiusFull() const override { return 2.0f; }
    float getRadiusEnd() const override { return 6.0f; }
    float getIntensity() const override { return 1.5f; }

private:
    Vector3 position_;
    Vector3 color_{1.0f, 0.8f, 0.6f};
};

// A screen effect of the post chain: one quad copying the picture with the
// last-pass technique.
class CopyEffect : public Effect {
public:
    // Takes the address of the variant pointer, not the pointer itself. The variable starts null
    // and its address also goes to the ShaderRequest, so render must look through it on every call
    // to see the current value.
    explicit CopyEffect(InstanceShader* const* variant) : variant_(variant) { }
    void render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float w, float h) override
    {
        InstanceShader* v = *variant_;
        unsigned passes = 0;
        // With no variant yet, or when begin refuses, the effect draws nothing, and end is not
        // called for a begin that failed.
        if (!v || !v->begin(&passes))
            return;
        for (unsigned p = 0; p < passes; ++p) {
            v->beginPass(p);
            v->setMatrix("viewProjection", viewProjection);
            v->setTexture("diffuseTexture", source);
            // Parameters set after beginPass are committed before the quad is drawn, so the draw
            // sees this pass's matrix and texture.
            v->commitChanges();
            ContextRender::drawScreenQuad(-1, -1, 1, 1, uint32_t(w), uint32_t(h));
            v->endPass();
        }
        v->end();
    }

private:
    InstanceShader* const* variant_;
};

// Does the loader's work on the calling thread until the queue is empty. The queue is asked again
// after each task, so a task that puts another one there has it run in the same call.
void runTasks()
{
    LoadManager& cache = LoadManager::getInstance();
    while (auto task = cache.getPendingQueue().pop()) {
        task->run();
        task->finish();
    }
}

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// One recorded frame, replayed as raw device calls.
struct Replay {
    struct Call {
        gpu::NullCall call;
        // Filled for SetUniform calls; the other kinds keep -1 and never read it.
        int location = -1;
    };
    std::vector<Call> calls;
    std::map<uint32_t, uint32_t> rtsOfSurface; // begin: target surface -> its render-to-surface

    // Has to be given the device that made the record, because the program ids and uniform
    // locations belong to it. Looking the names up here keeps that cost out of the timed run.
    void build(gpu::NullDevice& device)
    {
        calls.clear();
        for (const gpu::NullCall& c : device.calls()) {
            // The call is copied, name and bytes included, since the device's own record is
            // cleared again before and during the timing.
            Call out{c};
            if (c.op == gpu::NullOp::SetUniform)
                out.location = device.uniformLocation(gpu::ProgramHandle{c.id}, c.name);
            calls.push_back(std::move(out));
        }
    }
    // Issues the calls in recorded order. Textures get a default sampler and render states a
    // default state in place of recorded ones, so the replay stands for the number and kind of
    // calls and not for the picture.
    void run(gpu::Device& d, const std::vector<QuadVertex>& quad) const
    {
        const gpu::SamplerState sampler{};
        const gpu::RenderState state{};
        for (const Call& entry : calls) {
            const gpu::NullCall& c = entry.call;
            switch (c.op) {
            case gpu::NullOp::BeginScene: d.beginScene(); break;
            case gpu::NullOp::EndScene: d.endScene(); break;
            case gpu::NullOp::Present: d.present(); break;
            case gpu::NullOp::BeginRenderToSurface:
                // For this kind the record keeps the render-to-surface in id and the surface in
                // index.
                d.beginRenderToSurface(gpu::RenderToSurfaceHandle{c.id}, gpu::SurfaceHandle{c.index});
                break;
            case gpu::NullOp::EndRenderToSurface: d.endRenderToSurface(gpu::RenderToSurfaceHandle{c.id}); break;
            case gpu::NullOp::SetRenderTarget: d.setRenderTarget(c.index, gpu::SurfaceHandle{c.id}); break;
            case gpu::NullOp::SetDepthStencil: d.setDepthStencil(gpu::SurfaceHandle{c.id}); break;
            case gpu::NullOp::Clear: d.clear(c.a, c.b, c.z, c.c); break;
            case gpu::NullOp::SetProgram: d.setProgram(gpu::ProgramHandle{c.id}); break;
            case gpu::NullOp::SetUniform:
                d.setUniform(gpu::ProgramHandle{c.id}, entry.location, gpu::UniformType(c.a), c.b, c.bytes.data());
                break;
            case gpu::NullOp::SetTexture: d.setTexture(c.index, gpu::TextureHandle{c.id}, sampler); break;
            case gpu::NullOp::SetRenderState: d.setRenderState(state); break;
            case gpu::NullOp::SetDeclaration: d.setVertexDeclaration(gpu::DeclarationHandle{c.id}); break;
            case gpu::NullOp::SetStreamSource: d.setStreamSource(c.index, gpu::BufferHandle{c.id}, c.a); break;
            case gpu::NullOp::SetStreamFrequency: d.setStreamFrequency(c.index, c.a); break;
            case gpu::NullOp::SetIndices: d.setIndices(gpu::BufferHandle{c.id}); break;
            case gpu::NullOp::DrawUP:
                // Four vertices in a strip make the two triangles of a screen quad. The vertices
                // come from the caller, so every such draw in the replay uses the same quad.
                d.drawPrimitiveUP(gpu::Primitive::TriangleStrip, 2, quad.data(), sizeof(QuadVertex));
                break;
            case gpu::NullOp::DrawIndexed:
                d.drawIndexedPrimitive(gpu::Primitive::TriangleList, 0, 0, c.c, c.a, c.b);
                break;
            case gpu::NullOp::Draw: d.drawPrimitive(gpu::Primitive::TriangleList, c.a, c.b); break;
            default: break;
            }
        }
    }
};

// Runs one backend at one size in a temporary folder. It changes state of the whole process
// (current folder, sleep function, configuration, load manager) and puts it back or clears it at
// the end, so runs can follow each other. A ratio over the goal is printed but does not make the
// result false.
bool runOn(gpu::Backend backend, const char* label, uint32_t width, uint32_t height, int frames)
{
    // The process id keeps two benchmarks running at once out of each other's folder; the removal
    // below clears what an earlier process with the same id may have left.
    const fs::path folder = fs::temp_directory_path() / ("nimbrels_bench_frame_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data" / "meshes");
    // Without the recursive option this copies the files lying directly in the shader folder, not
    // the contents of its subfolders.
    fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", folder / "data" / "shaders");
    {
        std::vector<char> bytes;
        if (!encodeMeshFile(meshgen::toFileContent(meshgen::sphere(1.0f, 16, 8, false, true), 1), bytes))
            return false;
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before anything loads it.
        std::ofstream(folder / "data" / "meshes" / "lightSphere.mesh", std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    const fs::path back = fs::current_path();
    // The shader list is opened by a relative path below, so the current folder must be the
    // temporary one before any loading starts.
    fs::current_path(folder);
    // Waits made through this hook return at once; passing nullptr at the end takes the hook away
    // again.
    FileBuffer::setSleepFunction([](uint32_t) {});
    bool ok = true;
    {
        ContextRender context;
        std::string error;
        if (!context.createDevice(gpu::DeviceWindow{nullptr, width, height, false}, backend, &error)) {
            std::printf("%s: no device (%s)\n", label, error.c_str());
            ok = backend != gpu::Backend::Null; // GL may be missing on a machine without Mesa
        } else {
            ConfigValues::getInstance().clear();
            testsupport::setRenderConfig();
            XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
            shaders.parseFile(".\\data\\shaders\\shaders.xml");
            runTasks();
            releaseScreenTargets();
            RenderNimbrel render(width, height, std::make_unique<DoneLoading>(width, height));
            render.init(&context);
            InstanceShader* copyVariant = nullptr;
            render.addShaderRequest(std::make_unique<ShaderRequest>("lastPass", "lastPassTechnique", &copyVariant));
            // At most ten turns of asking what is pending and running the queued tasks, so a load
            // that never completes cannot hang the benchmark.
            for (int i = 0; i < 10 && render.uploadPending() > 0; ++i)
                runTasks();
            // Goes straight to the frame state instead of playing through the start-up ones.
            render.changeState("render");
            CameraView camera(75.0f, width, height, 0.1f, 3950.0f, {0, 3, 12}, {0, 1, 0}, {0, 1, 0});
            render.setCamera(&camera);
            std::vector<std::unique_ptr<BenchLight>> lights;
            for (int i = 0; i < kLights; ++i) {
                // Column i % 4 gives x from -4.5 to 4.5 and row i / 4, an integer division, gives
                // z of -2 or 2. Light 5 is in column 1 of row 1, so it stands at (-1.5, 1, 2).
                lights.push_back(
                    std::make_unique<BenchLight>(Vector3(float(i % 4) * 3 - 4.5f, 1, float(i / 4) * 4 - 2)));
                render.getNearSet().lights.push_back(lights.back().get());
            }
            auto post = std::make_unique<CopyEffect>(&copyVariant);
            // The plain pointer is taken before the effect is moved into the renderer, because
            // activateEffect needs it afterwards.
            Effect* effect = post.get();
            render.addEffect("copy", std::move(post));
            render.activateEffect(effect);

            gpu::Device& device = *context.getDevice();
            const bool gl = backend == gpu::Backend::GL;
            std::vector<std::pair<std::string, double>> passes; // name, summed microseconds
            Clock::time_point mark;
            // Charges to each pass the time since the previous report, or since the start of the
            // frame for the first one. Rows keep the order in which passes were first seen, which
            // is the order they are printed in.
            render.setPassObserver([&](const char* pass) {
                // GL may queue work and return early; finishing the device first makes the clock
                // include the work of this pass.
                if (gl)
                    device.finish();
                const Clock::time_point now = Clock::now();
                auto it = std::find_if(passes.begin(), passes.end(), [&](auto& p) { return p.first == pass; });
                // The first sighting adds a row with no time. That loses nothing, because it
                // happens in the warm frames, whose sums are zeroed before timing.
                if (it == passes.end())
                    passes.emplace_back(pass, 0.0);
                else
                    it->second += microseconds(now - mark);
                mark = now;
            });
            auto* recording = gl ? nullptr : static_cast<gpu::NullDevice*>(&device);
            auto frame = [&] {
                if (recording)
                    recording->clearCalls(); // the record of one frame, not of the whole run
                // Restarts the pass clock, so the first pass is not charged with what happened
                // between two frames.
                mark = Clock::now();
                render.render();
            };
            // A quarter of the timed count plus one: 26 for 100 frames, and still one when a
            // single frame is asked for.
            for (int i = 0; i < frames / 4 + 1; ++i)
                frame(); // warm
            for (auto& p : passes)
                p.second = 0;
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < frames; ++i)
                frame();
            const double perFrame = microseconds(Clock::now() - start) / frames;

            std::printf("%s %ux%u: %.1f us per frame (%s)\n", label, width, height, perFrame,
                        gl ? "device finished after each pass" : "CPU");
            for (const auto& [name, us] : passes)
                std::printf("  %-14s %9.1f us\n", name.c_str(), us / frames);

            if (!gl) {
                // The observer goes before the comparison, since its clock reads and lookups would
                // count against the renderer alone.
                render.setPassObserver(nullptr);
                auto* null = static_cast<gpu::NullDevice*>(&device);
                // Cleared right before a single render, so the record that replay.build reads
                // holds exactly one frame.
                null->clearCalls();
                render.render();
                Replay replay;
                replay.build(*null);
                std::vector<QuadVertex> quad(4);
                buildScreenQuad(-1, -1, 1, 1, width, height, device.caps().halfTexel, quad.data());
                double ours = 1e300, plain = 1e300;
                // Six rounds run and round 0 is dropped. Each side keeps its own lowest time, so
                // the two numbers in the ratio may come from different rounds.
                for (int round = 0; round < kRounds + 1; ++round) {
                    null->clearCalls();
                    Clock::time_point t0 = Clock::now();
                    for (int i = 0; i < frames; ++i) {
                        render.render();
                        // Clearing the record is inside the timed loop on both sides, so both pay
                        // for it and the record never grows past one frame.
                        null->clearCalls();
                    }
                    const double a = microseconds(Clock::now() - t0) / frames;
                    t0 = Clock::now();
                    for (int i = 0; i < frames; ++i) {
                        replay.run(device, quad);
                        null->clearCalls();
                    }
                    const double b = microseconds(Clock::now() - t0) / frames;
                    if (round > 0) {
                        ours = std::min(ours, a);
                        plain = std::min(plain, b);
                    }
                }
                const double ratio = ours / plain;
                std::printf("  whole frame: renderer %.1f us, plain loop of the same %zu calls %.1f us: ratio %.2f "
                            "(goal <= 1.3) %s\n",
                            ours, replay.calls.size(), plain, ratio, ratio <= 1.3 ? "ok" : "OVER");
            }
            // The observer refers to passes and mark, which end with this block before the
            // renderer does.
            render.setPassObserver(nullptr);
        }
        // The cache and the screen targets are emptied while the context, and so its device, still
        // exists.
        LoadManager::getInstance().clear();
        releaseScreenTargets();
    }
    ConfigValues::getInstance().clear();
    FileBuffer::setSleepFunction(nullptr);
    fs::current_path(back);
    fs::remove_all(folder);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number reads as 0 and is raised to one frame, which also keeps the
    // divisions by frames valid.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    bool ok = true;
    // runOn stands before the && so that every size is run even after a failure.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1280, 720}, {1920, 1080}})
        ok = runOn(gpu::Backend::Null, "the recording device", w, h, frames) && ok;
    // A tenth of the frames, at least one: 100 becomes 10 and 5 becomes 1.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{1280, 720}, {1920, 1080}})
        ok = runOn(gpu::Backend::GL, "GL", w, h, std::max(1, frames / 10)) && ok;
    return ok ? 0 : 1;
}
