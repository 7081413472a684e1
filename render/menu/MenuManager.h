#pragma once
// The stack of open menu pages. The page on top is the renderer's current
// page. Opening a page on an empty stack hands the input from the girl to
// the menus (her controller off, the cursor shown), fades in the
// "menuEffect" backdrop and, except for the main menu (behind which the
// world keeps running), puts the game in menu mode; the pause menu also
// pauses every sound and plays its own music. Closing the last page undoes
// it. One process-wide stack (getInstance); main thread only.

#include "engine/util/ProcessService.h"

#include <cstddef>
#include <vector>

class MenuMode;
class MenuScriptDoor;
class Render;

// Menu page ids, as the renderer registers the pages and scripts pass them
// to "pushMenu".
constexpr int kPauseMenuId = 1;
constexpr int kOptionsMenuId = 2;
constexpr int kMainMenuId = 3;
constexpr int kCreditsMenuId = 4;

class MenuManager {
public:
    static constexpr const char* kMenuMusic = ".\\data\\sounds\\nivelBaseTorre.ogg";
    static constexpr const char* kMenuEffect = "menuEffect";

    static MenuManager& getInstance() { return ProcessService<MenuManager>::get(); }

    // The game whose menu-mode flag the stack switches (none: no flag).
    void setGame(MenuMode* owner) { game = owner; }
    MenuMode* getGame() const { return game; }
    // The game logic the new-game action drives (none: it only closes the
    // menus and places the camera).
    void setScriptDoor(MenuScriptDoor* door) { scriptDoor = door; }
    MenuScriptDoor* getScriptDoor() const { return scriptDoor; }

    // Opens the page of the id over the others. Scripts may pass any id: one
    // without a registered page is stacked but shows nothing new.
    void pushMenu(int id);
    // Closes the top page (nothing on an empty stack); closing the last one
    // gives the girl her controller back and runs closeAll.
    void popMenu();
    // Empties the stack, leaves menu mode, hides the cursor and the backdrop.
    // Neither resumes the sounds nor switches the girl's controller on.
    void closeAll();
    bool isMenuOpen() const { return !stack.empty(); }
    // Empties the stack and nothing else (the game's tear-down).
    void clear() { stack.clear(); }

    bool isEmpty() const { return stack.empty(); }
    int topMenu() const { return stack.empty() ? -1 : stack.back(); }
    size_t size() const { return stack.size(); }

private:
    // The current world's renderer, or none.
    static Render* renderer();
    static void setPlayerActive(bool on);
    static void showCursor(bool show);

    MenuMode* game = nullptr; // the game, set by the entry function
    MenuScriptDoor* scriptDoor = nullptr;
    std::vector<int> stack; // open page ids, the top last
};
