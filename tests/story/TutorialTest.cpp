// Tutorials: one shows at a time and the rest wait for the pause after it;
// sprite frames run their tracks; the effects get the sheets and layouts;
// a tutorial keeps to the input device it started with.
#include "StoryFixture.h"

#include "engine/input/InputManager.h"
#include "logic/story/TutorialManager.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedPad.h"
#include "render/device/Texture.h"
#include "resources/LoadManager.h"

#include <vector>

namespace {

constexpr const char* kSheet = ".\\data\\materials\\additional textures\\tutoPlaneo.dds";

// Runs the tutorials on top of the plot lines, with a scripted pad in place of a real one and
// three sequences, A, B and C, alike but for their ids.
class TutorialTest : public StoryTest {
protected:
    void SetUp() override
    {
        StoryTest::SetUp();
        // The input system owns the pad and keeps it from test to test, so it is made once and
        // reached through the static pointer afterwards.
        if (!pad_) {
            auto scripted = std::make_unique<platform::ScriptedPad>();
            pad_ = scripted.get();
            platform::inputSystem().setPadBackend(std::move(scripted));
        }
        usePad(false);
        // Puts the sheet into the cache, where a starting tutorial finds it. The controls name a
        // file that is not put there.
        sheet_ = LoadManager::getInstance().getTexture(nullptr, kSheet);
        TutorialManager& tutorials = TutorialManager::getInstance();
        tutorials.clear();
        // One frame lasts as long as one game step, so each update moves a picture on by one
        // frame.
        tutorials.setFrameDuration(0.25f);
        tutorials.setAlphaFadeinTime(0.5f);
        // This time is also the pause before a queued tutorial starts.
        tutorials.setAlphaFadeoutTime(1.0f);
        for (const char* id : {"A", "B", "C"})
            addSequence(id);
    }
    // The tutorials go before the textures they use, and the pad is disconnected so that the next
    // test starts on the keyboard.
    void TearDown() override
    {
        TutorialManager::getInstance().clear();
        LoadManager::getInstance().clear();
        usePad(false);
        StoryTest::TearDown();
    }

    static void usePad(bool on)
    {
        pad_->setConnected(on);
        // The input manager notices the pad only when it updates, so the connection alone would
        // not change the active device.
        InputManager::getInstance().update();
        ASSERT_EQ(InputManager::getInstance().isPadActive(), on);
    }

    // A sequence with an animation, a keyboard and a gamepad picture, and its
    // two held texts (plotName "tutorialPlot").
    void addSequence(const std::string& id)
    {
        addLine(id + "Key", {{"press space", 0, -1}}, "tutorialPlot");
        addLine(id + "Pad", {{"press A", 0, -1}}, "tutorialPlot");
        auto sequence = std::make_unique<TutorialSequence>(id, id + "Key", id + "Pad");
        // The sheet has 4 columns and 2 rows. Its tracks give a first frame, a last frame and a
        // number of loops: 2 to 5 twice, then 0 to 1 once.
        auto glide =
            std::make_unique<TutorialAnimation>("animation", kSheet, Vector2(0.5f, 0.35f), 1.0f, 4, 2, 64.0f, 64.0f);
        glide->addTrack(AnimationTrack(2, 5, 2));
        glide->addTrack(AnimationTrack(0, 1, 1));
        sequence->addAnimation(std::move(glide));
        // Both device pictures are added to the sequence; the one for the device in use at the
        // start is shown.
        for (const char* type : {"keyboard", "gamepad"}) {
            auto keys = std::make_unique<TutorialAnimation>(type, "notCached.dds", Vector2(0.5f, 0.6f), 2.0f, 2, 1,
                                                            128.0f, 64.0f);
            keys->addTrack(AnimationTrack(0, 1, 3));
            sequence->addAnimation(std::move(keys));
        }
        TutorialManager::getInstance().addSequence(std::move(sequence));
    }

