#pragma once
// A check box: a button that shows and toggles a boolean of the
// configuration (its action does the toggling). CheckBoxFont draws the
// caption with "ON" or "OFF" in the right half. Main thread only.

#include "render/device/Font.h"
#include "render/menu/Button.h"

#include <memory>

class CheckBox : public Button {
public:
    // `value`: the configuration value's boolean, not owned.
    CheckBox(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text, bool* value)
        : Button(std::move(action), x, y, width, height, std::move(text), kButtonKindCheckBox), value(value)
    {
    }
    bool getValue() const { return value && *value; }

protected:
    bool* value;
};

class CheckBoxFont : public CheckBox {
public:
    CheckBoxFont(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text, bool* value,
                 std::unique_ptr<Font> font, std::unique_ptr<Font> selectedFont)
        : CheckBox(std::move(action), x, y, width, height, std::move(text), value),
          font(std::move(font)),
          selectedFont(std::move(selectedFont))
    {
    }

    void draw() override;

private:
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> selectedFont;
};
