#pragma once
// The body of the entry function: reads the configuration, refuses any
// monitor count other than one, picks the display size, starts the loader
// thread, creates the game and its window, opens the device, runs the game,
// saves the configuration and tears everything down. With the replay
// variable set, the run is a replay of its input script on a fake clock (a
// script that cannot be read or has a bad line stops it before anything
// starts, naming the line). Returns the process
// exit status: 0 after a normal quit, 1 when the game refused to start.

#include <functional>

class Replay;

struct StartupHooks {
    // The number of attached monitors (-1: cannot be counted).
    std::function<int()> countMonitors;
    // Called with the replay the environment asked for, before the game runs
    // (the soak bench loops it and times its steps).
    std::function<void(Replay&)> onReplay;
};

int runGame(const StartupHooks& hooks = {});
