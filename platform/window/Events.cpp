#include "platform/window/Events.h"

#include "platform/window/Video.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace platform {
namespace {

volatile std::sig_atomic_t gQuitSignal = 0;
bool gQuitDelivered = false;

extern "C" void onQuitSignal(int)
{
    gQuitSignal = 1;
}

static_assert(sizeof(SDL_Event) <= sizeof(Event::native), "native event buffer too small");

} // namespace

bool quitSignalled()
{
    return gQuitSignal != 0;
}

void SystemEventSource::installSignalHandlers()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND; // a second Ctrl+C ends a game stuck in its shut-down
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool SystemEventSource::poll(Event& out)
{
    out = Event();
    if (gQuitSignal && !gQuitDelivered) {
        gQuitDelivered = true;
        out.type = EventType::Quit;
        return true;
    }
    if (!videoStarted())
        return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    switch (e.type) {
    case SDL_QUIT:
        out.type = EventType::Quit;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.type = EventType::Quit; break;
        case SDL_WINDOWEVENT_MINIMIZED: out.type = EventType::Minimized; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.type = EventType::Restored; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = EventType::FocusGained; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = EventType::FocusLost; break;
        case SDL_WINDOWEVENT_EXPOSED: out.type = EventType::Exposed; break;
        default: out.type = EventType::Other; break;
        }
        break;
    case SDL_TEXTINPUT:
        out.type = EventType::Text;
        out.character = static_cast<uint8_t>(e.text.text[0]);
        break;
    case SDL_MOUSEWHEEL: {
        out.type = EventType::MouseWheel;
        int y = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        out.wheel = y;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        out.type = EventType::Input;
        std::memcpy(out.native, &e, sizeof e);
        break;
    default:
        out.type = EventType::Other;
        break;
    }
    return true;
}

} // namespace platform
