// How the level reaches the girl in the rig: the contact table by the other
// body's group, the scripts' event table, a cannon ride from the touch to
// the glide, the tower's steering, death on leaving the last alive zone and
// the respawn at the checkpoint.

#include "GirlRig.h"

#include "engine/physics/RigidObject.h"
#include "gameplay/objects/BarrelSwitch.h"
#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/CannonSemiAuto.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/Spring.h"
#include "gameplay/objects/Wisp.h"
#include "gameplay/triggers/Trigger.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/coremodel.h>

#include <cmath>

using girlrig::GirlRig;
using girlrig::kStep;

namespace {

// The world as the level side of her sees it: the checkpoint and the
// warning vignette.
struct LevelWorld : girlrig::RigWorld {
    // Hands out the address of the member itself, so a later change to checkpoint shows through
    // the pointer. Null stands for a level without a checkpoint.
    const Matrix* getCheckpoint() const override { return hasCheckpoint ? &checkpoint : nullptr; }
    void hideScreenEffect(const std::string& name) override { warnings.push_back("hide " + name); }
    void showZoneWarning(const std::string& name, const std::string& texture, const Trigger* zone,
                         const WorldObject* watched) override
    {
        // Shows and hides go into one list, so a test can check their order as well as their
        // number. The zone and the watched object are kept just to be compared.
        warnings.push_back("show " + name);
        warningTexture = texture;
        warningZone = zone;
        warningWatched = watched;
    }
    void refreshVisibility() override { ++refreshes; }

    bool hasCheckpoint = false;
    Matrix checkpoint;
    std::vector<std::string> warnings;
    std::string warningTexture;
    const Trigger* warningZone = nullptr;
    const WorldObject* warningWatched = nullptr;
    int refreshes = 0;
};

struct LevelRig : GirlRig {
    // The boost and the state are reset after settle(), so that nothing the settling steps leave
    // behind reaches the test. The world has to be attached before those steps run.
    LevelRig()
    {
        girl->setRenderInstance(std::make_unique<RenderObject>());
        girl->setVisible(true);
        controller->setWorld(&level);
        input->enable();
        settle();
        controller->boost = 0.0f;
        controller->toIdle(false, false);
    }
    // A body of the group on the object, outside the physics world.
    static void giveBody(WorldObject& object, int32_t group)
    {
        auto sphere = std::make_unique<SphereShapeAttributes>();
        sphere->radius = 0.5f;
        PhysicsManager::getInstance().createRigidObject("contact", &object, Vector3(), std::move(sphere), 0.0f, group,
                                                        CollisionGroups::kPlayer, false, false);
    }
    // Calls the contact callback directly with an empty contact point, so the test sets the order
    // of the contacts and no physics step has to find them. The object needs its body from
    // giveBody() first, since the group picks the reaction.
    void touch(WorldObject& object) { controller->onCollisionEnter(ContactPoint(), &object); }
    void leave(WorldObject& object) { controller->onCollisionExit(ContactPoint(), &object); }

    LevelWorld level;
};

// Raises the inherited destroyed flag without a real destruction, so the object still exists when
// it is passed to leave().
struct GoneObject : WorldObject {
    GoneObject() : WorldObject("movingPlatform") { }
    void markDestroyed() { destroyed = true; }
};

// Splits a force into the unit direction and the strength that the settings take: (0, 0, 5)
// becomes up (0, 0, 1) and force 5.
AirCurrent::Settings currentOf(const Vector3& force)
{
    AirCurrent::Settings s;
    s.up = vec3Normalize(force);
    s.force = vec3Length(force);
    return s;
}

} // namespace

