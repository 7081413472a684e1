// The breakable platform's and the tower obstacle's timelines on fixed
// steps, with a fake cinematic registry whose clock the test moves, a fake
// render node that receives the ghosts, and real bodies: the warning at the
// first step, the break after the delay, the fading ghosts, the regrowth
// over 84 updates and the body's return; the obstacle's smoke choice, its
// fade and its reset.
#include "../physics/PhysicsTestSupport.h"

#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/CinematicDoor.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/TowerObstacle.h"
#include "gameplay/objects/WorldLookup.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/lights/Light.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// At this step a 1 s cinematic takes 60 updates and the platform's 500 ms delay takes 30.
constexpr float kDt = 1.0f / 60.0f;

// Cinematics by name with a time each; the test plays the clock.
class Cinematics : public CinematicDoor {
public:
    int getCinematicId(const std::string& name) const override
    {
        auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    // A name missing from ids gives the id -1, which is dropped here before the log is written, so
    // a test can leave out cinematics it does not care about. Otherwise the call sets the clock to
    // the given time; the loop flag goes to the log and nowhere else.
    void playCinematic(int id, float time, bool loop, bool) override
    {
        if (id < 0)
            return;
        log.push_back("play " + nameOf(id) + (loop ? " loop" : ""));
        playing[id] = true;
        times[id] = time;
    }
    // Asks count() before at(), which throws for an id that was never played.
    bool isCinematicPlaying(int id) const override { return playing.count(id) && playing.at(id); }
    void setCinematicPosition(int, float) override { }
    // Tells whether the cinematic was still running before the stop, and keeps its entry in times
    // so the time can still be read.
    bool stopCinematic(int id) override
    {
        const bool was = isCinematicPlaying(id);
        if (id >= 0)
            playing[id] = false;
        return was;
    }
    float getCinematicTime(int id) const override { return times.count(id) ? times.at(id) : -1.0f; }
    float getCinematicDuration(int id) const override { return id >= 0 ? length : -1.0f; }

    // One step of every playing cinematic; one that reaches its length ends.
    void step(float dt)
    {
        // The && chain moves the time of running cinematics alone and tests it in the same
        // condition. A looping one ends here too when it reaches length, since nothing remembers
        // that it loops.
        for (auto& [id, on] : playing)
            if (on && (times[id] += dt) >= length)
                on = false;
    }
    // Read by both step() and getCinematicDuration(), so one change moves the real end and the
    // reported one together.
    float length = 1.0f; // seconds, every cinematic
    std::string nameOf(int id) const
    {
        for (const auto& [name, known] : ids)
            if (known == id)
                return name;
        return "?";
    }

    std::map<std::string, int> ids;
    std::map<int, bool> playing;
    std::map<int, float> times;
    std::vector<std::string> log;
};

// An empty section, there because the node's constructor takes one. Some getters return
// references, so the light map and the corner are members and not temporaries.
struct NoSection : InterfaceRenderSection {
    std::vector<RenderObject*> getRenderRecords() const override { return {}; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return corner; }
    const Vector3& getBoundsMax() const override { return corner; }
    LightMap lights;
    Vector3 corner;
};

class FakeNode : public NodeSceneRender {
public:
    explicit FakeNode(const InterfaceRenderSection& section) : NodeSceneRender(section) { }
    // Keeps the bare pointer without owning it, so a record must be taken out again before its
    // owner dies; the last test checks that.
    void addRenderObject(RenderObject* record, bool) override { records.push_back(record); }
    void removeRenderObject(RenderObject* record) override { std::erase(records, record); }
    bool buildObjectPasses(RenderObject*, ContextRender*) override { return true; }
    bool buildLowPasses(RenderObject*, ContextRender*) override { return true; }
    void rebuildBatches(ContextRender*) override { }
    int processBatches(ContextRender*) override { return 0; }
    std::vector<RenderObject*> records;
};

class World : public WorldLookup {
public:
    // Just the name "chica" is known, and any position asked for below leads to the same node.
    InterfaceWorldObject* findWorldObject(const std::string& name) override { return name == "chica" ? girl : nullptr; }
    NodeSceneRender* findRenderNodeAt(const Vector3&) override { return node; }
    InterfaceWorldObject* girl = nullptr;
    NodeSceneRender* node = nullptr;
};

class BreakingTest : public PhysicsTest {
protected:
    // The doors are shared statics, so the earlier ones are saved before the fakes go in. The
    // world gets its node here, before an object's init() needs it for its ghosts.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        previousDoor_ = CinematicDoor::get();
        previousLookup_ = WorldLookup::get();
        CinematicDoor::set(&cinematics);
        WorldLookup::set(&world);
        world.node = &node;
        manager().enable();
    }
    // Puts the earlier doors back while the fakes are still alive; they are members and die with
    // the fixture after this.
    void TearDown() override
    {
        CinematicDoor::set(previousDoor_);
        WorldLookup::set(previousLookup_);
        PhysicsTest::TearDown();
    }

