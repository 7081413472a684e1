#pragma once
// The loader worker: one thread that takes tasks from the pending queue in
// request order, runs each with no lock held and puts it on the finished
// queue. While the pending queue is empty it waits on it (at most 100 ms at a
// time, woken at once by a push or a stop). Made, started, stopped and joined
// by `ThreadsManager` on the main thread.

#include "engine/loading/TaskQueue.h"

#include <atomic>
#include <chrono>
#include <thread>

class InterfaceThreadTask {
public:
    virtual ~InterfaceThreadTask() = default;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

class ThreadTask final : public InterfaceThreadTask {
public:
    // Longest idle wait between looks at the pending queue.
    static constexpr std::chrono::milliseconds kIdleWait{100};

    ThreadTask(TaskQueue& pending, TaskQueue& finished);
    // Stops and joins the thread.
    ~ThreadTask() override;

    // False, after "ERROR START in thread in use" on stdout, when the thread
    // already runs.
    bool start() override;
    // Asks the thread to end after its current task.
    void stop() override;
    // Waits for the thread to end.
    void join();
    bool isRunning() const { return running_; }

    // One loader step on the calling thread: pops the oldest pending task,
    // runs it and moves it to the finished queue. False when nothing was
    // pending. Tests drive the loading with it.
    static bool runOne(TaskQueue& pending, TaskQueue& finished);

private:
    void threadedFunction();
    static void runTask(InterfaceTask& task);

    TaskQueue& pending_;
    TaskQueue& finished_;
    std::thread thread_;
    bool running_ = false;
    std::atomic<bool> stopRequested_{false};
};
