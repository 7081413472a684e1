// The three cannons against a tiny skeleton with the four barrel bones, a
// recording cinematic door, the cannon and orbit cameras and a renderer
// with a recording "texEffect".

#include "../objects/FakeEmitter.h"

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/objects/CannonSemiAuto.h"
#include "gameplay/objects/CinematicDoor.h"
#include "particles/ParticleManager.h"
#include "render/frame/Effect.h"
#include "render/frame/Render.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/coremodel.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kName = "S_canon";
constexpr int kRiseId = 7;

class RecordingDoor : public CinematicDoor {
public:
    // An unlisted name gives -1, as for a level that has no such cinematic. Tests clear the map to
    // get this case.
    int getCinematicId(const std::string& name) const override
    {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    void playCinematic(int id, float time, bool loop, bool relative) override
    {
        // std::to_string writes a float with six decimals, which is why the expected texts read
        // "play 7 0.000000".
        calls.push_back("play " + std::to_string(id) + " " + std::to_string(time) + (loop ? " loop" : "") +
                        (relative ? " relative" : ""));
        // A negative id is recorded but never counts as playing, so a cannon without a rise is not
        // left waiting for one to finish.
        if (id >= 0)
            playing.insert(id);
    }
    bool isCinematicPlaying(int id) const override { return playing.count(id) != 0; }
    void playCinematicInverse(int id) override
    {
        calls.push_back("inverse " + std::to_string(id));
        // Backward playback keeps the same id busy as forward playback. The cannons use it to sink
        // after a shot, so isCinematicPlaying covers both rising and sinking.
        if (id >= 0)
            playing.insert(id);
    }
    void setCinematicPosition(int id, float t) override
    {
        calls.push_back("position " + std::to_string(id) + " " + std::to_string(t));
    }
    bool stopCinematic(int id) override
    {
        calls.push_back("stop " + std::to_string(id));
        return playing.erase(id) != 0;
    }
    float getCinematicTime(int) const override { return 0.0f; }
    float getCinematicDuration(int) const override { return 1.0f; }

    // The rise is looked up under a fixed prefix followed by the cannon's own name. All cannons in
    // these tests share kName and therefore also share id 7.
    std::map<std::string, int> ids{{std::string("canonSalir_") + kName, kRiseId}};
    // Nothing ends by itself here; a test empties this set to say that the rise or the sinking is
    // over.
    std::set<int> playing;
    std::vector<std::string> calls;
};

// Counts how often a picture is handed over, so a test can tell a barrel view set up once from one
// set up again on each update.
class PictureEffect : public Effect {
public:
    using Effect::Effect;
    void setTexture(InterfaceTexture* picture) override
    {
        ++pictures;
        picture_ = picture;
    }
    int pictures = 0;
    InterfaceTexture* picture_ = nullptr;
};

// Takes the place of the orbit camera under its name. It ignores update and place and has weight
// 0, so a change of view in the tests comes from the cannon camera.
class StillCamera : public CameraController {
public:
    StillCamera() : CameraController(Vector3(0, 5, -5), Vector3()) { }
    void update(float) override { }
    void place() override { }
    float getWeight(const Vector3&) const override { return 0.0f; }
};

class TestRender : public Render {
public:
    TestRender() : Render(64, 64) { }
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection&) override { return nullptr; }
    void addRenderObject(RenderObject*) override { }
    void removeRenderObject(RenderObject*) override { }
};