TEST(PlayerContacts, TheOtherBodysExactGroupPicksTheReaction)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;

    Wisp wisp(Wisp::Settings(), nullptr, Matrix());
    LevelRig::giveBody(wisp, CollisionGroups::kWisp);
    rig.touch(wisp);
    EXPECT_EQ(wisp.getTargetController(), &c);
    EXPECT_TRUE(wisp.isEnable());
    // The target is cleared by hand so that the second touch can show itself: had it attracted the
    // wisp again, the target would be the controller and not null.
    wisp.setTarget(nullptr);
    rig.touch(wisp);
    EXPECT_EQ(wisp.getTargetController(), nullptr) << "the same wisp twice in a row attracts once";

    // This group holds the wisp bit and the platform bit. A test by mask would find the wisp in
    // it, an exact comparison does not.
    Wisp mixed(Wisp::Settings(), nullptr, Matrix());
    LevelRig::giveBody(mixed, CollisionGroups::kWisp | CollisionGroups::kMovingPlatform);
    rig.touch(mixed);
    EXPECT_EQ(mixed.getTargetController(), nullptr) << "groups compare exactly";
    EXPECT_FALSE(mixed.isEnable());

    MovingIsland island({});
    LevelRig::giveBody(island, CollisionGroups::kMovingIsland);
    // Two touches without an exit between them leave two entries for her, and one exit takes out
    // just one of them.
    rig.touch(island);
    rig.touch(island);
    EXPECT_EQ(island.getCarried().size(), 2u) << "an island appends her every time";
    rig.leave(island);
    EXPECT_EQ(island.getCarried().size(), 1u);

    MovingPlataform platform;
    LevelRig::giveBody(platform, CollisionGroups::kMovingPlatform);
    rig.touch(platform);
    EXPECT_EQ(platform.getCarried(), std::vector<InterfaceWorldObject*>{rig.girl.get()});
    rig.leave(platform);
    EXPECT_TRUE(platform.getCarried().empty());
    // With the crate aboard the platform counts as taken, so the list must still hold the crate
    // alone after the touch. The same platform took her above, when it was empty.
    WorldObject crate("crate");
    platform.addCarried(&crate);
    rig.touch(platform);
    EXPECT_EQ(platform.getCarried(), std::vector<InterfaceWorldObject*>{&crate}) << "a busy platform does not take her";

    BreakablePlatform breakable("S_platform", BreakablePlatform::Settings());
    LevelRig::giveBody(breakable, CollisionGroups::kBreakablePlatform);
    EXPECT_FALSE(breakable.isStepped());
    rig.touch(breakable);
    EXPECT_TRUE(breakable.isStepped());

    // The end of a contact with an object being destroyed is ignored.
    GoneObject gone;
    LevelRig::giveBody(gone, CollisionGroups::kMovingPlatform);
    // Earlier exits can have left a value here. Cleared first, it proves by staying null that this
    // exit was not recorded.
    c.lastCollisionExit = nullptr;
    gone.markDestroyed();
    rig.leave(gone);
    EXPECT_EQ(c.lastCollisionExit, nullptr);
}

TEST(PlayerContacts, AirCurrentsAddUpAndLeaveNoResidue)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    // Adding these two forces and taking them away again in float need not end at exactly zero.
    // The second one also has parts in x and z, so a leftover could show on more than one axis.
    AirCurrent a(currentOf({0, 7.3f, 0}));
    AirCurrent b(currentOf({0.1f, 3.7f, 0.3f}));
    LevelRig::giveBody(a, CollisionGroups::kAirCurrent);
    LevelRig::giveBody(b, CollisionGroups::kAirCurrent);
    rig.touch(a);
    rig.touch(b);
    rig.leave(a);
    EXPECT_TRUE(c.inAirCurrent);
    rig.leave(b);
    EXPECT_FALSE(c.inAirCurrent) << "rounding must not keep her in a current";
    // Compared exactly and not within a tolerance: once the last current is left the force must be
    // zero, which subtraction alone does not ensure.
    EXPECT_EQ(c.airCurrentForce, Vector3());

    AirCurrent bridge(currentOf({0, 0, 5}));
    // The group is the same as for the other currents, so it is the name that sends this force to
    // bridgeCurrentForce. It has to be set before the touch.
    bridge.setName(PlayerController::kBridgeCurrent);
    LevelRig::giveBody(bridge, CollisionGroups::kAirCurrent);
    rig.touch(bridge);
    EXPECT_EQ(c.bridgeCurrentForce, bridge.getForce());
    rig.leave(bridge);
    EXPECT_EQ(c.bridgeCurrentForce, Vector3());
}

