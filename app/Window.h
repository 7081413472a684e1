#pragma once
// The main window record: the native full-screen window with the chosen
// display size. Created once by the entry function, owned by App. Main
// thread only.

#include "platform/window/Window.h"

#include <cstdint>
#include <string>

constexpr const char* kWindowTitle = "NIMBRELS";

class Window {
public:
    Window(uint32_t width, uint32_t height);

    // Creates the native window; false (with the reason) when it cannot.
    bool create(std::string* error = nullptr);
    void show();
    // Nothing to unregister on this platform; the window goes with the record.
    void unregister() { }

    bool isFullScreen() const { return fullScreen_ != 0; }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }
    void getRect(int& left, int& top, int& right, int& bottom) const;
    // 0 for 4:3 (and anything unrecognised), 1 for 16:9, 2 for 16:10.
    int getAspectRatioClass() const { return aspectRatioClass(width_, height_); }
    static int aspectRatioClass(uint32_t width, uint32_t height);

    platform::Window& native() { return native_; }

private:
    platform::Window native_;
    uint8_t fullScreen_ = 1; // always set: the device opens full screen
    uint32_t width_;
    uint32_t height_;
};
