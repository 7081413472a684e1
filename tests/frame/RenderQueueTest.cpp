// The render queues: the passes a scene queue builds for each kind of
// record, pending records, removal and the draw order.

#include "FrameFixture.h"

#include "render/frame/EdgeRenderList.h"
#include "render/frame/RenderQueue.h"
#include "render/frame/SceneRenderQueue.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>
#include <array>
#include <functional>

using namespace frametest;

namespace {

using Defines = std::vector<std::string>;

// Drives whole queues: records are added, processPending() builds and places those that are ready
// and returns how many still wait, and the lists are then read back. A record is placed with all
// its passes at once or stays pending. The scene queue sorts its lists when nothing is left
// waiting. Queues hold plain pointers to the records, so a record must be removed from them before
// its owner deletes it.
class Queues : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        addDemoEffects();
    }
    // The nine lists of a scene queue, in the order of `kListNames`.
    static std::vector<const RenderEntryList*> listsOf(const SceneRenderQueue& q)
    {
        // The order here must match enum List, since the cases index this vector with its values
        // and write their counts in the same order.
        return {&q.getOpaque(),       &q.getSpecular(),  &q.getAlphaColor(), &q.getAlphaLight(), &q.getAlphaDepth(),
                &q.getAlphaNormals(), &q.getDepthList(), &q.getGlowList(),   &q.getGodRaysList()};
    }
    // All nine sizes at once, so an entry landing in a list where it does not belong fails the
    // comparison as well.
    static std::vector<size_t> countsOf(const SceneRenderQueue& q)
    {
        std::vector<size_t> out;
        for (const RenderEntryList* list : listsOf(q))
            out.push_back(list->size());
        return out;
    }
    // Compares records by address and keeps list order and repeats, which shows both sorting and
    // double placement.
    static std::vector<const RenderObject*> recordsOf(const RenderEntryList& list)
    {
        std::vector<const RenderObject*> out;
        for (const RenderEntry& e : list)
            out.push_back(e.renderObject);
        return out;
    }
    // Members and not locals, so the set-up lambdas reach them through `this` and they outlive the
    // records made in a test body.
    InstanceSkeletalAnimation skeleton{nullptr};
    TestTexture lightmap, normalMap;
};

// Positions in the vector from listsOf(); a new list has to be added in both places and in each
// row's counts.
enum List { kOpaque, kSpecular, kAlphaColor, kAlphaLight, kAlphaDepth, kAlphaNormals, kDepth, kGlow, kGodRays };

// One row of the table: a plain prop, a change made to it before it is queued, and what the queue
// should then hold.
struct PassCase {
    const char* name;
    uint32_t slots;
    std::function<void(RenderObject&)> setup;
    // For example {0, 0, 1, 1, 1, 1, 1, 0, 0} is one entry in each of the four alpha lists and one
    // in the depth list.
    std::vector<size_t> counts; // per List
    List shown;                 // the list whose first entry's defines are checked
    // In list order, as definesOf() writes them. An empty value means that the shown list must
    // have no entry.
    Defines defines;
};

