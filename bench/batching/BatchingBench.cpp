// 5,000 static props of 20 kinds scattered over a section, drawn from a
// camera that sees about half of them, on the null device. Our side goes
// through a section render node: the props are placed and batched once,
// then every frame each batch culls its members against the frustum, fills
// its instance stream and draws its record's entries (one instanced draw per
// batch). The baseline draws the same props one by one, as a plain loop
// would: a sphere test per prop, and for each visible prop its world matrix
// set and one draw, the mesh bound only when the kind changes. Both walk
// the same entries and are warmed alike; the recorded device calls are
// cleared outside the timed frames. Prints the CPU time per frame of both
// and the ratio (goal: at most 0.5).
//
// Usage: bench_batching [frames]   (default 300)

#include "engine/loading/InterfaceTask.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Random.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/device/ShaderVariantKey.h"
#include "render/frame/Frustum.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "tests/support/BoxMesh.h"

#include <algorithm>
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

constexpr int kProps = 5000;
constexpr int kKinds = 20;
constexpr float kSpread = 1000.0f; // the props stand in a square this wide
constexpr int kRounds = 7;         // best of

using Clock = std::chrono::steady_clock;

using testsupport::BoxMesh;

class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }

    std::vector<RenderObject*> records;
    LightMap lights;
    Box box{{-kSpread, -10, -kSpread}, {kSpread, 10, kSpread}};
};

float randomIn(float low, float high) { return low + (high - low) * float(engineRand()) / 32767.0f; }

void drawEntry(const RenderEntry& entry, ContextRender& context)
{
    entry.mesh->bind(&context);
    if (entry.subset < 0)
        entry.mesh->drawAll(&context);
    else
        entry.mesh->drawSubset(uint32_t(entry.subset), &context);
    entry.mesh->resetStreamFrequencies(&context);
}

bool inView(const RenderObject& record)
{
    BoundingSphere sphere;
    return !record.getWorldSphere(sphere) || Frustum::getInstance().testSphere(sphere) != Frustum::kOutside;
}

struct FrameResult {
    double ms = 0;      // per frame
    uint64_t draws = 0; // per frame
    uint64_t instances = 0;
};

// One round of frames: the mean CPU time of a frame and its draws.
template <class Frame> FrameResult round(int frames, gpu::NullDevice& device, Frame frame)
{
    double total = 0;
    uint64_t draws = 0, instances = 0;
    for (int f = 0; f < frames; ++f) {
        device.clearCalls();
        const auto start = Clock::now();
        frame();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (const gpu::NullCall& call : device.calls())
            if (call.op == gpu::NullOp::DrawIndexed) {
                ++draws;
                instances += call.instances;
            }
    }
    return {total / frames, draws / uint64_t(frames), instances / uint64_t(frames)};
}

// Rounds of both sides in turn, so that both meet the same load of the
// machine; the best round of each after one that warms.
template <class A, class B>
void compare(int frames, gpu::NullDevice& device, A a, B b, FrameResult& bestA, FrameResult& bestB)
{
    bestA.ms = bestB.ms = 1e30;
    for (int r = 0; r <= kRounds; ++r) {
        const FrameResult ra = round(frames, device, a);
        const FrameResult rb = round(frames, device, b);
        if (r > 0 && ra.ms < bestA.ms)
            bestA = ra;
        if (r > 0 && rb.ms < bestB.ms)
            bestB = rb;
    }
}

