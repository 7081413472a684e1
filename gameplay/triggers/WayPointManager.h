#pragma once
// Named points of the levels (the golem walks those whose names begin with
// "golem"). Names order byte by byte, so "golem10" comes before "golem2".
// Created on first use, kept to process exit; main thread only.

#include "platform/math/Math3D.h"

#include <map>
#include <string>
#include <vector>

class WayPointManager {
public:
    static WayPointManager& getInstance();
    WayPointManager() = default;
    virtual ~WayPointManager() = default;
    WayPointManager(const WayPointManager&) = delete;
    WayPointManager& operator=(const WayPointManager&) = delete;

    // A name already present keeps its first position.
    void addWaypoint(const std::string& name, float x, float y, float z);
    // (0, 0, 0) when there is no point of that name.
    Vector3 getWaypoint(const std::string& name) const;
    // The positions of the points whose names begin with the prefix, in
    // name order.
    std::vector<Vector3> getWaypointsByPrefix(const std::string& prefix) const;
    void clear() { waypoints_.clear(); }
    size_t size() const { return waypoints_.size(); }

private:
    std::map<std::string, Vector3> waypoints_;
};
