#pragma once
// A platform that warns, breaks into its parts a while after the girl
// steps on it and regroups later. Owned by its section. Main thread only.
//
// Still to come: the timeline; this keeps the level settings.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class BreakablePlatform : public WorldObject, public PartOwner {
public:
    struct Settings {
        int timeToBreak = 2000;   // milliseconds
        int timeToRegroup = 5000; // milliseconds
        std::string sound = "ERROR";
        std::string sound1 = "ERROR";
    };

    BreakablePlatform(const std::string& prefixedName, const Settings& settings)
        : WorldObject("breakablePlatform"), fullName_(prefixedName), settings_(settings)
    {
    }
    const std::string& getFullName() const { return fullName_; }
    const Settings& getSettings() const { return settings_; }

private:
    std::string fullName_;
    Settings settings_;
};