    // Two parts with records, moved off their level poses by a cinematic.
    std::vector<WorldObject*> makeParts(const char* type)
    {
        std::vector<WorldObject*> parts;
        for (int i = 0; i < 2; ++i) {
            // The level poses are (0, 0, 0) and (1, 0, 0); the later setMatrix() puts both parts
            // at (5, 5, 5), so a return to the level pose shows in the position.
            auto part = std::make_unique<CinematicNodeObject>(type, matrixTranslation(float(i), 0, 0));
            part->setRenderInstance(std::make_unique<RenderObject>());
            part->setVisible(true);
            part->setMatrix(matrixTranslation(5, 5, 5));
            // Taken before the move below, which leaves part empty.
            parts.push_back(part.get());
            owned.push_back(std::move(part));
        }
        return parts;
    }
    void giveBody(WorldObject* object)
    {
        manager().createRigidObject("body", object, Vector3(), boxShape(1, 1, 1), 0.0f, 2, -1, true, true);
    }
    bool inWorld(WorldObject* object)
    {
        // The answer is read after one physics step. This does not go through step(), so the
        // cinematic clock stands still. The object needs its body from giveBody() first.
        manager().update(kStep);
        return object->getPhysicObject()->isInWorld();
    }
    void step(WorldObject& object)
    {
        // The clock moves before the object, so update() sees the time of this same step and not
        // of the one before.
        cinematics.step(kDt);
        object.update(kDt);
    }

    Cinematics cinematics;
    NoSection section;
    // Declared after section, whose reference it takes; members are built in the order they stand.
    FakeNode node{section};
    World world;
    std::vector<std::unique_ptr<WorldObject>> owned;

private:
    CinematicDoor* previousDoor_ = nullptr;
    WorldLookup* previousLookup_ = nullptr;
};

// Walks through one whole cycle. Each waiting loop has an upper bound, so a platform that never
// changes state fails an expectation instead of hanging the run.
TEST_F(BreakingTest, APlatformWarnsBreaksFadesAndGrowsBack)
{
    cinematics.ids = {{"S_plat_break", 1}, {"S_plat_idle", 2}, {"S_plat_warning", 3}};
    BreakablePlatform::Settings settings;
    settings.timeToBreak = 500;
    BreakablePlatform platform("S_plat", settings);
    std::vector<WorldObject*> parts = makeParts("breakablePlatformPart");
    platform.setParts(parts);
    giveBody(&platform);
    // Comes after setParts(), as the two ghosts match the two parts. They are in the node from the
    // start but stay invisible until the break.
    platform.init();
    ASSERT_EQ(platform.getGhosts().size(), 2u);
    EXPECT_EQ(node.records.size(), 2u);
    EXPECT_FALSE(platform.getGhosts().ghost(0)->isVisible());

    // Step on it and leave at once: it still breaks, elapsed runs from here.
    platform.onPlayerStep();
    EXPECT_EQ(cinematics.log, (std::vector<std::string>{"play S_plat_warning loop"}));
    EXPECT_EQ(parts[1]->getPosition(), Vector3(1, 0, 0)); // back at its level pose

    int updates = 0;
    while (!platform.isBreaking() && updates < 100) {
        step(platform);
        ++updates;
    }
    EXPECT_EQ(updates, 30); // 0.5 s
    EXPECT_EQ(cinematics.log.back(), "play S_plat_break");
    // At the very update that starts the break the body is still there; the next one takes it out.
    EXPECT_TRUE(inWorld(&platform));

    step(platform); // broken: no body, seen through its fading ghosts
    EXPECT_FALSE(inWorld(&platform));
    EXPECT_TRUE(platform.getGhosts().isShown());
    EXPECT_FALSE(parts[0]->isVisible());
    for (int i = 0; i < 20; ++i)
        step(platform);
    // The expected value is read from the same clock the platform follows, so it holds wherever
    // playback began. With a start at 0, the 21 steps since the break give 0.35 s and a wholeness
    // of 0.65.
    EXPECT_NEAR(platform.getWhole(), 1.0f - cinematics.times[1], 1e-5f);
    EXPECT_NEAR(platform.getGhosts().ghost(0)->getAlpha(), platform.getWhole(), 1e-5f);
    EXPECT_LT(platform.getWhole(), 1.0f);

    // After the break (1 s) plus the delay it regrows through "_idle".
    while (platform.isBreaking() && updates < 400) {
        step(platform);
        ++updates;
    }
    EXPECT_EQ(cinematics.log.back(), "play S_plat_idle loop");
    EXPECT_EQ(platform.getWhole(), 0.0f);
    // Pushed far back because the fake's step() would end the idle at 1 s, while the regrowth runs
    // for 84 updates, or 1.4 s.
    cinematics.times[2] = -100.0f; // the idle loops for ever
    int regrow = 0;
    while (platform.getWhole() < 1.0f && regrow < 200) {
        step(platform);
        ++regrow;
    }
    EXPECT_EQ(regrow, 84);
    EXPECT_FALSE(platform.getGhosts().isShown());
    EXPECT_TRUE(parts[0]->isVisible());
    EXPECT_TRUE(inWorld(&platform));
}

