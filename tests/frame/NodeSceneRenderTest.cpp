// Section render nodes on the recording device: records wait until they are
// ready, the placed objects are batched once the pending lists drain, later
// records join batches or wait, removals dissolve empty batches.

#include "BatchFixture.h"

#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/lights/Light.h"

#include <algorithm>

using namespace batchtest;

namespace {

// Stands in for a level section with plain public lists that a test fills by hand. The record
// getters return copies, while the lights and the box corners are returned by reference, so the
// section has to outlive a node that keeps hold of them.
class FakeSection : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return lowRecords; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }

    std::vector<RenderObject*> records;
    std::vector<RenderObject*> lowRecords;
    LightMap lights;
    // The centre is (1, 2, 2) and the half extents are (1, 2, 2), so the half diagonal is sqrt(1 +
    // 4 + 4) = 3. The sphere check depends on these whole numbers.
    Box box{{0, 0, 0}, {2, 4, 4}};
};

// Each test fills the section before it builds a node, because the node queues the section's
// records on construction. Records that come later go in through addRenderObject. The section is a
// fixture member and the node a local of the test body, so the node is destroyed first.
class NodeTest : public BatchTest {
protected:
    // Upload steps until the node has nothing left (at most ten).
    int settle(NodeSceneRender& node)
    {
        // Holds the count from the latest step, so a node that is still waiting after ten steps
        // gives a non-zero result instead of looping for ever. Tests compare the result with 0.
        int waiting = 0;
        for (int step = 0; step < 10; ++step)
            if ((waiting = node.processPending(&context)) == 0)
                break;
        return waiting;
    }
    static std::vector<std::string> definesOfFirst(const RenderObject& r, int pass)
    {
        // An empty pass list gives an empty define list, so a later has() is false instead of
        // front() being called on nothing. A test that expects a define to be absent must
        // therefore check first that the list has an entry.
        const RenderEntryList& list = r.getPassList(pass);
        return list.empty() ? std::vector<std::string>{} : definesOf(list.front());
    }
    static bool has(const std::vector<std::string>& defines, const char* name)
    {
        return std::find(defines.begin(), defines.end(), name) != defines.end();
    }
    FakeSection section;
};