// The base bone at the origin, the axis bone one up, the muzzle bones two
// ahead of the axis along +z, 0.1 below and above the barrel line: at rest
// the barrel lies level, pointing along +z from (0, 1, 0).
std::unique_ptr<SkeletalAnimation> cannonSkeleton(bool withMuzzleTop = true)
{
    auto type = std::make_unique<SkeletalAnimation>("cannonTest");
    // Each entry names its parent by index and its offset from that parent. The muzzle bones hang
    // from the axis at (0, 1, 0), so they lie at (0, 0.9, 2) and (0, 1.1, 2) with their centre at
    // (0, 1, 2).
    std::vector<CoreBoneSpec> bones{{Cannon::kBaseBone, -1, {}, {}},
                                    {Cannon::kAxisBone, 0, {0, 1, 0}, {}},
                                    {Cannon::kMuzzleBottomBone, 1, {0, -0.1f, 2}, {}}};
    if (withMuzzleTop)
        bones.push_back({Cannon::kMuzzleTopBone, 1, {0, 0.1f, 2}, {}});
    type->getCoreModel().setCoreSkeleton(buildCoreSkeleton(bones).get());
    return type;
}

class CannonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        girl.setRenderInstance(std::make_unique<RenderObject>());
        ConfigValues& config = ConfigValues::getInstance();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        ParticleManager::getInstance()->clear();
        // The shot's emitter is registered under the name the cannon asks for and writes to
        // shotLog, where starts tells how many shots were fired.
        ParticleManager::getInstance()->addEmitterTemplate(new FakeEmitter(&shotLog), Cannon::kShotEmitter);
        previousDoor_ = CinematicDoor::get();
        CinematicDoor::set(&door);
        CameraManager& cameras = CameraManager::getInstance();
        cameras.clear();
        cameras.addController(Cannon::kCannonCamera, std::make_unique<CameraControllerCannon>());
        cameras.addController(Cannon::kOrbitCamera, std::make_unique<StillCamera>());
        auto effect = std::make_unique<PictureEffect>(&render);
        // The renderer takes ownership on the next line. The plain pointer stays usable because
        // the renderer is a fixture member and lives as long as the test.
        picture = effect.get();
        render.addEffect(Cannon::kBarrelEffect, std::move(effect));
        cameras.setRender(&render);
        InputManager::getInstance().setLookX(0.0f);
        InputManager::getInstance().setLookY(0.0f);
    }
    void TearDown() override
    {
        InputManager::getInstance().setLookX(0.0f);
        InputManager::getInstance().setLookY(0.0f);
        // The controllers go while the renderer given to the manager still exists, and the earlier
        // door returns before this fixture's own is destroyed.
        CameraManager::getInstance().clear();
        CinematicDoor::set(previousDoor_);
        ParticleManager::getInstance()->clear();
    }

    // A cannon of the kind with the test skeleton, loaded and touched: it
    // has risen, is ready and holds the girl.
    template <class Kind> std::unique_ptr<Kind> loaded(const typename Kind::Settings& s, bool withBones = true)
    {
        auto cannon = std::make_unique<Kind>(kName, s);
        cannon->setRenderInstance(std::make_unique<RenderObject>());
        // The animation instance only refers to its type, so the fixture keeps each type. A local
        // one would be gone when this function returns.
        types_.push_back(cannonSkeleton(withBones));
        cannon->setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(types_.back().get()));
        // Comes last because it looks for the barrel bones and hides the cannon, which needs the
        // animation and the render instance in place.
        cannon->init();
        return cannon;
    }
    // Brings a cannon to the start of a ride. The order matters: activate starts the rise,
    // emptying the set ends it, and only a ready cannon lets the girl in.
    void board(Cannon& cannon)
    {
        cannon.setEnable(true);
        cannon.activate();
        door.playing.clear(); // the rise is over
        cannon.setReady(true);
        ASSERT_TRUE(cannon.enter(&girl));
    }
    // The unit vector from the axis to the muzzle centre. Its y is the sine of the barrel's
    // elevation, which the pitch tests turn back into an angle.
    static Vector3 barrel(const Cannon& cannon)
    {
        Vector3 muzzle, axis;
        EXPECT_TRUE(cannon.getMuzzle(muzzle, axis));
        return vec3Normalize(muzzle - axis);
    }
    CameraControllerCannon* cannonCamera()
    {
        // Gives null if no controller has this name or if it is of another kind.
        return dynamic_cast<CameraControllerCannon*>(CameraManager::getInstance().getController(Cannon::kCannonCamera));
    }
    bool pictureShown() const { return render.isEffectActive(picture); }

    RecordingDoor door;
    TestRender render;
    PictureEffect* picture = nullptr;
    FakeEmitterLog shotLog;
    WorldObject girl{"player"};

