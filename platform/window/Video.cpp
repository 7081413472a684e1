#include "platform/window/Video.h"

#include <SDL.h>

namespace platform {
namespace {
bool gStarted = false;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
} // namespace

bool initVideo(std::string* error)
{
    if (gStarted)
        return true;
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        // A machine without pads or joystick support still runs the game.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            if (error)
                *error = SDL_GetError();
            return false;
        }
    }
    // Keep the GL driver loaded for the life of the process: unloading it
    // with the last window would make every later context reload it, and
    // the sanitizers could no longer name the driver's own allocations.
    SDL_GL_LoadLibrary(nullptr);
    gStarted = true;
    return true;
}

void shutdownVideo()
{
    if (!gStarted)
        return;
    // The GL driver stays loaded until the process ends (see initVideo): a
    // driver unloaded before the exit leaves its own allocations nameless
    // to the leak check, which then reports them as ours.
    SDL_QuitSubSystem(kSubsystems);
    gStarted = false;
}

bool videoStarted() { return gStarted; }

int countDisplays()
{
    if (!gStarted && !initVideo())
        return -1;
    int n = SDL_GetNumVideoDisplays();
    return n < 0 ? -1 : n;
}

bool displayMode(int index, DisplayMode& out)
{
    SDL_DisplayMode mode;
    if (!gStarted || index < 0 || index >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, index, &mode) != 0)
        return false;
    out.width = mode.w;
    out.height = mode.h;
    return true;
}

bool desktopMode(DisplayMode& out)
{
    SDL_DisplayMode mode;
    if (!gStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    out.width = mode.w;
    out.height = mode.h;
    return true;
}

} // namespace platform
