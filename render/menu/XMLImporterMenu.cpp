/*
 * Builds menu pages from XML through handlers that the constructor registers by element name. A
 * "menu" element sets the page colours, which later text elements use unless they bring their own;
 * the handlers then make fonts, rectangle and action and give the finished element to the page.
 * The two-value selector takes three steps: its start tag parks it in pendingRadio, "val" elements
 * add choices through currentRadio, and its end tag adds or drops it. The page, window size and
 * context have to be set before parsing, because the handlers read them as each element arrives.
 */
#include "render/menu/XMLImporterMenu.h"

#include "engine/config/ConfigValues.h"
#include "engine/xml/NumberText.h"
#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Shader.h"
#include "render/device/Font.h"
#include "render/menu/ButtonFont.h"
#include "render/menu/CheckBox.h"
#include "render/menu/ConfigActions.h"
#include "render/menu/DoubleRadio.h"
#include "render/menu/ImageMenu.h"
#include "render/menu/InterfaceMenu.h"
#include "render/menu/LabelFont.h"
#include "render/menu/MenuActions.h"
#include "render/menu/SplineButton.h"
#include "resources/LoadManager.h"
#include "resources/MissingFile.h"

#include <cmath>

namespace {

constexpr const char* kPictureShader = "lastPass";
constexpr const char* kPictureTechnique = "basicTechnique";

std::string text(const XMLAttributes& attributes, std::string_view name, std::string_view fallback = "")
{
    return getAttributeString(attributes, name, fallback);
}

// The configuration value of (section, key) when it holds the type; a
// missing value or one of another type skips the element that names it.
Value* configValue(const XMLAttributes& attributes, std::string_view sectionName, std::string_view keyName,
                   Value::Type type, std::string_view element)
{
    // The two name parameters are attribute names, not the section and key themselves; this lets a
    // selector look up "categoryConfig0" and "categoryConfig1" through the same function.
    const std::string section = text(attributes, sectionName);
    const std::string key = text(attributes, keyName);
    Value* value = ConfigValues::getInstance().getValue(section, key);
    if (!value) {
        debugLog("menu: %s skipped, no configuration value %s/%s", std::string(element).c_str(), section.c_str(),
                 key.c_str());
        return nullptr;
    }
    // Callers take the bool or int payload pointer straight from the result, so the type has to be
    // settled here.
    if (value->getType() != type) {
        debugLog("menu: %s skipped, %s/%s is %s, not %s", std::string(element).c_str(), section.c_str(), key.c_str(),
                 value->getTypeName(), Value::typeName(type));
        return nullptr;
    }
    return value;
}

// The name picks the action's class; an empty or unknown name still gives a working plain
// ActionCheckBox on the same value.
std::unique_ptr<ActionCheckBox> makeCheckBoxAction(const std::string& name, bool* value)
{
    if (name == "gamePad")
        return std::make_unique<ActionGamePad>(value);
    if (name == "mouseYAxisInvert")
        return std::make_unique<ActionInvertMouseY>(value);
    if (name == "invertVerticalGlidding")
        return std::make_unique<ActionInvertVerticalGlidding>(value);
    if (name == "fxaa")
        return std::make_unique<ActionFXAA>(value);
    return std::make_unique<ActionCheckBox>(value);
}

} // namespace