TEST(PlayerEvents, TheFlagEventsSetTheirFields)
{
    struct Case {
        int kind;
        bool flag;
        // A pointer to member lets one loop check a different field for each row.
        bool PlayerController::*field;
        bool expected;
    };
    // The rows run in order on one rig. Each kind appears with both flags and opposite results, so
    // a kind that left its field alone would fail one of its two rows.
    const Case cases[] = {
        {8, true, &PlayerController::bridgeCurrentActive, true},
        {8, false, &PlayerController::bridgeCurrentActive, false},
        {11, true, &PlayerController::lateralCurrentActive, true},
        {11, false, &PlayerController::lateralCurrentActive, false},
        {13, false, &PlayerController::jumpAllowed, false},
        {13, true, &PlayerController::jumpAllowed, true},
        {14, true, &PlayerController::onBridge, true},
        {14, false, &PlayerController::onBridge, false},
    };
    LevelRig rig;
    for (const Case& c : cases) {
        rig.controller->handleEvent(nullptr, c.kind, c.flag);
        EXPECT_EQ((*rig.controller).*c.field, c.expected) << "kind " << c.kind << " flag " << c.flag;
    }
    // Outside the table nothing happens.
    rig.controller->handleEvent(nullptr, 19, true);
    // Both ends are tried, since a negative kind used as an index would reach before the start of
    // the table.
    rig.controller->handleEvent(nullptr, -1, true);
    EXPECT_EQ(rig.controller->getStateName(), "idleChica");
}

TEST(PlayerEvents, TheBridgeRunLimitsFollowTheDeviceAndANewGameRestoresSix)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    // The limit depends on the device in use, so the test first makes sure that no pad is active.
    // Kind 16 then sets 3, and kind 14 must leave it alone.
    ASSERT_FALSE(rig.input->isPadActive());
    c.handleEvent(nullptr, 16, true);
    EXPECT_FLOAT_EQ(c.maxFloorVelocity, 3.0f);
    c.handleEvent(nullptr, 14, true); // the pad's limit: not on the keyboard
    EXPECT_FLOAT_EQ(c.maxFloorVelocity, 3.0f);
    // Two values are at work: the running limit, which the events change, and the configured one.
    // A new game puts 6 into the first and leaves the second as it was.
    const float configured = c.configuredMaxFloorVelocity;
    c.restart(Matrix());
    EXPECT_FLOAT_EQ(c.maxFloorVelocity, 6.0f);
    EXPECT_FLOAT_EQ(c.configuredMaxFloorVelocity, configured) << "the saved value is not touched";
    // Kind 14 raised this flag above, so the restart has really cleared it. The three fields below
    // were not changed in this test and just have to show their starting values.
    EXPECT_FALSE(c.onBridge);
    EXPECT_TRUE(c.jumpAllowed);
    EXPECT_FALSE(c.bridgeCurrentActive);
    EXPECT_FALSE(c.lateralCurrentActive);
}

