// The cinematics file: declarations, shared track loads counted against the
// world, and the demo's own file with the tracks the build generates.

#include "scene/world/XMLImporterCinematic.h"

#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadTask.h"
#include "platform/core/MessageSink.h"
#include "scene/world/CinematicInstance.h"
#include "scene/world/CinematicManager.h"

#include "CinematicTestSupport.h"

#include <map>

using namespace cinematictest;

namespace {

// Takes cinematics from XML to moving objects on the test's own thread. read() parses the file,
// which queues one event per cinematic in the manager and asks the cache for the tracks, counted
// on owner; loadAll() runs the load tasks; runEvents() creates the instances and binds them to the
// objects found in world; update() moves them. No cinematic exists before runEvents(), so the
// order of these calls matters. The last tests do the same with the demo's own file.
class XMLImporterCinematicTest : public ::testing::Test {
protected:
    // A file that does not open is retried after a wait; not here.
    XMLImporterCinematicTest()
    {
        FileBuffer::setSleepFunction([](uint32_t) {});
    }
    // The sleep function is shared by the whole process, so it must be put back or later tests
    // would not wait either.
    ~XMLImporterCinematicTest() override { FileBuffer::setSleepFunction(nullptr); }
    void loadAll()
    {
        // Queued tasks run here one by one, then the cache takes in the finished ones until none
        // are left. A task queued by that second loop would not be run.
        while (ThreadTask::runOne(pending, finished)) { }
        while (cache.processFinishedTasks() > 0) { }
    }
    CinematicObjectFinder finder()
    {
        // The lookup happens when the finder is called, not when it is made. A std::map does not
        // move its elements, so the pointers stay valid when objects are added later.
        return [this](const std::string& name) -> InterfaceWorldObject* {
            auto it = world.find(name);
            return it == world.end() ? nullptr : &it->second;
        };
    }
    bool read(const std::string& path)
    {
        // The reader is gone when this returns, while its events still wait in the manager for
        // runEvents(), so they can not lean on it.
        XMLImporterCinematic reader(&owner, finder(), &manager, &cache);
        return reader.parseFile(path);
    }

    platform::MessageCapture messages;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter owner; // the world
    CinematicManager manager;
    std::map<std::string, PoseObject> world;
};

// Runs the test inside a folder, as the game runs inside its game folder.
class InFolder {
public:
    // The old folder is saved before the change. The destructor goes back to it even when an
    // ASSERT leaves the test early, since the current folder belongs to the whole process.
    explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

} // namespace

TEST_F(XMLImporterCinematicTest, DeclarationsWaitForTheFinishOfLoadingAndShareTheirTracks)
{
    TrackFiles files;
    files.write("up.trk", encodeTrack(2.0f, {line("nodo", 3, {}, {0, 2, 0})}));
    files.write("turn.trk", encodeTrack(1.0f, {line("a", 2, {}, {}, 90), line("b", 2, {}, {1, 0, 0})}));
    const std::string file = (files.folder() / "cinematics.xml").string();
    testsupport::writeText(file, R"(<cinematics version="1">
  <node nodeObj="stray" nodeCinematic="nodo"/>
  <cinematic name="lift" filename="up.trk" autoPlay="1" loop="yes"><node nodeObj="box" nodeCinematic="nodo"/></cinematic>
  <cinematic name="liftSlow" filename="up.trk" timeScale="0.5" relative="1" onlyRotation="true">
    <node nodeObj="box" nodeCinematic="nodo"/>
  </cinematic>
  <cinematic name="pair" filename="turn.trk">
    <node nodeObj="left" nodeCinematic="a"/><node nodeObj="right" nodeCinematic="b"/>
  </cinematic>
  <cinematic name="bare"/>
</cinematics>)");
    world["box"];
    world["left"];
    world["right"].position = {5, 0, 0};

    ASSERT_TRUE(read(file));
    EXPECT_EQ(manager.getPendingEventCount(), 4u);
    EXPECT_EQ(owner.getPending(), 3) << "up.trk once, turn.trk, and the folder itself for the bare one";
    loadAll();
    // The bare declaration's failed load is counted off like the others, so a bad file does not
    // keep the world waiting.
    EXPECT_TRUE(owner.isLoaded());
    ASSERT_EQ(messages.messages().size(), 1u) << "the bare declaration names no file";
    EXPECT_EQ(manager.getCinematicCount(), 0u);

    manager.runEvents();
    const CinematicInstance* lift = manager.findCinematic(manager.getId("lift"));
    const CinematicInstance* slow = manager.findCinematic(manager.getId("liftSlow"));
    ASSERT_TRUE(lift && slow);
    EXPECT_EQ(lift->getTrack(), slow->getTrack());
    EXPECT_TRUE(manager.isPlaying(manager.getId("lift")));
    EXPECT_TRUE(lift->isLooping());
    EXPECT_FALSE(lift->isRelative()) << "not an autoPlay flag here";
    EXPECT_EQ(lift->getTimeScale(), 1.0f);
    EXPECT_EQ(slow->getTimeScale(), 0.5f);
    EXPECT_TRUE(slow->isOnlyRotation());
    EXPECT_FALSE(manager.isPlaying(manager.getId("liftSlow")));

    const int pair = manager.getId("pair");
    // An unknown name gives -1, so this stops the test before findCinematic() gets a bad id.
    ASSERT_GE(pair, 0);
    EXPECT_EQ(manager.findCinematic(pair)->getBindings().size(), 2u);
    manager.play(pair, 0, false, false);
    manager.update(1.0f);
    EXPECT_TRUE(near(world["left"].rotation, yaw(90)));
    // turn.trk lasts 1 s, so one update of 1 s reaches its end. Its position is added to the start
    // pose: 5 + 1 = 6.
    EXPECT_TRUE(near(world["right"].position, {6, 0, 0}));

    EXPECT_GE(manager.getId("bare"), 0) << "no nodes to bind: registered, moving nothing";
}

TEST_F(XMLImporterCinematicTest, ATrackOfNoLengthIsAnErrorNamingItsFile)
{
    TrackFiles files;
    // The node and its keys are good, so only the length of 0 can be refused.
    const std::string path = files.write("still.trk", encodeTrack(0.0f, {line("nodo", 2, {}, {1, 0, 0})}));
    CinematicAnimation* track = cache.getCinematicAnimation(&owner, path);
    loadAll();
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, LoadManager::kErrorCaption);
    EXPECT_NE(messages.messages()[0].text.find(path + ": the length"), std::string::npos)
        << messages.messages()[0].text;
    EXPECT_TRUE(track->isLoaded());
    EXPECT_EQ(track->getNode("nodo"), nullptr);
    EXPECT_TRUE(owner.isLoaded());
}

