#pragma once
// The start-up choice of the display size: the configured size when a mode
// of exactly that size exists, else the desktop size, else 800 x 600.

#include <cstdint>
#include <functional>

struct DisplaySize {
    uint32_t width;
    uint32_t height;
};

constexpr DisplaySize kFallbackDisplaySize{800, 600};

// `mode(i, w, h)` gives mode number i and is false past the last mode;
// `desktop(w, h)` gives the current desktop mode.
DisplaySize chooseDisplaySize(uint32_t width, uint32_t height, const std::function<bool(int, int&, int&)>& mode,
                              const std::function<bool(int&, int&)>& desktop);

// Over the first display of the platform.
DisplaySize chooseDisplaySize(uint32_t width, uint32_t height);

// The number of attached monitors; -1 when they cannot be counted.
int countMonitors();
