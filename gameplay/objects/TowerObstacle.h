#pragma once
// An obstacle inside the tower that breaks when the girl runs into it: a
// looping 3D sound follows its first part; the impact shows the ghosts of
// its parts, puffs smoke at her (the helix smoke when its idle cinematic
// was turning), loses its body and plays its break ("_break"), while the
// ghosts fade with the break's time until it is broken. A new game puts a
// broken one back. Its idle cinematic is its prefixed name. Owned by its
// section. Main thread only.

#include "gameplay/objects/GhostSet.h"
#include "gameplay/objects/PartOwner.h"
#include "gameplay/objects/WorldObject.h"

#include <string>

class InterfaceParticleEmitter;

class TowerObstacle : public WorldObject, public PartOwner {
public:
    static constexpr const char* kSmoke = "humoTorre";
    static constexpr const char* kHelixSmoke = "humoHeliceTorre";
    static constexpr const char* kImpactSounds = ".\\data\\sounds\\impactoTorre";

    TowerObstacle(const std::string& prefixedName, const std::string& sound);
    ~TowerObstacle() override;

    void init() override;
    void update(float dt) override;
    // On: the impact; off: the ghosts hidden.
    void setEnable(bool on) override;
    bool canActivate() const override { return whole_ >= 1.0f; }
    void reset() override;

    const std::string& getFullName() const { return fullName_; }
    const std::string& getObstacleSound() const { return obstacleSound_; }
    float getWhole() const { return whole_; }
    const GhostSet& getGhosts() const { return ghosts_; }
    InterfaceParticleEmitter* getSmoke() const;
    InterfaceParticleEmitter* getHelixSmoke() const;

private:
    float whole_ = 1.0f;
    int breakId_ = -1;
    GhostSet ghosts_;
    InterfaceParticleEmitter* smoke_ = nullptr;      // the particle registry's
    InterfaceParticleEmitter* helixSmoke_ = nullptr; // the particle registry's
    std::string fullName_;
    std::string obstacleSound_;
};