TEST(PlayerEvents, BarrelAndSpringEventsCheckTheirObject)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    WorldObject stranger("prop");
    c.handleEvent(nullptr, 0, true);
    c.handleEvent(&stranger, 0, true);
    EXPECT_FALSE(c.blocked) << "no barrel, no hold";
    BarrelSwitch barrel("barrelSwitch", BarrelSwitch::Settings());
    // Switched off beforehand, so that the barrel can only be enabled below because the event did
    // it.
    barrel.setEnable(false);
    c.handleEvent(&barrel, 0, true);
    EXPECT_TRUE(c.blocked);
    EXPECT_TRUE(barrel.isEnable()) << "she rides it";
    c.handleEvent(&barrel, 0, false);
    EXPECT_FALSE(c.blocked);
    EXPECT_FALSE(barrel.isEnable());

    c.handleEvent(nullptr, 1, true);
    c.handleEvent(&stranger, 1, true);
    EXPECT_EQ(c.getStateName(), "idleChica");
    Spring spring(Vector3(0, 25, 0));
    c.velocity = Vector3(3, 0, 4);
    // The unit vector of the velocity: (3, 0, 4) divided by its length 5.
    c.direction = Vector3(0.6f, 0, 0.8f);
    c.handleEvent(&spring, 1, true);
    EXPECT_EQ(c.getStateName(), "jump");
    EXPECT_GT(c.velocity.y, 20.0f) << "the spring's force lifts her";

    // Kinds 2 and 10 take a trigger or nothing.
    c.handleEvent(&stranger, 2, true);
    EXPECT_EQ(c.airshockZone, nullptr);
    c.handleEvent(&stranger, 10, true);
    // An enter event of kind 10 counts even when its sender is no trigger, so the count is 1.
    // Remembering the last zone takes a real trigger.
    EXPECT_EQ(c.aliveZoneCount, 1);
    EXPECT_EQ(c.lastAliveZone, nullptr);
}

TEST(PlayerEvents, WarningZonesShowTheWarningOnceSheHasLeftThemAll)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    Trigger zone(Vector3(5, 5, 5), Vector3(-5, -5, -5), "zone", Matrix(), "ERROR", "ERROR", true);
    // The alive zone is entered first because the warning names the last one she was in; it is the
    // zone the world receives below.
    c.handleEvent(&zone, 10, true);
    // The event counts zones up and down: 1, 2, 1 with no warning, then 0, which shows it. The
    // empty list also proves that entering sends no hide while no warning is up.
    c.handleEvent(nullptr, 9, true);
    c.handleEvent(nullptr, 9, true);
    c.handleEvent(nullptr, 9, false);
    EXPECT_TRUE(rig.level.warnings.empty()) << "still inside one";
    c.handleEvent(nullptr, 9, false);
    EXPECT_EQ(rig.level.warnings, (std::vector<std::string>{"show warningEffect"}));
    EXPECT_EQ(rig.level.warningZone, &zone);
    EXPECT_EQ(rig.level.warningWatched, rig.girl.get());
    EXPECT_TRUE(c.warningShown);
    c.handleEvent(nullptr, 9, true);
    EXPECT_EQ(rig.level.warnings.back(), "hide warningEffect");
    EXPECT_FALSE(c.warningShown);
    // A negative count changes nothing.
    c.updateWarningZone(-1, true);
    EXPECT_EQ(rig.level.warnings.size(), 2u);
}

TEST(PlayerEvents, LeavingTheLastAliveZoneKillsHerOnceThenSheRespawnsAtTheCheckpoint)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    Trigger zone(Vector3(5, 5, 5), Vector3(-5, -5, -5), "zone", Matrix(), "ERROR", "ERROR", true);
    c.handleEvent(&zone, 10, true);
    EXPECT_FALSE(c.dead);
    rig.step();
    c.handleEvent(&zone, 10, false);
    // Leaving the zone just raises the flag. The next step acts on it, lowers it and makes her
    // inactive, so one exit leads to one death.
    EXPECT_TRUE(c.dead);
    rig.step();
    EXPECT_FALSE(c.dead);
    EXPECT_FALSE(c.isActive()) << "the death branch ran";
    rig.step(200); // afterDeath falls due
    EXPECT_EQ(GirlRig::ran(), "afterDeath");
    EXPECT_FALSE(c.isActive());

    // The script's afterDeath sends kind 3: back at the checkpoint.
    rig.level.hasCheckpoint = true;
    rig.level.checkpoint = matrixTranslation(4, 2, -3);
    // Gives her a speed to lose, without which the zero below would prove nothing.
    c.velocity = Vector3(1, 2, 3);
    c.handleEvent(nullptr, 3, true);
    EXPECT_EQ(c.velocity, Vector3());
    EXPECT_EQ(c.getStateName(), "idleChica");
    const Vector3 at = rig.girl->getEntity()->position;
    EXPECT_NEAR(at.x, 4.0f, 1e-4f);
    EXPECT_NEAR(at.z, -3.0f, 1e-4f);
    EXPECT_GE(rig.level.refreshes, 1);

    // Without a checkpoint she is reset where she stands.
    rig.level.hasCheckpoint = false;
    const Vector3 before = rig.girl->getPosition();
    c.velocity = Vector3(5, 0, 0);
    // The flag is false this time and was true above: kind 3 resets her either way.
    c.handleEvent(nullptr, 3, false);
    EXPECT_EQ(c.velocity, Vector3());
    EXPECT_EQ(rig.girl->getPosition(), before);
}

