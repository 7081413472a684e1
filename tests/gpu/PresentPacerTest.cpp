// Presents paced like a 60 Hz display's, over a fake clock: headless each
// present waits for the next 1/60 s boundary; with a display's swap
// interval nothing waits, unless the swaps come back to back.

#include "platform/core/Clock.h"
#include "platform/gpu/PresentPacer.h"
#include "platform/window/Events.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

using gpu::PresentPacer;

class PresentPacerTest : public ::testing::Test {
protected:
    // A sleep that moves the fake clock and remembers what it was asked.
    PresentPacer::Sleep sleeper()
    {
        return [this](uint32_t ms) {
            sleeps.push_back(ms);
            clock.advance(ms);
        };
    }

    platform::FakeClock clock{0};
    platform::ScopedClock scoped{clock};
    std::vector<uint32_t> sleeps;
};

TEST_F(PresentPacerTest, HeadlessPresentsWaitForTheNextSixtiethOfASecond)
{
    PresentPacer pacer(0, sleeper());
    EXPECT_TRUE(pacer.pacesOnClock());
    struct Case {
        uint32_t now;
        uint32_t until;
    } cases[] = {{0, 17},  {16, 17},    {17, 34},     {33, 34},         {34, 50},
                 {50, 67}, {999, 1000}, {1000, 1017}, {4294967290u, 4u}}; // across the wrap: still within one period
    for (const Case& c : cases) {
        clock.set(c.now);
        const uint32_t waited = pacer.afterSwap();
        EXPECT_EQ(clock.now(), c.until) << c.now;
        EXPECT_EQ(waited, c.until - c.now) << c.now;
    }

    // A loop doing nothing but presenting shows 60 frames a second.
    clock.set(100000);
    int presents = 0;
    while (clock.now() - 100000 < 1000) {
        pacer.afterSwap();
        ++presents;
    }
    EXPECT_EQ(presents, 60);
}

TEST_F(PresentPacerTest, DisplaySwapIntervalWaitsForNothing)
{
    PresentPacer pacer(1, sleeper());
    EXPECT_FALSE(pacer.pacesOnClock());
    for (int i = 0; i < 200; ++i) {
        clock.advance(i % 2 ? 16 : 17); // the swap itself waited for the display
        EXPECT_EQ(pacer.afterSwap(), 0u);
    }
    EXPECT_TRUE(sleeps.empty());
    EXPECT_FALSE(pacer.pacesOnClock());
}

TEST_F(PresentPacerTest, SwapsThatDoNotWaitForTheDisplayArePacedOnTheClock)
{
    PresentPacer pacer(1, sleeper());
    clock.set(5000);
    for (uint32_t i = 0; i < PresentPacer::kUnpacedRun; ++i) // the first and 29 back-to-back ones
        EXPECT_EQ(pacer.afterSwap(), 0u) << i;
    EXPECT_FALSE(pacer.pacesOnClock());
    pacer.afterSwap();
    EXPECT_TRUE(pacer.pacesOnClock());
    EXPECT_EQ(clock.now(), PresentPacer::nextBoundary(5000));
    const uint32_t before = clock.now();
    pacer.afterSwap();
    EXPECT_EQ(clock.now(), PresentPacer::nextBoundary(before));
}

// Under a fake clock that only its owner moves, a pacer sleeping for real
// would wait for ever: it returns at once and leaves the clock alone. With
// the system's clock it waits again.
TEST(PresentPacerFakeClock, ARealSleepDoesNotWaitForAFakeClock)
{
    PresentPacer pacer(0);
    {
        platform::FakeClock clock{1000};
        platform::ScopedClock scoped{clock};
        EXPECT_FALSE(platform::usesSystemClock());
        for (uint32_t at : {1000u, 1016u, 1033u}) {
            clock.set(at);
            EXPECT_EQ(pacer.afterSwap(), 0u) << at;
            EXPECT_EQ(clock.now(), at) << "left alone";
        }
    }
    EXPECT_TRUE(platform::usesSystemClock());
    const uint32_t waited = pacer.afterSwap();
    EXPECT_GE(waited, 1u) << "the steady clock is paced again";
    EXPECT_LE(waited, 40u);
}

// A quit signal ends the wait at once (in a child: the flag stays set).
TEST(PresentPacerDeathTest, QuitSignalEndsTheWait)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::FakeClock clock{0};
            platform::ScopedClock scoped{clock};
            int sleeps = 0;
            PresentPacer pacer(0, [&](uint32_t) {
                if (++sleeps == 100)
                    clock.advance(17); // the clock never moves before: only the signal ends the wait
            });
            platform::SystemEventSource::installSignalHandlers();
            std::raise(SIGINT);
            pacer.afterSwap();
            std::_Exit(sleeps == 0 ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