TEST_F(NodeTest, FiveIdenticalPropsAndOneUniqueEndWithOneBatchInEachList)
{
    Material* moss = makeMaterial();
    section.records = rocks(5);
    for (RenderObject* r : section.records) {
        r->setCastShadow(true);
        // The first LOD has a mesh and the second has none, yet both count: the batch record is
        // expected to have two LOD pass lists, and only the first is checked for an entry.
        r->addLod(nullptr, rock, 400);
        r->addLod(nullptr, nullptr, 1600);
    }
    RenderObject* unique = prop(rock, moss);
    // The order becomes rock, rock, unique, rock, rock, rock, so the five can only end in one
    // batch if grouping does not depend on neighbours in the list.
    section.records.insert(section.records.begin() + 2, unique);
    NodeSceneRenderNimbrel node(section);
    // Construction only queues. All six records are pending and no pass is built until
    // processPending runs.
    EXPECT_EQ(node.getPendingObjects().size(), 6u);
    EXPECT_EQ(node.getRenderModeMask(), 6u);
    EXPECT_TRUE(node.isLowQuality());
    EXPECT_FALSE(node.isFinished());

    EXPECT_EQ(settle(node), 0);
    EXPECT_TRUE(node.isFinished());
    EXPECT_TRUE(node.isChanged());
    EXPECT_TRUE(node.getPendingObjects().empty());
    // Batched records leave the list of singly placed objects, so only the unique prop is left
    // there. If a rock stayed, it would be held both alone and in its batch.
    EXPECT_EQ(node.getObjects(), (std::vector<RenderObject*>{unique}));
    ASSERT_EQ(node.getBatches().size(), 1u);
    ASSERT_EQ(node.getShadowBatches().size(), 1u);
    EXPECT_EQ(node.getBatches()[0]->getMembers().size(), 5u);
    EXPECT_EQ(node.getShadowBatches()[0]->getMembers().size(), 5u);
    EXPECT_TRUE(node.getPendingBatchRecords().empty());
    EXPECT_TRUE(node.getPendingShadowBatchRecords().empty());
    EXPECT_EQ(node.processPending(&context), 0) << "a finished node has nothing to do";

    // The batch record draws instanced, in the geometry, shadow and LOD passes.
    const RenderObject& batch = node.getBatches()[0]->getRecord();
    EXPECT_TRUE(batch.getPassesBuilt());
    ASSERT_EQ(batch.getPassList(kPassOpaque).size(), 1u);
    const RenderEntry& entry = batch.getPassList(kPassOpaque).front();
    // The entry must point to the batch's own instance mesh, not to the rock mesh its members
    // share, and its record must be the batch record, not a member.
    EXPECT_EQ(entry.mesh, node.getBatches()[0]->getInstanceMesh());
    EXPECT_EQ(entry.renderObject, &batch);
    const auto opaque = definesOfFirst(batch, kPassOpaque);
    EXPECT_TRUE(has(opaque, "USE_SHADOWS") && has(opaque, "USE_INSTANCE")) << ::testing::PrintToString(opaque);
    EXPECT_EQ(batch.getPassList(kPassShadowDepth).size(), 1u);
    EXPECT_TRUE(batch.getPassList(kPassGodRays).empty()) << "no god-ray pass for section objects";
    ASSERT_EQ(batch.getLodPassLists().size(), 2u);
    ASSERT_EQ(batch.getLodPassLists()[0][kPassOpaque].size(), 1u);
    EXPECT_EQ(batch.getLodPassLists()[0][kPassOpaque][0].mesh, node.getBatches()[0]->getLodMeshes()[0].get());
    EXPECT_TRUE(has(definesOf(batch.getLodPassLists()[0][kPassOpaque][0]), "USE_INSTANCE"));
    // The shadow batch carries the depth pass alone.
    const RenderObject& shadow = node.getShadowBatches()[0]->getRecord();
    EXPECT_TRUE(shadow.getPassList(kPassOpaque).empty());
    EXPECT_EQ(shadow.getPassList(kPassShadowDepth).size(), 1u);
    // The members do have LODs, but the shadow batch makes no LOD meshes from them.
    EXPECT_TRUE(node.getShadowBatches()[0]->getLodMeshes().empty());
    // The unique prop keeps its own passes, with shadows.
    EXPECT_TRUE(has(definesOfFirst(*unique, kPassOpaque), "USE_SHADOWS"));
    EXPECT_TRUE(unique->getPassesBuilt());

    // The sphere of the section's box, and its lights, through the node.
    node.computeSphere();
    // From the box (0, 0, 0) to (2, 4, 4): the centre's y is (0 + 4) / 2 = 2, and w is the radius,
    // the half diagonal of 3.
    EXPECT_FLOAT_EQ(node.getSphere().y, 2.0f);
    EXPECT_FLOAT_EQ(node.getSphere().w, 3.0f);
    // Compares addresses: the node passes on the section's own light map, so lights added to the
    // section later show through the node without a copy.
    EXPECT_EQ(&node.getLights(), &section.lights);
}

