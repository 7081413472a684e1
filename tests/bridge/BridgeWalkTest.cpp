// The bridge on the demo's own data and scripts: what the section holds once
// loaded, the bridge that the golem opens over the gap from the golem
// island, the golem's walk from golem04 over the bridge with the girl
// following it to the tower's door, and the reset after she falls.

#include "BridgeFixture.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/BridgePart.h"
#include "gameplay/objects/BridgeSection.h"
#include "gameplay/objects/CannonSemiAuto.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/triggers/TriggerManager.h"
#include "gameplay/triggers/WayPointManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

namespace bridgetest {
namespace {

// The golem at its real pace: 162 m from golem04 to golem10 at 1.5 m/s,
// with its waits for the girl, its guard and its turns.
constexpr int kWalkStepBudget = 60 * 150;

bool inWorld(WorldObject* object)
{
    return object && object->getPhysicObject() && object->getPhysicObject()->isInWorld();
}

// The golem woken by the script call the altar makes, walking once it has
// broken free, turned about and readied.
class GolemWalk : public BridgeTest {
protected:
    bool wakeGolem()
    {
        step();
        lua("showIntro()");
        LogicManager::getInstance().setPlayerActive(true);
        ai = golem();
        if (!ai || !ai->worldObject)
            return false;
        body = ai->worldObject;
        path = WayPointManager::getInstance().getWaypointsByPrefix("golem");
        lua("lm:activateWorldObjectByName('" + std::string(kGolem) + "')");
        for (int steps = 0; steps < 60 * 20; ++steps) {
            if (ai->getCurrentState() == "golemWalk" || ai->getCurrentState() == "turn")
                return path.size() >= 10;
            step();
        }
        ADD_FAILURE() << "still " << ai->getCurrentState();
        return false;
    }
    // At waypoint i (from 0), with it as its target: it arrives at once.
    void placeGolem(size_t i)
    {
        while (ai->getWaypointIndex() < i + 1)
            ai->selectNextWaypoint();
        body->setPosition(path[i]);
    }

    AIDefender* ai = nullptr;
    WorldObject* body = nullptr;
    std::vector<Vector3> path;
};

TEST_F(BridgeTest, TheSectionHoldsTheBridgeItsWindsAndTheirScripts)
{
    for (const auto& m : messages.messages())
        ADD_FAILURE() << m.caption << ": " << m.text;
    EXPECT_FALSE(trace.contains("Error loading"));
    EXPECT_FALSE(trace.contains("SLB Exception"));
    step(); // the removals the finish of loading asked for

    // The bridge over the gap: three pieces, absent until a script enables it.
    auto* bridge = dynamic_cast<BridgeSection*>(object("puente01"));
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(bridge->isEnable());
    EXPECT_FALSE(inWorld(bridge));
    ASSERT_EQ(bridge->getParts().size(), 3u);
    for (WorldObject* part : bridge->getParts())
        EXPECT_NE(dynamic_cast<BridgePart*>(part), nullptr);
    EXPECT_GE(CinematicManager::getInstance().getId(bridgeName("puente01")), 0) << "the pieces' floating loop";
    EXPECT_TRUE(
        CinematicManager::getInstance().isPlaying(CinematicManager::getInstance().getId(bridgeName("puente01"))));

    // The winds and where their rays go.
    auto* headWind = dynamic_cast<AirCurrent*>(object("CorrientePuente"));
    auto* sideWind = dynamic_cast<AirCurrent*>(object("CorrienteLateralPuente"));
    ASSERT_NE(headWind, nullptr);
    ASSERT_NE(sideWind, nullptr);
    EXPECT_TRUE(headWind->getSettings().bridge);
    EXPECT_FALSE(sideWind->getSettings().bridge);
    EXPECT_LT(headWind->getForce().z, 0.0f) << "towards the golem island";
    EXPECT_GT(sideWind->getForce().x, 0.0f);
    EXPECT_EQ(girl().getFrontalAirCurrentPosition(), Vector3(0, 1.2f, 480));
    EXPECT_EQ(girl().getLateralAirCurrentPosition(), Vector3(-30, 1.5f, 422));

    // The barrels the golem's awakening swaps, the checkpoint, the cannon.
    for (const char* barrel : {"LogicBarrel", "GolemBarrel"}) {
        ASSERT_NE(object(barrel), nullptr) << barrel;
        ASSERT_NE(object(barrel)->getPhysicObject(), nullptr) << barrel;
    }
    EXPECT_EQ(current->getSpawnPoints().count(bridgeName("spawn_J1")), 1u);
    EXPECT_NE(dynamic_cast<CannonSemiAuto*>(object("canon03")), nullptr);
    EXPECT_GE(CinematicManager::getInstance().getId("canonSalir_" + bridgeName("canon03")), 0);

    // Every trigger of the section's file has both functions (a missing one
    // would only show when the girl walks in), and the game's own call runs.
    std::ifstream level(std::string(NIMBRELS_GAME_DIR) + "/data/levels/" + kBridge + ".xml");
    const std::string text((std::istreambuf_iterator<char>(level)), std::istreambuf_iterator<char>());
    const std::regex trigger("objType=\"trigger\" name=\"([^\"]+)\"");
    int triggers = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), trigger), end; it != end; ++it, ++triggers) {
        const std::string name = (*it)[1];
        EXPECT_NE(TriggerManager::getInstance().getTrigger(name), nullptr) << name;
        lua("assert(type(onEnter" + name + ") == 'function' and type(onExit" + name + ") == 'function')");
    }
    EXPECT_EQ(triggers, 6); // with the warning zone
    lua("assert(type(onResetNimbrels_J_PuenteYEntradaTorre) == 'function')");

    // The section's physics is off after loading; the intro switches it on.
    Scene* section = current->getSceneByName(kBridge);
    EXPECT_FALSE(section->isActive());
    EXPECT_FALSE(inWorld(object("suelo")));
    lua("showIntro()");
    EXPECT_TRUE(section->isActive());
    step();
    EXPECT_TRUE(inWorld(object("suelo")));
    EXPECT_FALSE(inWorld(bridge)) << "the bridge follows only its own switch";
}

