/*
 * Turns clock time into fixed game steps. start() sets the mark that pass() measures from, so it
 * comes first; run() then repeats pass() until it answers false.
 */
#include "app/MainLoop.h"

#include "platform/core/Clock.h"

void MainLoop::start()
{
    last_ = platform::timeGetTime();
    ended_ = false;
}

bool MainLoop::pass()
{
    if (ended_ || target_.isQuitRequested()) {
        ended_ = true;
        return false;
    }
    if (passHook_)
        passHook_();
    platform::Event event;
    if (events_.poll(event)) {
        if (target_.handleEvent(event))
            ended_ = true;
        return !ended_;
    }
    if (target_.isMinimised())
        return true;
    // A gap of exactly 16 ms runs nothing: from a mark of 0 there is no step at 16 and one at 32.
    while (platform::timeGetTime() - last_ > kStepMs) {
        target_.update(kStepSeconds);
        last_ += kStepMs;
        ++steps_;
    }
    if (target_.isActive() && target_.wantsFrame()) {
        target_.render();
        ++frames_;
    }
    return true;
}

void MainLoop::run()
{
    start();
    while (pass()) { }
}
