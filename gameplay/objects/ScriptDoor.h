#pragma once
// The one door through which gameplay reaches the scripts: it runs a code
// string, or calls a level script's function by name, with an object as the
// current caller, and tells the scripts that an object is going away, so
// that its delayed commands are dropped and it stops being the caller; it
// also queues delayed commands, shows plot lines and gives the girl's
// controller, which the script facade holds. The
// script facade implements it and opens it while it lives; with no door open
// (gameplay without scripts) no script runs and there is nothing to forget.
// Main thread only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

class Controller;
class InterfaceWorldObject;

class ScriptDoor {
public:
    virtual ~ScriptDoor() = default;

    // Runs `code` with `caller` as the current caller; afterwards there is
    // no caller.
    virtual void executeScript(std::string_view code, InterfaceWorldObject* caller) = 0;
    // Calls the script's global function of that name with the texts as its
    // string arguments, with `caller` as the current caller. Names built from
    // level data go this way, never into code: a name that is not a Lua
    // identifier calls nothing (a trace line), and a missing function is a
    // caught script error like any other.
    virtual void callFunction(std::string_view function, std::initializer_list<std::string_view> arguments,
                              InterfaceWorldObject* caller) = 0;
    // The object is being destroyed: its delayed commands never run, and it
    // is no longer the current caller.
    virtual void forgetObject(InterfaceWorldObject* object) = 0;
    // Queues `code` on the owner's track of delayed commands, to run once
    // `milliseconds` have passed, with `caller` as the current caller. No
    // door: nothing runs.
    virtual void delayCommand(const std::string& owner, const std::string& code, float milliseconds,
                              InterfaceWorldObject* caller)
    {
        (void)owner;
        (void)code;
        (void)milliseconds;
        (void)caller;
    }
    // Shows the plot line of that id, which sets the plot-active flag.
    virtual void showPlot(const std::string& /*id*/) { }
    // The girl's controller, or null.
    virtual Controller* getPlayerController() const { return nullptr; }

    // The open door, or null.
    static ScriptDoor* get();
    static void set(ScriptDoor* door);
};
