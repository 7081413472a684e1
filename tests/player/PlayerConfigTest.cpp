// The girl's configuration and animation table: what loadConfig reads and
// sets up, what saveConfig writes back, and the checks that keep the states
// from running on a missing animation, prototype, camera or emitter.

#include "GirlRig.h"

#include "engine/config/ConfigKeys.h"

#include <set>

using girlrig::GirlRig;

namespace {

// Every saved key of the store as its text, so two snapshots compare.
std::map<std::string, std::string> snapshot()
{
    // The map is keyed by "section/key", so two snapshots can be compared entry by entry and a
    // test can pick out one section by its prefix.
    std::map<std::string, std::string> out;
    ConfigValues::getInstance().forEachValue([&](std::string_view section, std::string_view key, const Value& v) {
        std::string text;
        switch (v.getType()) {
        // std::to_string keeps six decimals, so a change below about 0.000001 would not show. The
        // save test moves its numbers by 1 or more to stay well clear of that.
        case Value::kFloat: text = std::to_string(v.getFloat()); break;
        case Value::kInt: text = std::to_string(v.getInt()); break;
        case Value::kBool: text = v.getBool() ? "true" : "false"; break;
        case Value::kVec3: {
            const Vector3& p = *v.getVec3();
            text = std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z);
            break;
        }
        // A value of a type not listed above gets the same text in both snapshots, so a change to
        // it would go unnoticed.
        default: text = "?"; break;
        }
        out[std::string(section) + "/" + std::string(key)] = text;
    });
    return out;
}

} // namespace

TEST(PlayerAnimationTable, SixtyTwoDistinctNamesInTheirEnumOrder)
{
    // A set drops duplicates, so one repeated name would leave 61 entries here and fail the count.
    std::set<std::string_view> names(kPlayerAnimationNames.begin(), kPlayerAnimationNames.end());
    EXPECT_EQ(names.size(), 62u);
    EXPECT_EQ(playerAnimationName(PlayerAnimation::kIdleChica), "idleChica");
    EXPECT_EQ(playerAnimationName(PlayerAnimation::kAirshock), "airshock");
    EXPECT_EQ(playerAnimationName(PlayerAnimation::kChicaHyperJump), "chicaHyperJump");
    EXPECT_EQ(findPlayerAnimation("runBreakleft"), PlayerAnimation::kRunBreakleft);
    // "idle" is not one of her animation names. The lookup answers an unknown name with kCount,
    // which is one past the last valid index and must not be used to index the table.
    EXPECT_EQ(findPlayerAnimation("idle"), PlayerAnimation::kCount);
    EXPECT_EQ(findPlayerState("idleChica"), PlayerState::kIdleChica);
    EXPECT_EQ(findPlayerState(""), PlayerState::kNone);
}

