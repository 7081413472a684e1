// Static batches on the recording device: which props group, the instance
// records and draws of the visible members, one level of detail per batch,
// bounds of turned members, members coming and going.

#include "BatchFixture.h"

#include "render/device/MeshDoubleBufferInstance.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace batchtest;

namespace {

using Batches = std::vector<std::unique_ptr<StaticBatch>>;

// The batches of the records; the caller's list stays whole.
Batches batchesOf(ContextRender& context, std::vector<RenderObject*> records, bool withLods)
{
    Batches batches;
    // buildBatches takes the grouped records out of the vector it is given and leaves the others
    // in it. Here that vector is the by-value parameter, so a test can go on indexing its own
    // list, such as records[3], after the batches are formed.
    StaticBatch::buildBatches(&context, records, batches, withLods);
    return batches;
}

// Gives the group sizes in the order the batches were built, so a test can compare the whole
// grouping with one list such as {4, 4}.
std::vector<size_t> memberCounts(const Batches& batches)
{
    std::vector<size_t> out;
    for (const auto& b : batches)
        out.push_back(b->getMembers().size());
    return out;
}

// Runs a table of prop sets through buildBatches and checks the two results together: the sizes of
// the batches formed and the number of records left in the list. The threshold shows in the first
// two rows: three equal props stay single, four become a batch.
TEST_F(BatchTest, GroupsOfFourOrMoreThatDrawAlikeBecomeBatches)
{
    InstanceSkeletalAnimation skeleton(nullptr);
    TestTexture lightmap, normalMap;
    Material* moss = makeMaterial();
    struct Case {
        const char* name;
        // A function rather than a ready list, so a case's props are made only when the loop
        // reaches it.
        std::function<std::vector<RenderObject*>()> props;
        std::vector<size_t> batches; // members of each batch formed
        // Records still in the list after the build. In each row the batch sizes and this number
        // add up to the props made: five rocks with one odd technique give 4 + 1.
        size_t kept;
    };
    // Makes n rocks and lets the case alter them by index, which is how a row splits one set of
    // equal props into groups.
    auto withEach = [this](int n, const std::function<void(RenderObject&, int)>& change) {
        std::vector<RenderObject*> out = rocks(n);
        for (int i = 0; i < n; ++i)
            change(*out[size_t(i)], i);
        return out;
    };
    // An alpha of -1 means no override. What separates props is whether they have an override, not
    // its value: -1 and 0.5 give two batches, while 0.3 and 0.5 share one.
    const Case cases[] = {
        {"three identical props stay single", [&] { return rocks(3); }, {}, 3},
        {"four form one batch", [&] { return rocks(4); }, {4}, 0},
        {"lightmapped props never batch, even ten",
         [&] { return withEach(10, [&](RenderObject& r, int) { r.setLightmap(&lightmap); }); },
         {},
         10},
        {"skinned props never batch",
         [&] { return withEach(6, [&](RenderObject& r, int) { r.setSkinning(&skeleton); }); },
         {},
         6},
        {"no override and an override fall apart",
         [&] { return withEach(8, [](RenderObject& r, int i) { r.setAlpha(i < 4 ? -1.0f : 0.5f); }); },
         {4, 4},
         0},
        {"overrides of one class group, each keeps its own alpha",
         [&] { return withEach(4, [](RenderObject& r, int i) { r.setAlpha(i < 2 ? 0.3f : 0.5f); }); },
         {4},
         0},
        {"materials outside the cache are told apart by identity",
         [&] {
             // Rocks 0 to 3 keep their material and 4 to 7 get moss, with shader and technique
             // copied from the slot as it was. Only the material pointer differs, and both halves
             // still reach the minimum of four.
             return withEach(8, [&](RenderObject& r, int i) {
                 if (i >= 4)
                     r.setMaterialSlot(0, moss, r.getMaterialSlots()[0].shader, r.getMaterialSlots()[0].technique);
             });
         },
         {4, 4},
         0},
        {"another technique is another group",
         [&] {
             // Only rock 0 changes, so the other four are just enough for a batch and rock 0 is
             // the one kept.
             return withEach(5, [](RenderObject& r, int i) {
                 if (i == 0)
                     r.setMaterialSlot(0, r.getMaterialSlots()[0].material, r.getMaterialSlots()[0].shader, "other");
             });
         },
         {4},
         1},
        {"props that differ in shadow, glow, mode or normal map are not drawn as one",
         [&] {
             // The odd rocks differ in one property each: 1 in shadow, 3 in glow, 5 in LOD type, 7
             // in normal map. That makes four groups of one, too small to batch, while 0, 2, 4 and
             // 6 still match and form the batch of four.
             return withEach(8, [&](RenderObject& r, int i) {
                 if (i == 1)
                     r.setCastShadow(true);
                 if (i == 3)
                     r.setGlow(true);
                 if (i == 5)
                     r.setLodType(kLodHidden);
                 if (i == 7)
                     r.setNormalMap(&normalMap);
             });
         },
         {4},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RenderObject*> records = c.props();
        Batches batches;
        StaticBatch::buildBatches(&context, records, batches, false);
        EXPECT_EQ(memberCounts(batches), c.batches);
        EXPECT_EQ(records.size(), c.kept);
        // A record both kept and batched would be drawn twice, once alone and once as an instance.
        for (const auto& b : batches)
            for (RenderObject* member : b->getMembers())
                EXPECT_EQ(std::count(records.begin(), records.end(), member), 0) << "a member is not kept too";
    }
}

// Checks the order of the list that buildBatches leaves behind, which the counts in the test above
// do not show. The lightmapped rock can't be batched at all; the mossy one could be, but is alone
// in its group.
TEST_F(BatchTest, KeptRecordsComeUnbatchableFirstThenTheSmallGroups)
{
    TestTexture lightmap;
    Material* moss = makeMaterial();
    RenderObject* lit = rockAt(0);
    lit->setLightmap(&lightmap);
    std::vector<RenderObject*> records = rocks(4);
    RenderObject* mossy = prop(rock, moss);
    // With the rocks called r0 to r3, this gives r0, r1, mossy, r2, r3. The next insert, at 1,
    // gives r0, lit, r1, mossy, r2, r3, so the four rocks have to be grouped although they are not
    // neighbours in the list.
    records.insert(records.begin() + 2, mossy);
    records.insert(records.begin() + 1, lit);
    Batches batches;
    StaticBatch::buildBatches(&context, records, batches, false);
    EXPECT_EQ(records, (std::vector<RenderObject*>{lit, mossy}));
    ASSERT_EQ(batches.size(), 1u);
}

TEST_F(BatchTest, FourRocksDrawAsOneInstancedDrawAndCullingOneLeavesThree)
{
    // The shadow flag is set before the build, since the batch's record takes it over from its
    // members.
    std::vector<RenderObject*> records = rocks(4);
    for (RenderObject* r : records)
        r->setCastShadow(true);
    Batches batches = batchesOf(context, records, false);
    ASSERT_EQ(batches.size(), 1u);
    StaticBatch& batch = *batches[0];

    // The record stands for the group.
    const RenderObject& record = batch.getRecord();
    EXPECT_TRUE(record.isInstanced());
    EXPECT_TRUE(record.getCastShadow());
    EXPECT_FALSE(record.getPassesBuilt());
    EXPECT_EQ(record.getMesh(), batch.getInstanceMesh());
    // This compares addresses: the record points at the matrix inside the batch and so follows it
    // when the bounds move. The batch must therefore stay where it is in memory, which holding it
    // by unique_ptr ensures.
    EXPECT_EQ(record.getWorldMatrix(), &batch.getMatrix());
    EXPECT_EQ(batch.getInstanceMesh()->getName(), "__rock");
    EXPECT_EQ(record.getMaterialSlotCount(), 1u);
    EXPECT_EQ(record.getMaterialSlots()[0].material, stone);
    EXPECT_TRUE(batch.getInstanceMesh()->isUploaded());
    // Rocks at x = 0, 4, 8, 12: centre 6, box 7.5 either side.
    EXPECT_FLOAT_EQ(batch.getMatrix().translation().x, 6.0f);
    // The header's box is relative to the batch's matrix. The rocks reach one unit to either side,
    // so the group spans -1 to 13 in x: centre 6, half width 7.
    EXPECT_FLOAT_EQ(batch.getHeader().boxMax[0], 7.0f);
    EXPECT_FLOAT_EQ(batch.getInstanceMesh()->getHeader().boxMin[0], -7.0f);
    BoundingSphere sphere;
    ASSERT_TRUE(record.getWorldSphere(sphere));
    EXPECT_FLOAT_EQ(sphere.center.x, 6.0f);

    batch.update(&context, true);
    EXPECT_EQ(batch.getVisibleCount(), 4u);
    auto calls = drawFirstSubset(batch.getInstanceMesh());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instances, 4u) << "one draw for the four rocks";
    EXPECT_EQ(calls[0].b, 12u) << "the rock's triangles, shared";

    // The last rock leaves the view.
    place(records[3], matrixTranslation(500, 0, 0));
    // Starts at the opposite of the expected result, so the check proves that updateCulled wrote
    // it.
    bool empty = true;
    batch.updateCulled(&context, true, empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(batch.getVisibleCount(), 3u);
    calls = drawFirstSubset(batch.getInstanceMesh());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instances, 3u);
    // The rocks at 0, 4 and 8 remain, so the centre moves from 6 to 4.
    EXPECT_FLOAT_EQ(batch.getMatrix().translation().x, 4.0f) << "the bounds follow the members written";

    // Nothing in view: nothing handed over, no empty draw.
    for (RenderObject* r : records)
        place(r, matrixTranslation(0, 0, 2000));
    batch.updateCulled(&context, true, empty);
    EXPECT_TRUE(empty);
    EXPECT_FALSE(batch.setInstanceCount(-1));
    // The rocks now all stand at x = 0, so bounds taken again would have their centre there. Still
    // finding 4 shows that an empty update leaves the old bounds alone.
    EXPECT_FLOAT_EQ(batch.getMatrix().translation().x, 4.0f) << "kept when nothing is written";
}

TEST_F(BatchTest, InstanceRecordsHoldTheVisibleMembersMatricesAndAlpha)
{
    std::vector<RenderObject*> records = rocks(4);
    // The members need the same kind of alpha while the batch forms. Clearing the override on rock
    // 0 beforehand would split the group into 1 and 3, and no batch would result; cleared
    // afterwards, it only changes what is written.
    for (RenderObject* r : records)
        r->setAlpha(0.3f);
    Batches batches = batchesOf(context, records, false);
    ASSERT_EQ(batches.size(), 1u);
    StaticBatch& batch = *batches[0];
    // The second and fourth are hidden; the first has no override at all.
    records[0]->setAlpha(-1.0f);
    records[1]->setVisible(false);
    records[3]->setVisible(false);
    const Matrix turned = matrixMultiply(matrixRotationY(0.5f), matrixTranslation(8, 1, 2));
    place(records[2], turned);

    // Building the batch may already have used buffers, so the record of calls is emptied to count
    // only the locks of this update.
    device->clearCalls();
    batch.update(&context, true);
    ASSERT_EQ(batch.getVisibleCount(), 2u);
    const auto locks = device->callsOf(gpu::NullOp::Lock);
    ASSERT_EQ(locks.size(), 1u);
    // A record is 64 bytes of matrix and 4 of alpha. Two visible members make 136 bytes, and the
    // hidden ones leave no gap: rocks 0 and 2 land in records 0 and 1.
    EXPECT_EQ(locks[0].b, 2u * 68u) << "68 bytes for each visible member, once";
    const auto bytes = device->bufferBytes(gpu::BufferHandle{locks[0].id});
    ASSERT_GE(bytes.size(), 2u * 68u);
    StaticInstance written[2];
    // Copying both records at once relies on StaticInstance being exactly 68 bytes, with no
    // padding after the alpha.
    std::memcpy(written, bytes.data(), sizeof written);
    EXPECT_EQ(std::memcmp(written[0].matrix, records[0]->getWorldMatrix()->data(), 64), 0);
    EXPECT_FLOAT_EQ(written[0].alpha, 1.0f) << "no override draws opaque";
    EXPECT_EQ(std::memcmp(written[1].matrix, turned.data(), 64), 0) << "row by row";
    EXPECT_FLOAT_EQ(written[1].alpha, 0.3f);

    // The instance stream's layout: four matrix rows and the alpha.
    const ArrayBuffer* stream = batch.getInstanceMesh()->getInstanceStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->elementSize(), 68u);
    // The flag marks the stream as instance data, and the 1 moves it on by one record per
    // instance.
    EXPECT_EQ(stream->frequency, gpu::kStreamInstanceData | 1);
    ASSERT_EQ(stream->elements.size(), 5u);
    // The rows lie at offsets 0, 16, 32 and 48 and the alpha at 64, bound to texture coordinates 4
    // to 8.
    for (uint8_t i = 0; i < 5; ++i) {
        EXPECT_EQ(stream->elements[i].offset, 16 * i);
        EXPECT_EQ(stream->elements[i].usage, gpu::usage::kTexCoord);
        EXPECT_EQ(stream->elements[i].usageIndex, 4 + i);
        EXPECT_EQ(stream->elements[i].type, i < 4 ? gpu::decltype_::kFloat4 : gpu::decltype_::kFloat1);
    }
}

