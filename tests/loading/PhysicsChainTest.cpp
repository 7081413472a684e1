/*
 * Follows an object's collision mesh from the load request to the physics body, with the test
 * pumping the task queues itself instead of a loader thread. A test requests the mesh, hangs the
 * call event on it and then runs the queues; the finished mesh fires the event, which queues the
 * physics build. One counter, section, tracks both the mesh and that build, so it reads as loaded
 * only when the whole chain is done. The cases cover success, a missing file, an event that never
 * runs and rays against a real island mesh.
 */
#include "resources/CallMeshLoadEvent.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadTask.h"
#include "engine/physics/MeshLoadPhysicsEvent.h"
#include "platform/core/MessageSink.h"
#include "render/device/Mesh.h"

#include "../physics/PhysicsTestSupport.h"
#include "LoadingTestSupport.h"
#include "MeshFixture.h"

#include <gtest/gtest.h>

using namespace loadingtest;

namespace {

// The level reader's road for one object's collision: its mesh loads, the
// queued CallMeshLoadEvent sends the physics build to the loader, and the
// body is made when that task finishes on the main thread.
class PhysicsChainTest : public PhysicsTest {
protected:
    void loadAll()
    {
        // Finishing the mesh queues a new task, so emptying pending and then finished once would
        // stop halfway. The loop ends only when there is nothing to run and nothing left to
        // finish.
        while (ThreadTask::runOne(pending, finished) || finished.size() > 0)
            cache.processFinishedTasks();
    }
    std::unique_ptr<MeshLoadPhysicsEvent> meshCollision(FakeOwner* object, Mesh* mesh)
    {
        auto event = std::make_unique<MeshLoadPhysicsEvent>();
        event->owner = object;
        event->group = 2;
        event->mask = -1;
        event->addNow = true;
        MeshLoadPhysicsEvent::Set set;
        set.attributes.set("type", "mesh");
        set.attributes.set("name", mesh->getPath());
        event->collisionSets.push_back(std::move(set));
        return event;
    }
    // The object's mesh is also its one collision set's.
    std::unique_ptr<CallMeshLoadEvent> callEvent(FakeOwner* object, Mesh* mesh)
    {
        // The call event takes ownership of the physics event but gets the section and the queue
        // by address, so both must still exist when the mesh finishes.
        return std::make_unique<CallMeshLoadEvent>(&section, meshCollision(object, mesh),
                                                   PhysicsMeshes{mesh, {mesh}, {}}, &pending);
    }

    ScratchFolder dir;
    platform::MessageCapture messages;
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    LoaderCounter section;
};

} // namespace

TEST_F(PhysicsChainTest, TheBodyIsBuiltOnlyAfterTheCollisionMeshHasLoaded)
{
    Mesh* mesh = cache.getMesh(dir.write("rock.mesh", quadMesh()), &section, true);
    FakeOwner* rock = owner("rock");
    mesh->addEvent(Mesh::kEventLoaded, callEvent(rock, mesh));
    EXPECT_EQ(section.getPending(), 1); // only the mesh so far

    // Exactly one task and one completion step, not loadAll(), so the test can look at the state
    // between the mesh and the physics build.
    ThreadTask::runOne(pending, finished);
    cache.processFinishedTasks(); // the mesh finishes: the physics task is queued
    // The mesh's count is gone and the physics task's has taken its place, so the section does not
    // pass for loaded while the body is still missing.
    EXPECT_EQ(section.getPending(), 1);
    EXPECT_EQ(pending.size(), 1u);
    EXPECT_EQ(rock->body, nullptr);

    loadAll();
    EXPECT_TRUE(section.isLoaded());
    EXPECT_NE(rock->body, nullptr);
    cache.clearLevelObjects();
    EXPECT_EQ(cache.getMeshCount(true), 0u);
}

TEST_F(PhysicsChainTest, AFailedCollisionMeshStillFinishesAndMakesNoBody)
{
    Mesh* mesh = cache.getMesh(dir.file("missing.mesh"), &section, true);
    FakeOwner* ghost = owner("ghost");
    mesh->addEvent(Mesh::kEventLoaded, callEvent(ghost, mesh));
    loadAll();
    // Only the mesh load reports the missing file; the physics build that follows finds no
    // triangles and adds no message of its own.
    EXPECT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(section.isLoaded());
    EXPECT_EQ(ghost->body, nullptr);
}

TEST_F(PhysicsChainTest, AnUnrunCallEventFreesItsPhysicsEvent)
{
    Mesh* mesh = cache.getMesh(dir.write("rock.mesh", quadMesh()), &section, true);
    mesh->addEvent(Mesh::kEventLoaded, callEvent(owner("rock"), mesh));
    cache.clear(); // the mesh goes with its queued event; the sanitizer checks the rest
    EXPECT_EQ(cache.getMeshCount(true), 0u);
}

TEST_F(PhysicsChainTest, ADemoIslandsCollisionMeshStopsRaysOnItsGroundAndUnderside)
{
    const std::string path = std::string(NIMBRELS_GAME_DIR) + "/data/meshes/islaD_col.mesh";
    Mesh* mesh = cache.getMesh(path, &section, true);
    FakeOwner* island = owner("suelo");
    mesh->addEvent(Mesh::kEventLoaded, callEvent(island, mesh));
    loadAll();
    ASSERT_TRUE(messages.messages().empty());
    ASSERT_NE(island->body, nullptr);
    step(1);

    // The height range tells which surface was hit: the upward ray starts at -100 and must stop
    // between -40 and -1, below the ground near 0. A ray expected to miss leaves its range unused.
    struct Ray {
        const char* name;
        Vector3 from, to;
        bool hits;
        float lowest, highest; // the hit's height
    } rays[] = {
        {"down on the middle", {0, 50, 0}, {0, -50, 0}, true, -0.01f, 0.01f},
        {"down on the bumps", {25, 50, -15}, {25, -50, -15}, true, -0.01f, 3.0f},
        {"up at the underside", {10, -100, 10}, {10, 0, 10}, true, -40.0f, -1.0f},
        {"past the rim", {70, 50, 0}, {70, -50, 0}, false, 0, 0},
    };
    for (const Ray& r : rays) {
        Vector3 hit, normal;
        // The mask -1 has every bit set, so no collision group is filtered out.
        InterfacePhysicsOwner* found = manager().rayCast(r.from, r.to, -1, hit, normal);
        EXPECT_EQ(found != nullptr, r.hits) << r.name;
        // Without a hit there is no position to judge, and a wrong outcome has already been
        // reported by the line above.
        if (!found || !r.hits)
            continue;
        EXPECT_EQ(found, island) << r.name;
        EXPECT_GE(hit.y, r.lowest) << r.name;
        EXPECT_LE(hit.y, r.highest) << r.name;
    }
}
