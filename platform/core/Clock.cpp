/*
 * Holds the installed clock in one atomic pointer that starts at a static steady-clock instance,
 * so reading the time takes no lock.
 */
#include "platform/core/Clock.h"

#include <chrono>

namespace platform {
namespace {

class SystemClock final : public Clock {
public:
    uint32_t now() const override
    {
        using namespace std::chrono;
        auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        // Only the low 32 bits survive: 4294967301 ms since the origin reads as 5.
        return static_cast<uint32_t>(static_cast<uint64_t>(ms));
    }
};

SystemClock gSystemClock;
std::atomic<Clock*> gClock{&gSystemClock};

} // namespace

uint32_t timeGetTime() { return gClock.load(std::memory_order_acquire)->now(); }

void setClock(Clock* clock) { gClock.store(clock ? clock : &gSystemClock, std::memory_order_release); }

bool usesSystemClock() { return gClock.load(std::memory_order_acquire) == &gSystemClock; }

} // namespace platform
