#pragma once
// A FIFO of load tasks under its own lock, held only inside push and pop.
// Two process-wide queues: pending (filled by the resource cache on the main
// thread, drained by the loader thread) and finished (filled by the loader
// thread, drained by `LoadManager::processFinishedTasks`). Tasks still queued
// when a queue is cleared or destroyed are deleted without being run or
// finished. Any thread.

#include "engine/loading/InterfaceTask.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class TaskQueue {
public:
    TaskQueue() = default;
    ~TaskQueue() = default;
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void push(std::unique_ptr<InterfaceTask> task);
    // The oldest task, or null when the queue is empty.
    std::unique_ptr<InterfaceTask> pop();
    // As `pop`, but waits up to the timeout for a push or a `wake`.
    std::unique_ptr<InterfaceTask> waitPop(std::chrono::milliseconds timeout);
    // Ends a `waitPop` early (a stop request).
    void wake();

    size_t size() const;
    bool empty() const { return size() == 0; }
    // Deletes every queued task without running it.
    void clear();

private:
    mutable std::mutex mutex_;
    std::condition_variable pushed_;
    std::deque<std::unique_ptr<InterfaceTask>> tasks_;
    unsigned wakeups_ = 0;
};

// The two process-wide queues (process-wide services of their own types).
class PendingTasks : public TaskQueue { };
class FinishedTasks : public TaskQueue { };
TaskQueue& pendingTasks();
TaskQueue& finishedTasks();
