#pragma once
// Window events as the game shell sees them, one per poll. Events meant for
// the input devices (keys, mouse, pads) arrive as EventType::Input with the
// native event kept opaque in `native`, for platform/input to read; the shell
// hands them on untouched. Tests feed events through ScriptedEventSource.
// Main thread only.

#include <cstdint>
#include <deque>

namespace platform {

enum class EventType : uint8_t {
    None,
    Quit, // the window was closed or the process was asked to end
    Minimized,
    Restored, // restored, maximised or resized: no longer minimised
    FocusGained,
    FocusLost,
    Exposed,
    Text,       // `character` holds one byte of typed text
    MouseWheel, // `wheel` > 0 away from the user, < 0 towards
    Input,      // a key, mouse or pad event for the input layer
    Other,
};

struct Event {
    EventType type = EventType::None;
    int wheel = 0;
    uint8_t character = 0;
    alignas(8) unsigned char native[64] = {}; // the native event when type is Input
};

class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes one waiting event; false when none is waiting.
    virtual bool poll(Event& out) = 0;
};

// How long repeats of the first quit signal count as the same request.
constexpr uint32_t kQuitRepeatGraceMs = 3000;

// The window system's queue. Also turns SIGINT and SIGTERM into a Quit event
// once installSignalHandlers() ran.
class SystemEventSource final : public EventSource {
public:
    bool poll(Event& out) override;
    // The first SIGINT or SIGTERM asks for the orderly quit (one Quit event);
    // repeats within `repeatGraceMs` of it are ignored; one after that ends
    // the process at once with status 130, without saving.
    static void installSignalHandlers(uint32_t repeatGraceMs = kQuitRepeatGraceMs);
};

// A queue the test fills.
class ScriptedEventSource final : public EventSource {
public:
    void push(const Event& e) { events_.push_back(e); }
    void push(EventType type)
    {
        Event e;
        e.type = type;
        events_.push_back(e);
    }
    bool poll(Event& out) override
    {
        if (events_.empty())
            return false;
        out = events_.front();
        events_.pop_front();
        return true;
    }
    bool empty() const { return events_.empty(); }

private:
    std::deque<Event> events_;
};

// True once SIGINT or SIGTERM arrived.
bool quitSignalled();

} // namespace platform