// What the tests build on: a prop of one or two "defaultShader" slots with
// a diffuse map on one texture-coordinate set.
TEST_F(Queues, EachKindOfRecordGetsItsPassesAndDefines)
{
    // The tail shared by the rows whose entry has a material. The channel shows its value because
    // it is 0; the coordinate count is 1 and shows as a bare name.
    const Defines diffuse = {"DIFFUSEMAP_0_MAP", "DIFFUSEMAP_0_CHANNEL=0", "NUM_TEX_COORD"};
    // The head is taken by value, so it can be extended and returned without touching the caller's
    // list.
    auto with = [](Defines head, const Defines& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    Material* plain = makeMaterial();
    Material* glass = makeMaterial({kChannelOpacity});
    Material* shiny = makeMaterial({kChannelSpecularLevel});
    Material* mirror = makeMaterial({kChannelReflection});
    Shader* ownGlow = addEffect("ownGlow", "ownGlow", {"ownGlowTech"});

    // Some kinds of record appear twice with the same counts, because a row checks the defines of
    // one list only.
    const PassCase cases[] = {
        {"a static prop casting shadows",
         1,
         [](RenderObject& r) { r.setCastShadow(true); },
         {1, 0, 0, 0, 0, 0, 1, 0, 0},
         kOpaque,
         with({"USE_SHADOWS", "HAS_NORMALS"}, diffuse)},
        {"its shadow: the whole record, no material",
         1,
         [](RenderObject& r) { r.setCastShadow(true); },
         {1, 0, 0, 0, 0, 0, 1, 0, 0},
         kDepth,
         {"HAS_NORMALS"}},
        {"a skinned prop of two subsets",
         2,
         [this](RenderObject& r) { r.setSkinning(&skeleton); },
         {2, 0, 0, 0, 0, 0, 0, 0, 0},
         kOpaque,
         with({"USE_SHADOWS", "USE_SKINNING", "HAS_NORMALS"}, diffuse)},
        {"a transparent material: four alpha passes and a per-slot shadow",
         1,
         [glass](RenderObject& r) {
             // Being transparent, the record leaves the opaque list for the four alpha ones. Of
             // these the normals pass gets USE_SHADOWS, while the colour pass, shown in the
             // override row, does not.
             r.setMaterial(RenderObject::kDefaultShaderName, "", glass, 0, "");
             r.setCastShadow(true);
         },
         {0, 0, 1, 1, 1, 1, 1, 0, 0},
         kAlphaNormals,
         with({"USE_SHADOWS", "USE_ALPHA", "HAS_NORMALS"}, diffuse)},
        {"its shadow",
         1,
         [glass](RenderObject& r) {
             // The shadow of a transparent record is built per slot and keeps the material, hence
             // the alpha and diffuse defines. An opaque record's shadow has no material and shows
             // HAS_NORMALS alone.
             r.setMaterial(RenderObject::kDefaultShaderName, "", glass, 0, "");
             r.setCastShadow(true);
         },
         {0, 0, 1, 1, 1, 1, 1, 0, 0},
         kDepth,
         with({"USE_ALPHA", "HAS_NORMALS"}, diffuse)},
        {"an alpha override",
         1,
         [](RenderObject& r) { r.setAlpha(0.5f); },
         {0, 0, 1, 1, 1, 1, 0, 0, 0},
         kAlphaColor,
         with({"USE_ALPHA", "HAS_NORMALS"}, diffuse)},
        {"a lightmapped, normal-mapped prop",
         1,
         [this](RenderObject& r) {
             // The defines for these two maps follow the diffuse ones, lightmap first.
             r.setLightmap(&lightmap);
             r.setNormalMap(&normalMap);
         },
         {1, 0, 0, 0, 0, 0, 0, 0, 0},
         kOpaque,
         with(with({"USE_SHADOWS", "HAS_NORMALS"}, diffuse), {"LIGHTMAP_0_MAP", "NORMALMAP_0_MAP"})},
        {"a glowing specular prop",
         1,
         [shiny](RenderObject& r) {
             // The specular entry comes on top of the opaque one and, unlike it, gets no
             // USE_SHADOWS.
             r.setMaterial(RenderObject::kDefaultShaderName, "", shiny, 0, "");
             r.setGlow(true);
         },
         {1, 1, 0, 0, 0, 0, 0, 1, 0},
         kSpecular,
         with({"HAS_NORMALS"}, diffuse)},
        {"a reflective prop with a glow of its own: both glows",
         1,
         [mirror, ownGlow](RenderObject& r) {
             // The reflective material brings a glow entry although setGlow() is not called, and
             // the record's own glow effect adds the second.
             r.setMaterial(RenderObject::kDefaultShaderName, "", mirror, 0, "");
             r.setGlowShader(ownGlow, "ownGlowTech");
         },
         {1, 0, 0, 0, 0, 0, 0, 2, 0},
         kGlow,
         with({"HAS_NORMALS"}, diffuse)},
        {"the sun",
         1,
         [](RenderObject& r) { r.setGodRays(); },
         {1, 0, 0, 0, 0, 0, 0, 0, 1},
         kGodRays,
         with({"HAS_NORMALS"}, diffuse)},
        {"a hidden mesh is placed with nothing",
         1,
         [](RenderObject& r) {
             // Hiding the mesh wins over the shadow and god-ray settings below. The record still
             // counts as placed: processPending() returns 0 and does not keep it waiting.
             r.setVisibleMesh(false);
             r.setCastShadow(true);
             r.setGodRays();
         },
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         kOpaque,
         {}},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each row, so no setting carries over from the row before.
        auto record = makeProp(plain, c.slots);
        c.setup(*record);
        // Declared after the record and so destroyed before it: the queue never outlives the
        // pointer it holds.
        SceneRenderQueue queue;
        queue.addRenderObject(record.get());
        // The lists below mean something only once the record has been placed, so a leftover ends
        // the test.
        ASSERT_EQ(queue.processPending(&context), 0);
        EXPECT_EQ(countsOf(queue), c.counts);
        EXPECT_TRUE(record->getPassLists().empty()) << "the record's own lists are emptied once placed";
        const RenderEntryList& shown = *listsOf(queue)[c.shown];
        // The hidden mesh has no entry to inspect, and front() on an empty list would be
        // undefined.
        if (c.defines.empty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(definesOf(shown.front()), c.defines);
        EXPECT_EQ(shown.front().renderObject, record.get());
        queue.removeRenderObject(record.get());
    }
}

// One record is complete, one waits for its effect and one for its mesh. Each call retries those
// that wait, and one that is not ready does not hold back those queued behind it.
TEST_F(Queues, RecordsWaitUntilTheirResourcesAreReady)
{
    Shader* later = addEffect("laterQueue", "laterQueue", {"laterTech"}, false);
    Material* m = makeMaterial();
    auto ready = makeProp(m);
    auto waiting = makeProp(m);
    waiting->setMaterialSlot(0, m, later, "laterTech");
    auto arriving = makeProp(m);
    // The last argument, false, leaves the mesh not yet loaded until arrive() is called.
    TestMesh late(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false);
    arriving->setMesh(&late);

    SceneRenderQueue queue;
    EXPECT_EQ(queue.processPending(&context), 0) << "nothing pending";
    queue.addRenderObject(waiting.get());
    queue.addRenderObject(ready.get());
    queue.addRenderObject(arriving.get());
    // Two of three remain. The ready record was placed although it stood behind a waiting one.
    EXPECT_EQ(queue.processPending(&context), 2);
    EXPECT_EQ(queue.getPending(), (std::vector<RenderObject*>{waiting.get(), arriving.get()})) << "order kept";
    EXPECT_EQ(recordsOf(queue.getOpaque()), (std::vector<const RenderObject*>{ready.get()}));
    late.arrive();
    // The mesh has come but the effect is still held, so one record remains.
    EXPECT_EQ(queue.processPending(&context), 1);
    finishHeldTasks();
    EXPECT_EQ(queue.processPending(&context), 0);
    EXPECT_EQ(queue.getOpaque().size(), 3u);
    // With nothing pending, another call must not place the same records again.
    EXPECT_EQ(queue.processPending(&context), 0);
    EXPECT_EQ(queue.getOpaque().size(), 3u) << "placed once";
}

TEST_F(Queues, ListsAreSortedOnlyWhenThePendingListDrains)
{
    Material* m = makeMaterial();
    Shader* later = addEffect("laterSort", "laterSort", {"laterTech"}, false);
    // The same variant, material and mesh: only the distance orders them.
    auto far = makeProp(m);
    // Copied from the first record so that all three share its mesh. Separate meshes would be
    // compared before the distance and could decide the order.
    auto near = std::make_unique<RenderObject>(*far);
    auto last = std::make_unique<RenderObject>(*far);
    far->setDistance(5);
    near->setDistance(3);
    last->setDistance(1);
    // Only the glow effect is missing, yet the record's opaque entry is held back too, as the list
    // of two below shows.
    last->setGlowShader(later, "laterTech");
    SceneRenderQueue queue;
    for (RenderObject* r : {far.get(), near.get(), last.get()})
        queue.addRenderObject(r);
    EXPECT_EQ(queue.processPending(&context), 1);
    EXPECT_EQ(recordsOf(queue.getOpaque()), (std::vector<const RenderObject*>{far.get(), near.get()}))
        << "not sorted while a record waits";
    finishHeldTasks();
    EXPECT_EQ(queue.processPending(&context), 0);
    // The three went in at distances 5, 3 and 1 and come out as 1, 3, 5 once the last one is
    // placed.
    EXPECT_EQ(recordsOf(queue.getOpaque()), (std::vector<const RenderObject*>{last.get(), near.get(), far.get()}));
}

// Removal goes by the record an entry points to, across all lists, and leaves the order of the
// remaining entries alone.
TEST_F(Queues, RemovalTakesEveryEntryOfTheRecordAndNoOther)
{
    Material* m = makeMaterial();
    auto a = makeProp(m, 2);
    a->setCastShadow(true);
    a->setGlow(true);
    a->setGodRays();
    auto b = makeProp(m);
    SceneRenderQueue queue;
    queue.addRenderObject(a.get());
    queue.addRenderObject(b.get());
    queue.addRenderObject(a.get()); // twice: placed twice
    ASSERT_EQ(queue.processPending(&context), 0);
    // Two placements of two slots each, plus one slot of the other record. The depth list holds 2
    // because an opaque record's shadow is one entry for the whole mesh; glow is per slot and
    // gives 4.
    EXPECT_EQ(queue.getOpaque().size(), 5u);
    EXPECT_EQ(queue.getDepthList().size(), 2u);
    EXPECT_EQ(queue.getGlowList().size(), 4u);
    // One call takes out both placements.
    queue.removeRenderObject(a.get());
    EXPECT_EQ(recordsOf(queue.getOpaque()), (std::vector<const RenderObject*>{b.get()}));
    EXPECT_TRUE(queue.getDepthList().empty());
    EXPECT_TRUE(queue.getGlowList().empty());
    EXPECT_TRUE(queue.getGodRaysList().empty());

    // The other record's entry between two of the removed one's stays, in order.
    RenderQueue plain;
    // Entries written by hand, with only the record and its flag filled in: removal must not need
    // the material, mesh or variant.
    for (RenderObject* r : {a.get(), b.get(), a.get()})
        plain.getAlphaLight().push_back({nullptr, r, nullptr, nullptr, -1, r->getVisibleFlag()});
    plain.removeRenderObject(a.get());
    EXPECT_EQ(recordsOf(plain.getAlphaLight()), (std::vector<const RenderObject*>{b.get()}));
}

// A pending record is in no draw list yet, so removal has to search the pending list as well, in
// the scene queue and in the edge list alike.
TEST_F(Queues, ARecordRemovedWhilePendingIsForgotten)
{
    Material* m = makeMaterial();
    auto record = makeProp(m);
    TestMesh late(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false);
    record->setMesh(&late);
    auto other = makeProp(m);
    SceneRenderQueue queue;
    EdgeRenderList edges;
    queue.addRenderObject(record.get());
    queue.addRenderObject(other.get());
    // Added again behind the other record, so removal has to find both copies and not stop at the
    // first.
    queue.addRenderObject(record.get());
    edges.addRenderObject(record.get());
    // Both copies of the same record are counted; the other record has been placed.
    EXPECT_EQ(queue.processPending(&context), 2);
    EXPECT_EQ(edges.processPending(&context), 1);
    queue.removeRenderObject(record.get());
    edges.removeRenderObject(record.get());
    record.reset(); // its owner deletes it; the queues must not touch it again
    // A copy left behind would be read here after its record is gone, or be counted as still
    // waiting.
    EXPECT_EQ(queue.processPending(&context), 0);
    EXPECT_EQ(edges.processPending(&context), 0);
    EXPECT_EQ(recordsOf(queue.getOpaque()), (std::vector<const RenderObject*>{other.get()}));
}

// Checks the four sort keys in order of weight, with entries that differ in one key at a time.
TEST(RenderQueueOrder, VariantThenMaterialThenMeshThenNearFirst)
{
    // Arrays, so that subtracting the first element's address gives an index below. The lower
    // index is expected first.
    InstanceShader variants[2] = {InstanceShader(nullptr, {}, "a", std::vector<uint8_t>{}),
                                  InstanceShader(nullptr, {}, "b", std::vector<uint8_t>{})};
    Material materials[2] = {Material("", ""), Material("", "")};
    TestMesh meshes[2];
    RenderObject records[4];
    // Distances 5, 3, 3 and 9: records 1 and 2 tie, and record 3 is the farthest.
    records[0].setDistance(5);
    records[1].setDistance(3);
    records[2].setDistance(3);
    records[3].setDistance(9);
    // The arguments are indexes, in order of sort weight: variant, material, mesh, record.
    auto entry = [&](int v, int m, int mesh, int r) {
        return RenderEntry{&materials[m], &records[r], &meshes[mesh], &variants[v], -1, records[r].getVisibleFlag()};
    };
    RenderQueue queue;
    RenderEntryList& list = queue.getOpaque();
    // Written heaviest key first, so sorting has to turn it round. The first three all use the
    // farthest record and differ only in variant, material or mesh.
    list = {entry(1, 0, 0, 3), entry(0, 1, 0, 3), entry(0, 0, 1, 3),
            entry(0, 0, 0, 0), entry(0, 0, 0, 1), entry(0, 0, 0, 2)};
    queue.sort();
    std::vector<std::array<int, 2>> order;
    for (const RenderEntry& e : list)
        order.push_back({int(e.variant - variants), int(e.renderObject - records)});
    // Near before far; the two at distance 3 keep their order (1, then 2).
    EXPECT_EQ(order, (std::vector<std::array<int, 2>>{{0, 1}, {0, 2}, {0, 0}, {0, 3}, {0, 3}, {1, 3}}));
    // Places 3 and 4 both read {0, 3} in the order above, so the mesh here and the material below
    // tell them apart.
    EXPECT_EQ(list[3].mesh, &meshes[1]) << "the mesh decides before the distance";
    EXPECT_EQ(list[4].material, &materials[1]) << "the material before the mesh";
    // An entry must not come before itself; the standard sorts require this of a comparison.
    EXPECT_FALSE(compareRenderEntries(list[0], list[0]));

    queue.clear();
    EXPECT_TRUE(list.empty());
    // Clearing keeps the reserved memory, so filling the list again next frame need not allocate
    // it anew.
    EXPECT_GE(list.capacity(), RenderQueue::kOpaqueReserve);
    EXPECT_GE(queue.getAlphaDepth().capacity(), RenderQueue::kListReserve);
}

// The frame's sort (runs, then merges through a kept room) orders exactly
// as a stable sort does, over lists of every length around its run size and
// full of ties, with the room reused from list to list.
TEST(RenderQueueOrder, TheFramesSortMatchesAStableSortAtEveryLength)
{
    InstanceShader variants[3] = {InstanceShader(nullptr, {}, "a", std::vector<uint8_t>{}),
                                  InstanceShader(nullptr, {}, "b", std::vector<uint8_t>{}),
                                  InstanceShader(nullptr, {}, "c", std::vector<uint8_t>{})};
    Material materials[2] = {Material("", ""), Material("", "")};
    TestMesh meshes[2];
    // Distances run 0, 1, 2, 0, 1, so different records tie. With 3 variants, 2 materials and 2
    // meshes there are 36 distinct keys, and any list longer than that must contain equal entries.
    RenderObject records[5];
    for (int r = 0; r < 5; ++r)
        records[r].setDistance(float(r % 3));
    // A fixed seed gives the same lists on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the high bits, because the low bits of such a generator repeat after a short
        // period.
        return (seed >> 16) % n;
    };
    // Outside the loop on purpose: each sort meets the room as the previous length left it, and
    // nothing left in it may reach the result.
    RenderEntryList room;
    // Starts with the empty and the single-entry list, where there is nothing to compare or merge.
    for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 33u, 64u, 100u, 257u, 1000u}) {
        RenderEntryList list;
        for (size_t i = 0; i < n; ++i) {
            RenderObject& r = records[next(5)];
            // The subset tells entries that compare equal apart.
            list.push_back(RenderEntry{&materials[next(2)], &r, &meshes[next(2)], &variants[next(3)], int32_t(i),
                                       r.getVisibleFlag()});
        }
        // Copied before either sort, so both start from the same order and ties can be compared.
        RenderEntryList expected = list;
        std::stable_sort(expected.begin(), expected.end(), compareRenderEntries);
        sortRenderEntries(list, room);
        // The loop below indexes both lists, so a lost or extra entry has to stop the test first.
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(list[i].subset, expected[i].subset) << "length " << n << ", place " << i;
    }
}