// The golem, woken and placed at golem04 on the golem island's rim, opens
// the bridge and walks it to golem10; the girl, driven by the keyboard with
// the camera behind her, follows it over the gap, the bridge and the landing
// to the tower's door.
TEST_F(GolemWalk, TheGolemCrossesFromGolem04ToGolem10AndTheGirlFollowsItToTheDoor)
{
    ASSERT_TRUE(object("LogicBarrel")->isVisible()) << "the barricade stands at the deck's start";
    ASSERT_TRUE(wakeGolem());
    EXPECT_FALSE(inWorld(object("LogicBarrel"))) << "the awakening takes the barricade away";
    EXPECT_FALSE(object("LogicBarrel")->isVisible()) << "and it is drawn no more";
    EXPECT_TRUE(object("GolemBarrel")->isVisible());
    // Then at golem04, walking to it.
    placeGolem(3);
    girl().respawn(matrixTranslation(0, 2.2f, 294), false);
    step();

    const size_t last = std::min<size_t>(path.size(), 10) - 1; // golem10
    const std::string lastMark = "activateWaypoint" + std::to_string(last);
    const std::string door = "checkpoint spawn_K_000";
    Camera* camera = CameraManager::getInstance().getCamera();
    float lowestGolem = 1e9f, lowestGirl = 1e9f;
    int walked = 0;
    bool sawGuard = false;
    // The red warning stays off all the way: the span, the deck and the
    // landing are inside warning zones.
    int warnedSteps = 0;
    float firstWarnedAt = 0.0f;
    for (; walked < kWalkStepBudget && !trace.contains(door); ++walked) {
        // Behind the golem until it has crossed; then around it to the door.
        const Vector3 at = current->getPlayer()->getPosition();
        const Vector3 golemAt = body->getPosition();
        // On guard at golem08 it waits for her to come up to it.
        const bool guarding = ai->getCurrentState() == "golemWaitSection3";
        sawGuard = sawGuard || guarding;
        Vector3 goal = Vector3(0, golemAt.y, golemAt.z - (guarding ? 1.5f : 4.0f));
        if (trace.contains(lastMark))
            goal = Vector3(5, 0, 500);
        Vector3 toGoal = goal - at;
        toGoal.y = 0;
        const bool walk = toGoal.z > 1.0f || (trace.contains(lastMark) && vec3Length(toGoal) > 0.5f);
        if (walk) {
            const Vector3 d = vec3Normalize(toGoal);
            const Vector3 eye = at + Vector3(0, 1.5f, 0) - d * 6.0f;
            camera->lookAt(eye, eye + d * 12.0f, Vector3(0, 1, 0));
        }
        holdForward(walk);
        step();
        lowestGolem = std::min(lowestGolem, body->getPosition().y);
        lowestGirl = std::min(lowestGirl, current->getPlayer()->getPosition().y);
        if (girl().warningShown && warnedSteps++ == 0)
            firstWarnedAt = current->getPlayer()->getPosition().z;
        if (current->getPlayer()->getPosition().y < -10.0f || golemAt.y < -10.0f)
            break;
    }
    holdForward(false);
    RecordProperty("walkSteps", walked); // 1/60 s each

    auto* bridge = dynamic_cast<BridgeSection*>(object("puente01"));
    EXPECT_TRUE(bridge->isEnable()) << "golem04 opens the bridge";
    EXPECT_TRUE(inWorld(bridge));
    for (WorldObject* part : bridge->getParts()) {
        auto* piece = dynamic_cast<BridgePart*>(part);
        EXPECT_FALSE(piece->isMoving());
        EXPECT_LT(vec3Length(piece->getPosition() - piece->getFinalPosition()), 0.01f);
    }
    for (size_t i = 3; i <= last; ++i)
        EXPECT_TRUE(trace.contains("activateWaypoint" + std::to_string(i))) << "golem" << i + 1;
    EXPECT_LT(vec3Length(body->getPosition() - path[last]), 25.0f) << "the golem walks on past golem10";
    EXPECT_GT(lowestGolem, path[3].y - 3.0f) << "the golem never fell";
    EXPECT_GT(lowestGirl, -1.0f) << "she never fell";
    EXPECT_TRUE(trace.contains(door)) << "she reached the tower's door at " << current->getPlayer()->getPosition().z
                                      << " after " << walked << " steps; the golem at " << body->getPosition().z
                                      << " in " << ai->getCurrentState();
    EXPECT_EQ(trace.count("checkpoint spawn_J1"), 0u);
    EXPECT_FALSE(trace.contains("SLB Exception"));
    EXPECT_EQ(warnedSteps, 0) << "the warning showed from z " << firstWarnedAt;
    EXPECT_GT(girl().warningZoneCount, 0) << "at the door";
    // On the way: bridge mode, and the side wind stopped by the golem's guard.
    EXPECT_TRUE(sawGuard) << "the golem stands guard at golem08";
    EXPECT_FALSE(dynamic_cast<AirCurrent*>(object("CorrienteLateralPuente"))->isEnable());
    EXPECT_TRUE(dynamic_cast<AirCurrent*>(object("CorrientePuente"))->isEnable());
    EXPECT_TRUE(girl().jumpAllowed) << "the bridge's end gives her jumps back";
    EXPECT_FALSE(girl().onBridge);
}