TEST_F(NodeTest, RecordsWaitForTheirResourcesAndALowDetailObjectGetsPassZeroOnly)
{
    // The false leaves the mesh not yet loaded until arrive() is called, which is what holds its
    // record back.
    TestMesh* late = new TestMesh(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false, "late");
    std::unique_ptr<TestMesh> owner(late);
    RenderObject* waiting = prop(rock, stone);
    waiting->setMesh(late);
    RenderObject* far = prop(rock, stone);
    // Both flags are set so that the empty shadow and glow lists below show the low-detail path
    // ignoring them, not a record that never asked for them.
    far->setCastShadow(true);
    far->setGlow(true);
    section.records = {waiting};
    section.lowRecords = {far};
    NodeSceneRenderNimbrel node(section);
    // The count is 1, not 2: the low-detail record is placed in this same step, so one waiting
    // record does not hold up the others.
    EXPECT_EQ(node.processPending(&context), 1) << "the mesh has not arrived";
    EXPECT_EQ(node.getLowObjects(), (std::vector<RenderObject*>{far}));
    EXPECT_FALSE(node.isFinished());
    late->arrive();
    EXPECT_EQ(settle(node), 0);
    EXPECT_EQ(node.getObjects(), (std::vector<RenderObject*>{waiting}));
    // Has to come before the define check, which would also pass on an empty list.
    ASSERT_EQ(far->getPassList(kPassOpaque).size(), 1u);
    EXPECT_FALSE(has(definesOfFirst(*far, kPassOpaque), "USE_SHADOWS"));
    for (int pass = 1; pass < kPassCount; ++pass)
        EXPECT_TRUE(far->getPassList(pass).empty()) << "pass " << pass;
}

TEST_F(NodeTest, ALaterMatchingRecordJoinsBothBatchListsAndNeverWaits)
{
    section.records = rocks(4);
    NodeSceneRenderNimbrel node(section);
    ASSERT_EQ(settle(node), 0);
    ASSERT_EQ(node.getBatches().size(), 1u);
    // Cleared here so that the later isChanged() check reports what the additions did and not the
    // first batching.
    node.setChanged(false);

    RenderObject* late = rockAt(30);
    node.addRenderObject(late, false);
    // A match goes straight into the existing batches, so the record skips the pending list and no
    // further upload step is needed.
    EXPECT_TRUE(node.getPendingObjects().empty());
    EXPECT_EQ(node.getBatches()[0]->getMembers().back(), late);
    EXPECT_EQ(node.getShadowBatches()[0]->getMembers().back(), late);
    EXPECT_TRUE(node.holds(late));
    // A record that is already a batch member must be recognised by the node, or the batch would
    // grow to six and draw it twice.
    node.addRenderObject(late, false); // held already
    EXPECT_EQ(node.getBatches()[0]->getMembers().size(), 5u);
    EXPECT_EQ(node.processPending(&context), 0);

    // One that matches nothing waits, is placed on its own, and makes the
    // node batch again; a fourth of its kind would start a batch of its own.
    Material* moss = makeMaterial();
    RenderObject* odd = prop(rock, moss);
    node.addRenderObject(odd, false);
    EXPECT_EQ(node.getPendingObjects(), (std::vector<RenderObject*>{odd}));
    EXPECT_TRUE(node.isChanged());
    EXPECT_EQ(settle(node), 0);
    EXPECT_EQ(node.getObjects(), (std::vector<RenderObject*>{odd}));
    // Three new props and the odd one already placed make four. The odd one must move out of the
    // single objects into the new batch, which is why getObjects() is expected to be empty
    // afterwards.
    for (int i = 0; i < 3; ++i)
        node.addRenderObject(prop(rock, moss, matrixTranslation(0, 5.0f * float(i + 1), 0)), false);
    EXPECT_EQ(settle(node), 0);
    EXPECT_TRUE(node.getObjects().empty());
    EXPECT_EQ(node.getBatches().size(), 2u);
    EXPECT_EQ(node.getShadowBatches().size(), 2u);
    EXPECT_TRUE(node.getBatches()[1]->getRecord().getPassesBuilt());
}

TEST_F(NodeTest, ARecordOnlyOneBatchListTakesIsPlacedAloneNeverTwice)
{
    section.records = rocks(4);
    NodeSceneRenderNimbrel node(section);
    ASSERT_EQ(settle(node), 0);
    // The shadow batch has lost its members, so it takes nobody.
    StaticBatch& shadow = *node.getShadowBatches()[0];
    // Members are taken out through the batch itself. Going through the node would also empty the
    // other batch and dissolve both, and the test needs an empty shadow batch still in the list.
    while (!shadow.getMembers().empty())
        shadow.removeMember(shadow.getMembers().front());

    RenderObject* late = rockAt(30);
    node.addRenderObject(late, false);
    const auto& members = node.getBatches()[0]->getMembers();
    // Joining is all or nothing across the two lists. The record is taken back out of the first
    // batch when the shadow batch refuses it, otherwise it would be drawn both in the batch and
    // alone.
    EXPECT_EQ(std::count(members.begin(), members.end(), late), 0) << "it left the batch it joined";
    EXPECT_EQ(node.getPendingObjects(), (std::vector<RenderObject*>{late}));
    EXPECT_EQ(settle(node), 0);
    EXPECT_EQ(node.getObjects(), (std::vector<RenderObject*>{late}));
    EXPECT_EQ(node.getBatches()[0]->getMembers().size(), 4u);
}

