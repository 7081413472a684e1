#pragma once
// Named points of the levels (the golem walks those whose names begin with
// "golem"). Names order byte by byte. Created on first use, kept to process
// exit; main thread only.

#include "platform/math/Math3D.h"

#include <map>
#include <string>

class WayPointManager {
public:
    static WayPointManager& getInstance()
    {
        static WayPointManager instance;
        return instance;
    }
    // A name already present keeps its first position.
    void addWaypoint(const std::string& name, float x, float y, float z) { waypoints_.try_emplace(name, x, y, z); }
    // (0, 0, 0) when there is no point of that name.
    Vector3 getWaypoint(const std::string& name) const
    {
        auto it = waypoints_.find(name);
        return it == waypoints_.end() ? Vector3() : it->second;
    }
    void clear() { waypoints_.clear(); }
    size_t size() const { return waypoints_.size(); }

private:
    std::map<std::string, Vector3> waypoints_;
};
