#pragma once
// A slider: a button that shows an integer of the configuration (0 to 10)
// that its action steps while it is selected. SplineButtonFont draws the
// caption with " < n >" in the right half. Main thread only.

#include "render/device/Font.h"
#include "render/menu/Button.h"

#include <memory>

class SplineButton : public Button {
public:
    // `value`: the configuration value's integer, not owned.
    SplineButton(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text, int* value)
        : Button(std::move(action), x, y, width, height, std::move(text), kButtonKindSlider), value(value)
    {
    }
    int getValue() const { return value ? *value : 0; }

protected:
    int* value;
};

class SplineButtonFont : public SplineButton {
public:
    SplineButtonFont(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text, int* value,
                     std::unique_ptr<Font> font, std::unique_ptr<Font> selectedFont)
        : SplineButton(std::move(action), x, y, width, height, std::move(text), value),
          font(std::move(font)),
          selectedFont(std::move(selectedFont))
    {
    }

    void draw() override;

private:
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> selectedFont;
};