// On the way to golem05, golem09 and golem10 the golem stops while the girl
// is far behind, and walks on once she has come up to it.
TEST_F(GolemWalk, ItWaitsForTheGirlOnTheWayToTheFifthNinthAndTenthWaypoints)
{
    ASSERT_TRUE(wakeGolem());
    for (size_t from : {3u, 7u, 8u}) {
        if (from == 7)
            lua("puenteJ.sideWindStopped = true"); // no guard at golem08 here
        placeGolem(from);
        girl().respawn(matrixTranslation(0, 2.2f, path[from].z - 30.0f), false);
        for (int i = 0; i < 60 * 6; ++i)
            step();
        EXPECT_EQ(ai->getCurrentState(), "golemWaitForGirl") << "on the way to golem" << from + 2;
        EXPECT_LT(body->getPosition().z, path[from + 1].z - 2.0f) << "golem" << from + 2;
        EXPECT_EQ(ai->getTarget(), path[from + 1]);

        girl().respawn(matrixTranslation(0, 2.2f, body->getPosition().z - 3.0f), false);
        for (int i = 0; i < 60 * 3; ++i)
            step();
        EXPECT_EQ(ai->getCurrentState(), "golemWalk") << "golem" << from + 2;
    }
}

// Back to a statue (a new game), the golem finds the barricade standing at
// the deck's start again, drawn and solid, as the first game had it.
TEST_F(GolemWalk, BackToAStatueTheBarricadeStandsAgain)
{
    ASSERT_TRUE(wakeGolem());
    step();
    ASSERT_FALSE(inWorld(object("LogicBarrel")));
    ai->backToStatue();
    step();
    EXPECT_TRUE(inWorld(object("LogicBarrel")));
    EXPECT_TRUE(object("LogicBarrel")->isVisible());
    EXPECT_TRUE(inWorld(object("GolemBarrel")));
    EXPECT_TRUE(object("GolemBarrel")->isVisible());
}

