// The golem's looks against the game's renderer: hidden copies in the other
// looks upload with the level and go at "uploadComplead", and each change
// of look takes the golem's record out of the golem queue and the edge list
// and queues it again, once.

#include "FrameFixture.h"

#include "engine/config/ConfigValues.h"
#include "gameplay/objects/Golem.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "tests/support/RenderConfig.h"

#include <algorithm>

using namespace frametest;

namespace {

class GolemLookTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
        render = std::make_unique<RenderNimbrel>(64, 48);
    }
    void TearDown() override
    {
        render.reset();
        ConfigValues::getInstance().clear();
        FrameTest::TearDown();
    }
    static size_t count(const std::vector<RenderObject*>& list, const RenderObject* record)
    {
        return size_t(std::count(list.begin(), list.end(), record));
    }
    std::unique_ptr<RenderNimbrel> render;
};

} // namespace

TEST_F(GolemLookTest, CopiesUploadWithTheLevelAndLooksRequeueTheRecord)
{
    Golem golem;
    golem.setRenderInstance(std::make_unique<RenderObject>());
    RenderObject* record = golem.getRenderInstance();
    render->setGolem(&golem); // as the world takes its golem

    golem.init();
    const std::vector<RenderObject*>& objects = render->getObjectQueue().getPending();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(render->countEvents(Render::kUploadsDone), 2u);
    for (RenderObject* copy : objects) {
        EXPECT_NE(copy, record);
        EXPECT_FALSE(copy->isVisible());
    }
    EXPECT_EQ(objects[0]->getMaterialSlots()[0].technique, "transfShaderTechnique");
    EXPECT_EQ(objects[1]->getMaterialSlots()[0].technique, "toonTechnique");
    EXPECT_EQ(objects[1]->getGlowTechnique(), "");
    render->sendEvent(Render::kUploadsDone);
    EXPECT_TRUE(render->getObjectQueue().getPending().empty());

    golem.activate();
    EXPECT_EQ(count(render->getGolemQueue().getPending(), record), 1u);
    EXPECT_EQ(count(render->getEdgeList().getPending(), record), 1u);
    EXPECT_EQ(record->getMaterialSlots()[0].technique, "transfShaderTechnique");
    golem.finishTransformation();
    golem.reset();
    EXPECT_EQ(count(render->getGolemQueue().getPending(), record), 1u);
    EXPECT_EQ(count(render->getEdgeList().getPending(), record), 1u);
    EXPECT_EQ(record->getMaterialSlots()[0].technique, "defaultShader");
    render->clearGolem(&golem);
}
