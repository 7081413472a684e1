// The start island's API tour, as the shipped scripts define it, on a world
// with the game's screen effects and texts: one visit calls every family
// without a script error, shows its flash, title card and text, spends the
// volume, opens the credits page once they have played, and its follow-up
// undoes what it switched on.
#include "ScreenWorld.h"

#include "gameplay/triggers/TriggerManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/XMLImporterPlots.h"
#include "platform/core/Log.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CinematicManager.h"

#include "SmallWorld.h"

namespace {

class DemoTourTest : public ScreenWorldTest {
protected:
    void SetUp() override
    {
        ScreenWorldTest::SetUp();
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        ASSERT_TRUE(host.init(std::string(NIMBRELS_SOURCE_DIR) + "/data/scripts/"));
        XMLImporterPlots texts;
        ASSERT_TRUE(texts.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/texts.xml"));
        TriggerManager::getInstance().clear();
        crate_ = new ProbeObject(log_, "crate");
        crate_->setName(std::string(kSection) + "_caja03");
        section_->addObject(crate_->getName(), crate_, false);
        TriggerManager::getInstance().addTrigger(Trigger(Vector3(2, 3, 2), Vector3(-2, 0, -2), "tTourAPI",
                                                         matrixTranslation(Vector3(-24, 0, -24)), "ERROR", "ERROR",
                                                         true));
        TriggerManager::getInstance().initTriggers();
    }
    void TearDown() override
    {
        MenuManager::getInstance().clear();
        TriggerManager::getInstance().clear();
        PlotManager::getInstance().clear();
        ScreenWorldTest::TearDown();
    }

    std::vector<std::string> log_;
    ProbeObject* crate_ = nullptr; // the section's
};

TEST_F(DemoTourTest, OneVisitCallsEveryFamilyAndTheFollowUpUndoesIt)
{
    platform::LogCapture trace;
    TriggerManager::getInstance().update(Vector3(-24, 1, -24));
    for (const std::string& line : trace.lines())
        EXPECT_EQ(line.find("SLB Exception"), std::string::npos) << line;
    EXPECT_TRUE(trace.contains("tour: the text lasts 2000 ms"));
    EXPECT_TRUE(trace.contains("tour: a track run at once"));
    EXPECT_FALSE(trace.contains("tour: never"));
    EXPECT_TRUE(trace.contains("tour: crate can")) << "the object calls reached the crate";

    EXPECT_EQ(TriggerManager::getInstance().getTrigger("tTourAPI"), nullptr) << "spent";
    EXPECT_TRUE(active(screeneffects::kColor));
    EXPECT_TRUE(active(screeneffects::kTexture));
    EXPECT_TRUE(active(screeneffects::kPlot));
    EXPECT_TRUE(LogicManager::getInstance().isPlotActive());
    EXPECT_FLOAT_EQ(render_->getFullDetailDistance(), 562500.0f);
    EXPECT_EQ(section_->getRenderNode()->getRenderModeMask() & 8u, 8u);
    // The credits page waits until the flash, the card and the text have
    // played: a page stops the story lines where they stand.
    EXPECT_TRUE(MenuManager::getInstance().isEmpty()) << "no page over the flash, the card and the text";

    clock_.advance(3201);
    LogicManager::getInstance().update();
    EXPECT_EQ(MenuManager::getInstance().topMenu(), 4) << "the credits page, last";
    EXPECT_FALSE(trace.contains("tour: done"));

    clock_.advance(800);
    LogicManager::getInstance().update();
    EXPECT_TRUE(trace.contains("tour: done"));
    EXPECT_FALSE(active(screeneffects::kTexture));
    EXPECT_FLOAT_EQ(render_->getFullDetailDistance(), 0.0f);
    EXPECT_EQ(section_->getRenderNode()->getRenderModeMask() & 8u, 0u);
}

} // namespace
