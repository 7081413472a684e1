#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadsManager.h"
#include "platform/core/MessageSink.h"
#include "render/device/Mesh.h"
#include "render/device/Texture.h"

#include "LoadingTestSupport.h"
#include "MeshFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace loadingtest;

namespace {

// The game's order over the process-wide objects: start the loader, request,
// complete step by step until the owner has everything, stop, clear.
TEST(ProcessWideLoader, LoadsThroughTheLoaderThreadAndShutsDownInOrder)
{
    ScratchFolder dir;
    platform::MessageCapture messages;
    ThreadsManager& loader = ThreadsManager::getInstance();
    LoadManager& cache = LoadManager::getInstance();
    loader.createThreads();
    loader.startThreads();

    LoaderCounter world;
    Mesh* mesh = cache.getMesh(dir.write("a.mesh", quadMesh()), &world);
    Texture* texture = cache.getTexture(&world, dir.write("a.tga", "tga"));
    cache.getTexture(&world, dir.file("missing.tga"));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int steps = 0;
    while (!world.isLoaded() && std::chrono::steady_clock::now() < deadline) {
        steps += cache.processFinishedTasks() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(world.isLoaded());
    EXPECT_GE(steps, 2); // three tasks need two completion steps at least
    EXPECT_TRUE(mesh->isLoaded());
    EXPECT_TRUE(texture->isLoaded());
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Error loading");

    loader.deleteThreads();
    cache.clear();
    EXPECT_EQ(cache.getTextureCount(), 0u);
}

// Leaving with the loader still running and tasks pending, finished and
// completed: the statics must stop the thread before the cache goes and free
// every task and resource once (the sanitizer build turns any fault or leak
// into a non-zero exit).
TEST(ProcessWideLoaderDeathTest, ExitWithTasksInFlightIsClean)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchFolder dir;
    const std::string mesh = dir.write("m.mesh", quadMesh());
    EXPECT_EXIT(
        {
            FileBuffer::setSleepFunction(nullptr);
            LoadManager& cache = LoadManager::getInstance();
            ThreadsManager::getInstance().createThreads();
            ThreadsManager::getInstance().startThreads();
            static LoaderCounter owner;
            for (int i = 0; i < 200; ++i)
                cache.getMesh(mesh + std::to_string(i % 2 ? i : 0), &owner, i % 3 == 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cache.processFinishedTasks();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
