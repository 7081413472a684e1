#pragma once
// The game's one native window: borderless full screen at a chosen size,
// able to carry an OpenGL 4.5 core context (made by the GPU layer). Owned by
// the application shell. Main thread only.

#include <string>

namespace platform {

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates the window hidden; show() maps it.
    bool create(const std::string& title, int width, int height, bool fullscreen, std::string* error = nullptr);
    void show();
    void destroy();

    bool isOpen() const { return handle_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The SDL window, for platform code only (the GPU layer).
    void* nativeHandle() const { return handle_; }

private:
    void* handle_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
