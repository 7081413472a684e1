#pragma once
// What every test of the demo world shares: the game's parts over the
// fixture's resource cache, and the renderer's own loads run to the end.

#include "app/GameWorldParts.h"
#include "engine/loading/ThreadTask.h"
#include "resources/LoadManager.h"

namespace demoworld {

class DemoParts final : public GameWorldParts {
public:
    explicit DemoParts(LoadManager& cache) : cache_(cache) { }
    LoadManager& getCache() override { return cache_; }
    void clearLevelObjects() override { cache_.clearLevelObjects(); }

private:
    LoadManager& cache_;
};

// Runs the process cache's queued loads (the renderer's own) and completes
// them on this thread.
inline void runRendererLoads()
{
    LoadManager& global = LoadManager::getInstance();
    while (ThreadTask::runOne(global.getPendingQueue(), global.getFinishedQueue()) ||
           global.getFinishedQueue().size() > 0)
        global.processFinishedTasks();
}

} // namespace demoworld
