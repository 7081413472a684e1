#pragma once
// The actions of the menu's text buttons: go to a page (optionally after a
// new-game reset of the world), return to the page below, quit the game and
// start a new game. Owned by their buttons. Main thread only.

#include "render/menu/Action.h"

#include <cstdint>

// Opens page `page`; with `reset`, first resets the world for a new game
// and closes every page.
class ActionGoTo : public Action {
public:
    ActionGoTo(bool reset, int page) : reset(reset), page(page) { }
    void execute() override;
    bool isReset() const { return reset; }
    int getPage() const { return page; }

private:
    bool reset;
    int page; // menu page id
};

// Closes the top page.
class ActionReturn : public Action {
public:
    void execute() override;
};

// Pauses every sound and asks the game to quit.
class ActionExit : public Action {
public:
    void execute() override;
};

// Starts the game from the main menu: the first time it switches the start
// island's cannon grid on, later times it resets the world; then it closes
// the menus, places the camera, fades in from white over the intro's length
// and queues "showIntro()", which hands the girl back to the player.
class ActionNewGame : public Action {
public:
    static constexpr const char* kFirstRunObject = "Nimbrels_D_asteroidesBalistas_rejillaCannon";
    static constexpr const char* kIntroPlot = "monologoIntro";
    static constexpr const char* kIntroTrack = "intro";
    static constexpr const char* kIntroCode = "showIntro()";
    static constexpr uint32_t kIntroDelayMs = 1000;
    static constexpr float kFadeExtraSeconds = 5.0f; // added to the intro's length
    static constexpr float kFadeTailSeconds = 0.5f;  // added to the fade's length
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr float kFadeOutSeconds = 3.0f;

    void execute() override;
    bool isFirstRun() const { return firstRun; }

private:
    bool firstRun = true;
};
