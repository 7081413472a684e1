#pragma once
// A selectable element of a menu page: a rectangle in window pixels, a
// caption, the selected flag the page's selection sets, and the action it
// runs when confirmed. Owned by its page. Main thread only.

#include "render/menu/Action.h"

#include <memory>
#include <string>

// Button kinds; the page's input confirms check boxes with the side keys too.
constexpr int kButtonKindText = 1;
constexpr int kButtonKindCheckBox = 2;
constexpr int kButtonKindDoubleRadio = 3;
constexpr int kButtonKindSlider = 4;

class Button {
public:
    // `action` may be null: the button then does nothing when confirmed.
    Button(std::unique_ptr<Action> action, int x, int y, int width, int height, std::string text, int kind)
        : action(std::move(action)), x(x), y(y), width(width), height(height), text(std::move(text)), kind(kind)
    {
    }
    virtual ~Button() = default;
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    virtual void draw() = 0;
    virtual void execute()
    {
        if (action)
            action->execute();
    }

    int getKind() const { return kind; }
    Action* getAction() const { return action.get(); }
    void setSelected(bool on) { selected = on; }
    bool isSelected() const { return selected; }
    const std::string& getText() const { return text; }
    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

protected:
    bool selected = false;
    std::unique_ptr<Action> action;
    int x, y;          // top-left corner, window pixels
    int width, height; // pixels
    std::string text;
    int kind;
};
