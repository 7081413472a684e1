/*
 * Runs the loader loop: wait for a pending task, run it and pass it to the finished queue until a
 * stop is asked for. A failed task is passed on too, so the main thread can still complete it.
 * After stop, join must follow before start works again.
 */
#include "engine/loading/ThreadTask.h"

#include "platform/core/Log.h"

#include <cstdio>
#include <exception>

ThreadTask::ThreadTask(TaskQueue& pending, TaskQueue& finished) : pending_(pending), finished_(finished) { }

ThreadTask::~ThreadTask()
{
    stop();
    join();
}

bool ThreadTask::start()
{
    if (running_) {
        std::fputs("ERROR START in thread in use\n", stdout);
        return false;
    }
    running_ = true;
    // Cleared before the thread exists, or a restart after stop would end its loop at once.
    stopRequested_ = false;
    thread_ = std::thread(&ThreadTask::threadedFunction, this);
    return true;
}

void ThreadTask::stop()
{
    // The flag is set before the wake, so a woken thread sees it; a wake that comes just before
    // the wait begins costs at most the 100 ms timeout.
    stopRequested_ = true;
    pending_.wake();
}

void ThreadTask::join()
{
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

void ThreadTask::runTask(InterfaceTask& task)
{
    // A task that throws (an allocation deep in a parser) fails like a bad
    // file instead of ending the loader thread.
    try {
        task.run();
    } catch (const std::exception& e) {
        task.failThrown(e.what());
    }
}

bool ThreadTask::runOne(TaskQueue& pending, TaskQueue& finished)
{
    std::unique_ptr<InterfaceTask> task = pending.pop();
    if (!task)
        return false;
    runTask(*task);
    finished.push(std::move(task));
    return true;
}

void ThreadTask::threadedFunction()
{
    while (!stopRequested_) {
        std::unique_ptr<InterfaceTask> task = pending_.waitPop(kIdleWait);
        if (!task)
            continue;
        runTask(*task);
        finished_.push(std::move(task));
    }
}
