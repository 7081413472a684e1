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
//
// Then the demo's emitter set at once: the demo's particle types (the names,
// kinds and pools of its type files, drawn with the bench's quad) and its
// emitter template files, with what a busy moment of the demo runs: the
// lights' and wisps' halos, the girl's two trails, three air currents with
// their helix ribbons, rings, lines and dust, clouds, fireflies,
// butterflies, a flock, storm clouds, the guides, two shots' smoke and a
// field of grass. After ten warm seconds, the CPU time of one step of the
// registry's update plus every batch's instance fill, against the plain loop
// and one memcpy over the same number of records.
//
// Both parts measure alike: every side runs once untimed, then the sides
// take turns over many short rounds (the order reversed every other
// round), each timed in this thread's CPU time, with the recording
// device's call log emptied before each run; the ratio printed beside the
// goal is the median of the rounds' own ratios (neighbours in time share
// the machine's state), with their spread and the best against the best.
//
// Usage: bench_particles [core|demo]   (one part alone; both by default)

#include "engine/loading/FileBuffer.h"
#include "engine/loading/TaskQueue.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "particles/BasicParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/EmitterWorld.h"
#include "particles/HelixParticleEmitter.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleRenderManager.h"
#include "particles/ParticleTypes.h"
#include "particles/ThreadParticleEmitter.h"
#include "particles/VegetationParticleEmitter.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/Shader.h"
#include "resources/LoadManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/animation/XMLImporterSplines.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kTypes = 5;
constexpr int kEmittersPerType = 4;
constexpr unsigned kRecordsPerType = 20000;
constexpr unsigned kRecordsPerEmitter = kRecordsPerType / kEmittersPerType;
constexpr unsigned kParticles = kTypes * kRecordsPerType;
constexpr int kFrames = 10; // frames per round (about ten milliseconds)
constexpr int kRounds = 61; // rounds of turns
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

double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The sides of a measure take turns: one untimed warm run of each, then
// rounds in which every side runs once (the order reversed every other
// round, so none always follows the same neighbour), each timed in the CPU
// time of this thread (time lost to other processes is not counted).
struct Sides {
    std::vector<std::function<void()>> runs;
    std::vector<std::vector<double>> ms; // per side, per round
    std::function<void()> beforeEach;    // untimed, before every run

    size_t add(std::function<void()> run)
    {
        runs.push_back(std::move(run));
        ms.emplace_back();
        return runs.size() - 1;
    }
    void measure(int rounds)
    {
        for (auto& run : runs) {
            if (beforeEach)
                beforeEach();
            run();
        }
        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < runs.size(); ++k) {
                const size_t i = round % 2 ? runs.size() - 1 - k : k;
                if (beforeEach)
                    beforeEach();
                const double start = threadMs();
                runs[i]();
                ms[i].push_back(threadMs() - start);
            }
        }
    }
    double best(size_t side) const { return *std::min_element(ms[side].begin(), ms[side].end()); }
    double median(size_t side) const { return middle(ms[side]); }
    // The ratio of two sides round by round (neighbours in time share the
    // machine's state); their median, least and greatest.
    struct Ratio {
        double median, least, greatest;
    };
    Ratio ratio(size_t a, size_t b) const
    {
        std::vector<double> r;
        for (size_t i = 0; i < ms[a].size(); ++i)
            r.push_back(ms[a][i] / ms[b][i]);
        return {middle(r), *std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end())};
    }
    static double middle(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
};

// Every owner stands at the origin; the ground is a flat island at y = 0.
class FlatWorld : public EmitterWorld {
public:
    bool getOwnerFrame(const InterfaceWorldObject&, EmitterOwnerFrame& frame) override
    {
        frame = EmitterOwnerFrame();
        return true;
    }
    bool findObjectPosition(const std::string&, Vector3& position) override
    {
        position = {0, 300, 0};
        return true;
    }
    bool castRay(const Vector3& from, const Vector3& to, Vector3& hit, int32_t& group) override
    {
        if (to.y >= from.y)
            return false;
        hit = {from.x, 0, from.z};
        group = 2; // island
        return true;
    }
};