private:
    CinematicDoor* previousDoor_ = nullptr;
    std::vector<std::unique_ptr<SkeletalAnimation>> types_; // outlive the cannons of a test
};

TEST_F(CannonTest, TouchingShowsItAndPlaysItsRiseFromTheStart)
{
    auto cannon = loaded<CannonManual>({});
    EXPECT_FALSE(cannon->isVisible()); // hidden in its housing once loaded
    EXPECT_TRUE(cannon->hasBones());
    EXPECT_EQ(cannon->getWorldObjectType(), std::string("Cannon"));
    cannon->activate();
    EXPECT_TRUE(cannon->isVisible());
    EXPECT_EQ(cannon->getRiseCinematicId(), kRiseId);
    EXPECT_EQ(door.calls, (std::vector<std::string>{"play 7 0.000000"}));
    EXPECT_TRUE(cannon->isRising());
    // A cannon whose rise the level lacks never keeps her waiting.
    door.ids.clear();
    cannon->activate();
    EXPECT_EQ(cannon->getRiseCinematicId(), -1);
    // With id -1 the door never reports a rise in progress, so the cannon counts as risen straight
    // away.
    EXPECT_FALSE(cannon->isRising());
}

TEST_F(CannonTest, TheBaseTurnsFirstThenTheBarrelRisesAtAFixedRate)
{
    struct Case {
        const char* name;
        float yaw, pitch;
        int aimedAt; // the update after which the cannon is aimed
    };
    // The time grows with the angle: 1 takes 32 updates and 0.5 takes 16. An angle of 0 still uses
    // up one update, so the second case needs 1 + 32 = 33, and two zero angles need 2.
    const Case cases[] = {
        {"both angles 0", 0, 0, 2},
        {"yaw 0: the base is in place at once, the barrel needs 32", 0, 1, 33},
        {"yaw 0.5 needs 16, then pitch 0.5 another 16", 0.5f, 0.5f, 32},
        {"a negative angle turns as fast", 0, -1, 33},
    };
    for (const Case& c : cases) {
        auto cannon = loaded<CannonSemiAuto>({c.yaw, c.pitch, 40});
        board(*cannon);
        int aimedAt = 0;
        // The loop stops at the first aimed update, and its limit of 60 is well above the slowest
        // case. If the cannon never aims, aimedAt stays 0 and the comparison fails instead of
        // hanging.
        for (int i = 1; i <= 60 && !aimedAt; ++i) {
            cannon->update(kStep);
            if (i == 1 && c.yaw == 0.0f) {
                EXPECT_GE(cannon->getYawBlend(), 1.0f) << c.name;
            }
            // The barrel may not start before the base has finished: as long as the yaw blend is
            // below 1, the pitch blend has to be exactly 0.
            if (cannon->getYawBlend() < 1.0f) {
                EXPECT_EQ(cannon->getPitchBlend(), 0.0f) << c.name << ": the barrel waits for the base";
            }
            if (cannon->isAimed())
                aimedAt = i;
        }
        EXPECT_EQ(aimedAt, c.aimedAt) << c.name;
    }
}

