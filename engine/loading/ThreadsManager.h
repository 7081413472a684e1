#pragma once
// Owns the loader worker: exactly one `ThreadTask` between `createThreads`
// and `deleteThreads`. After `deleteThreads` returns no task runs; tasks still
// queued are never run or finished (the queues delete them). The process-wide
// instance serves the process-wide queues. Main thread only.

#include "engine/loading/ThreadTask.h"

#include <memory>
#include <vector>

class ThreadsManager {
public:
    // Over the process-wide queues (made first, so that they outlive the
    // worker that uses them).
    ThreadsManager();
    ThreadsManager(TaskQueue& pending, TaskQueue& finished);
    ~ThreadsManager();
    ThreadsManager(const ThreadsManager&) = delete;
    ThreadsManager& operator=(const ThreadsManager&) = delete;

    static ThreadsManager& getInstance();

    // The worker list becomes exactly one new worker (an old one is stopped
    // and joined first).
    void createThreads();
    void startThreads();
    // Stops, joins and deletes every worker; returns within one task's run.
    void deleteThreads();

    size_t getThreadCount() const { return threads_.size(); }
    bool isRunning() const;

private:
    TaskQueue& pending_;
    TaskQueue& finished_;
    std::vector<std::unique_ptr<ThreadTask>> threads_;
};
