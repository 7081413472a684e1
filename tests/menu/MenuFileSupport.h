/*
 * Lets a menu test write a page as XML, read it with the importer and inspect the text it draws. A
 * reader that has been through prepare gives its fonts recording device fonts, which append to the
 * fixture's one `draws` list in call order. SetUp has to run first, since it makes the folder the
 * pages are written to and the configuration values the elements look up. The list is not cleared
 * here, so a test that draws several pages clears it itself.
 */
#pragma once
// Menu pages read from fixture files, with fonts that record their draws
// instead of drawing, and the configuration values the options page binds.

#include "render/device/Font.h"
#include "render/menu/ButtonFont.h"
#include "render/menu/Menu.h"
#include "render/menu/XMLImporterMenu.h"
#include "tests/menu/MenuTestSupport.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace menutest {

struct TextDraw {
    std::string font; // face and height, "face/height"
    std::string text;
    TextRect rect;
    int format = 0;
    uint32_t colour = 0;
};

// Holds only a reference to the log, so the vector must outlive the fonts that write to it.
class RecordingFont : public DeviceFont {
public:
    RecordingFont(std::vector<TextDraw>& log, std::string name) : log_(log), name_(std::move(name)) { }
    void drawText(std::string_view text, const TextRect& rect, int format, uint32_t argb) override
    {
        log_.push_back({name_, std::string(text), rect, format, argb});
    }

private:
    std::vector<TextDraw>& log_;
    std::string name_;
};

class MenuFileTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        folder = std::make_unique<testsupport::TempFolder>("menufile", true);
        std::filesystem::create_directories("data/menu");
        ConfigValues& config = ConfigValues::getInstance();
        // The types matter: check boxes need a bool, sliders and selectors an int. The tests also
        // count on these starting values.
        config.setValue("input", "useGamePad", std::make_unique<Value>(false));
        config.setValue("input", "mouseYAxisInvert", std::make_unique<Value>(false));
        config.setValue("player", "arrowInvert", std::make_unique<Value>(false));
        config.setValue("render", "fxaa", std::make_unique<Value>(true));
        config.setValue("system", "width", std::make_unique<Value>(1024));
        config.setValue("system", "height", std::make_unique<Value>(768));
        config.setValue("system", "volume", std::make_unique<Value>(5));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(7));
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        folder.reset();
    }

    void prepare(XMLImporterMenu& reader, uint32_t width, uint32_t height)
    {
        reader.setWindow(width, height);
        // The name joins face and height, for example "arial/36" for a text without font
        // attributes on a window 768 high.
        reader.setFontMaker([this](Font& font) {
            font.setDeviceFont(
                std::make_unique<RecordingFont>(draws, font.getFace() + "/" + std::to_string(font.getHeight())));
        });
    }

    static void write(const std::string& path, const std::string& body)
    {
        std::ofstream(path) << "<page>\n" << body << "\n</page>\n";
    }

    // A page read from `body` (the elements inside the root) on a window of
    // that size.
    std::unique_ptr<Menu> read(const std::string& body, uint32_t width = 1024, uint32_t height = 768)
    {
        write("data/menu/test.xml", body);
        auto page = std::make_unique<Menu>(renderer.get());
        XMLImporterMenu reader;
        prepare(reader, width, height);
        reader.setMenu(page.get());
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(reader.parseFile(".\\data\\menu\\test.xml"));
        return page;
    }

    std::unique_ptr<testsupport::TempFolder> folder;
    std::vector<TextDraw> draws;
};

} // namespace menutest
