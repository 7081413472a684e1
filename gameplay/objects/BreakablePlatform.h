#pragma once
// A platform that warns, breaks and grows back: the girl's first step on it
// starts its shaking ("_warning") and its clock; once its break delay has
// passed it breaks ("_break"), loses its body and is seen through the ghosts
// of its parts fading with the break; after the break it regrows through
// "_idle", its ghosts fading in over 84 updates before its body returns.
// Its cinematics are its prefixed name plus those suffixes. Owned by its
// section. Main thread only.

#include "gameplay/objects/GhostSet.h"
#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class InterfaceParticleEmitter;

class BreakablePlatform : public WorldObject, public PartOwner {
public:
    static constexpr float kRegrowStep = 0.012f;
    static constexpr const char* kDust = "platMovilNube";

    struct Settings {
        int timeToBreak = 2000;   // milliseconds
        int timeToRegroup = 5000; // milliseconds
        std::string sound = "ERROR";
        std::string sound1 = "ERROR";
    };

    BreakablePlatform(const std::string& prefixedName, const Settings& settings);
    ~BreakablePlatform() override;

    void init() override;
    void update(float dt) override;
    void setPhysicsEnable(bool on) override;
    // Every contact of the girl's body.
    void onPlayerStep();

    const std::string& getFullName() const { return fullName_; }
    const Settings& getSettings() const { return settings_; }
    float getWhole() const { return whole_; }
    bool isBreaking() const { return breaking_; }
    bool isStepped() const { return stepped_; }
    const GhostSet& getGhosts() const { return ghosts_; }

private:
    void playOnParts(int stopId, int playId, bool loop);
    void setGhostAlpha();
    InterfaceParticleEmitter* dust() const;

    float elapsed_ = 0.0f; // seconds since the first step
    float breakDelay_;     // seconds
    float regroupEnd_;     // seconds; kept, not read
    float breakLength_ = 0.0f;
    float whole_ = 1.0f;
    int breakId_ = -1;
    int idleId_ = -1;
    int warningId_ = -1;
    InterfaceParticleEmitter* dust_ = nullptr; // the particle registry's
    std::string fullName_;
    std::string breakSound_;
    GhostSet ghosts_;
    Settings settings_;
    bool breaking_ = false;
    bool stepped_ = false;
};