TEST_F(CannonTest, TheBarrelTakesItsPitchAfreshEveryUpdate)
{
    auto cannon = loaded<CannonSemiAuto>({0, 0.6f, 40});
    cannon->update(kStep);
    EXPECT_NEAR(barrel(*cannon).y, 0.0f, 1e-5f) << "not ready: the barrel stays at rest";
    board(*cannon);
    while (!cannon->isAimed())
        cannon->update(kStep);
    cannon->update(kStep); // the aiming update turned by the blend before its last step
    const Vector3 aimed = barrel(*cannon);
    // The elevation is compared without its sign, so only the size of the turn counts here, not
    // whether the barrel goes up or down.
    EXPECT_NEAR(std::fabs(std::asin(aimed.y)), 0.6f, 1e-4f);
    EXPECT_NEAR(aimed.x, 0.0f, 1e-5f);
    // If each update turned the bone from where the last one left it, 20 more updates would swing
    // the barrel far away. The turn has to start from the rest pose each time.
    for (int i = 0; i < 20; ++i)
        cannon->update(kStep);
    const Vector3 later = barrel(*cannon);
    EXPECT_NEAR(later.y, aimed.y, 1e-5f) << "the turn must not accumulate";
    EXPECT_NEAR(later.z, aimed.z, 1e-5f);
}

TEST_F(CannonTest, ALevelBarrelLaunchesHerAtFortyFiveDegreesFromTheMuzzle)
{
    auto cannon = loaded<CannonSemiAuto>({0, 0, 30});
    board(*cannon);
    EXPECT_FALSE(cannon->canShoot()) << "not aimed yet";
    // Two updates are needed even with both angles 0, one for the base and one for the barrel.
    cannon->update(kStep);
    cannon->update(kStep);
    ASSERT_TRUE(cannon->canShoot());
    // She is hidden beforehand, so the visibility check after the shot proves that shoot itself
    // shows her again.
    girl.setVisible(false);
    door.calls.clear();
    const Vector3 v = cannon->shoot();
    EXPECT_TRUE(girl.isVisible());
    // Sine and cosine of 45 degrees, about 0.707. With a speed of 30, both v.y and v.z come to
    // about 21.2.
    const float d = std::sqrt(0.5f);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y, 30 * d, 1e-3f);
    EXPECT_NEAR(v.z, 30 * d, 1e-3f);
    // The muzzle centre is (0, 1, 2); she leaves two units out along the shot.
    const Vector3 p = girl.getPosition();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1 + 2 * d, 1e-4f);
    EXPECT_NEAR(p.z, 2 + 2 * d, 1e-4f);
    const Quaternion q = girl.getRotation();
    const Quaternion expected = quaternionRotationAxis({0, 1, 0}, 3.14f);
    // A quaternion and its negative describe the same rotation, so the components are compared
    // without their signs. The expected turn is about half a circle around the vertical axis.
    EXPECT_NEAR(std::fabs(q.y), std::fabs(expected.y), 1e-5f);
    EXPECT_NEAR(std::fabs(q.w), std::fabs(expected.w), 1e-5f);
    EXPECT_EQ(shotLog.starts, 1);
    EXPECT_EQ(door.calls, (std::vector<std::string>{"inverse 7"})) << "the cannon sinks back";
    // Empty, and everything back at rest for the next ride.
    EXPECT_FALSE(cannon->isOccupied());
    EXPECT_FALSE(cannon->isReady());
    EXPECT_FALSE(cannon->isAimed());
    EXPECT_EQ(cannon->getYawBlend(), 0.0f);
    EXPECT_EQ(cannon->getPitchBlend(), 0.0f);
}

TEST_F(CannonTest, OnlyOneGirlAtATimeAndAGoneGirlIsNoOccupant)
{
    auto cannon = loaded<CannonAuto>({});
    board(*cannon);
    WorldObject other("player");
    EXPECT_FALSE(cannon->enter(&other));
    EXPECT_EQ(cannon->getOccupant(), &girl);
    {
        auto brief = std::make_unique<WorldObject>("player");
        auto second = loaded<CannonAuto>({});
        // board is not used here because it would seat the fixture's girl; this cannon needs a
        // rider that can be destroyed while inside.
        second->setReady(true);
        ASSERT_TRUE(second->enter(brief.get()));
        // The rider is destroyed while seated. The cannon has to notice this by itself, read as
        // empty and never become ready to fire, even after a full second of updates.
        brief.reset();
        EXPECT_FALSE(second->isOccupied());
        for (int i = 0; i < 60; ++i)
            second->update(kStep);
        EXPECT_FALSE(second->canShoot());
    }
}

