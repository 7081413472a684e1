#pragma once
// A text label drawn with one font, its shadow and, with `border`, three
// more dark copies around it that outline it. Owns its font. Main thread
// only.

#include "render/device/Font.h"
#include "render/menu/Label.h"

#include <memory>

class LabelFont : public Label {
public:
    LabelFont(int x, int y, int width, int height, std::string text, std::unique_ptr<Font> font, bool border)
        : Label(x, y, width, height, std::move(text)), font(std::move(font)), border(border)
    {
    }

    void draw() override;
    Font* getFont() const { return font.get(); }
    bool hasBorder() const { return border; }

private:
    std::unique_ptr<Font> font;
    bool border;
};