TEST(PlayerConfig, LoadReadsEveryKeyAndSetsUpHerPieces)
{
    // The default rig comes with the girl attached and the configuration loaded. Tests that need
    // to break something first build it with false and attach her themselves.
    GirlRig rig;
    PlayerController& c = *rig.controller;
    ConfigValues& config = ConfigValues::getInstance();
    // Exact comparison is right here: both sides come from the same stored number and no
    // arithmetic lies between them.
    EXPECT_EQ(c.glidingHeight, config.getFloat("player", "glidingHeight"));
    EXPECT_EQ(c.gravity, config.getFloat("physics", "gravity"));
    EXPECT_EQ(c.turnMaxAngle, config.getInt("player", "turnMaxAngle"));
    EXPECT_EQ(c.arrowInvert, config.getBool("player", "arrowInvert"));
    EXPECT_EQ(c.maxFloorVelocity, config.getFloat("player", "maxFloorVelocity"));
    // The run limit is held twice. maxFloorVelocity is the live one, which may move during play,
    // and configuredMaxFloorVelocity is the one saveConfig writes. They must agree right after a
    // load.
    EXPECT_EQ(c.configuredMaxFloorVelocity, c.maxFloorVelocity);
    // The y of each force is kept in a field of its own beside the vector, and saveConfig later
    // takes y from that field.
    EXPECT_EQ(c.jumpForceBaseY, config.getVec3("player", "jumpOriginalForce").y);
    EXPECT_EQ(c.superJumpForceY, config.getVec3("player", "superJumpForce").y);

    // Her own air current: a clone, off, named and in the world.
    ASSERT_NE(c.playerCurrent, nullptr);
    EXPECT_EQ(c.playerCurrent->getName(), PlayerController::kCurrentPrototype);
    EXPECT_FALSE(c.playerCurrent->isEnable());
    // The world knows the current by name through a plain pointer, while the controller holds the
    // owning one. Both must lead to the same object.
    EXPECT_EQ(rig.world.dynamic[PlayerController::kCurrentPrototype], c.playerCurrent.get());
    EXPECT_NE(c.playerCurrent.get(),
              PrototypeManager::getInstance()->getPrototype(PlayerController::kCurrentPrototype));

    // The strike camera follows her.
    auto* strike = dynamic_cast<AirshockCameraController*>(c.airshockCamera);
    // The cast gives null both when no camera was found and when the one found is of another type,
    // so this check covers the two cases.
    ASSERT_NE(strike, nullptr);
    strike->setActive(true);
    EXPECT_EQ(strike->getCentre(), rig.girl->getEntity()->position);

    // Twelve emitters, none running; the ring template serves two of them.
    InterfaceParticleEmitter* emitters[] = {
        c.superJumpReadyEmitter, c.grassDustEmitter,  c.stoneDustEmitter,      c.groundWaveEmitter,
        c.speedLinesEmitter,     c.jumpRingEmitter,   c.jumpLinesEmitter,      c.windLinesEmitter,
        c.windCloudsEmitter,     c.somersaultEmitter, c.somersaultRingEmitter, c.strikeEmitter,
    };
    std::set<InterfaceParticleEmitter*> distinct;
    for (InterfaceParticleEmitter* e : emitters) {
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(ParticleManager::getInstance()->isLive(e));
        // Setting up stops each emitter once and starts none, so nothing is emitted before a state
        // asks for it.
        EXPECT_EQ(rig.emitterLog(e).stops, 1);
        EXPECT_EQ(rig.emitterLog(e).starts, 0);
        distinct.insert(e);
    }
    // The two emitters made from the ring template must be separate instances. If they shared one,
    // stopping the first would also stop the second, and the set would hold 11 pointers.
    EXPECT_EQ(distinct.size(), 12u);
}