    static TutorialManager& tutorials() { return TutorialManager::getInstance(); }
    static std::string current()
    {
        TutorialSequence* sequence = tutorials().getCurrent();
        return sequence ? sequence->getId() : "none";
    }
    // Game steps: the plots, then the tutorials.
    static void updates(int n)
    {
        // A tutorial's text is a plot line, so both managers have to advance for its text and
        // pictures to keep the same time.
        for (int i = 0; i < n; ++i) {
            PlotManager::getInstance().update(kStep);
            tutorials().update(kStep);
        }
    }
    bool textOnScreen(const std::string& id)
    {
        for (Plotline* line : PlotManager::getInstance().getActive())
            if (line->id == id)
                return true;
        return false;
    }

    static inline platform::ScriptedPad* pad_ = nullptr;
    Texture* sheet_ = nullptr;
};

// The pause counts from the pop, not from the push: B waits through 2 s of A and then through 4 *
// 0.25 = 1 s with nothing on screen.
TEST_F(TutorialTest, AQueuedTutorialStartsOnceNoneHasShownForTheFadeOutTime)
{
    tutorials().pushTutorial("A");
    tutorials().pushTutorial("B");
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(tutorials().getQueuedCount(), 1u);
    updates(8);
    EXPECT_EQ(current(), "A") << "B waits while A shows";

    tutorials().popTutorial();
    EXPECT_EQ(current(), "none");
    updates(3); // 0.75 s idle
    EXPECT_EQ(current(), "none");
    updates(1); // 1 s
    EXPECT_EQ(current(), "B");
    EXPECT_TRUE(textOnScreen("BKey"));
}

// The pause holds back queued tutorials only. With an empty queue and nothing showing, a push
// starts its tutorial in the same call.
TEST_F(TutorialTest, PushingAfterAPopStartsAtOnceAndClearingEmptiesTheQueue)
{
    tutorials().pushTutorial("A");
    tutorials().popTutorial();
    tutorials().pushTutorial("B");
    EXPECT_EQ(current(), "B") << "nothing queued: no pause";

    tutorials().pushTutorial("A");
    tutorials().pushTutorial("C");
    // Takes off the running B as well as the queued A and C. The 20 updates that follow make 5 s,
    // well past the pause, so a leftover entry would have started.
    tutorials().clearTutorials();
    EXPECT_EQ(current(), "none");
    EXPECT_EQ(tutorials().getQueuedCount(), 0u);
    updates(20);
    EXPECT_EQ(current(), "none");
    tutorials().pushTutorial("C");
    EXPECT_EQ(current(), "C");

    platform::LogCapture log;
    tutorials().popTutorial();
    tutorials().pushTutorial("typo");
    EXPECT_TRUE(log.contains("typo")) << "said by name";
    EXPECT_EQ(current(), "none");
}

// The frame at the start counts as the first entry. Then 2 to 5 twice gives eight entries, 0 and 1
// once gives two, and the last four are the first track again.
TEST_F(TutorialTest, FramesRunEachTrackItsLoopsThenTheNextWrappingToTheFirst)
{
    tutorials().pushTutorial("A");
    auto* sprites = effect<TutorialEffect>(screeneffects::kTutorialAnimations);
    std::vector<int> frames{sprites->getCurrentFrame()};
    for (int i = 0; i < 13; ++i) {
        updates(1);
        frames.push_back(sprites->getCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 3, 4, 5, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5}));
}

