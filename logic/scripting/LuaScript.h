#pragma once
// The script object: owns the one Lua 5.2 state, made on first use with our
// memory function and every standard library, with math.random and
// math.randomseed drawing from the engine's generator, and the binder's
// classes published in "SLB". Runs code strings protected, with a traceback
// report as message handler. A count hook asks the interrupt check every few
// thousand instructions and, once it answers true (a quit signal arrived),
// ends the running code with the error "interrupted", so a runaway script
// can not hold the game. Internal to logic/scripting (ScriptingManager owns
// it); main thread only.

#include <lua.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

class ScriptBinder;

class LuaScript {
public:
    // Instructions between two looks at the interrupt check.
    static constexpr int kInterruptCheckInstructions = 10000;
    using InterruptCheck = bool (*)();

    explicit LuaScript(const ScriptBinder& binder, InterruptCheck interrupted = nullptr);
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // The state, made now when there is none yet.
    lua_State* state();
    lua_State* existingState() const { return state_; }

    // Where an error arose: the chunk (by the hash of its source text, which
    // is the chunk's own text) and the line in it as Lua's message gives it,
    // and Lua's message without its "[string ...]:N: " place.
    struct ErrorPlace {
        bool known = false;   // the message named a line
        size_t chunkHash = 0; // of the chunk whose line it is
        int line = 0;         // in that chunk
        std::string message;
    };

    // Loads and runs one chunk. On failure returns false and sets `error` to
    // the load error or the traceback report, and `place` (when given); the
    // stack is left as found.
    bool run(std::string_view chunk, const char* chunkName, std::string& error, ErrorPlace* place = nullptr);

    // Calls the global function `function` (fetched by key, never compiled)
    // with the texts as string arguments, protected like run: a global that
    // is not a function is the usual "attempt to call" error. On failure
    // returns false and sets `error` to the traceback report.
    bool call(std::string_view function, std::initializer_list<std::string_view> arguments, std::string& error);

    static size_t chunkHash(std::string_view source);

    void setInterruptCheck(InterruptCheck interrupted) { interrupted_ = interrupted; }

private:
    static void interruptHook(lua_State* L, lua_Debug* info);

    friend int luaScriptTraceback(lua_State* L);

    const ScriptBinder& binder_;
    InterruptCheck interrupted_;
    lua_State* state_ = nullptr;
    ErrorPlace place_; // filled by the message handler of the run in progress
};

// The report of a run error, built by the message handler from stack level 0
// upwards; a very deep stack (a runaway recursion) lists only its innermost
// and outermost levels and one line counting the rest (exposed for tests).
int luaScriptTraceback(lua_State* L);

// Lua 5.2's math.random and math.randomseed over engineRand()/engineSeed().
int luaEngineRandom(lua_State* L);
int luaEngineRandomSeed(lua_State* L);