constexpr double kDemoGoal = 1.5;
constexpr int kDemoWarmSteps = 600;
constexpr int kDemoSteps = 120;

// The demo's types: name, kind and pool, as its type files give them.
struct DemoType {
    const char* name;
    std::unique_ptr<InterfaceParticleType> (*make)(const ParticleTypeSettings&);
    int records;
};
template <class T> std::unique_ptr<InterfaceParticleType> makeType(const ParticleTypeSettings& s)
{
    return std::make_unique<T>(s);
}
const DemoType kDemoTypes[] = {
    {"basicHumo", makeType<BasicParticleType>, 3000},
    {"basicBrillo", makeType<BasicParticleType>, 2000},
    {"helicalViento", makeType<HelicalParticleType>, 1500},
    {"clouds", makeType<CloudsParticleType>, 400},
    {"birdsPajaro", makeType<BirdsParticleType>, 100},
    {"helixparticulaBrisa", makeType<HelixParticleType>, 4000},
    {"threadParticlesparticulaEstelaPlaneo", makeType<ThreadParticleType>, 400},
    {"vegHierba", makeType<VegetationParticleType>, 2000},
    {"basicLuz", makeType<BasicParticleType>, 2000},
    {"fFly", makeType<FFlyParticleType>, 300},
    {"butterFly", makeType<ButterFlyParticleType>, 100},
    {"basicCanon", makeType<BasicParticleType>, 500},
};

// An emitter of the template, sized by its own count and started.
InterfaceParticleEmitter* running(const std::string& name, const Vector3& at)
{
    InterfaceParticleEmitter* e = ParticleManager::getInstance()->createEmitter(name, 0, false);
    if (!e) {
        std::fprintf(stderr, "bench_particles: the demo has no emitter template %s\n", name.c_str());
        return nullptr;
    }
    e->setPosition(at);
    e->computeNumParticles();
    e->start();
    return e;
}

