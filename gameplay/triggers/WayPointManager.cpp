#include "gameplay/triggers/WayPointManager.h"

#include "engine/util/ProcessService.h"

WayPointManager& WayPointManager::getInstance() { return ProcessService<WayPointManager>::get(); }

void WayPointManager::addWaypoint(const std::string& name, float x, float y, float z)
{
    waypoints_.try_emplace(name, x, y, z);
}

Vector3 WayPointManager::getWaypoint(const std::string& name) const
{
    auto it = waypoints_.find(name);
    return it == waypoints_.end() ? Vector3() : it->second;
}

std::vector<Vector3> WayPointManager::getWaypointsByPrefix(const std::string& prefix) const
{
    std::vector<Vector3> points;
    // The names with the prefix form one run of the byte order, from the
    // prefix itself on.
    for (auto it = waypoints_.lower_bound(prefix); it != waypoints_.end(); ++it) {
        if (it->first.compare(0, prefix.size(), prefix) != 0)
            break;
        points.push_back(it->second);
    }
    return points;
}
