/*
 * Keeps the worker list and drives its life: createThreads makes a worker that stays idle until
 * startThreads, and deletes the old one first, so two never share the queues.
 */
#include "engine/loading/ThreadsManager.h"

#include "engine/util/ProcessService.h"

ThreadsManager::ThreadsManager() : ThreadsManager(pendingTasks(), finishedTasks()) { }

ThreadsManager::ThreadsManager(TaskQueue& pending, TaskQueue& finished) : pending_(pending), finished_(finished) { }

ThreadsManager::~ThreadsManager() { deleteThreads(); }

ThreadsManager& ThreadsManager::getInstance() { return ProcessService<ThreadsManager>::get(); }

void ThreadsManager::createThreads()
{
    deleteThreads();
    threads_.push_back(std::make_unique<ThreadTask>(pending_, finished_));
}

void ThreadsManager::startThreads()
{
    for (auto& thread : threads_)
        thread->start();
}

void ThreadsManager::deleteThreads()
{
    // Workers are all told to stop before the first join, so their last tasks wind down together;
    // joining one that never started returns at once.
    for (auto& thread : threads_)
        thread->stop();
    for (auto& thread : threads_)
        thread->join();
    threads_.clear();
}

bool ThreadsManager::isRunning() const
{
    for (const auto& thread : threads_)
        if (thread->isRunning())
            return true;
    return false;
}
