#pragma once
// Benchmark baseline: a scene of looping 3D sources mixed on an OpenAL Soft
// loopback device of its own, driven with bare OpenAL calls (buffers,
// sources, positions, the listener, alcRenderSamplesSOFT): what the sound
// layer does for the same scene, with nothing of ours in between. Only
// platform code includes OpenAL, so the benches reach it through here.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct RawSoundScene {
    std::vector<std::vector<float>> clips; // mono float PCM; source i loops clips[i % clips.size()]
    uint32_t clipRate = 48000;             // Hz, also the device's rate
    int sources = 0;
    float minDistance = 1.0f; // linear roll-off, clamped
    float maxDistance = 100.0f;
    int steps = 0;
    uint32_t framesPerStep = 800; // mixed after each step's updates
    // Per step: every source's position, then the listener's (facing +z, up +y).
    std::function<Vector3(int source, int step)> sourcePosition;
    std::function<Vector3(int step)> listenerPosition;
};

// Sets the scene up (untimed), warms it with `warmSteps` steps, then runs
// `scene.steps` steps and returns their CPU seconds; negative with `error`
// set when no loopback device opens. The context current before the call
// is current again after it.
double rawLoopbackSceneSeconds(const RawSoundScene& scene, int warmSteps, std::string* error);

} // namespace platform
