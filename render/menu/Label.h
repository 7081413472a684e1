#pragma once
// Text on a menu page that cannot be selected. Owned by its page. Main
// thread only.

#include <string>

class Label {
public:
    Label(int x, int y, int width, int height, std::string text)
        : x(x), y(y), width(width), height(height), text(std::move(text))
    {
    }
    virtual ~Label() = default;
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    virtual void draw() = 0;
    const std::string& getText() const { return text; }

protected:
    int x, y;          // top-left corner, window pixels
    int width, height; // pixels
    std::string text;
};
