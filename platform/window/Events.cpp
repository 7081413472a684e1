#include "platform/window/Events.h"

#include "platform/window/Video.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace platform {
namespace {

volatile std::sig_atomic_t gQuitSignal = 0;
bool gQuitDelivered = false;

// Monotonic milliseconds of the first quit signal, and how long repeats of it
// are taken for the same request. Read and written by the handler.
std::atomic<long long> gFirstSignalMs{0};
std::atomic<long long> gRepeatGraceMs{kQuitRepeatGraceMs};
static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler needs lock-free stamps");

constexpr int kExitInterrupted = 130; // the shell's status for an end by SIGINT

long long monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts); // async-signal-safe
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The first signal asks for the orderly quit. A shell, `timeout` or a
// service manager often sends the same signal to the process and to its
// group at once, so repeats within the grace period are that same request;
// one after it means the shut-down is stuck, and ends the process at once,
// without saving.
extern "C" void onQuitSignal(int)
{
    const long long now = monotonicMs();
    if (!gQuitSignal) {
        gFirstSignalMs.store(now);
        gQuitSignal = 1;
        return;
    }
    if (now - gFirstSignalMs.load() < gRepeatGraceMs.load())
        return;
    _exit(kExitInterrupted);
}

static_assert(sizeof(SDL_Event) <= sizeof(Event::native), "native event buffer too small");

} // namespace

bool quitSignalled() { return gQuitSignal != 0; }

void SystemEventSource::installSignalHandlers(uint32_t repeatGraceMs)
{
    gRepeatGraceMs.store(repeatGraceMs);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onQuitSignal;
    // One handler at a time: SIGINT and SIGTERM arriving together are taken
    // one after the other.
    sigemptyset(&sa.sa_mask);
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sa.sa_flags = 0;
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
    case SDL_QUIT: out.type = EventType::Quit; break;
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
    default: out.type = EventType::Other; break;
    }
    return true;
}

} // namespace platform