TEST_F(CannonTest, TheManualCannonIsAimedByLookWithinItsLimits)
{
    CannonManual::Settings s;
    s.minPitch = 0.5f;
    s.maxPitch = 1.0f;
    s.minYaw = 0.0f;
    s.maxYaw = 1.0f;
    auto cannon = loaded<CannonManual>(s);
    board(*cannon);
    // The pitch on entry is 0.9, which is neither of the limits nor their middle.
    EXPECT_FLOAT_EQ(cannon->getPitch(), 0.9f);
    EXPECT_TRUE(cannonCamera()->isEnabled());
    while (!cannon->isAimed())
        cannon->update(kStep);
    EXPECT_EQ(cannonCamera()->getPosition(), Vector3()) << "the camera moves only once aimed";
    InputManager& input = InputManager::getInstance();

    // Up: +1/30 a step until the next step would pass the limit.
    input.setLookY(-6.0f);
    for (int i = 0; i < 10; ++i)
        cannon->update(kStep);
    // Two steps reach about 0.967, and a third lands on about 1.0, where rounding decides whether
    // it still counts as inside. The test therefore accepts anything above 0.95 up to the limit.
    EXPECT_LE(cannon->getPitch(), 1.0f);
    EXPECT_GT(cannon->getPitch(), 0.95f);
    // A yaw step that would go below its limit is dropped whole.
    input.setLookY(0.0f);
    // This input asks for a step of about -1/3 from a yaw of 0. The step is refused as a whole,
    // and the smaller one to the right afterwards works from an unchanged 0.
    input.setLookX(-60.0f);
    cannon->update(kStep);
    EXPECT_EQ(cannon->getYaw(), 0.0f);
    input.setLookX(6.0f);
    cannon->update(kStep);
    EXPECT_NEAR(cannon->getYaw(), 1.0f / 30.0f, 1e-6f);
    // The camera sits 0.9 behind the muzzle on the barrel line.
    const Vector3 eye = cannonCamera()->getPosition();
    EXPECT_NE(eye, Vector3());
    // The eye lies on the barrel between the axis at z = 0 and the muzzle, which is 2 away from
    // the axis, so 0.9 back from the muzzle leaves it 1.1 in front of the axis.
    EXPECT_GT(eye.z, 0.0f);
    EXPECT_LT(eye.z, 2.0f);
}

TEST_F(CannonTest, AManualEntryPitchOutsideTheLimitsStaysUntilAStepLandsInside)
{
    CannonManual::Settings s;
    s.minPitch = 0.0f;
    s.maxPitch = 0.5f;
    auto cannon = loaded<CannonManual>(s);
    board(*cannon);
    while (!cannon->isAimed())
        cannon->update(kStep);
    InputManager::getInstance().setLookY(6.0f); // down by 1/30 a step
    for (int i = 0; i < 5; ++i)
        cannon->update(kStep);
    // One step down gives about 0.867, still above the limit of 0.5, so it is refused, and so is
    // each one after it. The pitch is not pulled to the nearest limit.
    EXPECT_FLOAT_EQ(cannon->getPitch(), 0.9f);
}

