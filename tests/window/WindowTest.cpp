#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "platform/window/Video.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

// Runs under SDL_VIDEODRIVER=offscreen: one display, a real window.
TEST(Video, HeadlessDriverHasOneDisplayWithModes)
{
    ASSERT_TRUE(platform::initVideo());
    EXPECT_EQ(platform::countDisplays(), 1);
    platform::DisplayMode desktop;
    EXPECT_TRUE(platform::desktopMode(desktop));
    EXPECT_GT(desktop.width, 0);
    platform::DisplayMode mode;
    EXPECT_TRUE(platform::displayMode(0, mode));
    EXPECT_FALSE(platform::displayMode(100000, mode));
}

TEST(Video, WindowOpensAtTheChosenSize)
{
    platform::Window window;
    std::string error;
    ASSERT_TRUE(window.create("NIMBRELS", 640, 480, true, &error)) << error;
    EXPECT_EQ(window.width(), 640);
    EXPECT_NE(window.nativeHandle(), nullptr);
    window.show();
    window.destroy();
    EXPECT_FALSE(window.isOpen());
}

TEST(Cursor, CounterShowsAtZeroOrMoreAndVirtualCursorMoves)
{
    platform::resetCursor();
    EXPECT_EQ(platform::showCursor(false), -1);
    EXPECT_EQ(platform::showCursor(false), -2);
    EXPECT_EQ(platform::showCursor(true), -1);
    EXPECT_EQ(platform::showCursor(true), 0);
    platform::setCursorPos(320, 240);
    int x = 0, y = 0;
    platform::getCursorPos(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    platform::moveVirtualCursor(10, 20);
    platform::getCursorPos(x, y);
    EXPECT_EQ(x, 10);
    platform::resetCursor();
}

TEST(Events, SignalBecomesOneQuitEvent)
{
    platform::SystemEventSource::installSignalHandlers();
    std::raise(SIGTERM);
    EXPECT_TRUE(platform::quitSignalled());
    platform::SystemEventSource source;
    platform::Event e;
    ASSERT_TRUE(source.poll(e));
    EXPECT_EQ(e.type, platform::EventType::Quit);
    // Delivered once; the queue then reports the window system's events only.
    while (source.poll(e))
        EXPECT_NE(e.type, platform::EventType::Quit);
}

// A shell, `timeout` or a service manager sends a quit signal to the
// process and to its group at once: the repeat is the same request. Only a
// signal after the grace period ends a stuck shut-down, with status 130.
TEST(EventsDeathTest, RepeatedQuitSignalKillsOnlyAfterTheGracePeriod)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SystemEventSource::installSignalHandlers(200);
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(platform::quitSignalled() ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EXIT(
        {
            platform::SystemEventSource::installSignalHandlers(50);
            std::raise(SIGINT);
            std::raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            std::raise(SIGTERM);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(130), "");
}

} // namespace
