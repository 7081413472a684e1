#pragma once
// The replay mode: the real game driven by a recorded input script
// (ReplayScript) on a fake clock. The clock moves 16 ms on every pass of
// the main loop, so every pass after the first runs one fixed step; the
// script's steps count from the opening of the main menu. Keys and mouse
// buttons go through the input layer's test feed (the key table) and the
// look through the virtual cursor, which the replay holds away from the
// window's centre by the script's motion. While the script plays, the
// window's own key, mouse and focus events are ignored, so a run is the same
// on a desktop as headless. Every few steps the trace gets the girl's and
// the camera's position, to steer a new script by numbers.
// Owned by the entry function, outliving the game; main thread only.

#include "app/ReplayScript.h"
#include "platform/core/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MenuMode;

class Replay {
public:
    // The environment variable naming the script (a path, absolute or from
    // the game folder).
    static constexpr const char* kScriptVariable = "NIMBRELS_REPLAY";
    static constexpr uint32_t kPassMs = 16;             // fake clock per loop pass
    static constexpr uint32_t kPositionEverySteps = 30; // trace of the positions
    // Draw one frame every this many steps once the main menu is open
    // (unset: every pass). A test that only reads the trace draws few: the
    // frames of a software GL are slow, and the route is minutes long.
    static constexpr const char* kDrawEveryVariable = "NIMBRELS_REPLAY_DRAW_EVERY";
    // Pictures of the run, to look at the route's frames afterwards:
    // "<folder>:<steps>" saves the presented frame at step 0 (the main
    // menu) and every <steps> steps after it as "<folder>/step<NNNNNN>.tga".
    // Those steps are drawn whatever the draw interval says.
    static constexpr const char* kShotsVariable = "NIMBRELS_REPLAY_SHOTS";

    // The replay the environment asks for: null with an empty `error` when
    // the variable is unset or empty; null with the reason (the script's
    // path and its line number) when the script cannot be read or has a bad
    // line.
    static std::unique_ptr<Replay> fromEnvironment(std::string& error);

    Replay(ReplayScript script, std::string name);

    // The clock to install for the run.
    platform::Clock& clock() { return clock_; }
    // The window's size: the look holds the cursor off its centre.
    void setScreenSize(int width, int height);
    // The game whose quit the script's "quit" asks for.
    void setGame(MenuMode* game) { game_ = game; }

    // Called at the start of every pass of the main loop.
    void onPass() { clock_.advance(kPassMs); }
    // Called before and after every fixed step; `active` is the window's
    // state (an inactive step runs only the loads, and is not counted).
    void beforeStep(bool active);
    void afterStep();

    // Whether this pass draws a frame: every pass while loading and while
    // the renderer is `startingUp` (the loading screen counts its frames,
    // and its fade-out goes on after the main menu has opened), and after
    // the script; then every `drawEvery` steps.
    bool wantsFrame(bool startingUp = false) const
    {
        return startingUp || !counting_ || finished_ || step_ % drawEvery_ == 0 || wantsShot();
    }
    void setDrawEvery(uint32_t steps) { drawEvery_ = steps ? steps : 1; }

    // Pictures every `steps` steps into `folder` (0 steps: none).
    void setShots(std::string folder, uint32_t steps);
    // Whether the frame this pass presents is to be saved (once a step).
    bool wantsShot() const
    {
        return shotEvery_ && counting_ && !finished_ && step_ % shotEvery_ == 0 && step_ != lastShot_;
    }
    // Saves the presented frame (ARGB, top row first) of the current step;
    // a failed write goes to the log and the run goes on.
    void saveShot(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);

    // True until the script's last command has played: the window's own
    // input is ignored.
    bool isPlaying() const { return !finished_; }

    // Loop mode (the soak bench): at "quit" the game goes back to the main
    // menu as the pause menu's "Main menu" does, and the script plays again
    // from its next opening, for as long as `onRunEnd(runsDone)` answers
    // true; it answers false to quit.
    void setLoop(std::function<bool(uint32_t runsDone)> onRunEnd) { onRunEnd_ = std::move(onRunEnd); }
    // Observers of each counted step (the soak bench times them).
    void setStepObservers(std::function<void()> begin, std::function<void()> end)
    {
        onStepBegin_ = std::move(begin);
        onStepEnd_ = std::move(end);
    }

    // The step the script is at (steps since the main menu opened), and
    // whether it is counting yet.
    uint32_t getStep() const { return step_; }
    bool isCounting() const { return counting_; }

private:
    void play(const ReplayCommand& command);
    void setKey(uint32_t code, bool down);
    void releaseKeys();
    void endRun();
    void holdCursor();
    void tracePositions() const;

    ReplayScript script_;
    std::string name_; // the script's path, for the trace
    platform::FakeClock clock_;
    MenuMode* game_ = nullptr;
    std::function<bool(uint32_t)> onRunEnd_;
    std::function<void()> onStepBegin_;
    std::function<void()> onStepEnd_;
    bool held_[256] = {}; // keys the script holds down
    size_t next_ = 0;     // the next command to play
    uint32_t step_ = 0;
    uint32_t runs_ = 0;
    uint32_t drawEvery_ = 1;
    std::string shotFolder_;
    uint32_t shotEvery_ = 0;
    uint32_t lastShot_ = UINT32_MAX;
    bool counting_ = false;
    bool finished_ = false;
    bool stepCounted_ = false;
    int lookX_ = 0; // pixels a step
    int lookY_ = 0;
    int centreX_ = 0;
    int centreY_ = 0;
};
