// Functions the game calls by a name built from level data: fetched as a
// global by key and called protected with text arguments, never compiled.
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace {

// The host must have run some code before this is called, because its Lua state is null until
// then.
std::string global(ScriptingManager& host, const char* name)
{
    lua_State* L = host.luaState();
    lua_getglobal(L, name);
    std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return text;
}

TEST(ScriptCall, ArgumentsArriveAsTheyStandAndRunNoCode)
{
    ScriptingManager host;
    host.doString("got = {}\n"
                  "function onEntertGate(father, extra) got.father = father; got.extra = tostring(extra) end\n"
                  "function deActivate_S_mill() got.reset = true end");
    // The text holds a double quote, a long bracket end, a line break and a single quote. Pasted
    // into source it would close a Lua literal, and os.exit would end the test run.
    const std::string hostile = "x\") os.exit(1) --\n]] 'y";
    // One argument for two parameters: extra stays nil, which tostring turns into "nil".
    host.callFunction("onEntertGate", {hostile});
    host.callFunction("deActivate_S_mill", {});
    host.doString("father = got.father; extra = got.extra; reset = tostring(got.reset)");
    EXPECT_EQ(global(host, "father"), hostile);
    EXPECT_EQ(global(host, "extra"), "nil");
    EXPECT_EQ(global(host, "reset"), "true");
}

TEST(ScriptCall, NamesThatAreNotIdentifiersAreSkippedWithATrace)
{
    // In order: empty, a call, a space, a leading digit, a field path, a reserved word and a byte
    // outside ASCII.
    const char* names[] = {"", "onEnter(1)", "onEnter t", "1onEnter", "onEnter.x", "end", "onEnter\xe9"};
    ScriptingManager host;
    // __index runs for globals that do not exist, which holds for all these names, so hits counts
    // every attempted lookup.
    host.doString("hits = 0\nsetmetatable(_G, {__index = function() hits = hits + 1 end})");
    for (const char* name : names) {
        platform::LogCapture log;
        host.callFunction(name, {"a"});
        EXPECT_TRUE(log.contains("not a script function name")) << name;
        EXPECT_FALSE(log.contains("SLB Exception")) << name;
    }
    EXPECT_EQ(global(host, "hits"), "0") << "nothing was even looked up";
}

TEST(ScriptCall, MissingFunctionsAndErrorsAreCaughtAndTraced)
{
    ScriptingManager host;
    host.doString("function fails(x) error('broken ' .. x) end\n"
                  "notAFunction = 3");
    // The third message is 'broken ' joined with the argument, so it also proves that "here"
    // arrived.
    const char* cases[][2] = {{"onEntermissing", "attempt to call a nil value"},
                              {"notAFunction", "attempt to call a number value"},
                              {"fails", "broken here"}};
    for (auto& [name, message] : cases) {
        platform::LogCapture log;
        host.callFunction(name, {"here"});
        EXPECT_TRUE(log.contains("SLB Exception")) << name;
        EXPECT_TRUE(log.contains(message)) << name;
    }
    // An error raised while the name is looked up is caught too.
    host.doString("setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end})");
    platform::LogCapture log;
    host.callFunction("onExitnowhere", {});
    EXPECT_TRUE(log.contains("no global onExitnowhere"));
    // Assigning a global does not go through __index, and after exists by the time it is read, so
    // the raising metatable can stay in place.
    host.doString("after = 'alive'");
    EXPECT_EQ(global(host, "after"), "alive");
}

TEST(ScriptCall, NothingRunsAfterRelease)
{
    ScriptingManager host;
    host.release();
    // With the state released, the call must return without making a new one.
    host.callFunction("print", {"x"});
    EXPECT_EQ(host.luaState(), nullptr);
}

} // namespace
