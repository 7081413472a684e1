#pragma once
// A stretch of bridge made of its parts: present (its body in the physics
// world) or absent. Enabled by a script it comes back and its parts fly to
// their assembled places; disabled it collapses with its sound and loses
// its body. A new game puts it back to the level's state. Its physics
// follows only its own switch, not its section's. Owned by its section.
// Main thread only.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class BridgeSection : public WorldObject, public PartOwner {
public:
    BridgeSection(const std::string& sound, bool enabled)
        : WorldObject("bridgeSection"), sectionSound_(sound), initialEnabled_(enabled)
    {
    }

    void init() override;
    void destroy() override;
    void setEnable(bool on) override;
    void reset() override;
    void setPhysicsEnable(bool /*on*/) override { }

    const std::string& getSectionSound() const { return sectionSound_; }
    bool getInitialEnabled() const { return initialEnabled_; }
    bool isChanged() const { return changed_; }

private:
    void restoreParts();

    std::string sectionSound_; // the collapse sound
    bool initialEnabled_;
    bool changed_ = false;
};