TEST_F(NodeTest, RemovingTheLastMemberDissolvesTheBatch)
{
    std::vector<RenderObject*> four = rocks(4);
    RenderObject* single = prop(rock, makeMaterial());
    section.records = four;
    section.records.push_back(single);
    NodeSceneRenderNimbrel node(section);
    ASSERT_EQ(settle(node), 0);
    ASSERT_EQ(node.getBatches().size(), 1u);

    node.setChanged(false);
    node.removeRenderObject(four[0]);
    EXPECT_TRUE(node.isChanged());
    // Removal also resets the record's own state: the built flag is dropped and the pass lists are
    // emptied, so the record does not keep passes from this node.
    EXPECT_FALSE(four[0]->getPassesBuilt());
    EXPECT_TRUE(four[0]->getPassLists().empty());
    EXPECT_FALSE(node.holds(four[0]));
    // Four records formed the batch, but it stays alive with three. Only losing the last member
    // dissolves it.
    EXPECT_EQ(node.getBatches()[0]->getMembers().size(), 3u);
    EXPECT_EQ(node.getShadowBatches()[0]->getMembers().size(), 3u);
    for (size_t i = 1; i < four.size(); ++i)
        node.removeRenderObject(four[i]);
    EXPECT_TRUE(node.getBatches().empty());
    EXPECT_TRUE(node.getShadowBatches().empty());
    EXPECT_EQ(node.getObjects(), (std::vector<RenderObject*>{single}));

    node.removeRenderObject(single);
    EXPECT_TRUE(node.getObjects().empty());
    EXPECT_FALSE(single->getPassesBuilt());
    // A record the node never held is left alone.
    RenderObject* stranger = rockAt(9);
    // Set by hand as a marker: removal clears this flag on records the node holds, so finding it
    // still set shows the stranger was not touched.
    stranger->setPassesBuilt(true);
    node.removeRenderObject(stranger);
    EXPECT_TRUE(stranger->getPassesBuilt());
}

// A node whose batch records wait: their passes are never built.
class HeldBatchesNode : public NodeSceneRenderNimbrel {
public:
    using NodeSceneRenderNimbrel::NodeSceneRenderNimbrel;
    // Reports the waiting batch records without building them, and processPending passes the count
    // on. This keeps the node in the state between forming a batch and building its passes.
    int processBatches(ContextRender*) override
    {
        return int(getPendingBatchRecords().size() + getPendingShadowBatchRecords().size());
    }
};

TEST_F(NodeTest, ABatchDissolvedBeforeItsPassesAreBuiltIsForgotten)
{
    section.records = rocks(4);
    HeldBatchesNode node(section);
    EXPECT_EQ(node.processPending(&context), 2) << "the two batch records wait";
    ASSERT_EQ(node.getPendingBatchRecords().size(), 1u);
    ASSERT_EQ(node.getPendingShadowBatchRecords().size(), 1u);
    for (RenderObject* r : section.records)
        node.removeRenderObject(r);
    EXPECT_TRUE(node.getBatches().empty());
    // Dissolving must also take the batch's record out of the pending list. If it stayed, the next
    // processPending would still count it and the node would never finish.
    EXPECT_TRUE(node.getPendingBatchRecords().empty());
    EXPECT_TRUE(node.getPendingShadowBatchRecords().empty());
    EXPECT_EQ(node.processPending(&context), 0);
    EXPECT_TRUE(node.isFinished());
}