const char* kEffect = R"FX(
float4x4 viewProjection;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(1); } }
technique defaultShader { pass { vertex = vs; fragment = fs; } }
)FX";

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    ContextRender context;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, 64, 64, false}, gpu::Backend::Null)) {
        std::fprintf(stderr, "bench_batching: no null device\n");
        return 1;
    }
    auto& device = *static_cast<gpu::NullDevice*>(context.getDevice());

    // The props' effect, loaded through its task; the material of each kind.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("nimbrels_bench_batching_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string effectPath = (dir / "def.fx").string();
    if (!platform::writeFileAtomic(effectPath, kEffect)) {
        std::fprintf(stderr, "bench_batching: can not write %s\n", effectPath.c_str());
        return 1;
    }
    LoadManager& cache = LoadManager::getInstance();
    Shader* effect = cache.getShader(nullptr, "defaultShader", effectPath);
    effect->addUseMap(techniqueUseName("defaultShader"));
    effect->addUseMap("USE_");
    while (auto task = cache.getPendingQueue().pop()) {
        task->run();
        task->finish();
    }
    std::vector<std::unique_ptr<BoxMesh>> meshes;
    std::vector<Material*> materials;
    for (int k = 0; k < kKinds; ++k) {
        const float size = 0.5f + 0.1f * float(k);
        meshes.push_back(std::make_unique<BoxMesh>("prop" + std::to_string(k), 1,
                                                   Box{Vector3(-1, -1, -1) * size, Vector3(1, 1, 1) * size}));
        materials.push_back(cache.addMaterial("prop" + std::to_string(k),
                                              std::make_unique<Material>("defaultShader", "defaultShader")));
    }

    // The props, kind after kind, scattered and turned.
    std::deque<Matrix> places;
    std::vector<std::unique_ptr<RenderObject>> props;
    Section section;
    for (int i = 0; i < kProps; ++i) {
        const int kind = i % kKinds;
        places.push_back(matrixMultiply(
            matrixRotationY(randomIn(0, kTwoPi)),
            matrixTranslation(randomIn(-kSpread / 2, kSpread / 2), 0, randomIn(-kSpread / 2, kSpread / 2))));
        auto record = std::make_unique<RenderObject>();
        record->setMesh(meshes[size_t(kind)].get());
        record->setWorldMatrix(&places.back());
        record->setMaterial(RenderObject::kDefaultShaderName, "", materials[size_t(kind)], 0, "");
        props.push_back(std::move(record));
    }
    std::vector<RenderObject*> byKind;
    for (int kind = 0; kind < kKinds; ++kind)
        for (int i = kind; i < kProps; i += kKinds)
            byKind.push_back(props[size_t(i)].get());
    section.records = byKind;

    NodeSceneRenderNimbrel node(section);
    int waiting = 0;
    for (int step = 0; step < 10; ++step)
        if ((waiting = node.processPending(&context)) == 0)
            break;
    if (waiting != 0 || node.getBatches().size() != size_t(kKinds)) {
        std::fprintf(stderr, "bench_batching: the node did not settle (%d waiting, %zu batches)\n", waiting,
                     node.getBatches().size());
        return 1;
    }

    // The camera stands inside the section and looks along it.
    Frustum& frustum = Frustum::getInstance();
    frustum.setProjection(75.0f * kPi / 180.0f, 16.0f / 9.0f, 0.1f, 3950.0f);
    frustum.setView({0, 30, -kSpread * 0.15f}, {0, 0, kSpread}, {0, 1, 0});

    const gpu::ProgramHandle program = device.createProgram({"", "", {}}, nullptr);
    const int worldAt = device.uniformLocation(program, "world");

    const auto throughNode = [&] {
        for (const auto& batch : node.getBatches()) {
            bool empty = true;
            batch->updateCulled(&context, true, empty);
            if (empty)
                continue;
            for (const RenderEntry& entry : batch->getRecord().getPassList(kPassOpaque))
                drawEntry(entry, context);
        }
        for (const RenderObject* record : node.getObjects())
            if (record->isVisible() && inView(*record))
                for (const RenderEntry& entry : record->getPassList(kPassOpaque))
                    drawEntry(entry, context);
    };
    const auto oneByOne = [&] {
        const Mesh* bound = nullptr;
        for (const RenderObject* record : byKind) {
            if (!record->isVisible() || !inView(*record))
                continue;
            device.setUniform(program, worldAt, gpu::UniformType::Mat4, 1, record->getWorldMatrix()->data());
            for (const RenderEntry& entry : record->getPassList(kPassOpaque)) {
                if (entry.mesh != bound) {
                    entry.mesh->bind(&context);
                    bound = entry.mesh;
                }
                if (entry.subset < 0)
                    entry.mesh->drawAll(&context);
                else
                    entry.mesh->drawSubset(uint32_t(entry.subset), &context);
            }
        }
    };
    FrameResult batched, single;
    compare(frames, device, throughNode, oneByOne, batched, single);

    std::printf("bench_batching: %d props of %d kinds, %d frames, best of %d\n", kProps, kKinds, frames, kRounds);
    std::printf("  through the node (cull, fill, instanced draws): %8.4f ms/frame, %4llu draws of %llu instances\n",
                batched.ms, (unsigned long long)batched.draws, (unsigned long long)batched.instances);
    std::printf("  one by one (cull, matrix, draw):               %8.4f ms/frame, %4llu draws\n", single.ms,
                (unsigned long long)single.draws);
    std::printf("  ratio node / one by one: %.3f (goal: at most 0.5)\n", batched.ms / single.ms);

    device.releaseProgram(program);
    cache.clear();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
