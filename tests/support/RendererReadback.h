#pragma once
// Helpers shared by the tests that draw the real renderer: the resource
// cache's pending loads run on the test's thread, and a surface's pixels read
// back from the device.

#include "engine/loading/InterfaceTask.h"
#include "platform/gpu/Device.h"
#include "resources/LoadManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// Runs and finishes every load the cache has queued, as the loader thread
// and the main loop would.
inline void runLoadTasks()
{
    LoadManager& cache = LoadManager::getInstance();
    while (auto task = cache.getPendingQueue().pop()) {
        task->run();
        task->finish();
    }
}

// The surface's pixels as 0xAARRGGBB, rows from the top.
inline std::vector<uint32_t> readPixels(gpu::Device& device, gpu::SurfaceHandle surface)
{
    std::vector<uint32_t> pixels;
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(device.readSurface(surface, pixels, w, h));
    return pixels;
}

} // namespace testsupport
