#pragma once
// The body of the entry function: reads the configuration, refuses any
// monitor count other than one, picks the display size, starts the loader
// thread, creates the game and its window, opens the device, runs the game,
// saves the configuration and tears everything down. Returns the process
// exit status: 0 after a normal quit, 1 when the game refused to start.

#include <functional>

struct StartupHooks {
    // The number of attached monitors (-1: cannot be counted).
    std::function<int()> countMonitors;
};

int runGame(const StartupHooks& hooks = {});
