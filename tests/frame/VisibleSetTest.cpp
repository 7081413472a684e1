// The visible sets over real section nodes on the recording device: the
// near/far split by the horizontal distance to a node's centre, membership
// that rebuilds only on a change, casters and lights of the nodes (none of
// the casters from a low-quality node, which draws only pass 0 of its
// low-detail objects), full detail within the set's distance and the LOD
// choice beyond it.

#include "BatchFixture.h"

#include "engine/config/ConfigValues.h"
#include "render/frame/CameraView.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/VisibleSet.h"
#include "render/lights/Light.h"
#include "tests/support/RenderConfig.h"

using namespace batchtest;

namespace {

class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return lowRecords; }
    const LightMap& getLights() const override { return lights; }
    void appendRenderLights(std::vector<RenderLight*>& out) const override
    {
        for (const auto& [name, light] : lights)
            out.push_back(light.get());
    }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }

    std::vector<RenderObject*> records;
    std::vector<RenderObject*> lowRecords;
    LightMap lights;
    Box box;
};

class VisibleSetTest : public BatchTest {
protected:
    // A section of two props around (x, 0, z) (unique, so never batched),
    // the one casting shadows, with one light; its node settled.
    NodeSceneRender* section(float x, float z, float halfWidth = 10)
    {
        auto s = std::make_unique<Section>();
        s->box = {{x - halfWidth, -1, z - halfWidth}, {x + halfWidth, 1, z + halfWidth}};
        RenderObject* caster = rockAt(x, 0, z);
        caster->setCastShadow(true);
        s->records = {caster,
                      prop(mesh("other" + std::to_string(sections_.size())), stone, matrixTranslation(x, 0, z))};
        for (RenderObject* r : s->records)
            r->setLodType(kLodDistance); // drawn under the node's initial mode mask
        s->lights["lamp"] = std::make_unique<Light>(Vector3(x, 2, z), Vector3(1, 1, 1), 1, 5, 1);
        auto node = std::make_unique<NodeSceneRenderNimbrel>(*s);
        for (int i = 0; i < 5 && node->processPending(&context) != 0; ++i) { }
        node->computeSphere();
        node->setLowQuality(false); // the world's current section
        node->setChanged(false);
        sections_.push_back(std::move(s));
        nodes_.push_back(std::move(node));
        return nodes_.back().get();
    }
    Section& sectionOf(size_t i) { return *sections_[i]; }

    CameraView camera{90.0f, 64, 64, 0.1f, 5000.0f, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}};

private:
    std::vector<std::unique_ptr<Section>> sections_;
    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
};

TEST_F(VisibleSetTest, MembershipRebuildsOnlyWhenTheNodesOrTheirFlagsChange)
{
    NodeSceneRender* a = section(0, 50);
    NodeSceneRender* b = section(20, 80);
    VisibleSet set;
    EXPECT_TRUE(set.updateMembership({a, b}));
    EXPECT_EQ(set.lights.size(), 2u);
    EXPECT_EQ(set.shadowCasters.size(), 2u) << "one caster of each node";
    EXPECT_FALSE(set.updateMembership({b, a})) << "the same nodes in another order";
    b->setChanged(true);
    EXPECT_TRUE(set.updateMembership({b, a}));
    EXPECT_FALSE(b->isChanged());
    EXPECT_TRUE(set.updateMembership({a}));
    EXPECT_EQ(set.lights.size(), 1u);

    // A low-quality node gives its lights but no casters.
    a->setLowQuality(true);
    EXPECT_TRUE(set.updateMembership({a}));
    EXPECT_EQ(set.lights.size(), 1u);
    EXPECT_TRUE(set.shadowCasters.empty());
}

