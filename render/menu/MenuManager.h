#pragma once
// The stack of open menu pages. Opening a page on an empty stack (except the
// main menu) puts the game in menu mode; closing the last page ends it.
// Still to come: the pages themselves; this keeps the stack and the
// menu-mode rule the game shell relies on. Main thread only.

#include "engine/util/ProcessService.h"

#include <cstddef>
#include <vector>

class MenuMode;

// Menu page ids, as scripts pass them to "pushMenu".
constexpr int kPauseMenuId = 1;
constexpr int kOptionsMenuId = 2;
constexpr int kMainMenuId = 3;
constexpr int kCreditsMenuId = 4;

class MenuManager {
public:
    static MenuManager& getInstance() { return ProcessService<MenuManager>::get(); }

    // The game whose menu-mode flag the stack switches (none: no flag).
    void setGame(MenuMode* game) { game_ = game; }
    MenuMode* getGame() const { return game_; }

    void pushMenu(int id);
    void popMenu();
    // Empties the stack without closing the pages (shut-down).
    void clearStack() { stack_.clear(); }
    bool isEmpty() const { return stack_.empty(); }
    int topMenu() const { return stack_.empty() ? -1 : stack_.back(); }
    size_t size() const { return stack_.size(); }

private:
    MenuMode* game_ = nullptr; // the game, set by the entry function
    std::vector<int> stack_;
};