TEST_F(NodeTest, ARecordRemovedWhilePendingIsForgottenAndHeldRecordsAreNotAddedTwice)
{
    // This mesh never arrives, so the record can leave the pending list only by being removed.
    TestMesh late(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false, "late");
    RenderObject* waiting = prop(rock, stone);
    waiting->setMesh(&late);
    section.records = {waiting};
    NodeSceneRenderNimbrel node(section);
    node.addRenderObject(waiting, false);
    // Asking for the other detail level makes no difference: a record pending in one list is not
    // queued in the second as well.
    node.addRenderObject(waiting, true);
    EXPECT_EQ(node.getPendingObjects().size(), 1u);
    EXPECT_TRUE(node.getPendingLowObjects().empty());
    node.removeRenderObject(waiting);
    EXPECT_TRUE(node.getPendingObjects().empty());
    // With the record gone nothing waits for the mesh, so the node finishes although the mesh is
    // still not loaded.
    EXPECT_EQ(node.processPending(&context), 0);
    EXPECT_TRUE(node.isFinished());
}

TEST_F(NodeTest, AnObjectGlowWithTheGlowFlagLeavesOnlyTheSharedGlowEntries)
{
    Shader* ownGlow = addEffect("ownGlow", "ownGlow", {"ownGlowTech"});
    RenderObject* glowing = prop(rock, stone);
    // This record asks for glow twice, by its own effect and by the flag. One entry in the glow
    // list, with the shared effect, shows that the two requests do not add up.
    glowing->setGlowShader(ownGlow, "ownGlowTech");
    glowing->setGlow(true);
    RenderObject* ownOnly = prop(rock, makeMaterial());
    // The node draws an object's own glow technique with the shared effect.
    ownOnly->setGlowShader(ownGlow, "glowGodRaysTechnique");
    section.records = {glowing, ownOnly};
    NodeSceneRenderNimbrel node(section);
    ASSERT_EQ(settle(node), 0);
    Shader* shared = LoadManager::getInstance().findShader("godRaysGlow");
    for (RenderObject* r : {glowing, ownOnly}) {
        const RenderEntryList& glow = r->getPassList(kPassGlow);
        ASSERT_EQ(glow.size(), 1u);
        EXPECT_EQ(glow[0].variant->getShader(), shared);
    }
}

TEST_F(NodeTest, MissingEffectsLeaveTheirPassesOutAndTheNodeStillFinishes)
{
    // None of the prefixed effects: no transparent passes, for the last
    // LOD either.
    LoadManager::getInstance().clear();
    // Only these two effects exist for this test. The first serves the opaque LOD entry and the
    // second the shadow depth entry expected below, and the transparent passes find no effect.
    addEffect("defaultShader", "def", {"defaultShader"});
    addEffect("depth", "depth", {"depthGlobalTechnique"});
    section.records = rocks(4);
    for (RenderObject* r : section.records) {
        r->setCastShadow(true);
        r->setAlpha(0.5f);
        r->addLod(nullptr, rock, 400);
    }
    NodeSceneRenderNimbrel node(section);
    // A missing effect must not count as something to wait for, or the result would still be
    // non-zero after ten steps.
    EXPECT_EQ(settle(node), 0);
    ASSERT_EQ(node.getBatches().size(), 1u);
    const RenderObject& batch = node.getBatches()[0]->getRecord();
    EXPECT_TRUE(batch.getPassList(kPassAlphaColor).empty());
    EXPECT_EQ(batch.getPassList(kPassShadowDepth).size(), 1u) << "per slot, being transparent";
    ASSERT_EQ(batch.getLodPassLists().size(), 1u);
    // The LOD keeps its opaque entry while its transparent list stays empty, so one missing effect
    // drops its own pass and not the whole LOD.
    EXPECT_EQ(batch.getLodPassLists()[0][kPassOpaque].size(), 1u);
    EXPECT_TRUE(batch.getLodPassLists()[0][kPassAlphaColor].empty());
}

} // namespace