namespace {

// The cannon test skeleton: a level barrel along +z, its muzzle two ahead
// of the axis bone.
std::unique_ptr<SkeletalAnimation> barrelSkeleton()
{
    auto type = std::make_unique<SkeletalAnimation>("cannonRig");
    // Each row is a bone's name, the index of its parent row, its offset from the parent and its
    // rotation. The axis sits at (0, 1, 0) and the muzzle bones at (0, 0.9, 2) and (0, 1.1, 2), so
    // the middle of the muzzle is level with the axis.
    type->getCoreModel().setCoreSkeleton(buildCoreSkeleton({{Cannon::kBaseBone, -1, {}, {}},
                                                            {Cannon::kAxisBone, 0, {0, 1, 0}, {}},
                                                            {Cannon::kMuzzleBottomBone, 1, {0, -0.1f, 2}, {}},
                                                            {Cannon::kMuzzleTopBone, 1, {0, 0.1f, 2}, {}}})
                                             .get());
    return type;
}

// A door whose cinematic has no clock: playing sets rising, and it stays set until a test clears
// it. That lets a test hold the cannon's rise for as many steps as it likes.
class RisingDoor : public CinematicDoor {
public:
    int getCinematicId(const std::string&) const override { return 1; }
    void playCinematic(int, float, bool, bool) override { rising = true; }
    bool isCinematicPlaying(int) const override { return rising; }
    void setCinematicPosition(int, float) override { }
    bool stopCinematic(int) override
    {
        const bool was = rising;
        rising = false;
        return was;
    }
    float getCinematicTime(int) const override { return 0.0f; }
    float getCinematicDuration(int) const override { return 1.0f; }
    bool rising = false;
};

struct CannonRig : LevelRig {
    CannonRig()
    {
        // The door in use is global. The former one is put back in the destructor, because this
        // door is a member and dies with the rig.
        previous = CinematicDoor::get();
        CinematicDoor::set(&door);
    }
    ~CannonRig() { CinematicDoor::set(previous); }
    // init() comes last, when the visuals, the position and the body are in place. The animation
    // instance is built on the rig's skeleton type, so a test declares the cannon after the rig
    // and the cannon is destroyed first.
    template <class Kind> std::unique_ptr<Kind> cannonOf(const typename Kind::Settings& s)
    {
        auto cannon = std::make_unique<Kind>("S_canon", s);
        cannon->setRenderInstance(std::make_unique<RenderObject>());
        cannon->setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(type.get()));
        cannon->setPosition(Vector3(0, 0.5f, 10));
        giveBody(*cannon, CollisionGroups::kCannon);
        cannon->init();
        return cannon;
    }
    // One game step with the cannon updated after her, as the world does.
    void stepWith(Cannon& cannon, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            step();
            cannon.update(kStep);
        }
    }

    RisingDoor door;
    CinematicDoor* previous = nullptr;
    std::unique_ptr<SkeletalAnimation> type = barrelSkeleton();
};

} // namespace

