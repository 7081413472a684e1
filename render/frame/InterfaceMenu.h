#pragma once
// A menu page as the renderer sees it: it draws the current page in the
// frame's last pass and runs its input handling once per step. The pages
// (render/menu) are registered with the renderer by id and owned by it.
// Main thread only.

class ContextRender;

class InterfaceMenu {
public:
    virtual ~InterfaceMenu() = default;
    virtual void draw(ContextRender* context) = 0;
    virtual void handleInput() = 0;
};
