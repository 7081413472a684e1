#pragma once
// The fixed-step main loop. Each pass takes at most one waiting window
// event and does nothing else; otherwise, unless minimised, it runs one fixed
// step of 1/60 s for every 16 ms of wall clock past the mark (catching up
// without limit) and then, when the window is active, draws one frame. The
// loop never sleeps. Main thread only.

#include "platform/window/Events.h"

#include <cstdint>
#include <functional>

constexpr float kStepSeconds = 0.016666668f; // the fixed game step, 1/60 s
constexpr uint32_t kStepMs = 16;             // wall clock the mark advances per step

// What the loop drives: the game, or a test double.
class LoopTarget {
public:
    virtual ~LoopTarget() = default;
    // Handles one window event; returns true when it ends the loop.
    virtual bool handleEvent(const platform::Event& event) = 0;
    virtual bool isMinimised() const = 0;
    virtual bool isActive() const = 0;
    virtual bool isQuitRequested() const = 0;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    // False for a pass whose frame is skipped (a headless replay draws fewer).
    virtual bool wantsFrame() const { return true; }
};

class MainLoop {
public:
    MainLoop(platform::EventSource& events, LoopTarget& target) : events_(events), target_(target) { }

    // Runs until an event ends the loop or quit is requested.
    void run();
    // One pass of the loop; false once the loop has ended.
    bool pass();
    // Starts the step mark at the current clock.
    void start();
    // Runs at the start of every pass (the replay moves its fake clock there).
    void setPassHook(std::function<void()> hook) { passHook_ = std::move(hook); }

    // Steps run and frames drawn since the loop was made.
    uint64_t getStepCount() const { return steps_; }
    uint64_t getFrameCount() const { return frames_; }

private:
    platform::EventSource& events_;
    LoopTarget& target_;
    std::function<void()> passHook_;
    uint32_t last_ = 0;
    bool ended_ = false;
    uint64_t steps_ = 0;
    uint64_t frames_ = 0;
};