TEST(PlayerCannon, AnAutomaticRideFromTheTouchToTheGlide)
{
    CannonRig rig;
    PlayerController& c = *rig.controller;
    auto cannon = rig.cannonOf<CannonAuto>({0, 0, 0.1f, 30});
    rig.touch(*cannon);
    EXPECT_EQ(c.getStateName(), "preInsideCannon");
    EXPECT_FALSE(rig.girl->isVisible());
    EXPECT_TRUE(cannon->isVisible());
    rig.touch(*cannon);
    EXPECT_EQ(c.cannon, cannon.get()) << "a second contact changes nothing";

    rig.stepWith(*cannon, 5);
    EXPECT_EQ(c.getStateName(), "preInsideCannon") << "she waits for the rise";
    rig.door.rising = false;
    rig.stepWith(*cannon);
    EXPECT_EQ(c.getStateName(), "insideCannon");
    EXPECT_EQ(cannon->getOccupant(), rig.girl.get());
    int steps = 0;
    // The limit of 60 steps ends the loop even if the cannon does not fire; the assertion after it
    // tells the two endings apart.
    while (c.getStateName() == "insideCannon" && steps < 60) {
        rig.stepWith(*cannon);
        ++steps;
    }
    ASSERT_EQ(c.getStateName(), "cannonShot");
    EXPECT_GE(steps, 6) << "more than 0.1 s of occupancy first";
    EXPECT_TRUE(rig.girl->isVisible());
    EXPECT_EQ(c.cannon, nullptr);
    EXPECT_GT(c.launchVelocity.y, 0.0f);
    EXPECT_GT(c.launchVelocity.z, 0.0f);
    // The clock moves 16 ms a step and has moved once since the shot, so the strike's time lies
    // exactly one step back.
    EXPECT_EQ(c.lastAirshockTime + 16, rig.clock.now()) << "the strike waits its cooldown from the shot";

    // The glide opens once cannonControlCooldown ms have passed.
    const uint32_t shot = c.stateTimer;
    for (int i = 0; i < 600 && c.getStateName() == "cannonShot"; ++i)
        rig.stepWith(*cannon);
    EXPECT_EQ(c.getStateName(), "gliding");
    // The clock is one step past the moment the glide was decided, hence the 16; the 32 looks one
    // step further back. Together they pin the glide to the first step beyond the cooldown: with
    // 100 ms, say, that is 112, as 96 is not yet enough.
    EXPECT_GT(rig.clock.now() - 16 - shot, static_cast<uint32_t>(c.cannonControlCooldown));
    EXPECT_LE(rig.clock.now() - 32 - shot, static_cast<uint32_t>(c.cannonControlCooldown));
}

TEST(PlayerCannon, TheSemiAutomaticCannonFiresOnTheStrikeKey)
{
    CannonRig rig;
    PlayerController& c = *rig.controller;
    auto cannon = rig.cannonOf<CannonSemiAuto>({0, 0, 30});
    rig.touch(*cannon);
    rig.door.rising = false;
    // Ten steps are more than she needs to get in, and she is still inside after them: this cannon
    // does not fire by itself.
    rig.stepWith(*cannon, 10);
    EXPECT_EQ(c.getStateName(), "insideCannon");
    ASSERT_TRUE(cannon->canShoot());
    rig.press(PlayerController::kStrikeKey);
    for (int i = 0; i < 3 && c.getStateName() == "insideCannon"; ++i)
        rig.stepWith(*cannon);
    EXPECT_EQ(c.getStateName(), "cannonShot");
}

TEST(PlayerCannon, ALandingBeforeTheGlideBreaks)
{
    CannonRig rig;
    PlayerController& c = *rig.controller;
    // Launched by hand with no cannon, she is still on the ground, so the next step already finds
    // a landing.
    c.launch(Vector3(0, 1, 5));
    EXPECT_EQ(c.getStateName(), "cannonShot");
    rig.step(); // she stands on the ground
    EXPECT_EQ(c.getStateName(), "break");
}

