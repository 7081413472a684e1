// bench_objects: the per-step update of non-static world objects, the hot
// path of the object model: plain objects, objects with a rigid body, and
// animated objects with root motion. Reports the time per object and step
// and the heap allocations made inside the measured steps (expected 0).

#include "engine/physics/PhysicsManager.h"
#include "engine/physics/ShapeAttributes.h"
#include "gameplay/objects/WorldObject.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

std::atomic<long> gAllocations{0};

using Clock = std::chrono::steady_clock;

constexpr int kObjects = 1000;        // objects per kind
constexpr int kSteps = 600;           // ten seconds of game steps
constexpr int kRounds = 5;            // measurements, best kept
constexpr float kStep = 1.0f / 60.0f; // seconds

// Root motion of a fixed stride, standing in for a playing action.
struct StridingInstance : InstanceSkeletalAnimation {
    StridingInstance() : InstanceSkeletalAnimation(nullptr) { setRootMotion(true); }
    void update(float dt) override { setRootPosition(getRootPosition() + Vector3(0, 0, dt)); }
};

struct Result {
    double nsPerObjectStep;
    long allocations;
};

Result run(std::vector<std::unique_ptr<WorldObject>>& objects)
{
    Result best{1e30, 0};
    for (int round = 0; round < kRounds; ++round) {
        long before = gAllocations.load();
        auto start = Clock::now();
        for (int step = 0; step < kSteps; ++step)
            for (auto& o : objects) {
                o->addMoveDelta({0.001f, 0, 0});
                o->update(kStep);
            }
        auto ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        best.nsPerObjectStep = std::min(best.nsPerObjectStep, ns / (double(kSteps) * objects.size()));
        best.allocations = std::max(best.allocations, gAllocations.load() - before);
    }
    return best;
}

} // namespace

// Counting allocator: every heap allocation of the program passes here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main()
{
    PhysicsManager& physics = PhysicsManager::getInstance();
    physics.reset();

    std::vector<std::unique_ptr<WorldObject>> plain, bodied, animated;
    for (int i = 0; i < kObjects; ++i) {
        plain.push_back(std::make_unique<WorldObject>("prop"));

        auto b = std::make_unique<WorldObject>("prop");
        auto box = std::make_unique<BoxShapeAttributes>();
        box->halfExtents = {0.5f, 0.5f, 0.5f};
        physics.createRigidObject("bench", b.get(), Vector3(float(i) * 2.0f, 0, 0), std::move(box), 0.0f, 2, 1, true,
                                  true);
        b->setCenterOffset({0, -0.5f, 0});
        bodied.push_back(std::move(b));

        auto a = std::make_unique<WorldObject>("prop");
        a->setAnimationInstance(std::make_unique<StridingInstance>());
        animated.push_back(std::move(a));
    }

    const struct {
        const char* name;
        std::vector<std::unique_ptr<WorldObject>>* objects;
    } kinds[] = {{"plain", &plain}, {"rigid body", &bodied}, {"root motion", &animated}};
    std::printf("bench_objects: %d objects per kind, %d steps, best of %d\n", kObjects, kSteps, kRounds);
    for (const auto& k : kinds) {
        Result r = run(*k.objects);
        std::printf("  %-12s %8.1f ns per object and step, %ld allocations in the steps\n", k.name, r.nsPerObjectStep,
                    r.allocations);
    }
    plain.clear();
    bodied.clear();
    animated.clear();
    physics.enable();
    physics.update(kStep); // deletes the handed-back bodies
    return 0;
}