// An effect that does not exist differs from one still loading: the pass is left out and the
// record is placed without it, where waiting would never end.
TEST_F(Queues, AMissingFixedEffectLeavesItsPassOutOnce)
{
    // Drops the effects added in SetUp; only the opaque one is put back, so the effects the queue
    // looks up by fixed names are not found.
    LoadManager::getInstance().clear();
    addEffect("defaultShader", "def", {"defaultShader"});
    platform::LogCapture log;
    Material* m = makeMaterial();
    auto a = makeProp(m);
    a->setCastShadow(true);
    a->setGodRays();
    auto b = makeProp(m);
    b->setCastShadow(true);
    SceneRenderQueue queue;
    EdgeRenderList edges;
    queue.addRenderObject(a.get());
    queue.addRenderObject(b.get());
    edges.addRenderObject(a.get());
    EXPECT_EQ(queue.processPending(&context), 0) << "loading does not wait for what cannot come";
    EXPECT_EQ(edges.processPending(&context), 0);
    // Both records are drawn normally, only without their shadows.
    EXPECT_EQ(queue.getOpaque().size(), 2u);
    EXPECT_TRUE(queue.getDepthList().empty());
    EXPECT_TRUE(edges.getEdges().empty());
    // Both records cast a shadow and both needed this effect, yet it is reported once.
    EXPECT_EQ(log.count("no effect named depth"), 1u);
    EXPECT_EQ(log.count("no effect named godRaysGlow"), 1u);
    EXPECT_EQ(log.count("no effect named eadge"), 1u);
}

