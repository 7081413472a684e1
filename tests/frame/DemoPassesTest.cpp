// The demo's own effect list (data/shaders) against the passes the queues
// build: every effect and technique a record's passes name by composition
// ("AlphaColor" + "def", "specular_" + the technique) exists, and every
// variant is made, so no demo record is left without a pass.

#include "FrameFixture.h"

#include "render/frame/EdgeRenderList.h"
#include "render/frame/SceneRenderQueue.h"
#include "resources/XMLImporterShaders.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

using namespace frametest;

namespace {

class DemoPasses : public FrameTest { };

TEST_F(DemoPasses, TheDemoEffectsBuildEveryPassOfTheQueues)
{
    // A writable copy, as the game runs it (the variant caches go beside).
    std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", folder() / "shaders");
    XMLImporterShaders reader(LoadManager::getInstance(), nullptr);
    ASSERT_TRUE(reader.parseFile((folder() / "shaders" / "shaders.xml").string()));
    runTasks();
    platform::LogCapture log;

    Material* plain = makeMaterial();
    Material* glass = makeMaterial({kChannelOpacity, kChannelSpecularLevel});
    InstanceSkeletalAnimation skeleton(nullptr);
    TestTexture lightmap;
    auto prop = makeProp(plain, 2);
    prop->setMaterial(RenderObject::kDefaultShaderName, "", glass, 1, "");
    prop->setCastShadow(true);
    prop->setGlow(true);
    prop->setLightmap(&lightmap);
    auto sun = makeProp(plain);
    sun->setGodRays();
    auto girl = makeProp(plain);
    girl->setSkinning(&skeleton);
    girl->setCastShadow(true);

    SceneRenderQueue queue;
    EdgeRenderList edges;
    for (RenderObject* r : {prop.get(), sun.get(), girl.get()})
        queue.addRenderObject(r);
    edges.addRenderObject(girl.get());
    ASSERT_EQ(queue.processPending(&context), 0);
    ASSERT_EQ(edges.processPending(&context), 0);

    EXPECT_EQ(queue.getOpaque().size(), 3u);
    EXPECT_EQ(queue.getSpecular().size(), 1u);
    for (const RenderEntryList* list :
         {&queue.getAlphaColor(), &queue.getAlphaLight(), &queue.getAlphaDepth(), &queue.getAlphaNormals()})
        EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ(queue.getDepthList().size(), 3u) << "the prop per slot (it is transparent), the girl whole";
    EXPECT_EQ(queue.getGlowList().size(), 2u);
    EXPECT_EQ(queue.getGodRaysList().size(), 1u);
    EXPECT_EQ(edges.getEdges().size(), 1u);
    EXPECT_FALSE(log.contains("render passes")) << log.lines().front();
    EXPECT_TRUE(messages.messages().empty());
}

} // namespace
