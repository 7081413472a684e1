/*
 * Settles on a width and height by trying one source after another, with the platform calls
 * wrapped in lambdas so that the choice itself depends on two callbacks alone.
 */
#include "app/DisplaySize.h"

#include "platform/window/Video.h"

DisplaySize chooseDisplaySize(uint32_t width, uint32_t height, const std::function<bool(int, int&, int&)>& mode,
                              const std::function<bool(int&, int&)>& desktop)
{
    int w = 0, h = 0;
    // A negative size is refused before the cast, since -1 would turn into 4294967295. Asking for
    // 1024 x 768 among 800 x 600 and 1920 x 1080 finds no match, so a 1920 x 1080 desktop is
    // returned.
    for (int i = 0; mode(i, w, h); ++i)
        if (w >= 0 && h >= 0 && static_cast<uint32_t>(w) == width && static_cast<uint32_t>(h) == height)
            return {width, height};
    if (desktop(w, h) && w > 0 && h > 0)
        return {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    return kFallbackDisplaySize;
}

DisplaySize chooseDisplaySize(uint32_t width, uint32_t height)
{
    return chooseDisplaySize(
        width, height,
        [](int i, int& w, int& h) {
            platform::DisplayMode m;
            if (!platform::displayMode(i, m))
                return false;
            w = m.width;
            h = m.height;
            return true;
        },
        [](int& w, int& h) {
            platform::DisplayMode m;
            if (!platform::desktopMode(m))
                return false;
            w = m.width;
            h = m.height;
            return true;
        });
}

int countMonitors() { return platform::countDisplays(); }
