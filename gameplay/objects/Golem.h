#pragma once
// The stone golem's body: three looks (stone, the glowing transformation,
// awake), its physics switches, and eight collision objects of its island
// that follow the bones of its arms and feet while it walks. The level's
// golem is the prototype of the golem bot; the golem in the world is its
// clone, driven by an AIDefender (its controller), which it wakes when it is
// activated and turns back to stone when it is reset. Owned by its section;
// main thread only.

#include "gameplay/objects/WorldObject.h"

#include <array>

class AIDefender;

class Golem : public WorldObject {
public:
    static constexpr int kPartCount = 8;
    // Body part i follows bone i.
    static constexpr const char* kPartNames[kPartCount] = {
        "Nimbrels_I_islaPinguino_RightArm01", "Nimbrels_I_islaPinguino_RightArm02",
        "Nimbrels_I_islaPinguino_RightArm03", "Nimbrels_I_islaPinguino_LeftArm01",
        "Nimbrels_I_islaPinguino_LeftArm02",  "Nimbrels_I_islaPinguino_LeftArm03",
        "Nimbrels_I_islaPinguino_RightFoot",  "Nimbrels_I_islaPinguino_LeftFoot"};
    static constexpr const char* kBoneNames[kPartCount] = {"Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand",
                                                           "Bip01 L UpperArm", "Bip01 L Forearm", "Bip01 L Hand",
                                                           "Bip01 R Foot",     "Bip01 L Foot"};
    static constexpr const char* kStatueCollision = "Nimbrels_I_islaPinguino_golemEstatua_colision";
    static constexpr float kTransformationRate = 0.07f; // progress per second: about 14.3 s
    static constexpr float kAwakeMass = 10000.0f;       // switches the walker's gravity on

    enum class Look { Stone, Transformation, Awake };

    Golem();

    // Awake: the transformation starts and the AI wakes.
    void activate() override;
    // The object's init, the look copies whose materials load with the
    // level, the bones and the body parts.
    void init() override;
    void update(float dt) override;
    // A golem standing where this one stands, with a fresh instance playing
    // "idle", of type "INVALID" and without a name (the bot spawn names it).
    std::unique_ptr<WorldObject> clone() override;
    // Back to a statue: the stone look, the AI's statue, the statue's
    // collision, and body parts that no longer follow.
    void reset() override;
    // The body stays in the physics world: on gives the walker its weight
    // (and, the first time since construction or reset, places the golem at
    // the AI's initial pose and makes the body parts follow); off takes the
    // weight away.
    void setPhysicsEnable(bool on) override;

    // The body parts' bodies in (true) or out of the physics world; nothing
    // when they already are.
    void setPartsPhysics(bool on);
    void startTransformation();
    void finishTransformation();

    float getTransformationProgress() const { return progress_; }
    bool isTransforming() const { return transforming_; }
    bool arePartsFollowing() const { return partsFollow_; }
    bool arePartsSolid() const { return partsSolid_; }
    WorldObject* getBodyPart(int i) const { return parts_[i]; }
    // Sets the record's slot 0, glow shader and glow technique to the look
    // (the transformation look also reads the progress as "delta", listed once).
    void applyLook(RenderObject& record, Look look, bool glowTechnique = true);

private:
    AIDefender* getAI() const;
    // Out of the renderer's golem queue and edge list, the look, back in.
    void changeLook(Look look);

    std::array<WorldObject*, kPartCount> parts_{}; // objects of the island, not owned
    std::array<int, kPartCount> bones_;            // bone ids of the instance; -1 until found
    float progress_ = 0.0f;                        // of the transformation, 0 to past 1
    bool transforming_ = false;
    bool partsFollow_ = false;
    bool partsSolid_ = true;
};
