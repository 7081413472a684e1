#pragma once
// The script object: owns the one Lua 5.2 state, made on first use with our
// memory function and every standard library, with math.random and
// math.randomseed drawing from the engine's generator, and the binder's
// classes published in "SLB". Runs code strings protected, with a traceback
// report as message handler. Internal to logic/scripting (ScriptingManager
// owns it); main thread only.

#include <lua.hpp>

#include <string>
#include <string_view>

class ScriptBinder;

class LuaScript {
public:
    explicit LuaScript(const ScriptBinder& binder);
    ~LuaScript();
    LuaScript(const LuaScript&) = delete;
    LuaScript& operator=(const LuaScript&) = delete;

    // The state, made now when there is none yet.
    lua_State* state();
    lua_State* existingState() const { return state_; }

    // Loads and runs one chunk. On failure returns false and sets `error` to
    // the load error or the traceback report; the stack is left as found.
    bool run(std::string_view chunk, const char* chunkName, std::string& error);

private:
    const ScriptBinder& binder_;
    lua_State* state_ = nullptr;
};

// The report of a run error, built by the message handler from stack level 0
// upwards; a very deep stack (a runaway recursion) lists only its innermost
// and outermost levels and one line counting the rest (exposed for tests).
int luaScriptTraceback(lua_State* L);

// Lua 5.2's math.random and math.randomseed over engineRand()/engineSeed().
int luaEngineRandom(lua_State* L);
int luaEngineRandomSeed(lua_State* L);
