#pragma once
// The trigger volumes of the level, by name (byte order), each held by
// value. Once per step the world hands it the girl's position and every
// enabled trigger tests it, in name order.
//
// A trigger's script may change the registry during that walk. A trigger
// removed then (its own script's deleteCaller, or another trigger's) is
// skipped by the rest of the walk and no longer found by name, but stays
// alive until the walk ends, so a test still running and the scripts that
// hold it as the caller never touch a destroyed trigger. A trigger added
// during the walk is tested in the same step when its name sorts after the
// one being tested, else from the next step.
//
// One process-wide instance (getInstance); main thread only.

#include "gameplay/triggers/Trigger.h"

#include <map>
#include <string>
#include <vector>

class TriggerManager {
public:
    static TriggerManager& getInstance();
    TriggerManager() = default;
    virtual ~TriggerManager();
    TriggerManager(const TriggerManager&) = delete;
    TriggerManager& operator=(const TriggerManager&) = delete;

    // Stores a copy under the trigger's name and returns it; a name already
    // present keeps its trigger, and the result is null.
    Trigger* addTrigger(const Trigger& trigger);
    Trigger* getTrigger(const std::string& name);
    // setEnable on the trigger of that name; an absent name: nothing.
    void setTriggerEnable(const std::string& name, bool on);
    // Removes the registry's trigger whose name is the given trigger's (null
    // or a name not present: nothing, so a second removal does nothing).
    void removeTrigger(const Trigger* trigger);
    // Tests the point against every enabled trigger, in name order.
    void update(const Vector3& point);
    // Finds every trigger's father and target (the world's finish of loading).
    void initTriggers();
    // Every trigger outside and enabled as the level gave it (a new game).
    void resetTriggers();
    // Removes every trigger (during a walk: once the walk ends).
    void clear();

    size_t size() const { return triggers_.size(); }

private:
    using Map = std::map<std::string, Trigger>;

    // Out of the map now; destroyed now, or at the end of the walk.
    void detach(Map::iterator it);

    Map triggers_;
    std::vector<Map::node_type> detached_; // removed during the walk, destroyed when it ends
    int walking_ = 0;                      // depth of update walks in progress
    unsigned changes_ = 0;                 // counts insertions and removals
};