// Follows one batch through the LOD outcomes: members at different levels, members all beyond the
// last mesh, one back in front, and none visible. The level is that of the finest visible member,
// and -1 stands for the main mesh.
TEST_F(BatchTest, TheBatchDrawsAtTheSmallestLodOfItsVisibleMembers)
{
    BoxMesh* near = mesh("rockA");
    BoxMesh* far = mesh("rockB");
    BoxMesh* farther = mesh("rockC");
    std::vector<RenderObject*> records = rocks(4, 0);
    for (RenderObject* r : records) {
        // The distances are squared, so the entries begin 10, 20, 30 and 40 units away. An entry
        // holds until the next one begins; nearer than 10 the main mesh is used.
        r->addLod(nullptr, near, 100);
        r->addLod(nullptr, far, 400);
        r->addLod(nullptr, farther, 900);
        r->addLod(nullptr, nullptr, 1600); // nothing from here on
    }
    Batches batches = batchesOf(context, records, true);
    ASSERT_EQ(batches.size(), 1u);
    StaticBatch& batch = *batches[0];
    const auto& lodMeshes = batch.getLodMeshes();
    ASSERT_EQ(lodMeshes.size(), 4u);
    EXPECT_EQ(lodMeshes[1]->getName(), "LOD__rockB");
    EXPECT_EQ(lodMeshes[3], nullptr) << "the empty entry has no mesh";
    const auto& lods = batch.getRecord().getLods();
    ASSERT_EQ(lods.size(), 4u);
    // The record's LOD entries point at the batch's own instance meshes, not at the meshes given
    // to the members.
    EXPECT_EQ(lods[2].mesh, lodMeshes[2].get());
    EXPECT_TRUE(lods[3].isEmpty());
    EXPECT_FLOAT_EQ(lods[3].squaredDistance, 1600.0f);

    // Camera at the origin: members at squared distances 500 (LOD 1) and
    // 1000 (LOD 2); the hidden ones do not count.
    place(records[0], matrixTranslation(0, 0, -std::sqrt(500.0f)));
    place(records[1], matrixTranslation(0, 0, -std::sqrt(1000.0f)));
    records[2]->setVisible(false);
    records[3]->setVisible(false);
    Frustum::getInstance().setView({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
    // A value that is no LOD result, so the check below shows that the call set it.
    int lod = -2;
    bool allEmpty = true;
    // The instance mesh switches between two buffers when it is filled. The test notes the side in
    // use and looks for a change, so it need not know which side came first.
    const bool filledBefore = lodMeshes[1]->isUsingFirst();
    EXPECT_TRUE(batch.updateWithLod(&context, {0, 0, 0}, lod, allEmpty, true));
    EXPECT_EQ(lod, 1) << "the whole batch at the finer of LOD 1 and LOD 2";
    EXPECT_FALSE(allEmpty);
    EXPECT_NE(lodMeshes[1]->isUsingFirst(), filledBefore) << "LOD 1's instance mesh got the records";
    auto calls = drawFirstSubset(lodMeshes[1].get());
    ASSERT_EQ(calls.size(), 1u);
    // The member at squared distance 1000 would use LOD 2 by itself, but is drawn with the LOD 1
    // mesh along with the other.
    EXPECT_EQ(calls[0].instances, 2u);

    // Every member beyond the empty entry: one step back, and nothing to draw.
    place(records[0], matrixTranslation(0, 0, -45));
    place(records[1], matrixTranslation(0, 0, -50));
    EXPECT_TRUE(batch.updateWithLod(&context, {0, 0, 0}, lod, allEmpty, false));
    // Squared distances 2025 and 2500 both lie past 1600, at entry 3, which has no mesh. The
    // result steps back to 2, the last entry with one, and allEmpty is what says that nothing is
    // to be drawn.
    EXPECT_EQ(lod, 2);
    EXPECT_TRUE(allEmpty);
    // One member back in front: the batch draws, at the main mesh.
    place(records[1], matrixTranslation(0, 0, -5));
    // The member at 45 is still beyond the last mesh, but the one at 5 has squared distance 25,
    // below the first entry. The finest level wins, so the result is -1, and a single drawable
    // member is enough to clear allEmpty.
    EXPECT_TRUE(batch.updateWithLod(&context, {0, 0, 0}, lod, allEmpty, false));
    EXPECT_EQ(lod, -1);
    EXPECT_FALSE(allEmpty);
    // Nothing visible: nothing written, all empty.
    records[0]->setVisible(false);
    records[1]->setVisible(false);
    // allEmpty is true here as it was with the members too far away; the return value tells the
    // two apart, being false only when no member is visible.
    EXPECT_FALSE(batch.updateWithLod(&context, {0, 0, 0}, lod, allEmpty, true));
    EXPECT_EQ(lod, -1);
    EXPECT_TRUE(allEmpty);
}

TEST_F(BatchTest, BoundsTakeEveryCornerOfTurnedMembers)
{
    std::vector<RenderObject*> records = rocks(4, 0);
    // A quarter turn of the unit box reaches sqrt(2) along x and z.
    const float reach = std::sqrt(2.0f);
    for (RenderObject* r : records)
        place(r, matrixRotationY(kPi / 4));
    // The turn comes first and the shift second, so the rock turns about its own centre and stands
    // at x = 10.
    place(records[3], matrixMultiply(matrixRotationY(kPi / 4), matrixTranslation(10, 0, 0)));
    Batches batches = batchesOf(context, records, false);
    ASSERT_EQ(batches.size(), 1u);
    Box relative;
    Vector3 centre;
    batches[0]->computeBounds(relative, centre);
    // Turned by 45 degrees, a rock reaches about 1.414 along x. The group spans -1.414 to 11.414,
    // which gives centre 5 and half width 6.414. Turning the box's corners is what finds this;
    // moving an unturned box would give only 6.
    EXPECT_NEAR(centre.x, 5.0f, 1e-5f);
    EXPECT_NEAR(relative.max.x, 5.0f + reach, 1e-5f);
    EXPECT_NEAR(relative.max.z, reach, 1e-5f);
    // A turn about the y axis leaves the height as it was.
    EXPECT_NEAR(relative.max.y, 1.0f, 1e-5f);
    // The batch's sphere holds every corner of every member.
    BoundingSphere sphere;
    ASSERT_TRUE(batches[0]->getRecord().getWorldSphere(sphere));
    // The outermost corner is (11.414, 1, 0), about 6.49 from the centre at (5, 0, 0), so a radius
    // equal to the half width of 6.414 would be too small. The small allowance covers rounding.
    EXPECT_GE(sphere.radius + 1e-4f, vec3Length(Vector3(10 + reach, 1, 0) - sphere.center));
    EXPECT_GE(sphere.radius + 1e-4f, vec3Length(Vector3(-reach, -1, 0) - sphere.center));
}

TEST_F(BatchTest, MembersThatLeaveOrJoinRebuildTheStreamsAtTheNextUpdate)
{
    // Five rocks, so that four are left after one is removed.
    std::vector<RenderObject*> records = rocks(5);
    Batches batches = batchesOf(context, records, false);
    ASSERT_EQ(batches.size(), 1u);
    StaticBatch& batch = *batches[0];
    RenderObject* gone = batch.getMembers()[1];
    EXPECT_TRUE(batch.removeMember(gone));
    EXPECT_FALSE(batch.removeMember(gone)) << "no longer a member";
    // Removing a member only marks the batch; the streams are made again by the next update, which
    // clears the mark.
    EXPECT_TRUE(batch.isDirty());
    batch.update(&context, true);
    EXPECT_FALSE(batch.isDirty());
    EXPECT_EQ(batch.getVisibleCount(), 4u);
    EXPECT_EQ(batch.getInstanceMesh()->getInstanceStream()->count(), 4u);
    // The buffer itself shrinks to four records, 272 bytes, rather than keeping room for the
    // fifth.
    EXPECT_EQ(device->bufferSize(batch.getInstanceMesh()->getInstanceBuffer(0).buffer), 4u * 68u);
    auto calls = drawFirstSubset(batch.getInstanceMesh());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].instances, 4u);

    // A late rock joins; its sphere is made for the culling of members.
    RenderObject late;
    Matrix there = matrixTranslation(40, 0, 0);
    late.setMesh(rock);
    late.setWorldMatrix(&there);
    late.setMaterial(RenderObject::kDefaultShaderName, "", stone, 0, "");
    EXPECT_TRUE(late.tryJoinBatch(batch));
    EXPECT_NE(late.getBoundingSphere(), nullptr);
    EXPECT_TRUE(batch.isDirty());
    // The header's box is relative to the centre, so the centre is added to get the world edge: 40
    // + 1 = 41. The bounds grow on joining, while the batch is still dirty and its streams are not
    // yet rebuilt.
    EXPECT_FLOAT_EQ(batch.getHeader().boxMax[0] + batch.getMatrix().translation().x, 41.0f) << "bounds grown";
    batch.update(&context, true);
    EXPECT_EQ(batch.getVisibleCount(), 5u);
    EXPECT_EQ(drawFirstSubset(batch.getInstanceMesh())[0].instances, 5u);
    // The batch holds a pointer to this local record, which is destroyed before the batch is, so
    // it has to leave first.
    EXPECT_TRUE(batch.removeMember(&late));
}