TEST(PlayerConfig, MissingPiecesAreNamedInOneMessage)
{
    struct Case {
        const char* name;
        void (*remove)();
        std::vector<std::string> named;
    };
    // Each case empties one manager and leaves the others filled, so the message can be tied to
    // that one loss.
    const Case cases[] = {
        {"no air current prototype",
         [] { PrototypeManager::getInstance()->clear(); },
         {"prototype \"player_current\""}},
        {"no strike camera",
         [] { CameraManager::getInstance().clear(); },
         {"camera controller \"meshes_Player_Camera\""}},
        {"no emitter templates",
         [] { ParticleManager::getInstance()->clear(); },
         {"\"superSalto\"", "\"chicaVolteretaAro\"", "\"golpeVarka\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case puts back what the case before it removed. The removal has to
        // come after the rig is built and before loadConfig looks the pieces up.
        GirlRig rig(false);
        c.remove();
        // Attaching her must still succeed, because her animations are untouched. The failure
        // below then belongs to loadConfig alone.
        ASSERT_TRUE(rig.controller->setPlayer(rig.girl.get()));
        rig.controller->setInput(rig.input.get());
        EXPECT_FALSE(rig.controller->loadConfig());
        const std::string& error = rig.controller->getSetupError();
        // The emitter case lists three names, so loadConfig has to go on collecting after the
        // first missing piece. The check after this loop also holds when the ring template is not
        // in the message, since both searches then return npos.
        for (const std::string& part : c.named)
            EXPECT_NE(error.find(part), std::string::npos) << error;
        // A template used twice is named once.
        EXPECT_EQ(error.find("chicaVolteretaAro"), error.rfind("chicaVolteretaAro")) << error;
    }
}

TEST(PlayerConfig, SaveWritesTheFortyThreeTunedKeysAndOnlyTheYOfTheForces)
{
    GirlRig rig;
    PlayerController& c = *rig.controller;
    ConfigValues& config = ConfigValues::getInstance();
    // Taken before any field changes, so that whatever differs later was written by saveConfig.
    const auto before = snapshot();

    // Every field the configuration fills takes a new value; the live run
    // limit and the forces' x and z as well.
    c.deAcceleration += 1;
    c.sprintAcceleration += 1;
    c.sprintDeAcceleration += 1;
    c.glidingAngleVelocity += 1;
    c.glidingMaxAngle += 1;
    c.glidingMinAngle += 1;
    c.glidingSteeringVelocity += 1;
    c.glidingHeight += 1;
    c.canFallHeight += 1;
    c.accelerationBoostDelta += 1;
    c.angleCorrectionFactor += 1;
    c.maxAccelerationBoost += 1;
    c.gravityFloor.y += 1;
    c.gravityAir.y += 1;
    c.minSuperJumpVelocity += 1;
    c.maxSuperJumpVelocity += 1;
    c.jumpDirectionSteering += 1;
    // The y of 92 must not reach the store: the saved y comes from jumpForceBaseY, while x and z
    // come from this vector. superJumpForce below is treated the same way.
    c.jumpOriginalForce = Vector3(91, 92, 93);
    c.jumpForceBaseY += 1;
    c.maxJumpForce += 1;
    c.jumpDelta += 1;
    c.jumpAirshockForce += 1;
    c.airshockCooldown += 1;
    c.jumpAirshockDuration += 1;
    c.maxAirVelocity += 1;
    // Raised by 100 where the configured limit rises by 1, so writing the wrong one of the two
    // could not pass by chance.
    c.maxFloorVelocity += 100; // live: never saved
    c.configuredMaxFloorVelocity += 1;
    c.minAirVelocity += 1;
    c.minFloorVelocity += 1;
    c.minJumpVelocity += 1;
    c.landingAngle += 1;
    c.backFlipAngle += 1;
    c.superJumpForce = Vector3(81, 82, 83);
    c.superJumpForceY += 1;
    c.superJumpControlCooldown += 1;
    c.cannonControlCooldown += 1;
    c.velXTreshold += 1;
    c.velXDelta += 1;
    c.influenceAirCurrentToDirection += 1;
    c.idleVariationTime += 1;
    c.turnMaxAngle += 1;
    c.turnMinAngle += 1;
    c.insideTowerSpeed += 1;
    c.insideTowerMaxVelocity += 1;
    c.sidesDelta += 1;
    c.arrowInvert = !c.arrowInvert;
    // Not saved.
    c.groundAcceleration += 1;
    // These fields change too, but their keys must keep the old values. They show that saveConfig
    // writes a chosen list and not whatever loadConfig has read.
    c.airDeAcceleration += 1;
    c.alphaAngle += 1;
    c.gravity += 1;
    c.superJumpTime += 1;

    c.saveConfig();
    const auto after = snapshot();
    std::set<std::string> changed;
    // at() throws for a key that was not there before, so a save that invents a key fails the test
    // as well.
    for (const auto& [key, text] : after)
        if (before.at(key) != text)
            changed.insert(key);
    // Each force counts as one key although two fields feed it, and the run limit counts once,
    // through its configured copy.
    EXPECT_EQ(changed.size(), 43u);
    for (const char* kept : {"player/groundAcceleration", "player/airDeAcceleration", "player/alphaAngle",
                             "physics/gravity", "player/superJumpTime", "player/fallingBadTime"})
        EXPECT_EQ(changed.count(kept), 0u) << kept;

    EXPECT_EQ(config.getFloat("player", "maxFloorVelocity"), c.configuredMaxFloorVelocity);
    const Vector3 jump = config.getVec3("player", "jumpOriginalForce");
    EXPECT_EQ(jump, Vector3(91, c.jumpForceBaseY, 93));
    const Vector3 launch = config.getVec3("player", "superJumpForce");
    EXPECT_EQ(launch, Vector3(81, c.superJumpForceY, 83));

    // Read back, the values are the ones saved.
    PlayerController fresh;
    // This controller has input but no girl. The result of loadConfig is therefore not checked;
    // what matters is that the tuned values arrive from the store.
    fresh.setInput(rig.input.get());
    fresh.loadConfig();
    EXPECT_EQ(fresh.glidingHeight, c.glidingHeight);
    EXPECT_EQ(fresh.turnMinAngle, c.turnMinAngle);
    EXPECT_EQ(fresh.arrowInvert, c.arrowInvert);
    // The live limit of a fresh controller starts from the saved configured value, so the extra
    // 100 given to the old one is gone.
    EXPECT_EQ(fresh.maxFloorVelocity, c.configuredMaxFloorVelocity);
    EXPECT_EQ(fresh.jumpForceBaseY, c.jumpForceBaseY);
}

TEST(PlayerConfig, EveryKeyItReadsIsInTheStartUpTable)
{
    // Start-up checks the file against the key table; a key the girl reads
    // that the table lacks would only fail in the middle of a level.
    std::set<std::string> table;
    for (const ConfigKey& k : configKeys())
        table.insert(std::string(k.section) + "/" + std::string(k.key));
    // The rig has to exist before the snapshot below is taken, because that snapshot is the list
    // of keys being checked.
    GirlRig rig;
    for (const auto& [key, text] : snapshot()) {
        // rfind with position 0 can match only at the start, which makes this a prefix test. Keys
        // of other sections, such as "physics/gravity", are not checked here.
        if (key.rfind("player/", 0) == 0) {
            EXPECT_EQ(table.count(key), 1u) << key;
        }
    }
}

TEST(PlayerAnimations, SetPlayerTakesHerSixtyTwoAnimationsFromHerOwnSet)
{
    GirlRig rig;
    PlayerController& c = *rig.controller;
    for (size_t i = 0; i < kPlayerAnimationCount; ++i) {
        ASSERT_NE(c.animations[i], nullptr) << kPlayerAnimationNames[i];
        // Slot i must hold the animation named in row i of the table. The states index by enum, so
        // a shift by one would play the wrong animation without any error.
        EXPECT_EQ(c.animations[i]->name, kPlayerAnimationNames[i]);
    }
    EXPECT_TRUE(c.anim(PlayerAnimation::kIdleChica)->isCycle());
    EXPECT_FALSE(c.anim(PlayerAnimation::kAirshock)->isCycle());
}

TEST(PlayerAnimations, SetPlayerNamesEveryAnimationHerSetLacks)
{
    GirlRig rig(false);
    // The records anew: "chicaVar1" is missing, and "glideLeft" is another
    // set's (names are global, so the first set that has one wins).
    const SkeletalAnimation* set = rig.girl->getAnimationInstance()->getSkeleton();
    AnimationManager& records = AnimationManager::getInstance();
    // The old records have to go first: with the first record of a name winning, new ones added
    // beside them would have no effect.
    records.clear();
    for (std::string_view name : kPlayerAnimationNames) {
        std::string n(name);
        if (n == "chicaVar1")
            continue;
        // "glideLeft" gets a record, but with the id that "glide" has in her set. Finding the name
        // is then not enough, and setPlayer has to notice that the id is not that of her own
        // "glideLeft".
        int id = n == "glideLeft" ? set->getAnimationId("glide") : set->getAnimationId(n);
        records.addAnimation(n, std::make_unique<SkeletalAnimationInfo>(n, id, 0, 1.0f, 0.2f, 30));
    }
    // One call has to report both faults, the absent record and the foreign one, so it may not
    // stop at the first.
    EXPECT_FALSE(rig.controller->setPlayer(rig.girl.get()));
    const std::string& error = rig.controller->getSetupError();
    EXPECT_NE(error.find("chicaVar1"), std::string::npos) << error;
    EXPECT_NE(error.find("glideLeft"), std::string::npos) << error;
    // Names that are in order must stay out of the message. "chicaVar2" differs from the missing
    // "chicaVar1" in its last letter, so a loose match would show up here.
    EXPECT_EQ(error.find("idleChica"), std::string::npos) << error;
    EXPECT_EQ(error.find("chicaVar2"), std::string::npos) << error;
}

TEST(PlayerAnimations, PlayAnimationByItsThreeWays)
{
    GirlRig rig;
    PlayerController& c = *rig.controller;
    InstanceSkeletalAnimation& skeleton = *c.skeleton;
    // The first flag chooses between a one-off action and a cycle. The second says whether a new
    // cycle joins the running ones (true) or replaces them (false).
    c.playAnimation("chicaIntro", false, false);
    EXPECT_TRUE(skeleton.isActionPlaying(c.anim(PlayerAnimation::kChicaIntro)));
    c.playAnimation("glide", true, true);
    EXPECT_TRUE(skeleton.isCycleActive(c.anim(PlayerAnimation::kGlide)));
    c.playAnimation("falling", true, false); // the only cycle from now on
    // The replaced cycle is checked after a full second of animation time, so that a blend between
    // the two has finished.
    skeleton.update(1.0f);
    EXPECT_TRUE(skeleton.isCycleActive(c.anim(PlayerAnimation::kFalling)));
    EXPECT_FALSE(skeleton.isCycleActive(c.anim(PlayerAnimation::kGlide)));
    // No check follows: the test passes if an unknown name returns without touching a missing
    // animation.
    c.playAnimation("idle", false, false); // not hers: nothing
}