// Packs the components with alpha in the top byte: alpha 255, red 41, green 44, blue 40 give
// 0xFF292C28. Only the low eight bits of each count, so 256 becomes 0 and -1 becomes 255. The cast
// to unsigned comes before the shifts, which keeps alpha out of a signed int's sign bit.
uint32_t XMLImporterMenu::Colour::argb() const
{
    auto byte = [](int v) { return static_cast<uint32_t>(v) & 0xFFu; };
    return (byte(alpha) << 24) | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

XMLImporterMenu::XMLImporterMenu()
{
    registerElement("menu", &XMLImporterMenu::menuStart);
    registerElement("buttonFont", &XMLImporterMenu::buttonFontStart);
    registerElement("checkboxFont", &XMLImporterMenu::checkboxFontStart);
    // The one element with an end handler, since it can be judged only after its "val" children
    // are read.
    registerElement("doubleRadioFont", &XMLImporterMenu::doubleRadioFontStart, &XMLImporterMenu::doubleRadioFontEnd);
    registerElement("val", &XMLImporterMenu::valStart);
    registerElement("splineFont", &XMLImporterMenu::splineFontStart);
    registerElement("label", &XMLImporterMenu::labelStart);
    registerElement("img", &XMLImporterMenu::imgStart);
    // The context is read when a font is made, not now, so setContext may follow construction.
    // Without a context the font object exists but create is not called on it.
    fontMaker = [this](Font& font) {
        if (context)
            font.create(*context);
    };
}

// Defined here because the header only declares DoubleRadioFont, and destroying pendingRadio needs
// the complete type.
XMLImporterMenu::~XMLImporterMenu() = default;

void XMLImporterMenu::menuStart(std::string_view, const XMLAttributes& a)
{
    // Both colours are replaced whole: an attribute left out becomes 0 and does not keep the
    // previous page's component.
    colour = {getAttributeInt(a, "red", 0), getAttributeInt(a, "green", 0), getAttributeInt(a, "blue", 0),
              getAttributeInt(a, "alpha", 0)};
    selectedColour = {getAttributeInt(a, "SelectedRed", 0), getAttributeInt(a, "SelectedGreen", 0),
                      getAttributeInt(a, "SelectedBlue", 0), getAttributeInt(a, "SelectedAlpha", 0)};
}

std::unique_ptr<Font> XMLImporterMenu::makeFont(const XMLAttributes& a, uint32_t argb)
{
    const double scale = static_cast<double>(windowHeight) / kReferenceHeight;
    // Sizes scale with the window height and are cut to whole pixels: size 36 in a 1080-pixel
    // window is 36 * 1080 / 768 = 50.6, so 50.
    const int height = static_cast<int>(getAttributeInt(a, "sizeFont", 36) * scale);
    auto font = std::make_unique<Font>(argb, height, text(a, "type", "arial"), kFontWeight,
                                       getAttributeAlignment(a, "format"), getAttributeBool(a, "italic", false));
    // setFontMaker accepts an empty function, and calling one would throw.
    if (fontMaker)
        fontMaker(*font);
    return font;
}

std::unique_ptr<Font> XMLImporterMenu::makeNormalFont(const XMLAttributes& a)
{
    Colour own = colour;
    // "red" alone decides whether the element has its own colour. The other components then come
    // from the element too, with 0 for a missing one: only red="255" gives 0x00FF0000, not the
    // page's green, blue and alpha.
    if (a.has("red"))
        own = {getAttributeInt(a, "red", 0), getAttributeInt(a, "green", 0), getAttributeInt(a, "blue", 0),
               getAttributeInt(a, "alpha", 0)};
    return makeFont(a, own.argb());
}

// The menu files spell these "Selcted".
std::unique_ptr<Font> XMLImporterMenu::makeSelectedFont(const XMLAttributes& a)
{
    Colour own = selectedColour;
    // "SelctedRed" is the switch here, as "red" is for the normal font. The page-wide colours in
    // menuStart are read under the spelling "Selected", so the two sets of names are not
    // interchangeable.
    if (a.has("SelctedRed"))
        own = {getAttributeInt(a, "SelctedRed", 0), getAttributeInt(a, "SelctedGreen", 0),
               getAttributeInt(a, "SelctedBlue", 0), getAttributeInt(a, "SelctedAlpha", 0)};
    return makeFont(a, own.argb());
}

// The attributes are fractions of the window, and x and y name the element's centre; the result
// holds the top left corner. In a 1024 by 768 window, x 0.5 and width 0.25 give a width of 256 and
// a left edge of 512 - 128 = 384.
XMLImporterMenu::Rect XMLImporterMenu::rectangle(const XMLAttributes& a) const
{
    const float W = static_cast<float>(windowWidth), H = static_cast<float>(windowHeight);
    Rect r;
    r.width = static_cast<int>(getAttributeFloat(a, "width", 0.0f) * W);
    r.height = static_cast<int>(getAttributeFloat(a, "height", 0.0f) * H);
    r.x = static_cast<int>(getAttributeFloat(a, "x", 0.0f) * W) - static_cast<int>(std::floor(r.width / 2.0));
    r.y = static_cast<int>(getAttributeFloat(a, "y", 0.0f) * H) - static_cast<int>(std::floor(r.height / 2.0));
    return r;
}

void XMLImporterMenu::buttonFontStart(std::string_view, const XMLAttributes& a)
{
    if (!menu)
        return;
    const std::string name = text(a, "action");
    // Stays empty for a name that matches none below; the button is added all the same. A "goTo"
    // without "where" leads to page 1, the pause page.
    std::unique_ptr<Action> action;
    if (name == "return")
        action = std::make_unique<ActionReturn>();
    else if (name == "exit")
        action = std::make_unique<ActionExit>();
    else if (name == "goTo")
        action = std::make_unique<ActionGoTo>(getAttributeBool(a, "reset", false), getAttributeInt(a, "where", 1));
    else if (name == "newGame")
        action = std::make_unique<ActionNewGame>();
    auto font = makeNormalFont(a);
    auto selected = makeSelectedFont(a);
    const Rect r = rectangle(a);
    menu->addButton(std::make_unique<ButtonFont>(std::move(action), r.x, r.y, r.width, r.height,
                                                 text(a, "label", "ERROR"), std::move(font), std::move(selected)));
}

void XMLImporterMenu::checkboxFontStart(std::string_view element, const XMLAttributes& a)
{
    if (!menu)
        return;
    Value* value = configValue(a, "categoryConfig", "keyConfig", Value::kBool, element);
    if (!value)
        return;
    // The action and the check box receive the same pointer into the configuration, so the Value
    // has to outlive the page.
    auto action = makeCheckBoxAction(text(a, "action"), value->boolPayload());
    auto font = makeNormalFont(a);
    auto selected = makeSelectedFont(a);
    const Rect r = rectangle(a);
    menu->addButton(std::make_unique<CheckBoxFont>(std::move(action), r.x, r.y, r.width, r.height,
                                                   text(a, "label", "ERROR"), value->boolPayload(), std::move(font),
                                                   std::move(selected)));
}

void XMLImporterMenu::splineFontStart(std::string_view element, const XMLAttributes& a)
{
    if (!menu)
        return;
    const std::string name = text(a, "action");
    // Unlike a check box, a slider with an unknown action is dropped, without a log line. Past
    // this test the else branch below can only mean "volumeGeneric".
    if (name != "volumeEffects" && name != "volumeGeneric")
        return;
    Value* value = configValue(a, "categoryConfig", "keyConfig", Value::kInt, element);
    if (!value)
        return;
    std::unique_ptr<ActionSplineButton> action;
    if (name == "volumeEffects")
        action = std::make_unique<ActionSplineButtonVolumneEffects>(value->intPayload());
    else
        action = std::make_unique<ActionSplineButtonVolumne>(value->intPayload());
    auto font = makeNormalFont(a);
    auto selected = makeSelectedFont(a);
    const Rect r = rectangle(a);
    // The button reads the integer through this pointer at each draw, so a step made by its action
    // shows without the button being told.
    menu->addButton(std::make_unique<SplineButtonFont>(std::move(action), r.x, r.y, r.width, r.height,
                                                       text(a, "label", "ERROR"), value->intPayload(), std::move(font),
                                                       std::move(selected)));
}

void XMLImporterMenu::doubleRadioFontStart(std::string_view element, const XMLAttributes& a)
{
    // Cleared before any early return, so that the "val" children of a skipped selector find no
    // open one and are ignored.
    currentRadio = nullptr;
    pendingRadio.reset();
    if (!menu)
        return;
    Value* first = configValue(a, "categoryConfig0", "keyConfig0", Value::kInt, element);
    // Looked up only if the first was found, so one bad selector logs one message.
    Value* second = first ? configValue(a, "categoryConfig1", "keyConfig1", Value::kInt, element) : nullptr;
    if (!first || !second)
        return;
    auto action = std::make_unique<ActionDoubleRadio>(first->intPayload(), second->intPayload());
    // Taken before the action moves into the element below. Moving the unique_ptr leaves the
    // object where it is, so the pointer holds as long as the element lives.
    currentRadio = action.get();
    // These are addresses of the action's current-text pointers, not of texts, because no choice
    // has been read yet. DoubleRadio::valueText follows both levels at each draw and gives an
    // empty text while either is null.
    const std::string* const* shownFirst = action->getCurrentFirst();
    const std::string* const* shownSecond = action->getCurrentSecond();
    auto font = makeNormalFont(a);
    auto selected = makeSelectedFont(a);
    const Rect r = rectangle(a);
    pendingRadio =
        std::make_unique<DoubleRadioFont>(std::move(action), r.x, r.y, r.width, r.height, text(a, "label", "ERROR"),
                                          shownFirst, shownSecond, std::move(font), std::move(selected));
}

void XMLImporterMenu::valStart(std::string_view, const XMLAttributes& a)
{
    if (!currentRadio) {
        debugLog("menu: a \"val\" outside a selector is ignored");
        return;
    }
    // A "val" without attributes therefore adds the choice 800 x 600.
    std::string first = text(a, "val0", "800");
    std::string second = text(a, "val1", "600");
    // The numbers serve only this test, and the choice keeps the text as written. "0" x "600" is
    // ignored.
    if (numtext::readInt(first) <= 0 || numtext::readInt(second) <= 0) {
        debugLog("menu: selector choice \"%s\" x \"%s\" is not two positive numbers; ignored", first.c_str(),
                 second.c_str());
        return;
    }
    currentRadio->addPair(std::move(first), std::move(second));
}

void XMLImporterMenu::doubleRadioFontEnd(std::string_view)
{
    if (currentRadio && pendingRadio) {
        if (currentRadio->getChoices().empty()) {
            debugLog("menu: a selector without choices is skipped");
        } else {
            // Runs once all pairs are in and before the page takes the element over.
            currentRadio->finish();
            menu->addButton(std::move(pendingRadio));
        }
    }
    // Forgotten even when the element went to the page, so that a stray "val" later cannot add to
    // a finished selector. The reset below destroys a selector that had no choices, together with
    // its action.
    currentRadio = nullptr;
    pendingRadio.reset();
}

void XMLImporterMenu::labelStart(std::string_view, const XMLAttributes& a)
{
    if (!menu)
        return;
    // A label cannot be selected, so it needs one font. Its border is on by default, which makes
    // LabelFont::draw lay down four shadow copies instead of one.
    auto font = makeNormalFont(a);
    const Rect r = rectangle(a);
    menu->addLabel(std::make_unique<LabelFont>(r.x, r.y, r.width, r.height, text(a, "label", "ERROR"), std::move(font),
                                               getAttributeBool(a, "border", true)));
}

void XMLImporterMenu::imgStart(std::string_view, const XMLAttributes& a)
{
    if (!menu)
        return;
    LoadManager& cache = LoadManager::getInstance();
    const std::string picture = text(a, "name", "ERROR");
    InterfaceTexture* texture = cache.findTexture(picture);
    // The page draws only what the extra-texture list loaded.
    if (!texture && checkNamedTexture(filePath(), "img", picture))
        debugLog("%s: the picture %s is not in the extra-texture list; it draws nothing", filePath().c_str(),
                 picture.c_str());
    // Stays null without a loaded shader or a context. The image is added even then, or without a
    // texture, and ImageMenu::draw returns early for either.
    InstanceShader* variant = nullptr;
    Shader* shader = cache.findShader(kPictureShader);
    if (shader && shader->isLoaded() && context)
        shader->getInstanceShader(context, variant, kPictureTechnique);
    // Position and size go in as the file's fractions, not through rectangle() as for the text
    // elements.
    menu->addImage(std::make_unique<ImageMenu>(getAttributeFloat(a, "x", 0.0f), getAttributeFloat(a, "y", 0.0f),
                                               getAttributeFloat(a, "width", 0.0f),
                                               getAttributeFloat(a, "height", 0.0f), texture, variant));
}
