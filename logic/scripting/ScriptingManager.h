#pragma once
// ScriptingManager owns the game's one Lua state (through its script object)
// and the binder in which the script classes are published. At load it
// publishes the script API and runs every level script of the scripts
// folder; during play it runs the code strings the game raises; at shutdown
// it closes the state. A script error never leaves it: every failure ends as
// a diagnostic trace and the caller goes on.
//
// One process-wide instance (getInstance); tests may make their own.
// Main thread only; code strings may nest (a script calls a method that runs
// another code string in the same state).

#include "platform/window/Events.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class LuaScript;
class ScriptBinder;
struct lua_State;

class ScriptingManager {
public:
    // The first line of every chunk: a short comment that names our chunks
    // in error messages, so line N of a code string is line N + 1 of its chunk.
    static constexpr std::string_view kChunkHint = "--[SLB]\n";

    static ScriptingManager& getInstance();

    ScriptingManager();
    virtual ~ScriptingManager();
    ScriptingManager(const ScriptingManager&) = delete;
    ScriptingManager& operator=(const ScriptingManager&) = delete;

    // Runs `code` as one chunk; errors go to the trace. Makes the Lua state
    // on first use; after release() does nothing.
    void doString(std::string_view code);

    // Calls the global function of that name with the texts as string
    // arguments, protected; errors go to the trace like doString's. A name
    // that is not a Lua identifier (names built from level data) calls
    // nothing and says so in the trace. After release() does nothing.
    void callFunction(std::string_view function, std::initializer_list<std::string_view> arguments);

    // Publishes the script classes, then runs the folder (a path ending in a
    // separator, ".\data\scripts\"). True when the folder had a "*.lua" file.
    // After release() it starts over with a new script object.
    bool init(std::string_view folder);

    // Runs every "*.lua" file of the folder (names matched case-insensitively,
    // in byte order), each read as text (CR LF as LF) up to its first NUL and
    // run as one chunk with no caller. Unreadable entries are skipped. An
    // error in a file is also said without the trace, naming the file and
    // its own line, and so is a folder that can not be read. False when
    // nothing matches.
    bool runScriptFolder(std::string_view folder);

    // Closes the state; from then on doString does nothing.
    void release();

    // Asked every few thousand Lua instructions: once it answers true the
    // running code ends with the error "interrupted". The quit signal by
    // default, so a runaway script can not keep the game from quitting.
    using InterruptCheck = bool (*)();
    void setInterruptCheck(InterruptCheck interrupted);

    ScriptBinder& binder() { return *binder_; }
    // The live state, or nullptr (not made yet, or released).
    lua_State* luaState() const;
    bool isReleased() const { return script_ == nullptr; }

private:
    // Runs one chunk; `file` names the script file it holds, if any. False
    // on an error (traced, and said when it is a file's).
    bool runChunk(std::string_view code, const std::string* file);

    std::unique_ptr<ScriptBinder> binder_; // outlives the script object, whose state points into it
    InterruptCheck interrupted_ = &platform::quitSignalled;
    std::unique_ptr<LuaScript> script_;
    std::unordered_map<size_t, std::string> scriptFiles_; // chunk text hash -> file, for error places
};

// True for a Lua name: a letter or "_", then letters, digits and "_", and not
// one of Lua's reserved words.
bool isLuaIdentifier(std::string_view name);

// Registers the four script classes ("LogicManager", "InterfaceWorldObject",
// "Value", "Controller") and their methods. Defined with the facade.
void registerScriptClasses(ScriptBinder& binder);
