#pragma once
// A menu page as the renderer sees it: the renderer owns the pages by id,
// runs the current one's input handling once per frame and draws it over
// the finished frame. The menus (InterfaceMenu) implement it. Main thread
// only.

class ContextRender;

class MenuPage {
public:
    virtual ~MenuPage() = default;
    virtual void draw(ContextRender* context) = 0;
    virtual void handleInput() = 0;
};