// Walking over the deck's middle in bridge mode, the side wind carries her
// towards the deck's edge; once it is stopped (as the golem's guard does)
// she walks straight.
TEST_F(BridgeTest, TheSideWindPushesHerTowardsTheEdgeUntilItIsStopped)
{
    step();
    lua("showIntro()");
    LogicManager::getInstance().setPlayerActive(true);
    Camera* camera = CameraManager::getInstance().getCamera();
    auto walkAcross = [&] {
        girl().respawn(matrixTranslation(0, 1.2f, 415), false);
        lua("onEntertPuenteInicio('')"); // bridge mode, both winds on her
        float drift = 0;
        for (int i = 0; i < 60 * 5; ++i) {
            const Vector3 at = current->getPlayer()->getPosition();
            const Vector3 eye = at + Vector3(0, 1.5f, -6);
            camera->lookAt(eye, eye + Vector3(0, 0, 12), Vector3(0, 1, 0));
            holdForward(true);
            step();
            drift = std::max(drift, std::fabs(current->getPlayer()->getPosition().x));
        }
        holdForward(false);
        EXPECT_GT(current->getPlayer()->getPosition().z, 425.0f) << "she walked on";
        return drift;
    };
    EXPECT_GT(walkAcross(), 1.0f) << "the side wind blows across the deck";
    lua("stopSideWindJ()");
    EXPECT_LT(walkAcross(), 0.2f);
}

// Falling off the bridge: the section goes back to its level state, but the
// bridge the golem opened comes back, and the golem will wait for her.
TEST_F(BridgeTest, TheResetAfterAFallKeepsTheOpenBridge)
{
    step();
    lua("showIntro()");
    auto* bridge = dynamic_cast<BridgeSection*>(object("puente01"));
    ASSERT_NE(bridge, nullptr);
    const int loop = CinematicManager::getInstance().getId(bridgeName("puente01"));

    // Closed, the reset leaves it closed and floating.
    lua("onResetNimbrels_J_PuenteYEntradaTorre()");
    step();
    EXPECT_FALSE(bridge->isEnable());
    EXPECT_FALSE(inWorld(bridge));
    EXPECT_TRUE(CinematicManager::getInstance().isPlaying(loop));
    EXPECT_EQ(trace.count("checkpoint spawn_J1"), 1u);

    lua("onWaypoint3()");
    for (int i = 0; i < 60 * 4; ++i)
        step();
    EXPECT_FALSE(CinematicManager::getInstance().isPlaying(loop));
    EXPECT_TRUE(inWorld(bridge));
    lua("onResetNimbrels_J_PuenteYEntradaTorre()");
    for (int i = 0; i < 12; ++i)
        step();
    EXPECT_TRUE(bridge->isEnable());
    EXPECT_TRUE(inWorld(bridge));
    EXPECT_FALSE(CinematicManager::getInstance().isPlaying(loop));
    for (int i = 0; i < 60 * 4; ++i)
        step();
    for (WorldObject* part : bridge->getParts()) {
        auto* piece = dynamic_cast<BridgePart*>(part);
        EXPECT_LT(vec3Length(piece->getPosition() - piece->getFinalPosition()), 0.01f);
    }
    lua("assert(puenteJ.girlFell)");
}

} // namespace
} // namespace bridgetest
