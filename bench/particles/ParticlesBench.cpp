// bench_particles: one frame of the particle system with 100,000 live
// particles: 20 emitters of a minimal kind (position += velocity x dt,
// life -= dt) on 5 types of 20,000 records, updated through the registry,
// then each type's used records copied into its instance buffer the way the
// batches do it (null device). The baseline does the same arithmetic over
// one plain vector of the records, then one memcpy of them. Prints
// nanoseconds per particle for both and the ratio beside the goal. The
// instance meshes fill two buffers in turn (the one a frame writes is never
// the one the previous frame's draw reads), so a second baseline copies into
// two buffers in turn as well: it shows how much of the ratio that costs.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleRenderManager.h"
#include "particles/ParticleTypes.h"
#include "platform/core/FileSystem.h"
#include "render/device/ContextRender.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTypes = 5;
constexpr int kEmittersPerType = 4;
constexpr unsigned kRecordsPerType = 20000;
constexpr unsigned kRecordsPerEmitter = kRecordsPerType / kEmittersPerType;
constexpr unsigned kParticles = kTypes * kRecordsPerType;
constexpr int kFrames = 50; // frames per measurement
constexpr int kRounds = 7;  // measurements per side, best kept
constexpr float kStep = 1.0f / 60.0f;
constexpr double kGoal = 1.3;

// The least an emitter kind can do per particle.
class DriftEmitter : public ParticleEmitter<BasicParticle> {
public:
    using ParticleEmitter::ParticleEmitter;

    void update(float dt) override
    {
        BasicParticle* r = records();
        const unsigned n = blockSize();
        for (unsigned k = 0; k < n; ++k) {
            r[k].position += r[k].velocity * dt;
            r[k].lifeLeft -= dt;
        }
    }
    std::unique_ptr<InterfaceParticleEmitter> clone() const override
    {
        return std::make_unique<DriftEmitter>(numParticles_, particleType_);
    }
    void computeNumParticles() override { }
    void start() override
    {
        if (!holdsBlock())
            allocateParticles(numParticles_);
        setActive(true);
    }
    void stop() override { }
    void setPosition(const Vector3&) override { }
    Vector3 getPosition() const override { return {}; }
    void setDirection(const Vector3&) override { }
};

const char* const kEffect = R"FX(
float4x4 viewProjection;
vertex vs { in vec3 corner : POSITION; in vec3 centre : POSITION1; void main() { gl_Position = viewProjection * vec4(corner + centre, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique drift { pass { vertex = vs; fragment = fs; } }
)FX";

template <class F> double bestMs(F&& f)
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
    ContextRender context;
    std::string error;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null, &error)) {
        std::fprintf(stderr, "bench_particles: no device: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_particles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string effectPath = (folder / "drift.fx").string();
    if (!platform::writeFileAtomic(effectPath, kEffect)) {
        std::fprintf(stderr, "bench_particles: can not write %s\n", effectPath.c_str());
        return 1;
    }

    // What a type needs for its batch: a quad, a material, the effect.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    Shader* shader = cache.getShader(nullptr, "drift", effectPath);
    auto source = std::make_unique<FileBuffer>(effectPath, true);
    source->load();
    shader->setSource(std::move(source));
    shader->addUseMap("USE_DRIFT");
    shader->setLoaded();
    std::vector<float> corners(4 * 3, 0.0f);
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    Mesh quad;
    auto vertices = std::make_unique<ArrayBufferGeneric>(corners.data(), 12, 4, kArrayKindVertex, 2);
    vertices->elements.push_back({0, 0, gpu::decltype_::kFloat3, 0, gpu::usage::kPosition, 0});
    quad.addVertexStream(Mesh::kVertexStream, std::move(vertices));
    quad.setIndexStream(std::make_unique<ArrayBufferGeneric>(indices, 2, 6, kArrayKindIndex, 2));
    quad.setLoaded();
    Material material("", "");

    ParticleManager& particles = *ParticleManager::getInstance();
    ParticleRenderManager& batches = *ParticleRenderManager::getInstance();
    batches.setLoadManager(&cache);
    for (int t = 0; t < kTypes; ++t) {
        ParticleTypeSettings settings;
        settings.numParticles = int(kRecordsPerType);
        settings.mesh = &quad;
        settings.shader = shader;
        settings.material = &material;
        settings.technique = "drift";
        const std::string name = "basicDrift" + std::to_string(t);
        particles.addType(std::make_unique<BasicParticleType>(settings), name);
        particles.addEmitterTemplate(new DriftEmitter(kRecordsPerEmitter, name), name);
    }
    batches.buildPendingTypes(&context);
    if (batches.getNormal().size() != size_t(kTypes)) {
        std::fprintf(stderr, "bench_particles: only %zu batches were built\n", batches.getNormal().size());
        return 1;
    }
    for (int t = 0; t < kTypes; ++t)
        for (int e = 0; e < kEmittersPerType; ++e)
            particles.createEmitter("basicDrift" + std::to_string(t), kRecordsPerEmitter, true)->start();

    auto ours = [&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            particles.update(kStep);
            for (const AtomParticleRender& batch : batches.getNormal())
                batch.mesh->fillInstances(uint32_t(batch.type->getUsedParticles()), uint32_t(batch.type->getStride()));
        }
    };

    std::vector<BasicParticle> plain(kParticles);
    std::vector<char> uploads[2] = {std::vector<char>(sizeof(BasicParticle) * kParticles),
                                    std::vector<char>(sizeof(BasicParticle) * kParticles)};
    auto plainFrames = [&](int buffers) {
        for (int frame = 0; frame < kFrames; ++frame) {
            for (BasicParticle& r : plain) {
                r.position += r.velocity * kStep;
                r.lifeLeft -= kStep;
            }
            std::vector<char>& upload = uploads[frame % buffers];
            std::memcpy(upload.data(), plain.data(), upload.size());
        }
    };
    auto baseline = [&] { plainFrames(1); };
    auto twoBuffers = [&] { plainFrames(2); };

    ours();
    baseline();
    twoBuffers(); // warm all three
    double oursMs = 1e30, baseMs = 1e30, twoMs = 1e30;
    for (int round = 0; round < 3; ++round) {
        oursMs = std::min(oursMs, bestMs(ours));
        baseMs = std::min(baseMs, bestMs(baseline));
        twoMs = std::min(twoMs, bestMs(twoBuffers));
    }
    const double perParticle = 1e6 / (double(kFrames) * kParticles);
    std::printf("particles: %u live in %d emitters over %d types, update + instance fill per frame\n", kParticles,
                kTypes * kEmittersPerType, kTypes);
    std::printf("  registry and batches: %6.2f ns per particle\n", oursMs * perParticle);
    std::printf("  plain loop + memcpy:  %6.2f ns per particle\n", baseMs * perParticle);
    std::printf("  plain loop + memcpy into two buffers in turn: %6.2f ns per particle\n", twoMs * perParticle);
    std::printf("  ratio: %.2f (goal: at most %.1f); against two buffers in turn: %.2f\n", oursMs / baseMs, kGoal,
                oursMs / twoMs);

    particles.clear();
    batches.setLoadManager(nullptr);
    std::filesystem::remove_all(folder);
    return 0;
}
