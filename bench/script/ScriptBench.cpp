// Cost of one bound method call from Lua against a raw lua_CFunction doing
// the same work, with no caller (the method pushes nil) and with a real
// world object as the caller (it pushes a generation-checked handle), and of
// one executeScript of a typical trigger call string against calling the
// same Lua function directly.
#include "gameplay/objects/InterfaceWorldObject.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr int kCallsPerLoop = 2000000;
constexpr int kScriptRuns = 50000;

constexpr int kRepeats = 7; // best of

// The same work as the bound getCaller, written by hand: check the receiver
// against the class's metatable (upvalue 1), read the caller, push it.
int rawGetCaller(lua_State* L)
{
    bool ok = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        ok = lua_rawequal(L, -1, lua_upvalueindex(1));
        lua_pop(L, 1);
    }
    if (!ok || lua_gettop(L) != 1) {
        return luaL_error(L, "Invalid object for this method");
    }
    InterfaceWorldObject* caller = LogicManager::getInstance().getCaller();
    if (caller == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // A handle object, as the binder pushes it: a full userdata holding the
    // object's slot and generation, with the class's metatable (upvalue 2).
    struct HandleBlock {
        void* pointer;
        ScriptHandle handle;
        void (*destroy)(void*);
    };
    auto* block = static_cast<HandleBlock*>(lua_newuserdata(L, sizeof(HandleBlock)));
    *block = HandleBlock{nullptr, caller->scriptHandle(), nullptr};
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setmetatable(L, -2);
    return 1;
}

// A world object to be the caller.
class BenchObject : public InterfaceWorldObject { };

double secondsOf(ScriptingManager& host, const std::string& code)
{
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        auto start = std::chrono::steady_clock::now();
        host.doString(code);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    ScriptingManager& host = ScriptingManager::getInstance();
    std::filesystem::path empty = std::filesystem::temp_directory_path() / "bench_script_empty";
    std::filesystem::create_directories(empty);
    host.init(empty.string() + "/");
    LogicManager& lm = LogicManager::getInstance();

    host.doString("-- makes the state");
    lua_State* L = host.luaState();
    lua_getglobal(L, "SLB");
    lua_getfield(L, -1, "LogicManager");
    lua_pushvalue(L, -1);
    lua_getfield(L, -1, "getInstance");
    lua_call(L, 0, 1);
    lua_getmetatable(L, -1);
    // The world objects' metatable, from an object the binder pushed.
    BenchObject object;
    lm.setCaller(&object);
    host.doString("benchCaller = SLB.LogicManager.getInstance():getCaller()");
    lm.setCaller(nullptr);
    lua_getglobal(L, "benchCaller");
    if (!lua_getmetatable(L, -1)) {
        std::fprintf(stderr, "bench_script: getCaller pushed no object\n");
        return 1;
    }
    lua_remove(L, -2);
    lua_pushcclosure(L, &rawGetCaller, 2);
    lua_setfield(L, -4, "rawGetCaller");
    lua_settop(L, 0);
    host.doString("benchCaller = nil");

    auto loopOf = [](const char* method) {
        std::string code = "local lm = SLB.LogicManager.getInstance()\nfor i = 1, ";
        code.append(std::to_string(kCallsPerLoop)).append(" do local c = lm:").append(method).append("() end");
        return code;
    };
    secondsOf(host, loopOf("getCaller")); // warm up
    std::string emptyLoop = "for i = 1, ";
    emptyLoop.append(std::to_string(kCallsPerLoop)).append(" do local c = i end");
    double empty_ = secondsOf(host, emptyLoop);
    double bound = secondsOf(host, loopOf("getCaller")) - empty_;
    double raw = secondsOf(host, loopOf("rawGetCaller")) - empty_;
    std::printf("no caller (pushes nil):\n");
    std::printf("bound lm:getCaller(): %.1f ns per call\n", bound / kCallsPerLoop * 1e9);
    std::printf("raw lua_CFunction:    %.1f ns per call\n", raw / kCallsPerLoop * 1e9);
    std::printf("ratio bound/raw:      %.2f (goal: within 2)\n", bound / raw);

    lm.setCaller(&object);
    secondsOf(host, loopOf("getCaller")); // warm up, with the collector now at work
    secondsOf(host, loopOf("rawGetCaller"));
    bound = secondsOf(host, loopOf("getCaller")) - empty_;
    raw = secondsOf(host, loopOf("rawGetCaller")) - empty_;
    std::printf("a world object as the caller (pushes its handle):\n");
    std::printf("bound lm:getCaller(): %.1f ns per call\n", bound / kCallsPerLoop * 1e9);
    std::printf("raw lua_CFunction:    %.1f ns per call\n", raw / kCallsPerLoop * 1e9);
    std::printf("ratio bound/raw:      %.2f (goal: within 2)\n", bound / raw);
    lm.setCaller(nullptr);

    host.doString("hits = 0\nfunction onEnterbench_trigger(father) local c = lm:getCaller(); hits = hits + 1 end\n"
                  "lm = SLB.LogicManager.getInstance()");
    const std::string trigger = "onEnterbench_trigger(\"bench_father\")";
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScriptRuns; ++i) {
        lm.executeScript(trigger, nullptr);
    }
    double script = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kScriptRuns;

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScriptRuns; ++i) {
        lua_getglobal(L, "onEnterbench_trigger");
        lua_pushstring(L, "bench_father");
        lua_pcall(L, 1, 0, 0);
    }
    double direct = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kScriptRuns;
    std::printf("executeScript of a trigger call: %.2f us\n", script * 1e6);
    std::printf("direct call of the same function: %.2f us\n", direct * 1e6);
    std::printf("ratio executeScript/direct:       %.1f\n", script / direct);
    host.release();
    return 0;
}
