/*
 * Tests the layer under the resource cache: the queue, the worker and the life of a task. A task
 * goes into pending, is run either by hand with runOne or on a worker thread, lands in finished,
 * and is completed by finish() on the thread that pops it. RecordingTask writes each stage to a
 * shared TaskLog, which the tests compare with the expected order. Tests with a live worker poll
 * the finished queue up to a deadline, so a stuck worker fails the test instead of hanging it.
 */
#include "engine/loading/LoaderCounter.h"
#include "resources/TaskLoadCinematicAnimation.h"
#include "resources/TaskLoadFontTTF.h"
#include "resources/TaskLoadMesh.h"
#include "resources/TaskLoadShader.h"
#include "resources/TaskLoadTexture.h"
#include "resources/TaskLoadSound.h"
#include "engine/loading/TaskQueue.h"
#include "engine/loading/ThreadTask.h"
#include "engine/loading/ThreadsManager.h"

#include "LoadingTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace loadingtest;
using Clock = std::chrono::steady_clock;

namespace {

// Waits (bounded) until the finished queue holds `count` tasks.
bool waitForFinished(TaskQueue& finished, size_t count)
{
    // Ten seconds is the limit for a stuck worker, not an expected wait. The steady clock keeps
    // the limit right if the system time is changed.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (finished.size() < count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Throws from run() instead of calling fail(), so whoever calls run() must turn the exception into
// an error text. source_ is the file name that text should carry.
class ThrowingTask final : public InterfaceTask {
public:
    explicit ThrowingTask(std::string source = {}) : InterfaceTask(nullptr), source_(std::move(source)) { }
    void run() override { throw std::runtime_error("parser gave up"); }
    std::string getSourceName() const override { return source_; }

private:
    std::string source_;

protected:
    void complete() override { }
};

} // namespace

TEST(TaskQueue, PopsInPushOrderAndClearDeletesUnrun)
{
    TaskLog log;
    TaskQueue queue;
    // An empty queue gives null at once. pop() does not wait for a push.
    EXPECT_EQ(queue.pop(), nullptr);
    for (int id = 1; id <= 3; ++id)
        queue.push(std::make_unique<RecordingTask>(log, id));
    auto first = queue.pop();
    first->run();
    EXPECT_EQ(log.ran, std::vector<int>{1});
    // Two of the three tasks are still queued and are deleted without being run. The popped one
    // belongs to first and is not deleted yet, so the count is 2.
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(log.deleted, 2);
    EXPECT_EQ(log.ran.size(), 1u);
}

TEST(TaskQueue, TheOwnerCountRisesAtConstructionAndFallsOnlyInFinish)
{
    TaskLog log;
    LoaderCounter owner;
    TaskQueue pending, finished;
    pending.push(std::make_unique<RecordingTask>(log, 1, &owner));
    // The last argument makes this task fail in run(). It is still completed and still lowers the
    // owner's count, otherwise the owner would never be loaded.
    pending.push(std::make_unique<RecordingTask>(log, 2, &owner, true));
    EXPECT_EQ(owner.getPending(), 2);

    while (ThreadTask::runOne(pending, finished)) { }
    EXPECT_EQ(owner.getPending(), 2); // running changes no count

    for (int i = 0; i < 2; ++i) {
        auto task = finished.pop();
        task->finish();
        task->finish(); // a second finish changes nothing
    }
    EXPECT_TRUE(owner.isLoaded());
    EXPECT_EQ(log.finished, (std::vector<int>{1, 2}));
}

// With a single worker the tasks run strictly in push order, so the log must read 0 to 199
// exactly. A second worker could break that order.
TEST(LoaderThread, RunsTasksOneAtATimeInRequestOrderOffTheMainThread)
{
    TaskLog log;
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    loader.createThreads();
    loader.createThreads(); // still exactly one worker
    EXPECT_EQ(loader.getThreadCount(), 1u);
    loader.startThreads();

    constexpr int kTasks = 200;
    for (int id = 0; id < kTasks; ++id)
        pending.push(std::make_unique<RecordingTask>(log, id));
    ASSERT_TRUE(waitForFinished(finished, kTasks));
    // The worker is stopped first, because the log is read below without taking its mutex.
    loader.deleteThreads();

    std::vector<int> expected(kTasks);
    for (int i = 0; i < kTasks; ++i)
        expected[i] = i;
    EXPECT_EQ(log.ran, expected);
    for (auto id : log.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(finished.size(), size_t(kTasks));
    EXPECT_TRUE(log.finished.empty()); // finishing is the main thread's step
}

TEST(LoaderThread, StoppingWhileIdleIsPromptAndLeftoverTasksNeverRun)
{
    TaskLog log;
    TaskQueue pending, finished;
    {
        ThreadsManager loader(pending, finished);
        loader.createThreads();
        loader.startThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let it go idle
        const auto before = Clock::now();
        // An idle worker has no task coming that would let it notice the stop, so stopping must
        // wake it. The 100 ms limit would expose a long sleep or a wait for work.
        loader.deleteThreads();
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(100));
        EXPECT_FALSE(loader.isRunning());
    }
    // Pushed after the loader is gone, so it stays queued until clear() deletes it unrun.
    pending.push(std::make_unique<RecordingTask>(log, 7));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(log.ran.empty());
    pending.clear();
    EXPECT_EQ(log.deleted, 1);
}

TEST(LoaderThread, StartingARunningWorkerFailsWithAMessage)
{
    TaskQueue pending, finished;
    ThreadTask worker(pending, finished);
    ASSERT_TRUE(worker.start());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(worker.start());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR START in thread in use\n");
    // stop() comes before join(), since joining a worker that was not told to end would wait for
    // ever. Both are done before the worker is started again.
    worker.stop();
    worker.join();
    EXPECT_TRUE(worker.start()); // a stopped worker starts again
}

// The throwing task goes first, so the second can run only if the worker survives the exception.
// The failed task must reach the finished queue as well, or the wait for two would time out.
TEST(LoaderThread, ATaskThatThrowsFailsInsteadOfEndingTheThread)
{
    TaskLog log;
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    loader.createThreads();
    loader.startThreads();
    pending.push(std::make_unique<ThrowingTask>());
    pending.push(std::make_unique<RecordingTask>(log, 2));
    ASSERT_TRUE(waitForFinished(finished, 2));
    auto thrown = finished.pop();
    EXPECT_TRUE(thrown->hasFailed());
    EXPECT_NE(thrown->getErrorText().find("parser gave up"), std::string::npos);
    EXPECT_EQ(log.ran, std::vector<int>{2});
}

TEST(LoaderThread, AThrowingTaskNamesItsFileInTheErrorText)
{
    // Every kind that reads a file tells which one, so the "Error loading"
    // box of a task that threw still names it.
    const std::string path = ".\\data\\x.bin";
    // Null resources and owners are enough here, as these tasks are only asked for their name and
    // never run.
    std::vector<std::unique_ptr<InterfaceTask>> kinds;
    kinds.push_back(std::make_unique<TaskLoadTexture>(nullptr, path, nullptr));
    kinds.push_back(std::make_unique<TaskLoadMesh>(nullptr, path, nullptr, false));
    kinds.push_back(std::make_unique<TaskLoadShader>(nullptr, path, nullptr));
    kinds.push_back(std::make_unique<TaskLoadFontTTF>(nullptr, path, nullptr));
    kinds.push_back(std::make_unique<TaskLoadCinematicAnimation>(nullptr, path, nullptr));
    kinds.push_back(std::make_unique<TaskLoadSound>(nullptr, path, 1, 1, 0.0f, 0.0f, 0));
    for (const auto& task : kinds)
        EXPECT_EQ(task->getSourceName(), path);

    TaskQueue pending, finished;
    pending.push(std::make_unique<ThrowingTask>(path));
    // Run by hand, which shows that the exception is caught in runOne itself and not just in the
    // thread's loop.
    ASSERT_TRUE(ThreadTask::runOne(pending, finished));
    auto thrown = finished.pop();
    ASSERT_TRUE(thrown);
    EXPECT_TRUE(thrown->hasFailed());
    EXPECT_EQ(thrown->getErrorText(), "Error loading file " + path + ": parser gave up\n");
}