TEST_F(CannonTest, AimedManualAndSemiCannonsShowTheBarrelFromInsideUntilTheShot)
{
    {
        auto cannon = loaded<CannonManual>({1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 40.0f});
        board(*cannon);
        while (!cannon->isAimed())
            cannon->update(kStep);
        EXPECT_TRUE(pictureShown());
        // The picture has no end time of its own, so the cannon has to take it down itself when it
        // fires, resets or is destroyed.
        EXPECT_EQ(picture->getDuration(), Effect::kEndless);
        // The picture is handed over once on aiming, not again on each update.
        EXPECT_EQ(picture->pictures, 1);
        EXPECT_FALSE(cannon->isVisible());
        cannon->shoot();
        EXPECT_FALSE(pictureShown());
        EXPECT_TRUE(cannon->isVisible());
        EXPECT_FALSE(cannonCamera()->isEnabled());
        EXPECT_EQ(cannonCamera()->getPosition(), Vector3()) << "its next follow snaps";
    }
    {
        auto cannon = loaded<CannonSemiAuto>({0, 0, 40});
        board(*cannon);
        EXPECT_TRUE(cannonCamera()->isEnabled());
        // Here the camera is placed on entry, before any update, while the manual cannon leaves it
        // at the origin until aimed.
        EXPECT_NE(cannonCamera()->getPosition(), Vector3()) << "placed once on entry";
        cannon->update(kStep);
        cannon->update(kStep);
        EXPECT_TRUE(pictureShown());
        cannon->shoot();
        EXPECT_FALSE(pictureShown());
        EXPECT_FALSE(cannonCamera()->isEnabled());
    }
    {
        auto cannon = loaded<CannonAuto>({0, 0, 0.0f, 40});
        board(*cannon);
        // Five updates are more than the two needed to aim, so a barrel view would have appeared
        // by now.
        for (int i = 0; i < 5; ++i)
            cannon->update(kStep);
        EXPECT_TRUE(cannon->isAimed());
        EXPECT_FALSE(pictureShown()) << "the automatic cannon keeps the outside view";
        EXPECT_TRUE(cannon->isVisible());
    }
}

TEST_F(CannonTest, TheAutomaticCannonFiresOnlyAfterItsDurationOnceAimed)
{
    // The barrel needs 33 updates for a pitch of 1, while 0.51 seconds are over after 31 steps of
    // 1/60. Time is therefore up two updates before the cannon is aimed, and both conditions have
    // to hold before it can fire.
    auto cannon = loaded<CannonAuto>({0, 1, 0.51f, 40});
    board(*cannon);
    for (int i = 1; i <= 32; ++i) {
        cannon->update(kStep);
        EXPECT_FALSE(cannon->canShoot()) << "update " << i;
    }
    EXPECT_TRUE(cannon->isTimeUp()) << "time is up, the barrel still rises";
    cannon->update(kStep);
    EXPECT_TRUE(cannon->canShoot());

    // Every entry restarts the count.
    auto quick = loaded<CannonAuto>({0, 0, 0.51f, 40});
    board(*quick);
    // Aiming is done after two updates, so here the time decides: 30 steps make 0.5 seconds, just
    // short of 0.51, and the 31st makes about 0.517.
    for (int i = 1; i <= 30; ++i)
        quick->update(kStep);
    EXPECT_TRUE(quick->isAimed());
    EXPECT_FALSE(quick->canShoot());
    quick->update(kStep);
    EXPECT_TRUE(quick->canShoot());
    quick->shoot();
    // The shot cleared the ready state, so it is set again before the second entry. The girl still
    // sits in the first cannon too; each cannon keeps its own occupant and does not ask the
    // others.
    quick->setReady(true);
    ASSERT_TRUE(quick->enter(&girl));
    EXPECT_FALSE(quick->isTimeUp());
    EXPECT_EQ(quick->getTimer(), 0.0f);
}

