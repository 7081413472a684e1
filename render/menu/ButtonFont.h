#pragma once
// A text button: its caption drawn with the selected font while selected,
// else with the normal one. Owns both fonts. Main thread only.

#include "render/device/Font.h"
#include "render/menu/Button.h"

#include <memory>

class ButtonFont : public Button {
public:
    ButtonFont(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text,
               std::unique_ptr<Font> font, std::unique_ptr<Font> selectedFont)
        : Button(std::move(action), x, y, width, height, std::move(text), kButtonKindText),
          font(std::move(font)),
          selectedFont(std::move(selectedFont))
    {
    }

    void draw() override;

    Font* getFont() const { return font.get(); }
    Font* getSelectedFont() const { return selectedFont.get(); }

private:
    std::unique_ptr<Font> font;
    std::unique_ptr<Font> selectedFont;
};
