// The menu files: fonts sized for the window, rectangles in window pixels,
// colours from the page and the element, the elements each line makes or
// skips, and the four pages read in order by one reader.

#include "tests/menu/MenuFileSupport.h"
#include "platform/core/Log.h"

#include "render/frame/Render.h"
#include "render/menu/CheckBox.h"
#include "render/menu/ConfigActions.h"
#include "render/menu/DoubleRadio.h"
#include "render/menu/FontsUploadCompleteEvent.h"
#include "render/menu/LabelFont.h"
#include "render/menu/MenuActions.h"
#include "render/menu/SplineButton.h"

#include <string>

namespace {

using menutest::MenuFileTest;

// Font heights scale with the window's height over 768. Rectangles are fractions of the window,
// cut to whole pixels, with x and y naming the centre.
TEST_F(MenuFileTest, FontsAndRectanglesFollowTheWindowSize)
{
    // Second row: without sizeFont the height is 36 at 768; the width 409.6 is cut to 409 and the
    // left edge is 512 - 204 = 308. Third row: 40 * 720 / 768 = 37.5 gives 37, the left edge is
    // 384 - 160 = 224 and the top 180 - 25 = 155.
    struct Case {
        const char* attributes;
        uint32_t width, height;
        int fontHeight, x, y, w, h;
    } cases[] = {
        // 36 x 1080 / 768 = 50.625, truncated.
        {R"(sizeFont="36" x="0.5" y="0.5" width="0.4" height="0.1")", 1280, 1080, 50, 384, 486, 512, 108},
        {R"(x="0.5" y="0.5" width="0.4" height="0.1")", 1024, 768, 36, 308, 346, 409, 76},
        {R"(sizeFont="40" x="0.3" y="0.25" width="0.25" height="0.07")", 1280, 720, 37, 224, 155, 320, 50},
        // An odd width: the left edge moves by the half rounded down.
        {R"(sizeFont="10" x="0.5" y="0.5" width="0.5" height="0.05")", 1001, 768, 10, 250, 365, 500, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto page = read(std::string("<buttonFont label=\"b\" ") + c.attributes + "/>", c.width, c.height);
        ASSERT_EQ(page->getButtons().size(), 1u);
        auto* button = dynamic_cast<ButtonFont*>(page->getButtons()[0].get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getFont()->getHeight(), c.fontHeight);
        // The selected font has to scale like the normal one, or the caption would change size
        // when it is selected.
        EXPECT_EQ(button->getSelectedFont()->getHeight(), c.fontHeight);
        EXPECT_EQ(button->getX(), c.x);
        EXPECT_EQ(button->getY(), c.y);
        EXPECT_EQ(button->getWidth(), c.w);
        EXPECT_EQ(button->getHeight(), c.h);
    }
}

TEST_F(MenuFileTest, ColoursComeFromTheElementOrElseFromThePage)
{
    // A colour attribute on an element replaces the whole colour, and the channels it leaves out
    // become 0. The normal and the selected colour are replaced independently. The page's
    // attributes are spelt SelectedRed, the element's SelctedRed; the expected values depend on
    // both spellings.
    auto page = read(R"(
      <menu red="10" green="20" blue="30" alpha="255" SelectedRed="1" SelectedGreen="2" SelectedBlue="3" SelectedAlpha="128"/>
      <buttonFont label="page colours"/>
      <buttonFont label="own" red="200" green="100" blue="50" alpha="255" SelctedRed="9" SelctedAlpha="255"/>
      <buttonFont label="low bytes" red="257" alpha="511"/>
      <label label="red only" red="255"/>
      <label label="page" SelctedRed="255"/>)");
    ASSERT_EQ(page->getButtons().size(), 3u);
    auto font = [&](size_t i) { return dynamic_cast<ButtonFont*>(page->getButtons()[i].get()); };
    EXPECT_EQ(font(0)->getFont()->getColour(), 0xFF0A141Eu);
    EXPECT_EQ(font(0)->getSelectedFont()->getColour(), 0x80010203u);
    EXPECT_EQ(font(1)->getFont()->getColour(), 0xFFC86432u);
    EXPECT_EQ(font(1)->getSelectedFont()->getColour(), 0xFF090000u);
    // Each channel keeps its low byte: 257 = 0x101 gives 01 and 511 = 0x1FF gives FF.
    EXPECT_EQ(font(2)->getFont()->getColour(), 0xFF010000u);
    // This element has no attribute for the selected colour, so the page's stays: alpha 128 =
    // 0x80, then 1, 2, 3.
    EXPECT_EQ(font(2)->getSelectedFont()->getColour(), 0x80010203u);
    ASSERT_EQ(page->getLabels().size(), 2u);
    auto label = [&](size_t i) { return dynamic_cast<LabelFont*>(page->getLabels()[i].get()); };
    // "red" without "alpha": alpha 0, not the page's colour.
    EXPECT_EQ(label(0)->getFont()->getColour(), 0x00FF0000u);
    // The selected red given on this label leaves its normal colour as the page set it.
    EXPECT_EQ(label(1)->getFont()->getColour(), 0xFF0A141Eu);
}

TEST_F(MenuFileTest, DefaultsOfTheTextElements)
{
    // The button has no attributes at all and shows the defaults; the label sets a few of its own,
    // but its text still falls back.
    auto page = read(R"(<buttonFont/><label format="left" italic="1" border="0" type="DejaVu Sans"/>)");
    ASSERT_EQ(page->getButtons().size(), 1u);
    auto* button = dynamic_cast<ButtonFont*>(page->getButtons()[0].get());
    // A missing label attribute gives this text, whereas an empty one stays empty and draws
    // nothing.
    EXPECT_EQ(button->getText(), "ERROR");
    EXPECT_EQ(button->getAction(), nullptr);
    const Font& font = *button->getFont();
    EXPECT_EQ(font.getFace(), "arial");
    EXPECT_EQ(font.getWeight(), 400);
    EXPECT_EQ(font.getFormat(), 1);
    EXPECT_FALSE(font.isItalic());
    auto* label = dynamic_cast<LabelFont*>(page->getLabels()[0].get());
    EXPECT_EQ(label->getText(), "ERROR");
    EXPECT_EQ(label->getFont()->getFace(), "DejaVu Sans");
    EXPECT_EQ(label->getFont()->getFormat(), 0);
    EXPECT_TRUE(label->getFont()->isItalic());
    EXPECT_FALSE(label->hasBorder());
}

TEST_F(MenuFileTest, EachElementMakesItsKindAndAction)
{
    // Two sliders, five check boxes, one selector and six buttons make the 14 expected below; the
    // title is a label and does not count. The indices used later follow this order.
    auto page = read(R"(
      <label label="title"/>
      <splineFont label="Music" action="volumeGeneric" categoryConfig="system" keyConfig="volume"/>
      <splineFont label="Effects" action="volumeEffects" categoryConfig="system" keyConfig="volumeEffects"/>
      <checkboxFont label="Pad" action="gamePad" categoryConfig="input" keyConfig="useGamePad"/>
      <checkboxFont label="Mouse" action="mouseYAxisInvert" categoryConfig="input" keyConfig="mouseYAxisInvert"/>
      <checkboxFont label="Glide" action="invertVerticalGlidding" categoryConfig="player" keyConfig="arrowInvert"/>
      <checkboxFont label="AA" action="fxaa" categoryConfig="render" keyConfig="fxaa"/>
      <checkboxFont label="Plain" categoryConfig="render" keyConfig="fxaa"/>
      <doubleRadioFont label="Resolution" categoryConfig0="system" keyConfig0="width" categoryConfig1="system" keyConfig1="height">
        <val val0="800" val1="600"/><val val0="1024" val1="768"/>
      </doubleRadioFont>
      <buttonFont label="Back" action="return"/>
      <buttonFont label="Quit" action="exit"/>
      <buttonFont label="Go" action="goTo" reset="1" where="3"/>
      <buttonFont label="Go default" action="goTo"/>
      <buttonFont label="New" action="newGame"/>
      <buttonFont label="Nothing" action="dance"/>)");
    const auto& buttons = page->getButtons();
    ASSERT_EQ(buttons.size(), 14u);
    // The label came first: the first button, the slider, is selected.
    EXPECT_EQ(page->getSelected(), buttons[0].get());
    EXPECT_TRUE(buttons[0]->isSelected());
    // In this list 4 is a slider, 2 a check box, 3 the selector and 1 a plain button.
    const int kinds[] = {4, 4, 2, 2, 2, 2, 2, 3, 1, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(buttons[i]->getKind(), kinds[i]) << buttons[i]->getText();
    auto action = [&](size_t i) { return buttons[i]->getAction(); };
    EXPECT_NE(dynamic_cast<ActionSplineButtonVolumne*>(action(0)), nullptr);
    EXPECT_NE(dynamic_cast<ActionSplineButtonVolumneEffects*>(action(1)), nullptr);
    EXPECT_NE(dynamic_cast<ActionGamePad*>(action(2)), nullptr);
    EXPECT_NE(dynamic_cast<ActionInvertMouseY*>(action(3)), nullptr);
    EXPECT_NE(dynamic_cast<ActionInvertVerticalGlidding*>(action(4)), nullptr);
    EXPECT_NE(dynamic_cast<ActionFXAA*>(action(5)), nullptr);
    // typeid demands the exact class, where a dynamic_cast would also accept one derived from
    // ActionCheckBox. A check box with no action attribute gets this one.
    EXPECT_EQ(typeid(*action(6)), typeid(ActionCheckBox));
    EXPECT_NE(dynamic_cast<ActionDoubleRadio*>(action(7)), nullptr);
    EXPECT_NE(dynamic_cast<ActionReturn*>(action(8)), nullptr);
    EXPECT_NE(dynamic_cast<ActionExit*>(action(9)), nullptr);
    auto* goTo = dynamic_cast<ActionGoTo*>(action(10));
    ASSERT_NE(goTo, nullptr);
    EXPECT_TRUE(goTo->isReset());
    EXPECT_EQ(goTo->getPage(), 3);
    // Without its two attributes a goTo action leads to page 1 and does not reset.
    auto* goToDefault = dynamic_cast<ActionGoTo*>(action(11));
    ASSERT_NE(goToDefault, nullptr);
    EXPECT_FALSE(goToDefault->isReset());
    EXPECT_EQ(goToDefault->getPage(), 1);
    EXPECT_NE(dynamic_cast<ActionNewGame*>(action(12)), nullptr);
    // An unknown action name still makes the button, only without an action.
    EXPECT_EQ(action(13), nullptr);
    // Among the first eight, the sliders (0 and 1) and the selector (7) are continuous and the
    // check boxes are not.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(action(i)->isContinuous(), i < 2 || i == 7) << i;

    // The check boxes and sliders show the configuration's own payloads.
    ConfigValues& config = ConfigValues::getInstance();
    EXPECT_EQ(dynamic_cast<SplineButton*>(buttons[1].get())->getValue(), 7);
    // The page is not read again: changing the stored value is enough for the slider to show 3, so
    // it works on the configuration's value and not on a copy.
    config.setInt("system", "volumeEffects", 3);
    EXPECT_EQ(dynamic_cast<SplineButton*>(buttons[1].get())->getValue(), 3);
    EXPECT_TRUE(dynamic_cast<CheckBox*>(buttons[5].get())->getValue());
    config.setBool("render", "fxaa", false);
    EXPECT_FALSE(dynamic_cast<CheckBox*>(buttons[5].get())->getValue());
}

// Elements that cannot work are left out, each on its own, and the rest of
// the page is read.
TEST_F(MenuFileTest, ElementsWithoutWhatTheyNeedAreSkipped)
{
    // A string value, which the case of a selector over a string needs.
    ConfigValues::getInstance().setValue("system", "name", std::make_unique<Value>(std::string("x")));
    // In the first two selector cases the empty val is a valid choice by itself (it counts as 800
    // x 600), so it is the configuration value that rules them out. Where the choices are not
    // numbers, each pair has one bad half, so both are dropped and none is left.
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"check box without its value", R"(<checkboxFont categoryConfig="input" keyConfig="nothing"/>)"},
        {"check box over an int", R"(<checkboxFont categoryConfig="system" keyConfig="volume"/>)"},
        {"slider with another action", R"(<splineFont action="x" categoryConfig="system" keyConfig="volume"/>)"},
        {"slider without action", R"(<splineFont categoryConfig="system" keyConfig="volume"/>)"},
        {"slider without its value", R"(<splineFont action="volumeGeneric" categoryConfig="system" keyConfig="no"/>)"},
        {"slider over a bool", R"(<splineFont action="volumeGeneric" categoryConfig="render" keyConfig="fxaa"/>)"},
        {"selector without a value",
         R"(<doubleRadioFont categoryConfig0="system" keyConfig0="width" categoryConfig1="system" keyConfig1="depth"><val/></doubleRadioFont>)"},
        {"selector over a string",
         R"(<doubleRadioFont categoryConfig0="system" keyConfig0="name" categoryConfig1="system" keyConfig1="height"><val/></doubleRadioFont>)"},
        {"selector without choices",
         R"(<doubleRadioFont categoryConfig0="system" keyConfig0="width" categoryConfig1="system" keyConfig1="height"></doubleRadioFont>)"},
        {"selector whose choices are not numbers",
         R"(<doubleRadioFont categoryConfig0="system" keyConfig0="width" categoryConfig1="system" keyConfig1="height"><val val0="wide" val1="600"/><val val0="800" val1="-1"/></doubleRadioFont>)"},
        {"a choice outside a selector", R"(<val val0="800" val1="600"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = read(std::string(c.body) + R"(<buttonFont label="after"/>)");
        // Exactly one button means that the broken element made none and did not stop the reader;
        // the selection must then fall on the survivor.
        ASSERT_EQ(page->getButtons().size(), 1u);
        EXPECT_EQ(page->getButtons()[0]->getText(), "after");
        EXPECT_EQ(page->getSelected(), page->getButtons()[0].get());
    }
}

TEST_F(MenuFileTest, ASelectorStartsOnTheConfiguredPairOrOnItsLast)
{
    ConfigValues& config = ConfigValues::getInstance();
    const char* selector = R"(<doubleRadioFont label="Resolution" categoryConfig0="system" keyConfig0="width"
                                categoryConfig1="system" keyConfig1="height">%s</doubleRadioFont>)";
    // The configuration holds 1024 x 768. The first list lacks that pair and shows its last entry,
    // the second has it in the middle, and an empty val counts as 800 x 600.
    struct Case {
        const char* choices;
        const char* shown;
    } cases[] = {
        {R"(<val val0="800" val1="600"/><val val0="1280" val1="720"/>)", " < 1280X720 >"},
        {R"(<val val0="800" val1="600"/><val val0="1024" val1="768"/><val val0="1280" val1="720"/>)", " < 1024X768 >"},
        {R"(<val/>)", " < 800X600 >"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choices);
        char body[1024];
        // The choices replace the %s of `selector`. The cases stay well below the 1024 bytes,
        // beyond which snprintf would cut the text.
        std::snprintf(body, sizeof body, selector, c.choices);
        auto page = read(body);
        ASSERT_EQ(page->getButtons().size(), 1u);
        auto* radio = dynamic_cast<DoubleRadio*>(page->getButtons()[0].get());
        ASSERT_NE(radio, nullptr);
        EXPECT_EQ(radio->valueText(), c.shown);
        // Nothing is stored until the player changes the choice.
        EXPECT_EQ(config.getInt("system", "width"), 1024);
        EXPECT_EQ(config.getInt("system", "height"), 768);
    }
}

// Colours carry over from one page to the next, because one reader takes them in the order pause,
// options, credits, main. The page ids do not follow that order: main is 3 and credits 4.
TEST_F(MenuFileTest, TheFourPagesAreReadInOrderByOneReader)
{
    write("data/menu/pauseMenu.xml", R"(<menu red="1" alpha="255"/><buttonFont label="pause"/>)");
    write("data/menu/optionsMenu.xml", R"(<buttonFont label="options"/>)");
    write("data/menu/creditsMenu.xml", R"(<menu red="4" alpha="255"/><label label="credits"/><buttonFont label="c"/>)");
    write("data/menu/mainMenu.xml", R"(<buttonFont label="main"/>)");
    // With a null context the pages are still read, which is all the colour checks need.
    FontsUploadCompleteEvent(renderer.get(), 1024, 768, nullptr).execute();
    // Gives 0 for a missing or empty page, since a lambda that returns a value cannot use ASSERT;
    // the comparison below then fails as well.
    auto colourOf = [&](int id) {
        auto* page = dynamic_cast<Menu*>(renderer->getMenu(id));
        EXPECT_NE(page, nullptr);
        if (!page || page->getButtons().empty())
            return 0u;
        return dynamic_cast<ButtonFont*>(page->getButtons()[0].get())->getFont()->getColour();
    };
    EXPECT_EQ(colourOf(1), 0xFF010000u);
    EXPECT_EQ(colourOf(2), 0xFF010000u); // no "menu": the pause page's colours
    EXPECT_EQ(colourOf(4), 0xFF040000u);
    EXPECT_EQ(colourOf(3), 0xFF040000u); // read after the credits
    // Without a context the fonts have no device object: they draw nothing.
    auto* main = dynamic_cast<Menu*>(renderer->getMenu(3));
    EXPECT_FALSE(dynamic_cast<ButtonFont*>(main->getButtons()[0].get())->getFont()->hasDeviceFont());
}

// A missing file costs only its own page's contents: all four pages exist, and the three without a
// file are empty.
TEST_F(MenuFileTest, AMissingFileLeavesItsPageEmpty)
{
    write("data/menu/pauseMenu.xml", R"(<buttonFont label="pause"/>)");
    FontsUploadCompleteEvent(renderer.get(), 1024, 768, nullptr).execute();
    for (int id : {1, 2, 3, 4}) {
        auto* page = dynamic_cast<Menu*>(renderer->getMenu(id));
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(page->getButtons().size(), id == 1 ? 1u : 0u) << id;
    }
    // A second run keeps the pages it made.
    MenuPage* pause = renderer->getMenu(1);
    FontsUploadCompleteEvent(renderer.get(), 1024, 768, nullptr).execute();
    EXPECT_EQ(renderer->getMenu(1), pause);
    // Still one button, so the second reading has not added another copy of it.
    EXPECT_EQ(dynamic_cast<Menu*>(pause)->getButtons().size(), 1u);
}

// The demo's four pages with the demo's configuration: every element is
// made (none lacks its value), and the options page takes the pause page's
// colours.
TEST_F(MenuFileTest, TheDemoPagesReadWhole)
{
    ConfigValues& config = ConfigValues::getInstance();
    std::string error;
    ASSERT_TRUE(config.load(std::string(NIMBRELS_SOURCE_DIR) + "/data/config.xml", &error)) << error;
    // Expected counts for each file, listed in the reading order that the colours depend on.
    struct Page {
        const char* file;
        size_t buttons, labels, images;
    } pages[] = {
        {"pauseMenu.xml", 4, 1, 1},
        {"optionsMenu.xml", 8, 1, 1},
        {"creditsMenu.xml", 1, 5, 1},
        {"mainMenu.xml", 4, 1, 1},
    };
    // Made outside the loop, so that the colours of one page can reach the next.
    XMLImporterMenu reader;
    prepare(reader, 1280, 720);
    // Keeps the pages alive for the checks after the loop. The name hides the fixture's read()
    // inside this test.
    std::vector<std::unique_ptr<Menu>> read;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.file);
        read.push_back(std::make_unique<Menu>(renderer.get()));
        reader.setMenu(read.back().get());
        ASSERT_TRUE(reader.parseFile(std::string(NIMBRELS_SOURCE_DIR) + "/data/menu/" + p.file));
        EXPECT_EQ(read.back()->getButtons().size(), p.buttons);
        EXPECT_EQ(read.back()->getLabels().size(), p.labels);
        EXPECT_EQ(read.back()->getImages().size(), p.images);
        // A button whose action name is unknown would still be counted above, so the action is
        // checked too.
        for (const auto& button : read.back()->getButtons())
            EXPECT_NE(button->getAction(), nullptr) << button->getText();
    }
    auto colour = [&](size_t page) {
        return dynamic_cast<LabelFont*>(read[page]->getLabels()[0].get())->getFont()->getColour();
    };
    EXPECT_EQ(colour(1), colour(0));
    EXPECT_EQ(colour(0), 0xFFE6E6DCu);
    auto* resolution = dynamic_cast<DoubleRadio*>(read[1]->getButtons()[6].get());
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->valueText(), " < 1280X720 >");
    config.clear(); // never saved over the source tree
}

} // namespace

TEST_F(MenuFileTest, APictureThatIsMissingOrNotListedIsReported)
{
    // Only the second picture gets a file, so each takes its own path: one is missing, the other
    // present but not listed.
    std::filesystem::create_directories("data/materials/additional textures");
    std::ofstream("data/materials/additional textures/aqui.dds") << "dds";
    // Starts before the page is read, because the messages come from the reading.
    platform::LogCapture trace;
    read(R"(<img name=".\data\materials\additional textures\nada.dds"/>)"
         R"(<img name=".\data\materials\additional textures\aqui.dds"/>)");
    // The paths are reported as the page writes them, backslashes included.
    EXPECT_TRUE(trace.contains(".\\data\\menu\\test.xml: img names .\\data\\materials\\additional textures\\nada.dds, "
                               "which is missing"));
    EXPECT_TRUE(trace.contains(".\\data\\menu\\test.xml: the picture .\\data\\materials\\additional textures\\aqui.dds "
                               "is not in the extra-texture list"));
    // One message for each picture: the missing one is not reported again as unlisted.
    EXPECT_EQ(trace.count("nada.dds"), 1u);
    EXPECT_EQ(trace.count("aqui.dds"), 1u);
}
