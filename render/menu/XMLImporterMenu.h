#pragma once
// The reader of the menu files: each element becomes one element of the
// page being filled (text button, check box, slider, two-value selector,
// label, corner picture) with its fonts, its rectangle in window pixels and
// its action. One reader fills all four pages, so the page colours of a
// "menu" element carry over to the files read after it. Made and used on
// the main thread only, once the game's fonts are installed.

#include "engine/xml/XMLImporter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ActionDoubleRadio;
class ContextRender;
class DoubleRadioFont;
class Font;
class InterfaceMenu;

class XMLImporterMenu : public XMLImporter {
public:
    static constexpr int kFontWeight = 400;
    static constexpr double kReferenceHeight = 768.0; // window height the font sizes are written for, pixels

    // Makes a font's device object (by default on the context).
    using FontMaker = std::function<void(Font& font)>;

    XMLImporterMenu();
    ~XMLImporterMenu() override;

    void setMenu(InterfaceMenu* page) { menu = page; }
    // The window's client size, pixels.
    void setWindow(uint32_t width, uint32_t height)
    {
        windowWidth = width;
        windowHeight = height;
    }
    void setContext(ContextRender* renderContext) { context = renderContext; }
    // Tests: fonts get their device objects here instead.
    void setFontMaker(FontMaker maker) { fontMaker = std::move(maker); }

private:
    struct Colour {
        int red = 0, green = 0, blue = 0, alpha = 0;
        uint32_t argb() const;
    };
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };

    void menuStart(std::string_view element, const XMLAttributes& attributes);
    void buttonFontStart(std::string_view element, const XMLAttributes& attributes);
    void checkboxFontStart(std::string_view element, const XMLAttributes& attributes);
    void doubleRadioFontStart(std::string_view element, const XMLAttributes& attributes);
    void doubleRadioFontEnd(std::string_view element);
    void valStart(std::string_view element, const XMLAttributes& attributes);
    void splineFontStart(std::string_view element, const XMLAttributes& attributes);
    void labelStart(std::string_view element, const XMLAttributes& attributes);
    void imgStart(std::string_view element, const XMLAttributes& attributes);

    std::unique_ptr<Font> makeNormalFont(const XMLAttributes& attributes);
    std::unique_ptr<Font> makeSelectedFont(const XMLAttributes& attributes);
    std::unique_ptr<Font> makeFont(const XMLAttributes& attributes, uint32_t argb);
    Rect rectangle(const XMLAttributes& attributes) const;

    InterfaceMenu* menu = nullptr; // the page being filled, not owned
    uint32_t windowWidth = 0;      // pixels
    uint32_t windowHeight = 0;
    ContextRender* context = nullptr; // not owned
    FontMaker fontMaker;
    ActionDoubleRadio* currentRadio = nullptr;     // the open selector's action, owned by its element
    std::unique_ptr<DoubleRadioFont> pendingRadio; // added to the page at its end tag, once it has choices
    Colour colour;                                 // the page's text colour
    Colour selectedColour;                         // the page's selected-text colour
};
