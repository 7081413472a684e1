#pragma once
// Paces the presents of a device like a 60 Hz display's. On a desktop the
// buffer swap waits for the display's vertical sync (swap interval 1), and
// that paces the main loop, which never sleeps itself. Headless (swap
// interval 0), or when a driver takes the interval but does not wait,
// nothing would: each present then waits until the next 1/60 s boundary of
// the game's clock, as the swap on a 60 Hz display would. A quit signal ends
// the wait. Under a fake clock (a test's, a replay's) the real sleep cannot
// move the clock, so a pacer that sleeps for real does not wait at all: the
// one moving that clock paces the frames. Main thread only.

#include <cstdint>
#include <functional>

namespace gpu {

class PresentPacer {
public:
    // How a wait passes the time: sleeps about `ms` milliseconds (tests
    // advance a fake clock instead).
    using Sleep = std::function<void(uint32_t ms)>;

    // Presents this close together (milliseconds of the clock), this many
    // times in a row, mean the swap does not wait for the display.
    static constexpr uint32_t kUnpacedGapMs = 2;
    static constexpr uint32_t kUnpacedRun = 30;

    // `swapInterval` is what the driver took: 0 means nothing waits. No
    // `sleep`: the thread sleeps for real.
    explicit PresentPacer(int swapInterval, Sleep sleep = {});

    // Called after every buffer swap; returns the milliseconds it waited.
    uint32_t afterSwap();

    // True once presents are paced on the clock (headless, or the driver
    // was found not to wait).
    bool pacesOnClock() const { return onClock_; }

    // The first 1/60 s boundary of the millisecond clock after `ms`: the
    // boundaries are the whole milliseconds at or just past k * 1000 / 60.
    static uint32_t nextBoundary(uint32_t ms);

private:
    Sleep sleep_;
    bool realSleep_; // sleep_ is the thread's own sleep
    bool onClock_;
    bool havePrevious_ = false;
    uint32_t previous_ = 0; // clock at the end of the last present
    uint32_t closeRun_ = 0; // presents in a row closer than kUnpacedGapMs
};

} // namespace gpu
