// The menu stack: what opening and closing pages does to menu mode, the
// sounds, the cursor, the backdrop and the girl's controller, and how a page
// moves its selection and confirms.

#include "tests/menu/MenuTestSupport.h"

#include "app/GameStep.h"
#include "engine/sound/ChannelInterface.h"
#include "engine/sound/SoundInterface.h"
#include "engine/sound/SoundModes.h"
#include "render/menu/Menu.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using menutest::MenuTest;

// A button that counts its confirmations; its action may be continuous.
struct CountingAction : Action {
    // The count stays with the caller and is bound by reference, so it must outlive the action.
    // The continuous flag belongs to the base, which is why it is set in the body.
    explicit CountingAction(int& runs, bool everyFrame = false) : runs(runs) { continuous = everyFrame; }
    void execute() override { ++runs; }
    int& runs;
};

struct TestButton : Button {
    TestButton(int& runs, int kind, bool continuous = false)
        : Button(std::make_unique<CountingAction>(runs, continuous), 0, 0, 10, 10, "b", kind)
    {
    }
    void draw() override { }
};

// A snapshot compared as a whole, so a step that changes one field too many fails as well. With an
// empty stack, top is -1.
struct Observed {
    bool menuMode, soundsPaused, musicPlaying, cursorShown, backdrop, controllerOn;
    int top;
    bool operator==(const Observed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison names each field
// instead of dumping raw bytes.
void PrintTo(const Observed& o, std::ostream* os)
{
    *os << "{menuMode " << o.menuMode << ", paused " << o.soundsPaused << ", music " << o.musicPlaying << ", cursor "
        << o.cursorShown << ", backdrop " << o.backdrop << ", controller " << o.controllerOn << ", top " << o.top
        << "}";
}

class MenuStackTest : public MenuTest {
protected:
    void SetUp() override
    {
        // The base creates the sound manager and the renderer that the rest of this setup uses, so
        // it runs first.
        MenuTest::SetUp();
        // The level's music and the menu music, under the names the game uses.
        folder = std::make_unique<testsupport::TempFolder>("menustack", true);
        // copy_file does not create missing directories, so they have to exist before the copies.
        std::filesystem::create_directories("data/sounds");
        const std::string tone = soundtest::writeTone("menu-tone.wav", 2.0f, 0.5f, 2);
        std::filesystem::copy_file(tone, "data/sounds/level.wav");
        std::filesystem::copy_file(tone, "data/sounds/nivelBaseTorre.ogg");
        using namespace soundmode;
        // Both sounds loop, so neither can run out before a test looks at it. A failed ASSERT here
        // keeps the test body from running.
        ASSERT_NE(sound->loadSound(".\\data\\sounds\\level.wav", kDimension2D, kPlayLoop, 1, 100, 1), nullptr);
        ASSERT_NE(sound->loadSound(MenuManager::kMenuMusic, kDimension2D, kPlayLoop, 1, 100, 1), nullptr);
        level = sound->playSound(".\\data\\sounds\\level.wav");
        ASSERT_NE(level.get(), nullptr);
        for (int id : {1, 2, 3, 4}) {
            auto page = std::make_unique<Menu>(renderer.get());
            // The raw pointer is taken before the move hands the page to the renderer; afterwards
            // it serves only for comparing addresses.
            pages[id] = page.get();
            renderer->addMenu(id, std::move(page));
        }
    }
    void TearDown() override
    {
        // The sound manager goes first, then the folder holding the files it loaded.
        MenuTest::TearDown();
        folder.reset();
    }

    // Besides the snapshot, this checks that the renderer shows the page of the top id. It may
    // only be called with an empty stack or a top id within pages, since the id is used as an
    // index; isEmpty() is asked first because -1 would be out of range.
    Observed observe()
    {
        ChannelInterface* channel = level.get();
        SoundInterface* music = sound->findSound(MenuManager::kMenuMusic);
        const bool musicOn = music && music->isPlaying();
        EXPECT_EQ(renderer->getCurrentMenu(), menus().isEmpty() ? nullptr : pages[menus().topMenu()]);
        return {game.menuMode,
                channel && channel->isPaused(),
                musicOn,
                cursorShown(),
                menuEffectActive(),
                girl.isEnabled(),
                menus().topMenu()};
    }

    std::unique_ptr<testsupport::TempFolder> folder;
    ChannelHandle level;
    // Indexed by page id. Ids 1 to 4 are filled in SetUp and slot 0 stays null.
    Menu* pages[5] = {};
};

// The first page opened decides the mode. Page 1 switches on menu mode, the pause and the music;
// page 3 leaves all three off; page 4 alone switches on menu mode only, yet over page 3 it leaves
// it off. Pages stacked on top change only the id, and the last pop restores the game.
TEST_F(MenuStackTest, PushesAndPopsSwitchTheGameAsThePagesOpenAndClose)
{
    enum Op { Push, Pop };
    struct Step {
        Op op;
        // Read only for a Push; the Pop steps carry 0.
        int id;
        Observed after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"pause, then back to the game",
         {{Push, 1, {true, true, true, true, true, false, 1}},
          {Pop, 0, {false, false, false, false, false, true, -1}}}},
        {"options over pause changes only the page",
         {{Push, 1, {true, true, true, true, true, false, 1}},
          {Push, 2, {true, true, true, true, true, false, 2}},
          {Pop, 0, {true, true, true, true, true, false, 1}},
          {Pop, 0, {false, false, false, false, false, true, -1}}}},
        {"the main menu keeps the world running",
         {{Push, 3, {false, false, false, true, true, false, 3}},
          {Push, 4, {false, false, false, true, true, false, 4}},
          {Pop, 0, {false, false, false, true, true, false, 3}},
          {Pop, 0, {false, false, false, false, false, true, -1}}}},
        {"credits first switch menu mode on, without the pause music",
         {{Push, 4, {true, false, false, true, true, false, 4}},
          {Pop, 0, {false, false, false, false, false, true, -1}}}},
        {"a pop on an empty stack does nothing", {{Pop, 0, {false, false, false, false, false, true, -1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            if (s.op == Push)
                menus().pushMenu(s.id);
            else
                menus().popMenu();
            EXPECT_EQ(observe(), s.after);
        }
        // The cases share one fixture, so each must leave an empty stack for the next one to start
        // from.
        EXPECT_TRUE(menus().isEmpty());
    }
}

TEST_F(MenuStackTest, CloseAllLeavesTheSoundsAndTheControllerAsTheyAre)
{
    menus().pushMenu(1);
    menus().pushMenu(2);
    menus().closeAll();
    // Popping the last page would resume the level, stop the music and enable the controller. Here
    // the level stays paused, the music plays on and the controller stays off, while menu mode,
    // cursor and backdrop are switched off.
    EXPECT_EQ(observe(), (Observed{false, true, true, false, false, false, -1}));
    // Opened again and closed page by page: the cursor follows, once.
    menus().pushMenu(3);
    EXPECT_TRUE(cursorShown());
    menus().popMenu();
    EXPECT_FALSE(cursorShown());
    // The cursor counts as shown from 0 upwards, so -1 means hidden by exactly one step. A surplus
    // hide would leave a lower count, and the next single show might not bring the cursor back.
    EXPECT_EQ(platform::cursorCount(), -1);
}

// The stack and the renderer may disagree here: 99 is on top while page 1 stays current, and each
// pop still removes just one id. observe() is not used, because 99 lies outside pages.
TEST_F(MenuStackTest, AnIdWithoutAPageIsStackedAndShowsNothingNew)
{
    menus().pushMenu(1);
    menus().pushMenu(99);
    EXPECT_EQ(menus().topMenu(), 99);
    EXPECT_EQ(renderer->getCurrentMenu(), pages[1]);
    menus().popMenu();
    EXPECT_EQ(renderer->getCurrentMenu(), pages[1]);
    menus().popMenu();
    EXPECT_EQ(renderer->getCurrentMenu(), nullptr);
}

// Escape in the game's step: it opens the pause menu over the game, closes
// the top page in menu mode, and leaves the main menu (no menu mode) alone.
TEST_F(MenuStackTest, EscapeOpensPauseClosesTheTopAndNeverTheMainMenu)
{
    std::unique_ptr<StepParts> parts = makeGameStepParts();
    // press() starts with an update that sees the previous key released, so each call is a new key
    // press and not a held key.
    auto escape = [&] {
        press({0x1B});
        runStep(*parts, game, true, 0.016666668f);
    };
    escape();
    EXPECT_EQ(observe(), (Observed{true, true, true, true, true, false, 1}));
    menus().pushMenu(2);
    escape();
    EXPECT_EQ(menus().topMenu(), 1);
    escape();
    EXPECT_EQ(observe(), (Observed{false, false, false, false, false, true, -1}));

    menus().pushMenu(3);
    // Menu mode is off but the stack is not empty, so Escape must neither close page 3 nor open
    // the pause page over it.
    for (int i = 0; i < 3; ++i)
        escape();
    EXPECT_EQ(observe(), (Observed{false, false, false, true, true, false, 3}));
}

// Drives one page directly through handleInput(), without putting it on the menu stack.
class MenuInputTest : public MenuTest {
protected:
    // A page of `count` buttons of the kind; runs[i] counts button i's action.
    Menu& page(int count, int kind = kButtonKindText, bool continuous = false)
    {
        menu = std::make_unique<Menu>(renderer.get());
        // The buttons keep references into runs, so it gets its full size before the first one is
        // added and must not grow afterwards. The old page is already replaced at this point, so
        // no live button refers to the old counts.
        runs.assign(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i)
            menu->addButton(std::make_unique<TestButton>(runs[static_cast<size_t>(i)], kind, continuous));
        return *menu;
    }
    // Returns -1 if no button is selected. On the way it checks that each button's own flag agrees
    // with the page's selected pointer.
    int selectedIndex() const
    {
        int found = -1;
        for (size_t i = 0; i < menu->getButtons().size(); ++i)
            if (menu->getButtons()[i].get() == menu->getSelected()) {
                EXPECT_TRUE(menu->getButtons()[i]->isSelected());
                found = static_cast<int>(i);
            } else {
                EXPECT_FALSE(menu->getButtons()[i]->isSelected());
            }
        return found;
    }

    std::unique_ptr<Menu> menu;
    std::vector<int> runs;
};

TEST_F(MenuInputTest, TheSelectionMovesWithWrapAround)
{
    constexpr uint32_t W = 0x57, S = 0x53, Up = 0x26, Down = 0x28;
    struct Case {
        const char* name;
        int buttons;
        // Each inner list holds the keys that go down together in one frame.
        std::vector<std::vector<uint32_t>> frames;
        int selected;
    } cases[] = {
        {"down twice", 3, {{S}, {Down}}, 2},
        {"down past the last wraps to the first", 3, {{S}, {S}, {S}}, 0},
        {"up from the first goes to the last", 3, {{W}}, 2},
        {"up arrow", 3, {{Down}, {Down}, {Up}}, 1},
        {"up and down in one frame move twice and cancel", 3, {{W, S}}, 0},
        {"a single button wraps to itself", 1, {{S}, {W}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new page per case, so the selection starts at button 0 again and the counts at zero.
        page(c.buttons);
        EXPECT_EQ(selectedIndex(), 0);
        for (const auto& keys : c.frames) {
            for (uint32_t k : keys)
                platform::inputSystem().keyEvent(k, true);
            input->update();
            menu->handleInput();
            for (uint32_t k : keys)
                platform::inputSystem().keyEvent(k, false);
            // This update registers the release. Without it the second S of {S}, {S}, {S} would
            // look held, and the selection would not go 0, 1, 2, 0.
            input->update();
        }
        EXPECT_EQ(selectedIndex(), c.selected);
        // Moving the selection must not run any action.
        for (int r : runs)
            EXPECT_EQ(r, 0);
    }
}

TEST_F(MenuInputTest, ConfirmRunsTheSelectedButtonAfterTheMove)
{
    page(3);
    press({0x28, 0x20}); // Down and Space in one frame
    menu->handleInput();
    // The move comes first: Down takes the selection from 0 to 1, then Space runs button 1.
    // Confirming first would have counted on button 0.
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 0}));
    press({0x0D});
    menu->handleInput();
    EXPECT_EQ(runs, (std::vector<int>{0, 2, 0}));
    // The side keys confirm only check boxes.
    for (uint32_t key : {0x41u, 0x44u, 0x25u, 0x27u}) {
        press({key});
        menu->handleInput();
    }
    EXPECT_EQ(runs, (std::vector<int>{0, 2, 0}));

    page(1, kButtonKindCheckBox);
    for (uint32_t key : {0x20u, 0x0Du, 0x41u, 0x44u, 0x25u, 0x27u}) {
        press({key});
        menu->handleInput();
    }
    // page() reset the counts, so six means that Space, Enter, A, D, Left and Right each confirmed
    // once.
    EXPECT_EQ(runs[0], 6);
}

TEST_F(MenuInputTest, AContinuousActionRunsEveryFrameWhileSelected)
{
    page(2, kButtonKindSlider, true);
    for (int frame = 0; frame < 5; ++frame) {
        input->update();
        menu->handleInput();
    }
    // No key is pressed: the selected button runs in each of the five frames, the other one not at
    // all, though its action is continuous too.
    EXPECT_EQ(runs, (std::vector<int>{5, 0}));
}

TEST_F(MenuInputTest, APageWithoutButtonsIgnoresInput)
{
    page(0);
    press({0x20});
    menu->handleInput();
    EXPECT_EQ(menu->getSelected(), nullptr);
}

} // namespace
