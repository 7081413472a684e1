#pragma once
// The trigger volumes of the level, by name (byte order), each held by
// value. Created on first use, kept to process exit; main thread only.
//
// Still to come: the per-step test, the set-up and the reset; this holds
// the registry the level reader fills.

#include "gameplay/triggers/Trigger.h"

#include <map>
#include <string>

class TriggerManager {
public:
    static TriggerManager& getInstance()
    {
        static TriggerManager instance;
        return instance;
    }
    // Stores a copy under the trigger's name and returns it; a name already
    // present keeps its trigger, and the result is null.
    Trigger* addTrigger(const Trigger& trigger)
    {
        auto [it, added] = triggers_.try_emplace(trigger.getName(), trigger);
        return added ? &it->second : nullptr;
    }
    Trigger* getTrigger(const std::string& name)
    {
        auto it = triggers_.find(name);
        return it == triggers_.end() ? nullptr : &it->second;
    }
    void clear() { triggers_.clear(); }
    size_t size() const { return triggers_.size(); }

private:
    std::map<std::string, Trigger> triggers_;
};