int demoSet(ContextRender& context, Shader* shader, Mesh& quad, Material& material)
{
    ParticleManager& particles = *ParticleManager::getInstance();
    ParticleRenderManager& batches = *ParticleRenderManager::getInstance();
    FlatWorld world;
    EmitterWorld* previousWorld = EmitterWorld::get();
    EmitterWorld::set(&world);
    for (const DemoType& t : kDemoTypes) {
        ParticleTypeSettings settings;
        settings.numParticles = t.records;
        settings.mesh = &quad;
        settings.shader = shader;
        settings.material = &material;
        settings.technique = "drift";
        particles.addType(t.make(settings), t.name);
    }
    batches.buildPendingTypes(&context);
    const std::string data = std::string(NIMBRELS_SOURCE_DIR) + "/data/";
    XMLImporterParticlesEmitter templates(particles);
    for (const char* file : XMLImporterParticlesEmitter::kEmitterFiles) {
        std::string name(file);
        name = data + "particles/" + name.substr(name.rfind('\\') + 1);
        if (!templates.parseFile(name)) {
            std::fprintf(stderr, "bench_particles: can not read %s\n", name.c_str());
            return 1;
        }
    }
    XMLImporterSplines splines;
    splines.parseFile(data + "spline.xml");

    // A busy moment of the demo.
    for (const char* light : {"luz1", "luz5", "luz5"})
        for (const char* part : {"_anillos", "_flare1", "_flare2", "_glow"})
            if (auto* e = dynamic_cast<BasicParticleEmitter*>(running(std::string(light) + part, {3, 2, 1}))) {
                e->setSizeFactor(1.5f);
                e->setColorTint(1, 0.9f, 0.7f);
            }
    std::vector<ThreadParticleEmitter*> trails;
    for (float side : {0.01f, -0.01f}) {
        auto* e = dynamic_cast<ThreadParticleEmitter*>(
            particles.createEmitter("threadParticlesparticulaEstelaPlaneo", 200, true));
        if (!e)
            return 1;
        e->setOffsets(side, -0.1f);
        e->start();
        trails.push_back(e);
    }
    InterfaceWorldObject girl;
    for (ThreadParticleEmitter* e : trails)
        e->owner = &girl;
    for (int current = 0; current < 3; ++current) {
        auto* helix = dynamic_cast<HelixParticleEmitter*>(particles.createEmitter("helixparticulaBrisa", 0, false));
        if (!helix)
            return 1;
        helix->setOwner(&girl);
        helix->setHeight(8);
        helix->setHelixCount(32);
        helix->allocateParticles(1280);
        helix->stop();
        helix->start();
        const Vector3 at(float(current) * 20, 0, 0);
        for (const char* name : {"aros", "liniasCorriente", "polvo"})
            running(name, at);
    }
    for (int i = 0; i < 3; ++i)
        if (auto* clouds = dynamic_cast<CloudsParticleEmitter*>(running("nubesCercanas", {float(i) * 40, 30, 0}))) {
            clouds->setRadius(40);
            clouds->setSizeScale(2);
        }
    for (const char* name : {"fFly", "fFly", "butterFly", "butterFly", "pajaros", "nubarrones", "nubarrones2",
                             "nubarrones3", "thisway1", "thisWay2", "canonBalaRastroHumo1", "canonBalaRastroHumo1",
                             "canonBalaRastroHumo2", "canonBalaRastroHumo2", "vientoEnCaraLineas"})
        running(name, {5, 3, 5});
    if (auto* grass = dynamic_cast<VegetationParticleEmitter*>(particles.createEmitter("vegHierba", 300, false))) {
        grass->createInstances();
        grass->scatter(300, {0, 5, 0}, 25, 1, -1, -1);
        grass->start();
    }

    int frame = 0;
    auto step = [&] {
        const float a = float(frame++) * kStep;
        for (ThreadParticleEmitter* e : trails)
            e->setPosition({std::cos(a) * 10, 5, std::sin(a) * 10});
        particles.update(kStep);
        for (const AtomParticleRender& batch : batches.getNormal())
            batch.mesh->fillInstances(uint32_t(batch.type->getUsedParticles()), uint32_t(batch.type->getStride()));
    };
    for (int i = 0; i < kDemoWarmSteps; ++i)
        step();

    size_t records = 0, bytes = 0;
    for (const AtomParticleRender& batch : batches.getNormal()) {
        records += size_t(batch.type->getUsedParticles());
        bytes += size_t(batch.type->getUsedParticles()) * size_t(batch.type->getStride());
    }
    std::vector<BasicParticle> plain(records);
    std::vector<char> uploads[2] = {std::vector<char>(bytes), std::vector<char>(bytes)};
    const size_t copied = std::min(bytes, plain.size() * sizeof(BasicParticle));
    auto plainSteps = [&](int buffers) {
        for (int i = 0; i < kDemoSteps; ++i) {
            for (BasicParticle& r : plain) {
                r.position += r.velocity * kStep;
                r.lifeLeft -= kStep;
            }
            std::memcpy(uploads[i % buffers].data(), plain.data(), copied);
        }
    };
    auto baseline = [&] { plainSteps(1); };
    auto twoBuffers = [&] { plainSteps(2); };
    auto ours = [&] {
        for (int i = 0; i < kDemoSteps; ++i)
            step();
    };
    auto updateOnly = [&] {
        for (int i = 0; i < kDemoSteps; ++i)
            particles.update(kStep);
    };
    Sides sides;
    // The recording device's log of calls is emptied between runs, so that
    // its growth is never timed.
    sides.beforeEach = [&] { static_cast<gpu::NullDevice*>(context.getDevice())->clearCalls(); };
    const size_t oursSide = sides.add(ours);
    const size_t baseSide = sides.add(baseline);
    const size_t twoSide = sides.add(twoBuffers);
    const size_t updateSide = sides.add(updateOnly);
    sides.measure(kRounds);
    const double perStep = 1000.0 / kDemoSteps;
    std::printf("demo emitter set: %zu live emitters, %zu records in use in %zu batches (%zu bytes a fill); "
                "%d rounds of %d steps a side, taken in turns\n",
                particles.liveCount(), records, batches.getNormal().size(), bytes, kRounds, kDemoSteps);
    std::printf("  update + instance fills: %7.1f us per step (median; best %.1f; the update alone %.1f)\n",
                sides.median(oursSide) * perStep, sides.best(oursSide) * perStep, sides.median(updateSide) * perStep);
    std::printf("  plain loop + memcpy:     %7.1f us per step (median; best %.1f)\n", sides.median(baseSide) * perStep,
                sides.best(baseSide) * perStep);
    std::printf("  plain loop + memcpy into two buffers in turn: %7.1f us per step (median)\n",
                sides.median(twoSide) * perStep);
    const Sides::Ratio ratio = sides.ratio(oursSide, baseSide);
    std::printf("  ratio: %.2f (goal: at most %.1f), the median of the rounds' ratios (%.2f to %.2f); "
                "best against best %.2f; against two buffers in turn %.2f\n",
                ratio.median, kDemoGoal, ratio.least, ratio.greatest, sides.best(oursSide) / sides.best(baseSide),
                sides.ratio(oursSide, twoSide).median);

    particles.clear();
    SplineManager::getInstance().clear();
    EmitterWorld::set(previousWorld);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // "core" or "demo" runs that part alone (for profiling); both by default.
    const std::string part = argc > 1 ? argv[1] : "";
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

    if (part == "demo") {
        particles.clear();
        const int demo = demoSet(context, shader, quad, material);
        batches.setLoadManager(nullptr);
        std::filesystem::remove_all(folder);
        return demo;
    }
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

    Sides sides;
    // The recording device's log of calls is emptied between runs, so that
    // its growth is never timed.
    sides.beforeEach = [&] { static_cast<gpu::NullDevice*>(context.getDevice())->clearCalls(); };
    const size_t oursSide = sides.add(ours);
    const size_t baseSide = sides.add(baseline);
    const size_t twoSide = sides.add(twoBuffers);
    sides.measure(kRounds);
    const double perParticle = 1e6 / (double(kFrames) * kParticles);
    std::printf("particles: %u live in %d emitters over %d types, update + instance fill per frame; "
                "%d rounds of %d frames a side, taken in turns\n",
                kParticles, kTypes * kEmittersPerType, kTypes, kRounds, kFrames);
    std::printf("  registry and batches: %6.2f ns per particle (median; best %.2f)\n",
                sides.median(oursSide) * perParticle, sides.best(oursSide) * perParticle);
    std::printf("  plain loop + memcpy:  %6.2f ns per particle (median; best %.2f)\n",
                sides.median(baseSide) * perParticle, sides.best(baseSide) * perParticle);
    std::printf("  plain loop + memcpy into two buffers in turn: %6.2f ns per particle (median)\n",
                sides.median(twoSide) * perParticle);
    const Sides::Ratio ratio = sides.ratio(oursSide, baseSide);
    std::printf("  ratio: %.2f (goal: at most %.1f), the median of the rounds' ratios (%.2f to %.2f); "
                "best against best %.2f; against two buffers in turn %.2f\n",
                ratio.median, kGoal, ratio.least, ratio.greatest, sides.best(oursSide) / sides.best(baseSide),
                sides.ratio(oursSide, twoSide).median);

    particles.clear();
    const int demo = part == "core" ? 0 : demoSet(context, shader, quad, material);
    batches.setLoadManager(nullptr);
    std::filesystem::remove_all(folder);
    return demo;
}
