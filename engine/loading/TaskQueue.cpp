/*
 * Passes ownership of tasks between threads: push moves a task in at the back, and pop and waitPop
 * move the oldest one out, under one mutex. A condition variable ends a wait on a push, or when
 * wake raises a counter.
 */
#include "engine/loading/TaskQueue.h"

#include "engine/util/ProcessService.h"

void TaskQueue::push(std::unique_ptr<InterfaceTask> task)
{
    if (!task)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    pushed_.notify_one();
}

std::unique_ptr<InterfaceTask> TaskQueue::pop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty())
        return nullptr;
    std::unique_ptr<InterfaceTask> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

std::unique_ptr<InterfaceTask> TaskQueue::waitPop(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait compares against the count at entry: a wake that takes it from 4 to 5 ends the
    // wait, while one made before this call goes unseen and the timeout applies.
    unsigned wakeups = wakeups_;
    pushed_.wait_for(lock, timeout, [&] { return !tasks_.empty() || wakeups_ != wakeups; });
    if (tasks_.empty())
        return nullptr;
    std::unique_ptr<InterfaceTask> task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
}

void TaskQueue::wake()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakeups_;
    }
    pushed_.notify_all();
}

size_t TaskQueue::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tasks_.size();
}

void TaskQueue::clear()
{
    std::deque<std::unique_ptr<InterfaceTask>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(tasks_);
    }
    // Deleted outside the lock.
}

TaskQueue& pendingTasks() { return ProcessService<PendingTasks>::get(); }

TaskQueue& finishedTasks() { return ProcessService<FinishedTasks>::get(); }