TEST(PlayerCannon, ARespawnMidRideEmptiesTheCannonAndShowsHer)
{
    CannonRig rig;
    PlayerController& c = *rig.controller;
    auto cannon = rig.cannonOf<CannonSemiAuto>({0, 0, 30});
    rig.touch(*cannon);
    rig.door.rising = false;
    rig.stepWith(*cannon, 10);
    ASSERT_TRUE(cannon->isOccupied());
    c.restart(Matrix());
    // The restart has to reset the cannon as well as the girl. The touch at the end shows that the
    // same cannon can take her again afterwards.
    EXPECT_FALSE(cannon->isOccupied());
    EXPECT_FALSE(cannon->isReady());
    EXPECT_FALSE(cannon->isAimed());
    EXPECT_EQ(c.cannon, nullptr);
    EXPECT_TRUE(rig.girl->isVisible());
    EXPECT_EQ(c.getStateName(), "idleChica");
    // The next cannon takes her again.
    rig.touch(*cannon);
    EXPECT_EQ(c.getStateName(), "preInsideCannon");
}

TEST(PlayerCannon, ACannonGoneMidRideEndsTheRide)
{
    CannonRig rig;
    PlayerController& c = *rig.controller;
    auto cannon = rig.cannonOf<CannonSemiAuto>({0, 0, 30});
    rig.touch(*cannon);
    rig.door.rising = false;
    rig.stepWith(*cannon, 3);
    ASSERT_EQ(c.getStateName(), "insideCannon");
    // The cannon is destroyed while she is hidden inside it. One step later she must be visible
    // and idle, with no pointer to it left.
    cannon.reset();
    rig.step();
    EXPECT_EQ(c.cannon, nullptr);
    EXPECT_TRUE(rig.girl->isVisible());
    EXPECT_EQ(c.getStateName(), "idleChica");
}

TEST(PlayerTower, ANewGameAfterTheTopHasHerUprightAndSeen)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    c.handleEvent(nullptr, 7, true);
    c.handleEvent(nullptr, 17, true);
    EXPECT_EQ(rig.level.checkpoints.back(),
              (std::pair<std::string, bool>{PlayerController::kTowerTopCheckpoint, true}));
    EXPECT_FALSE(rig.girl->isVisible());
    // She has to be turned and hidden before the restart, or the checks after it would pass
    // without a reset.
    EXPECT_NE(rig.girl->getRotationOffset(), Quaternion());

    c.restart(Matrix());
    EXPECT_TRUE(rig.girl->isVisible());
    EXPECT_EQ(rig.girl->getRotationOffset(), Quaternion());
    EXPECT_EQ(c.getStateName(), "idleChica");
}

TEST(PlayerTower, WAndSClimbAndSinkWhateverArrowInvertSays)
{
    LevelRig rig;
    PlayerController& c = *rig.controller;
    c.arrowInvert = true;
    c.handleEvent(nullptr, 7, true);
    EXPECT_EQ(c.getStateName(), "insideTower");
    rig.girl->setPosition(Vector3(0, 30, 0)); // high in the shaft, clear of the ground
    ASSERT_FALSE(rig.level.checkpoints.empty());
    EXPECT_EQ(rig.level.checkpoints.back(), (std::pair<std::string, bool>{PlayerController::kTowerCheckpoint, true}));
    rig.hold(0x57); // W
    // The weight grows by 0.05 a step, reaches 1 at step 20 and has to stay there for the last
    // five.
    for (int i = 1; i <= 25; ++i) {
        rig.step();
        EXPECT_NEAR(c.towerUpWeight, std::min(0.05f * i, 1.0f), 1e-5f) << "step " << i;
    }
    EXPECT_FLOAT_EQ(c.towerUpWeight, 1.0f);
    EXPECT_EQ(c.towerDownWeight, 0.0f);
    rig.release(0x57);
    rig.step();
    // Letting go lowers the weight by the same 0.05 a step and does not drop it to zero at once.
    EXPECT_NEAR(c.towerUpWeight, 0.95f, 1e-5f);
    rig.hold(0x53); // S
    rig.step(2);
    EXPECT_NEAR(c.towerDownWeight, 0.1f, 1e-5f);
    rig.release(0x53);

    c.handleEvent(nullptr, 7, false);
    EXPECT_EQ(c.getStateName(), "idleChica");
    EXPECT_EQ(rig.level.checkpoints.back(),
              (std::pair<std::string, bool>{PlayerController::kTowerExitCheckpoint, true}));
}
