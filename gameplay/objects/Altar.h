#pragma once
// An altar the girl's strike activates (through the level script): its
// idle cinematic gives way to its activation, its ambient sound stops, its
// camera ("<section>_<name>Camera") takes the view with the altar's target
// as the script caller, and the girl takes no input while it runs; once the
// activation has played it loops its active idle. A new game puts its parts
// back and, after an activation, plays its idle again and tells the level
// script ("deActivate_<name>()"). Owned by its section. Main thread only.

#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class Altar : public WorldObject, public PartOwner {
public:
    // `targetName` is already prefixed with the section name.
    Altar(const std::string& bareName, const std::string& targetName, const std::string& sectionName)
        : WorldObject("altar"),
          targetName_(targetName),
          bareName_(bareName),
          sectionName_(sectionName),
          cameraName_(sectionName + "_" + bareName + "Camera")
    {
    }

    void init() override;
    void activate() override;
    void update(float dt) override;
    void reset() override;

    const std::string& getBareName() const { return bareName_; }
    const std::string& getTargetName() const { return targetName_; }
    const std::string& getSectionName() const { return sectionName_; }
    const std::string& getCameraName() const { return cameraName_; }
    InterfaceWorldObject* getAltarTarget() const;
    bool isActivated() const { return activated_; }

private:
    void restoreParts();

    int idleId_ = -1;
    int activateId_ = -1;
    int activeIdleId_ = -1;
    ScriptHandle target_;
    std::string targetName_;
    std::string bareName_;
    std::string sectionName_;
    std::string cameraName_;
    bool activated_ = false;
};