TEST_F(CannonTest, AfterTheShotManualAndAutoHideOnceSunkButSemiStays)
{
    auto manual = loaded<CannonManual>({1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 40.0f});
    auto automatic = loaded<CannonAuto>({0, 0, 0.0f, 40});
    auto semi = loaded<CannonSemiAuto>({0, 0, 40});
    Cannon* cannons[] = {manual.get(), automatic.get(), semi.get()};
    // The three share one cinematic id, so each finishes its sinking before the next one is
    // boarded. Otherwise one cannon would see another's movement as its own.
    for (Cannon* cannon : cannons) {
        board(*cannon);
        while (!cannon->canShoot())
            cannon->update(kStep);
        cannon->shoot();
        // The shot started the rise backward, so the id is busy and the update that follows has to
        // leave the cannon enabled and in view.
        ASSERT_TRUE(door.isCinematicPlaying(kRiseId));
        cannon->update(kStep);
        EXPECT_TRUE(cannon->isEnable()) << cannon->getCannonType() << ": still sinking";
        EXPECT_TRUE(cannon->isVisible()) << cannon->getCannonType();
        door.playing.clear();
        // The first update after the sinking has ended is the one that hides and disables the
        // cannon, or leaves it as it is in the case of the semi-automatic one.
        cannon->update(kStep);
    }
    EXPECT_FALSE(manual->isEnable());
    EXPECT_FALSE(manual->isVisible());
    EXPECT_FALSE(automatic->isEnable());
    EXPECT_FALSE(automatic->isVisible());
    EXPECT_TRUE(semi->isEnable());
    EXPECT_TRUE(semi->isVisible());
}

TEST_F(CannonTest, AResetMidRideLeavesNothingOfTheRide)
{
    auto cannon = loaded<CannonManual>({1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 40.0f});
    board(*cannon);
    while (!cannon->isAimed())
        cannon->update(kStep);
    ASSERT_TRUE(pictureShown());
    cannon->reset();
    EXPECT_FALSE(cannon->isOccupied());
    EXPECT_FALSE(cannon->isReady());
    EXPECT_FALSE(cannon->isAimed());
    // The pitch returns to the 1.0 from the settings, not to the 0.9 used on entry.
    EXPECT_EQ(cannon->getPitch(), 1.0f);
    EXPECT_EQ(cannon->getYawBlend(), 0.0f);
    EXPECT_FALSE(pictureShown());
    EXPECT_FALSE(cannonCamera()->isEnabled());
    // A second girl may ride it at once.
    cannon->setReady(true);
    EXPECT_TRUE(cannon->enter(&girl));

    // A reset during the rise poses the rise at its start and stops it.
    auto rising = loaded<CannonAuto>({});
    // Touched but not boarded, so the rise is still playing when the reset comes. The record is
    // emptied next so that it holds only the reset's own calls.
    rising->activate();
    door.calls.clear();
    rising->reset();
    EXPECT_EQ(door.calls, (std::vector<std::string>{"position 7 0.000000", "stop 7"}));
    EXPECT_FALSE(rising->isRising());
}

TEST_F(CannonTest, ACannonGoneMidRideTakesItsBarrelViewWithIt)
{
    auto cannon = loaded<CannonSemiAuto>({0, 0, 40});
    board(*cannon);
    cannon->update(kStep);
    cannon->update(kStep);
    ASSERT_TRUE(pictureShown());
    // The destructor has to remove the picture: the renderer owns the effect and outlives the
    // cannon, and an endless effect would otherwise stay on screen.
    cannon.reset();
    EXPECT_FALSE(pictureShown());
}

TEST_F(CannonTest, ACannonWithoutItsBarrelBonesNeverAimsNorFires)
{
    // The skeleton is built without the upper muzzle bone. One absent bone is enough for hasBones
    // to be false, since the muzzle centre needs both.
    auto cannon = loaded<CannonSemiAuto>({0, 0, 40}, false);
    EXPECT_FALSE(cannon->hasBones());
    board(*cannon);
    // With both angles 0 a complete cannon would be aimed after two updates, so ten show that this
    // one never will be, although it can still be boarded.
    for (int i = 0; i < 10; ++i)
        cannon->update(kStep);
    EXPECT_FALSE(cannon->isAimed());
    EXPECT_FALSE(cannon->canShoot());
    Vector3 muzzle, axis;
    EXPECT_FALSE(cannon->getMuzzle(muzzle, axis));
}

} // namespace
