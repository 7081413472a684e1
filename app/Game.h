#pragma once
// The game: the one concrete application. Owns the renderer and the load
// counter of its own tasks (fonts), follows the window's focus and minimised
// state, runs the load sequence and the main loop, and performs one fixed
// step in the game's order. Created by the entry function; reachable through
// getGame(). Main thread only.

#include "app/App.h"
#include "app/GameStep.h"
#include "app/LoadObserver.h"
#include "app/MainLoop.h"
#include "engine/loading/LoaderCounter.h"

#include <memory>

class CXMLParser;
class GameMenuScript;
class Replay;
class MenuScriptDoor;
class RenderNimbrel;
struct LoadReaders;
class Render;

class Game : public App, public LoopTarget {
public:
    Game();
    ~Game() override;

    // The load sequence, then the main loop over the window system's events.
    void run() override;
    // The main loop over any event source (tests drive it directly).
    void runLoop(platform::EventSource& events);
    void render() override;
    // One fixed step (runStep over the step's parts).
    void update(float dt) override;
    // The parts the step drives; null restores the game's own (tests put
    // fakes here).
    void setStepParts(std::unique_ptr<StepParts> parts);
    void requestQuit() override { quit_ = true; }
    virtual void onChar(uint8_t character) { (void)character; }

    // The window messages the game reacts to; true when the event ends the loop.
    bool handleEvent(const platform::Event& event) override;
    bool isMinimised() const override { return minimised_; }
    bool isActive() const override { return active_; }
    bool isQuitRequested() const override { return quit_; }
    bool wantsFrame() const override;

    Render* getRender() const;
    // The game logic the menus' new-game action drives.
    MenuScriptDoor* getMenuScriptDoor() const;
    LoaderCounter& getLoaderCounter() { return loaderCounter_; }
    // The replay that drives this run (none: the player does). Not owned;
    // it moves its clock every loop pass and feeds the input every step.
    void setReplay(Replay* replay) { replay_ = replay; }

    // The load sequence: builds the renderer and the world and has every
    // data reader (kept in `readers`) start reading its files.
    void load(LoadReaders& readers);
    // Told of every step of the sequence (none: nobody watches). Not owned.
    void setLoadObserver(LoadObserver* observer) { loadObserver_ = observer; }

private:
    void stepDone(LoadStep step);
    // Reads one file of the sequence (readDataFile) for that step.
    bool readFile(LoadStep step, CXMLParser& reader, const char* path);

    // Destroyed after the destructor's body, as the last thing the game owns.
    LoaderCounter loaderCounter_;
    std::unique_ptr<RenderNimbrel> renderer_;
    std::unique_ptr<GameMenuScript> menuScript_;
    std::unique_ptr<StepParts> stepParts_;
    Replay* replay_ = nullptr;
    bool active_ = true;
    bool minimised_ = false;
    bool quit_ = false;
    LoadObserver* loadObserver_ = nullptr;
};

Game* getGame();
void setGame(Game* game);
