#pragma once
// The application: owns the rendering context and the main window, and
// keeps the menu-mode flag that the menu manager writes and the step reads.
// Game is its one concrete subclass. Main thread only.

#include "render/menu/MenuMode.h"

#include <memory>
#include <string>

class ContextRender;
class Window;

class App : public MenuMode {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Keeps the window, opens the graphics device on it and hands the window
    // to the input devices. False (with the reason) when no device opens.
    virtual bool init(std::unique_ptr<Window> window, std::string* error);
    virtual void run() = 0;
    virtual void render() = 0;
    virtual void update(float dt) = 0;
    void requestQuit() override = 0;

    bool isMenuMode() const override { return menuMode_; }
    void setMenuMode(bool on) override { menuMode_ = on; }
    Window* getWindow() const { return window_.get(); }
    ContextRender* getContext() const { return context_.get(); }

protected:
    std::unique_ptr<ContextRender> context_;
    std::unique_ptr<Window> window_;
    bool menuMode_ = false;
};