// The edge list is a queue of its own, with the same add, process and remove steps, and it makes
// one entry per slot.
TEST_F(Queues, TheEdgeListOutlinesEverySlot)
{
    Material* m = makeMaterial();
    auto girl = makeProp(m, 2);
    girl->setSkinning(&skeleton);
    auto golem = makeProp(m);
    EdgeRenderList edges;
    edges.addRenderObject(girl.get());
    edges.addRenderObject(golem.get());
    EXPECT_EQ(edges.processPending(&context), 0);
    // Two slots of the first record and one of the second.
    ASSERT_EQ(edges.getEdges().size(), 3u);
    const RenderEntry& e = edges.getEdges()[0];
    EXPECT_EQ(e.variant->getTechnique(), "eadgeTechnique");
    // Unlike the scene queue, which empties a record's lists once it is placed.
    EXPECT_EQ(girl->getPassList(kPassEdge).size(), 2u) << "the record keeps its outline entries";
    // Takes the entries out of the edge list only; the record's own outline entries remain and are
    // read below.
    edges.removeRenderObject(girl.get());
    EXPECT_EQ(recordsOf(edges.getEdges()), (std::vector<const RenderObject*>{golem.get()}));
    // The girl's outline is drawn with her skin.
    EXPECT_EQ(definesOf(girl->getPassList(kPassEdge)[0])[0], "USE_SKINNING");
}

} // namespace
