/*
 * Hands the stored size, title and full-screen flag to the native window; the rectangle it reports
 * is the requested size with its corner at 0,0, not one read back.
 */
#include "app/Window.h"

Window::Window(uint32_t width, uint32_t height) : width_(width), height_(height) { }

bool Window::create(std::string* error)
{
    return native_.create(kWindowTitle, static_cast<int>(width_), static_cast<int>(height_), isFullScreen(), error);
}

void Window::show() { native_.show(); }

void Window::getRect(int& left, int& top, int& right, int& bottom) const
{
    left = 0;
    top = 0;
    right = static_cast<int>(width_);
    bottom = static_cast<int>(height_);
}

int Window::aspectRatioClass(uint32_t width, uint32_t height)
{
    // Bands in 32-bit float, edges included.
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio >= 1.32f && ratio <= 1.34f)
        return 0;
    if (ratio >= 1.76f && ratio <= 1.78f)
        return 1;
    if (ratio >= 1.59f && ratio <= 1.61f)
        return 2;
    // 1280x1024 (1.25) ends here, and so does a zero height, whose infinity or NaN fails each
    // band.
    return 0;
}
