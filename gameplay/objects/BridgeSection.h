#pragma once
// A stretch of bridge made of its parts, assembled when it is enabled.
// Owned by its section. Main thread only.
//
// Still to come: assembling and collapsing; this keeps the level settings.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class BridgeSection : public WorldObject, public PartOwner {
public:
    BridgeSection(const std::string& sound, bool enabled)
        : WorldObject("bridgeSection"), sectionSound_(sound), initialEnabled_(enabled)
    {
    }
    const std::string& getSectionSound() const { return sectionSound_; }
    bool getInitialEnabled() const { return initialEnabled_; }

private:
    std::string sectionSound_;
    bool initialEnabled_;
};
