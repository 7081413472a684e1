#pragma once
// Displays and their modes. initVideo() starts the video, event and game
// controller services once per process (headless under
// SDL_VIDEODRIVER=offscreen); shutdownVideo() ends them. Main thread only.

#include <string>

namespace platform {

bool initVideo(std::string* error = nullptr);
void shutdownVideo();
bool videoStarted();

// The number of attached displays; -1 when they cannot be enumerated.
int countDisplays();

struct DisplayMode {
    int width = 0;
    int height = 0;
};

// Mode number `index` of the first display; false past the last mode.
bool displayMode(int index, DisplayMode& out);
// The first display's current desktop mode.
bool desktopMode(DisplayMode& out);

} // namespace platform
