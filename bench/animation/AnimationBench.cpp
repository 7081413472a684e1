// 50 animated instances of the girl's skeleton (the demo set "chica", read
// from the game folder) blending two cycles and an action, their bone
// palettes computed every step: our instance and mixer against Cal3D's
// default mixer driven with the same calls on the same core model, the
// palettes filled by the same plain loop. Prints microseconds per instance
// per step for both and their ratio.
// Usage: bench_animation [anims folder]   (default: the build's game folder)

#include "platform/core/FileSystem.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/BonePalette.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/bone.h>
#include <cal3d/coremodel.h>
#include <cal3d/loader.h>
#include <cal3d/mixer.h>
#include <cal3d/model.h>
#include <cal3d/skeleton.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kInstances = 50;
constexpr int kSteps = 600; // ten seconds of game steps
constexpr int kRounds = 5;  // measurements, best kept
constexpr float kStep = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

float sink = 0.0f; // keeps the palettes alive for the optimiser

void fillPalette(CalModel& model, const std::vector<int>& bones, BonePalette& palette)
{
    std::vector<CalBone*>& all = model.getSkeleton()->getVectorBone();
    int count = int(std::min(bones.size(), size_t(BonePalette::kBones)));
    for (int j = 0; j < count; ++j) {
        CalBone* bone = all[bones[j]];
        const CalMatrix& m = bone->getTransformMatrix();
        const CalVector& t = bone->getTranslationBoneSpace();
        float* out = palette.bone(j);
        const float rows[12] = {m.dxdx, m.dydx, m.dzdx, m.dxdy, m.dydy, m.dzdy, m.dxdz, m.dydz, m.dzdz, t.x, t.y, t.z};
        std::copy(rows, rows + 12, out);
    }
}

// The same schedule on either mixer: two cycles (run and walk) at changing
// weights, an action every second.
template <class Blend, class Act> void schedule(int step, Blend blend, Act act)
{
    float w = 0.5f + 0.5f * float((step / 30) % 2);
    if (step % 30 == 0) {
        blend(0, w);
        blend(1, 1.0f - w);
    }
    if (step % 60 == 0)
        act();
}

double measure(const std::function<void(int)>& step)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        auto start = Clock::now();
        for (int s = 0; s < kSteps; ++s)
            step(s);
        double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        best = std::min(best, us / (double(kSteps) * kInstances));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    std::string anims = argc > 1 ? argv[1] : platform::executableFolder() + "/../game/data/anims";
    CalLoader::setLoadingMode(LOADER_ROTATE_X_AXIS);
    SkeletalAnimation girl("chica");
    std::string base = anims + "/chica/";
    if (!girl.loadSkeleton(base + "chica")) {
        std::fprintf(stderr, "bench_animation: no girl set under %s (build the game first)\n", anims.c_str());
        return 1;
    }
    int run = girl.loadAnimation(base + "run", "run");
    int walk = girl.loadAnimation(base + "chicaWalk", "chicaWalk");
    int action = girl.loadAnimation(base + "JumpIdle", "JumpIdle");
    int meshId = girl.getCoreModel().loadCoreMesh(platform::nativePath(base + "chica.cmf"));
    if (run < 0 || walk < 0 || action < 0 || meshId < 0) {
        std::fprintf(stderr, "bench_animation: the girl set under %s is incomplete\n", anims.c_str());
        return 1;
    }
    girl.buildBonePalettes(meshId);
    const int ids[2] = {run, walk};
    const auto& palettes = girl.getBonePalettes();

    std::vector<std::unique_ptr<InstanceSkeletalAnimation>> ours;
    std::vector<std::unique_ptr<CalModel>> theirs;
    for (int i = 0; i < kInstances; ++i) {
        ours.push_back(std::make_unique<InstanceSkeletalAnimation>(&girl));
        theirs.push_back(std::make_unique<CalModel>(&girl.getCoreModel()));
        // Spread the instances over the cycle, as a crowd would be.
        ours.back()->update(kStep * float(i));
        theirs.back()->update(kStep * float(i));
    }
    BonePalette palette;

    auto ourStep = [&](int s) {
        for (auto& instance : ours) {
            GameMixer& m = instance->getGameMixer();
            schedule(
                s, [&](int c, float w) { m.blendCycle(ids[c], w, 0.2f); },
                [&] { m.executeAction(action, 0.1f, 0.1f); });
            instance->setRootPosition({1, 0, 2});
            instance->update(kStep);
            for (size_t sub = 0; sub < palettes.size(); ++sub)
                instance->computeBonePalette(int(sub), palette);
            sink += palette.values[0];
        }
    };
    auto theirStep = [&](int s) {
        for (auto& model : theirs) {
            CalMixer* m = model->getMixer();
            schedule(
                s, [&](int c, float w) { m->blendCycle(ids[c], w, 0.2f); },
                [&] { m->executeAction(action, 0.1f, 0.1f); });
            model->update(kStep);
            for (const auto& bones : palettes)
                fillPalette(*model, bones, palette);
            sink += palette.values[0];
        }
    };
    // Warm both sides the same way before measuring.
    for (int s = 0; s < 120; ++s) {
        ourStep(s);
        theirStep(s);
    }
    double usOurs = measure(ourStep);
    double usTheirs = measure(theirStep);
    std::printf("animation: %d instances, %zu bones, %zu palettes, %d steps, best of %d\n", kInstances,
                girl.getCoreModel().getCoreSkeleton()->getVectorCoreBone().size(), palettes.size(), kSteps, kRounds);
    std::printf("  game mixer and instance  %.3f us per instance per step\n", usOurs);
    std::printf("  Cal3D default mixer      %.3f us per instance per step\n", usTheirs);
    std::printf("  ratio %.2f (goal: about 1, the default mixer's work plus the root transform)%s\n", usOurs / usTheirs,
                sink == 12345.0f ? " " : "");
    return 0;
}