TEST_F(BreakingTest, ASectionsPhysicsSwitchMakesABrokenPlatformWholeAtOnce)
{
    // No warning is listed, so its id is -1 and the fake ignores it; the break alone has a clock.
    cinematics.ids = {{"S_plat_break", 1}};
    BreakablePlatform platform("S_plat", BreakablePlatform::Settings{});
    platform.setParts(makeParts("breakablePlatformPart"));
    giveBody(&platform);
    platform.init();
    platform.onPlayerStep();
    // 130 steps are about 2.17 s. The assertion after them makes sure the platform is broken and
    // showing its ghosts before the switch is tried.
    for (int i = 0; i < 130; ++i)
        step(platform);
    ASSERT_TRUE(platform.getGhosts().isShown());
    // No step follows, so the platform has to become whole inside this call.
    platform.setPhysicsEnable(false);
    EXPECT_EQ(platform.getWhole(), 1.0f);
    EXPECT_FALSE(platform.getGhosts().isShown());
}

TEST_F(BreakingTest, ATowerObstacleSmokesBreaksFadesAndANewGamePutsItBack)
{
    cinematics.ids = {{"S_obst", 1}, {"S_obst_break", 2}};
    cinematics.length = 1.5f; // the pieces fade over the first second
    WorldObject girl("player");
    girl.setPosition(Vector3(0, 0, -3));
    world.girl = &girl;
    TowerObstacle obstacle("S_obst", "ERROR");
    std::vector<WorldObject*> parts = makeParts("towerObstaclePart");
    obstacle.setParts(parts);
    giveBody(&obstacle);
    obstacle.init();
    EXPECT_TRUE(obstacle.canActivate());
    obstacle.reset(); // intact: nothing
    EXPECT_TRUE(cinematics.log.empty());

    // Hit while its idle turns: the helix smoke, at her front, pointing back.
    cinematics.playCinematic(1, 0.0f, true, false);
    // Enabling is the hit. Within this call the idle stops, the ghosts show and the break is the
    // last thing played; no update is needed.
    obstacle.setEnable(true);
    EXPECT_FALSE(cinematics.isCinematicPlaying(1));
    EXPECT_TRUE(obstacle.getGhosts().isShown());
    EXPECT_FALSE(inWorld(&obstacle));
    EXPECT_EQ(cinematics.log.back(), "play S_obst_break");
    for (int i = 0; i < 30; ++i)
        step(obstacle);
    // 30 steps are 0.5 s, so half is left: the fade is measured against 1 s and not against the
    // cinematic's 1.5 s, which would leave two thirds.
    EXPECT_NEAR(obstacle.getWhole(), 0.5f, 1e-4f);
    EXPECT_FALSE(obstacle.canActivate());
    // Stops as soon as the obstacle switches itself off. With the 30 steps before, the bound is 90
    // steps or 1.5 s, the length of the break.
    for (int i = 0; i < 60 && obstacle.isEnable(); ++i)
        step(obstacle);
    EXPECT_FALSE(obstacle.isEnable());
    EXPECT_FALSE(parts[0]->isVisible());
    // One step fades by about 0.0167, so 0.02 allows for an end one step short of zero.
    EXPECT_LE(obstacle.getWhole(), 0.02f);

    cinematics.log.clear();
    // Has to undo the whole break in one call, with no update after it: body, ghosts, and the
    // pose, visibility and alpha of the parts.
    obstacle.reset();
    EXPECT_EQ(obstacle.getWhole(), 1.0f);
    EXPECT_EQ(cinematics.log, (std::vector<std::string>{"play S_obst loop"}));
    EXPECT_TRUE(inWorld(&obstacle));
    EXPECT_FALSE(obstacle.getGhosts().isShown());
    EXPECT_EQ(parts[0]->getPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(parts[0]->isVisible());
    EXPECT_EQ(parts[0]->getRenderInstance()->getAlpha(), 1.0f);
}

TEST_F(BreakingTest, TheGhostsLeaveTheNodeWithTheirOwner)
{
    {
        // The inner scope ends the obstacle while the node lives on. Both ghosts have to come out
        // with it, or the node would keep pointers to dead records.
        TowerObstacle obstacle("S_obst", "ERROR");
        obstacle.setParts(makeParts("towerObstaclePart"));
        obstacle.init();
        EXPECT_EQ(node.records.size(), 2u);
    }
    EXPECT_TRUE(node.records.empty());
}

} // namespace