// Changes one property of a matching rock per case and offers it to a finished batch of four.
// Joining follows the same distinctions as grouping: an alpha override, for instance, keeps a rock
// out of a batch whose first member has none.
TEST_F(BatchTest, OnlyRecordsThatDrawLikeTheFirstMemberJoin)
{
    InstanceSkeletalAnimation skeleton(nullptr);
    TestTexture lightmap, normalMap;
    Material* moss = makeMaterial();
    BoxMesh* pebble = mesh("pebble");
    std::vector<RenderObject*> records = rocks(4);
    Batches batches = batchesOf(context, records, false);
    ASSERT_EQ(batches.size(), 1u);
    StaticBatch& batch = *batches[0];
    struct Case {
        const char* name;
        std::function<void(RenderObject&)> change;
        bool joins;
    };
    const Case cases[] = {
        {"the same prop", [](RenderObject&) {}, true},
        {"a lightmap", [&](RenderObject& r) { r.setLightmap(&lightmap); }, false},
        {"a skeleton", [&](RenderObject& r) { r.setSkinning(&skeleton); }, false},
        {"another alpha", [](RenderObject& r) { r.setAlpha(0.5f); }, false},
        {"another material", [&](RenderObject& r) { r.setMaterialSlot(0, moss, r.getMaterialSlots()[0].shader, ""); },
         false},
        {"another technique",
         [](RenderObject& r) {
             r.setMaterialSlot(0, r.getMaterialSlots()[0].material, r.getMaterialSlots()[0].shader, "x");
         },
         false},
        {"a second slot", [&](RenderObject& r) { r.setMaterialSlot(1, stone, nullptr, ""); }, false},
        {"another mesh", [&](RenderObject& r) { r.setMesh(pebble); }, false},
        {"a normal map", [&](RenderObject& r) { r.setNormalMap(&normalMap); }, false},
        {"a shadow", [](RenderObject& r) { r.setCastShadow(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rock is asked for again in each round, so that one case's change does not carry over
        // into the next.
        RenderObject* candidate = rockAt(20);
        c.change(*candidate);
        EXPECT_EQ(candidate->tryJoinBatch(batch), c.joins);
        const auto& members = batch.getMembers();
        // The answer and the member list must agree: a refused record may not be left in the list,
        // and an accepted one appears in it once.
        EXPECT_EQ(std::count(members.begin(), members.end(), candidate), c.joins ? 1 : 0);
        // Takes out the rock that joined, so the next case meets the same four members. For a
        // refused one this does nothing and returns false.
        batch.removeMember(candidate);
    }
    // Without a first member there is nothing to compare a record with, so even a plain rock is
    // refused.
    StaticBatch empty;
    EXPECT_FALSE(rockAt(0)->tryJoinBatch(empty)) << "a batch without members takes nobody";
}

} // namespace