TEST_F(TutorialTest, StartingHandsTheEffectsTheirSheetsAndStoppingFadesThemOut)
{
    sheet_->setLoaded();
    renderSteps(4); // renderer clock 1
    tutorials().pushTutorial("A");
    auto* sprites = effect<TutorialEffect>(screeneffects::kTutorialAnimations);
    auto* controls = effect<TutorialEffect>(screeneffects::kTutorialControls);
    ASSERT_TRUE(active(screeneffects::kTutorialAnimations));
    ASSERT_TRUE(active(screeneffects::kTutorialControls));
    EXPECT_EQ(sprites->getTexture(), sheet_);
    EXPECT_EQ(controls->getTexture(), nullptr) << "a sheet not in the cache: no picture";
    EXPECT_FLOAT_EQ(sprites->getDuration(), Effect::kEndless);
    EXPECT_FLOAT_EQ(sprites->getFadeIn(), 0.5f);
    EXPECT_FLOAT_EQ(sprites->getFadeOut(), 1.0f);
    // The steps are shares of the sheet: 1 / 4 columns across and 1 / 2 rows down.
    EXPECT_FLOAT_EQ(sprites->getFrameStepAcross(), 0.25f);
    EXPECT_FLOAT_EQ(sprites->getFrameStepDown(), 0.5f);
    EXPECT_EQ(sprites->getColumns(), 4);
    EXPECT_FLOAT_EQ(sprites->getPosition().y, 0.35f);
    EXPECT_FLOAT_EQ(controls->getScale(), 2.0f);
    EXPECT_TRUE(textOnScreen("AKey"));
    EXPECT_FALSE(textOnScreen("APad"));

    // Four updates carry the text through its 1 s fade-in, and the render steps move the other
    // clock to 2 s, from which the fade-outs below are timed.
    updates(4);
    renderSteps(4); // clock 2
    tutorials().popTutorial();
    for (TutorialEffect* e : {sprites, controls}) {
        EXPECT_FLOAT_EQ(e->getStart(), 2.0f);
        EXPECT_FLOAT_EQ(e->getDuration(), 1.0f) << "fades out over the fade-out time";
    }
    // Five render steps make 1.25 s, just beyond the 1 s fade-out, so the effects have ended.
    renderSteps(5);
    EXPECT_FALSE(active(screeneffects::kTutorialAnimations));
    EXPECT_FLOAT_EQ(effect<TextPlotEffect>("tutorialPlot")->getDuration(), 1.0f) << "the text ends early";
    EXPECT_FLOAT_EQ(effect<TextPlotEffect>("tutorialPlot")->getStart(), 2.0f);
}

// The device is chosen at the start and kept for the stop. If the pop went by the device in use at
// that moment, it would stop the pad's text and leave the held keyboard text on screen.
TEST_F(TutorialTest, ATutorialKeepsToTheDeviceItStartedWith)
{
    tutorials().pushTutorial("A"); // keyboard
    auto* controls = effect<TutorialEffect>(screeneffects::kTutorialControls);
    updates(1);
    EXPECT_EQ(controls->getCurrentFrame(), 1);
    usePad(true);
    // The keyboard track has just the frames 0 and 1, so this update loops it back to 0.
    updates(1);
    EXPECT_EQ(controls->getCurrentFrame(), 0) << "the keyboard picture goes on";
    tutorials().popTutorial();
    updates(20);
    EXPECT_FALSE(textOnScreen("AKey")) << "the text of the start device ends";

    // The queue is empty, so B starts at once and takes the pad, which is still connected.
    tutorials().pushTutorial("B"); // on the pad now
    EXPECT_TRUE(textOnScreen("BPad"));
}

// Scripts reach the same manager through the facade, so the results can be read from it directly.
// Clearing empties the queue but does not switch tutorials off.
TEST_F(TutorialTest, TheFacadePushesPopsAndClears)
{
    run("lm:pushTutorial('A')\n"
        "lm:pushTutorial('B')");
    EXPECT_EQ(current(), "A");
    EXPECT_EQ(tutorials().getQueuedCount(), 1u);
    run("lm:popTutorial()");
    EXPECT_EQ(current(), "none");
    run("lm:pushTutorial('C')\n"
        "lm:clearTutorials()");
    EXPECT_EQ(tutorials().getQueuedCount(), 0u);
    EXPECT_TRUE(tutorials().isEnabled());
}

} // namespace
