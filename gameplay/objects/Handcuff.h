#pragma once
// The golem's chains: up to eight part objects of its section (the parts
// are named by their bare names, found with the chain's own section
// prefix). Activated when the golem wakes, they stand for about 350 updates,
// fade out over the next 100 and then vanish with their collision; a reset
// puts them back. Owned by its section; main thread only.

#include "gameplay/objects/WorldObject.h"

#include <array>
#include <string>
#include <vector>

class Handcuff : public WorldObject {
public:
    static constexpr int kPartCount = 8;
    static constexpr float kFadeStart = 4.5f; // alpha is the fade clamped to 0..1
    static constexpr float kFadeStep = 0.01f; // per update, whatever the step's time

    // The bare part names "handcuffPartName1" to "handcuffPartName8".
    Handcuff(const std::string& type, const std::array<std::string, kPartCount>& partNames);

    void activate() override { setEnable(true); }
    // Finds the parts and keeps their placements; the names are dropped.
    void init() override;
    // While enabled: one fade step; at the end the parts vanish.
    void update(float dt) override;
    // The parts back in place, opaque, shown and solid; the chain waits again.
    void reset() override;

    const std::vector<std::string>& getPartNames() const { return partNames_; }
    const std::vector<WorldObject*>& getParts() const { return parts_; }
    float getFade() const { return fade_; }
    bool arePartsSolid() const { return partsSolid_; }

private:
    float fadeStep_ = kFadeStep;
    float fade_ = kFadeStart;
    std::vector<std::string> partNames_;
    std::vector<WorldObject*> parts_;  // objects of the section, not owned
    std::vector<Matrix> partMatrices_; // each part's world matrix at init
    bool partsSolid_ = true;           // the parts' bodies are in the physics world
};