TEST_F(XMLImporterCinematicTest, AMissingFileDeclaresNothing)
{
    TrackFiles files;
    EXPECT_FALSE(read((files.folder() / "absent.xml").string()));
    EXPECT_EQ(manager.getPendingEventCount(), 0u);
    EXPECT_EQ(owner.getPending(), 0);
}

TEST_F(XMLImporterCinematicTest, TheDemoCinematicsLoadBindAndPlay)
{
    InFolder game(NIMBRELS_GAME_DIR);
    for (const char* name : {"chica", "Nimbrels_D_asteroidesBalistas_plataforma01",
                             "Nimbrels_D_asteroidesBalistas_camIntro", "Nimbrels_D_asteroidesBalistas_camIntroTarget"})
        world[name].position = {100, 10, -20};

    ASSERT_TRUE(read(XMLImporterCinematic::kCinematicsFile));
    loadAll();
    EXPECT_TRUE(messages.messages().empty()) << messages.messages()[0].text;
    manager.runEvents();
    ASSERT_EQ(manager.getCinematicCount(), 3u);

    // The moving platform loops by itself and comes back where it began.
    const int platform = manager.getId("Nimbrels_D_asteroidesBalistas_plataforma01");
    EXPECT_TRUE(manager.isPlaying(platform));
    EXPECT_EQ(manager.getDuration(platform), 8.0f);
    PoseObject& deck = world["Nimbrels_D_asteroidesBalistas_plataforma01"];
    const float step = 1.0f / 60.0f;
    float farthest = 0;
    // 480 steps of 1/60 s make 8 s, one full loop. Keeping the farthest distance proves that the
    // deck moved; its return alone would also pass for a deck that stood still.
    for (int i = 0; i < 480; ++i) {
        manager.update(step);
        farthest = std::max(farthest, vec3Length(deck.position - Vector3(100, 10, -20)));
    }
    EXPECT_GT(farthest, 5.0f);
    EXPECT_TRUE(near(deck.position, {100, 10, -20}, 0.05f));
    EXPECT_TRUE(manager.isPlaying(platform));

    // The braking half-turn turns the girl without moving her.
    const int turn = manager.getId("breakTurn");
    ASSERT_TRUE(manager.play(turn, 0, false, false));
    PoseObject& girl = world["chica"];
    // 40 steps are about 0.67 s, enough for the turn to end by itself, as it does not loop.
    for (int i = 0; i < 40; ++i)
        manager.update(step);
    EXPECT_FALSE(manager.isPlaying(turn));
    EXPECT_EQ(girl.positionSets, 0);
    EXPECT_TRUE(near(girl.rotation, yaw(180)));

    // The intro fly-by moves the eye and its target for fourteen seconds:
    // longer than the new game's white fade, so that it is seen.
    const int intro = manager.getId("Nimbrels_D_asteroidesBalistas_camIntro");
    EXPECT_EQ(manager.getDuration(intro), 14.0f);
    EXPECT_EQ(manager.findCinematic(intro)->getBindings().size(), 2u);
    ASSERT_TRUE(manager.play(intro, 0, false, false));
    // 14 s take 840 steps; one more allows for rounding in the sum, and the loop stops earlier if
    // the cinematic does.
    for (int i = 0; i < 841 && manager.isPlaying(intro); ++i)
        manager.update(step);
    EXPECT_FALSE(manager.isPlaying(intro));
    EXPECT_GT(vec3Length(world["Nimbrels_D_asteroidesBalistas_camIntro"].position - Vector3(100, 10, -20)), 10.0f);
    EXPECT_GT(vec3Length(world["Nimbrels_D_asteroidesBalistas_camIntroTarget"].position - Vector3(100, 10, -20)), 1.0f);
}

TEST_F(XMLImporterCinematicTest, TheDemoCinematicsOfALevelWithoutTheirObjectsAreDropped)
{
    InFolder game(NIMBRELS_GAME_DIR);
    world["chica"];
    ASSERT_TRUE(read(XMLImporterCinematic::kCinematicsFile));
    loadAll();
    manager.runEvents();
    // Two cinematics lack their objects and are dropped, unlike the bare one above, which declared
    // no nodes and stayed. The one kept has id 0, which is a valid id, so only -1 means not found.
    EXPECT_EQ(manager.getCinematicCount(), 1u);
    EXPECT_EQ(manager.getId("breakTurn"), 0);
    EXPECT_EQ(manager.getId("Nimbrels_D_asteroidesBalistas_camIntro"), -1);
}
