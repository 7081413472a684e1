#include "platform/gpu/PresentPacer.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/window/Events.h"

#include <chrono>
#include <thread>

namespace gpu {

PresentPacer::PresentPacer(int swapInterval, Sleep sleep)
    : sleep_(std::move(sleep)), realSleep_(!sleep_), onClock_(swapInterval == 0)
{
    if (!sleep_)
        sleep_ = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

uint32_t PresentPacer::nextBoundary(uint32_t ms)
{
    // Boundary k is ceil(k * 50 / 3) ms; k is the first one past `ms`.
    const uint64_t k = static_cast<uint64_t>(ms) * 3 / 50 + 1;
    return static_cast<uint32_t>((k * 50 + 2) / 3);
}

uint32_t PresentPacer::afterSwap()
{
    const uint32_t start = platform::timeGetTime();
    if (!onClock_) {
        // A swap that waits for the display leaves presents a display
        // period apart; back to back, the driver ignores the interval.
        if (havePrevious_ && start - previous_ < kUnpacedGapMs) {
            if (++closeRun_ >= kUnpacedRun) {
                onClock_ = true;
                debugLog("present: the buffer swap does not wait for the display; presents are paced at 60 a second");
            }
        } else {
            closeRun_ = 0;
        }
        havePrevious_ = true;
        previous_ = start;
        if (!onClock_)
            return 0;
    }
    // Sleeping would never move a fake clock: the wait would not end.
    if (realSleep_ && !platform::usesSystemClock()) {
        previous_ = start;
        return 0;
    }
    const uint32_t wait = nextBoundary(start) - start;
    uint32_t passed = 0;
    while (passed < wait && !platform::quitSignalled()) {
        sleep_(wait - passed);
        passed = platform::timeGetTime() - start;
    }
    previous_ = platform::timeGetTime();
    return passed;
}

} // namespace gpu