TEST_F(VisibleSetTest, FullDetailWithinTheDistanceAndTheLodChoiceBeyondIt)
{
    NodeSceneRender* node = section(0, 30);
    RenderObject* first = node->getObjects()[0];
    first->addLod(nullptr, rock, 400);     // beyond 20 units: the LOD
    first->addLod(nullptr, nullptr, 2500); // beyond 50: nothing
    ASSERT_TRUE(first->getPassesBuilt());
    // Rebuild its passes with the LOD chain.
    first->setPassesBuilt(false);
    node->removeRenderObject(first);
    node->addRenderObject(first, false);
    for (int i = 0; i < 5 && node->processPending(&context) != 0; ++i) { }
    ASSERT_EQ(first->getLodPassLists().size(), 2u);

    VisibleSet set;
    set.updateMembership({node});
    set.buildFrameLists(&camera, {0, 0, 0}, &context, true);
    auto count = [&](const RenderObject* r, const RenderEntryList& list) {
        return std::count_if(list.begin(), list.end(), [r](const RenderEntry& e) { return e.renderObject == r; });
    };
    EXPECT_EQ(count(first, set.queue.getOpaque()), 1) << "30 units away: LOD 0 in pass 0";
    const RenderEntry& lodEntry = first->getLodPassLists()[0][kPassOpaque][0];
    EXPECT_EQ(
        std::count_if(set.queue.getOpaque().begin(), set.queue.getOpaque().end(),
                      [&](const RenderEntry& e) { return e.renderObject == first && e.variant == lodEntry.variant; }),
        1)
        << "the LOD's own entry";
    EXPECT_NEAR(first->getDistance(), 30.0f, 1e-4f);

    set.fullDetailDistance = 562500.0f;
    set.buildFrameLists(&camera, {0, 0, 0}, &context, true);
    EXPECT_EQ(count(first, set.queue.getOpaque()), long(first->getPassList(kPassOpaque).size()));

    set.fullDetailDistance = 0.0f;
    set.buildFrameLists(&camera, {0, 0, -40}, &context, true); // 70 units: the empty entry
    EXPECT_EQ(count(first, set.queue.getOpaque()), 0);
    set.snapLods(&camera, {0, 0, -40}, &context);
    EXPECT_FALSE(first->getLodShown());
    set.snapLods(&camera, {0, 0, 0}, &context);
    EXPECT_TRUE(first->getLodShown());
}

TEST_F(VisibleSetTest, ALowQualityNodeDrawsPassZeroOfItsLowObjectsOnly)
{
    NodeSceneRender* node = section(0, 30);
    RenderObject* low = rockAt(0, 0, 30);
    low->setGlow(true);
    node->addRenderObject(low, true);
    for (int i = 0; i < 5 && node->processPending(&context) != 0; ++i) { }
    node->setLowQuality(true);
    VisibleSet set;
    set.updateMembership({node});
    set.buildFrameLists(&camera, {0, 0, 0}, &context, true);
    ASSERT_FALSE(set.queue.getOpaque().empty());
    for (const RenderEntry& e : set.queue.getOpaque())
        EXPECT_EQ(e.renderObject, low);
    EXPECT_TRUE(set.glowList.empty());
    EXPECT_TRUE(set.queue.getSpecular().empty());
}

class GatherTest : public VisibleSetTest {
protected:
    void SetUp() override
    {
        VisibleSetTest::SetUp();
        testsupport::setRenderConfig();
        renderer = std::make_unique<RenderNimbrel>(64, 64);
        renderer->init(&context);
        renderer->setCamera(&camera);
    }
    void TearDown() override
    {
        renderer.reset();
        ConfigValues::getInstance().clear();
        VisibleSetTest::TearDown();
    }
    std::unique_ptr<RenderNimbrel> renderer;
};

TEST_F(GatherTest, NodesSplitAtTheSplitDistanceByTheirCentreAlone)
{
    // A node whose centre is 340 units away but whose far side reaches 440;
    // one at 360; one behind the camera.
    Section straddling;
    straddling.box = {{-100, -1, 240}, {100, 1, 440}};
    NodeSceneRender* near = renderer->newNodeSceneRender(straddling);
    near->computeSphere();
    Section farSection;
    farSection.box = {{-10, -1, 350}, {10, 1, 370}};
    NodeSceneRender* far = renderer->newNodeSceneRender(farSection);
    far->computeSphere();
    Section behind;
    behind.box = {{-10, -1, -370}, {10, 1, -350}};
    renderer->newNodeSceneRender(behind)->computeSphere();

    renderer->gatherVisibleSets({0, 0, 0}, true);
    EXPECT_EQ(renderer->getNearSet().nodes, (std::vector<NodeSceneRender*>{near}));
    EXPECT_EQ(renderer->getFarSet().nodes, (std::vector<NodeSceneRender*>{far}));

    renderer->setHighQuality(true, 562500.0f);
    renderer->gatherVisibleSets({0, 0, 0}, true);
    EXPECT_EQ(renderer->getNearSet().nodes, (std::vector<NodeSceneRender*>{far, near})) << "farthest first";
    EXPECT_TRUE(renderer->getFarSet().nodes.empty());
    renderer.reset(); // the nodes go before the sections
}

} // namespace
