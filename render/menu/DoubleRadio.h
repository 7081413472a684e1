#pragma once
// A two-value selector (the screen resolution): a button that shows its
// action's current choice, a pair of numbers written as text, which the
// action moves with the side keys. DoubleRadioFont draws the caption with
// " < firstXsecond >" in the right half. Main thread only.

#include "render/device/Font.h"
#include "render/menu/Button.h"

#include <memory>
#include <string>

class DoubleRadio : public Button {
public:
    // `first`, `second`: the action's pointers to its current choice's two
    // strings, so the element always shows the current choice.
    DoubleRadio(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text,
                const std::string* const* first, const std::string* const* second)
        : Button(std::move(action), x, y, width, height, std::move(text), kButtonKindDoubleRadio),
          first(first),
          second(second)
    {
    }
    // " < firstXsecond >", or empty before the action has a choice.
    std::string valueText() const;

protected:
    const std::string* const* first;
    const std::string* const* second;
};

class DoubleRadioFont : public DoubleRadio {
public:
    DoubleRadioFont(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text,
                    const std::string* const* first, const std::string* const* second, std::unique_ptr<Font> font,
                    std::unique_ptr<Font> selectedFont)
        : DoubleRadio(std::move(action), x, y, width, height, std::move(text), first, second),
          font(std::move(font)),
          selectedFont(std::move(selectedFont))
    {
    }

    void draw() override;

private:
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> selectedFont;
};
