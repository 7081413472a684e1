#pragma once
// A windmill: it turns the helix object of its section about the helix's
// front axis while enabled, by its helix speed each step (a barrel can hand
// it a speed). It draws nothing of its own. Owned by its section (a level
// mill) or by the section's low-detail list. Main thread only.

#include "gameplay/objects/WorldObject.h"

#include <string>
#include <vector>

class XMLAttributes;

class Mill : public WorldObject {
public:
    // Reads "helixSpeed" (degrees per step), "tower", "helix" and
    // "millPartName1", "millPartName2", ... (until one is absent), each name
    // taking the section prefix, "enabled" and "staticObject".
    Mill(const XMLAttributes& attributes, const std::string& type, const std::string& sectionName);

    // Finds the tower and the helix by name (one not found stays null); the
    // enabled flag now is the one a new game restores.
    void init() override;
    void update(float dt) override;
    void reset() override { setEnable(initialEnabled_); }

    float getHelixSpeed() const { return helixSpeed_; } // radians per step
    void setHelixSpeed(float radiansPerStep) { helixSpeed_ = radiansPerStep; }
    WorldObject* getTower() const;
    WorldObject* getHelix() const;
    const std::string& getTowerName() const { return towerName_; }
    const std::string& getHelixName() const { return helixName_; }
    const std::vector<std::string>& getPartNames() const { return partNames_; }
    bool getInitialEnabled() const { return initialEnabled_; }

private:
    float helixSpeed_;
    std::vector<std::string> partNames_;
    std::string towerName_;
    std::string helixName_;
    ScriptHandle tower_;
    ScriptHandle helix_;
    bool initialEnabled_;
};
