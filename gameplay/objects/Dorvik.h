#pragma once
// The girl's world object (the level object named "chica"): her controller
// drives it; the world answers to her name. It knows the bones of her
// gloves and root, and carries the two glide trails at her gloves while
// she glides. Main thread only.

#include "gameplay/objects/Player.h"

#include <cstdint>

class Dorvik : public Player {
public:
    static constexpr const char* kLeftGloveBone = "manoplaIzq3";
    static constexpr const char* kRightGloveBone = "manoplaDer3";
    static constexpr const char* kRootBone = "chicaHuesoRoot";
    static constexpr const char* kTrailEmitter = "threadParticlesparticulaEstelaPlaneo";
    static constexpr unsigned kTrailParticles = 200;
    static constexpr int kNoBone = -1;

    Dorvik() : Player("playerSpawn") { }

    // Finds the bones still unknown; the base's init does not run.
    void init() override;
    // The base's step, then the trails follow the gloves.
    void update(float dt) override;

    // A trail at each glove, started.
    void startGlideTrails();
    // Both trails stopped and removed (their ids stay).
    void stopGlideTrails();

    int leftGlove = kNoBone; // bone ids of her animated instance
    int rightGlove = kNoBone;
    int root = kNoBone;
    InterfaceParticleEmitter* leftTrail = nullptr; // attached; the particle registry owns them
    InterfaceParticleEmitter* rightTrail = nullptr;
    int64_t leftTrailId = -1;
    int64_t rightTrailId = -1;
};
