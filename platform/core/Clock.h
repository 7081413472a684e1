#pragma once
// The game's one millisecond clock. Every timer of the game reads it through
// timeGetTime(); tests install a FakeClock. Values are unsigned 32-bit and
// wrap, so compare two stamps by their unsigned difference, never by "<".
// Callable from any thread; setClock() only from the main thread while
// nothing else reads the clock.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t now() const = 0; // milliseconds since an arbitrary origin
};

// Milliseconds of the installed clock (the system's steady clock by default).
uint32_t timeGetTime();

// Installs a clock; nullptr restores the system clock. The clock is not owned.
void setClock(Clock* clock);

// True while the system's steady clock is the installed one (no fake clock).
bool usesSystemClock();

// A clock that moves only when told to; thread-safe reads.
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint32_t startMs = 0) : ms_(startMs) { }
    uint32_t now() const override { return ms_.load(std::memory_order_relaxed); }
    void set(uint32_t ms) { ms_.store(ms, std::memory_order_relaxed); }
    void advance(uint32_t ms) { ms_.fetch_add(ms, std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> ms_;
};

// Installs a clock for the lifetime of the scope (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { setClock(&clock); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace platform
