#include "logic/scripting/LuaScript.h"

#include "logic/scripting/ScriptBinder.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <cmath>
#include <functional>
#include <cstdlib>

namespace {

constexpr int kReportRuleLength = 55; // dashes under the report's first line
// A runaway recursion leaves hundreds of thousands of stack levels; the report
// lists the innermost and the outermost ones and one line for the rest, so
// building it stays quick and small.
constexpr int kReportFirstLevels = 20;
constexpr int kReportLastLevels = 10;

// Size 0 frees; anything else is a realloc-style move into a block of the
// new size, the contents kept up to the smaller of the two sizes.
void* luaMemory(void*, void* block, size_t, size_t newSize)
{
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, newSize);
}

int luaPanic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    debugLog("Lua panic: %s", message ? message : "(no message)");
    std::abort();
}

// The number of stack levels: an upper bound by doubling, then a binary
// search (each lua_getstack walks down from the top).
int stackDepth(lua_State* L)
{
    lua_Debug info;
    int low = 1;  // every level below it exists
    int high = 1; // a level that does not exist, once the first loop ends
    while (lua_getstack(L, high, &info)) {
        low = high;
        high *= 2;
    }
    while (low < high) {
        int middle = (low + high) / 2;
        if (lua_getstack(L, middle, &info)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return high;
}

void addLevel(luaL_Buffer& report, lua_State* L, int level, lua_Debug& info)
{
    lua_getinfo(L, "Sln", &info);
    lua_pushfstring(L, "\n\t [ %d (%s) ] %s", level, info.what, info.short_src);
    luaL_addvalue(&report);
    if (info.currentline > 0) {
        lua_pushfstring(L, ":%d", info.currentline);
        luaL_addvalue(&report);
    }
    if (info.name != nullptr) {
        lua_pushfstring(L, " @ %s(%s)", info.name, info.namewhat ? info.namewhat : "");
        luaL_addvalue(&report);
    }
}

// Registry key of the script object that owns the state (light userdata).
const char kOwnerKey = 0;

LuaScript* ownerOf(lua_State* L)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, &kOwnerKey);
    auto* owner = static_cast<LuaScript*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return owner;
}

// Splits "[string \"...\"]:N: text" (the place Lua puts before a message
// raised in a string chunk) into N and the text. False when the message has
// no such place.
bool splitPlace(std::string_view message, int& line, std::string_view& text)
{
    constexpr std::string_view kOpen = "[string \"";
    constexpr std::string_view kClose = "\"]:";
    if (message.substr(0, kOpen.size()) != kOpen) {
        return false;
    }
    const size_t close = message.find(kClose);
    if (close == std::string_view::npos) {
        return false;
    }
    size_t at = close + kClose.size();
    int n = 0;
    const size_t digits = at;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9' && n < 100000000) {
        n = n * 10 + (message[at] - '0');
        ++at;
    }
    if (at == digits || at >= message.size() || message[at] != ':') {
        return false;
    }
    ++at;
    if (at < message.size() && message[at] == ' ') {
        ++at;
    }
    line = n;
    text = message.substr(at);
    return true;
}

// The place of a run error: the line Lua's message names, in the chunk of
// the innermost Lua function running at that line.
void findPlace(lua_State* L, std::string_view message, LuaScript::ErrorPlace& place)
{
    place = {};
    place.message = std::string(message);
    std::string_view text;
    if (!splitPlace(message, place.line, text)) {
        return;
    }
    place.message = std::string(text);
    lua_Debug info;
    for (int level = 0; lua_getstack(L, level, &info); ++level) {
        lua_getinfo(L, "Sl", &info);
        if (info.currentline == place.line && info.source != nullptr && info.what != nullptr &&
            std::string_view(info.what) != "C") {
            place.known = true;
            place.chunkHash = LuaScript::chunkHash(info.source);
            return;
        }
    }
}

} // namespace

size_t LuaScript::chunkHash(std::string_view source) { return std::hash<std::string_view>{}(source); }

void LuaScript::interruptHook(lua_State* L, lua_Debug*)
{
    const LuaScript* owner = ownerOf(L);
    if (owner != nullptr && owner->interrupted_ != nullptr && owner->interrupted_()) {
        luaL_where(L, 0); // the place of the interrupted function itself
        lua_pushliteral(L, "interrupted");
        lua_concat(L, 2);
        lua_error(L);
    }
}

namespace {

} // namespace

int luaScriptTraceback(lua_State* L)
{
    luaL_Buffer report;
    luaL_buffinit(L, &report);
    luaL_addstring(&report, "SLB Exception: \n");
    for (int i = 0; i < kReportRuleLength; ++i) {
        luaL_addchar(&report, '-');
    }
    luaL_addstring(&report, "\nLua Error:\n\t");
    int type = lua_type(L, 1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* message = lua_tolstring(L, 1, &length);
        luaL_addlstring(&report, message, length);
        if (LuaScript* owner = ownerOf(L)) {
            findPlace(L, std::string_view(message, length), owner->place_);
        }
    } else {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        if (LuaScript* owner = ownerOf(L)) {
            owner->place_ = {};
            owner->place_.message = lua_tostring(L, -1);
        }
        luaL_addvalue(&report);
    }
    luaL_addstring(&report, "\nTraceback:");
    lua_Debug info;
    const int depth = stackDepth(L);
    const bool cut = depth > kReportFirstLevels + kReportLastLevels;
    for (int level = 0; lua_getstack(L, level, &info); ++level) {
        if (cut && level == kReportFirstLevels) {
            lua_pushfstring(L, "\n\t ... (%d levels)", depth - kReportFirstLevels - kReportLastLevels);
            luaL_addvalue(&report);
            level = depth - kReportLastLevels - 1; // the loop steps on to the first of the last ones
            continue;
        }
        addLevel(report, L, level, info);
    }
    luaL_pushresult(&report);
    return 1;
}

int luaEngineRandom(lua_State* L)
{
    lua_Number r = static_cast<lua_Number>(engineRand() % kEngineRandMax) / static_cast<lua_Number>(kEngineRandMax);
    switch (lua_gettop(L)) {
    case 0: lua_pushnumber(L, r); break;
    case 1: {
        lua_Number upper = luaL_checknumber(L, 1);
        luaL_argcheck(L, 1.0 <= upper, 1, "interval is empty");
        lua_pushnumber(L, std::floor(r * upper) + 1.0);
        break;
    }
    case 2: {
        lua_Number lower = luaL_checknumber(L, 1);
        lua_Number upper = luaL_checknumber(L, 2);
        luaL_argcheck(L, lower <= upper, 2, "interval is empty");
        lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
        break;
    }
    default: return luaL_error(L, "wrong number of arguments");
    }
    return 1;
}

int luaEngineRandomSeed(lua_State* L)
{
    engineSeed(static_cast<uint32_t>(luaL_checkunsigned(L, 1)));
    (void)engineRand(); // as Lua does: the first value after seeding is dropped
    return 0;
}

LuaScript::LuaScript(const ScriptBinder& binder, InterruptCheck interrupted)
    : binder_(binder), interrupted_(interrupted)
{
}

LuaScript::~LuaScript()
{
    if (state_ != nullptr) {
        lua_close(state_);
    }
}

lua_State* LuaScript::state()
{
    if (state_ != nullptr) {
        return state_;
    }
    state_ = lua_newstate(&luaMemory, nullptr);
    if (state_ == nullptr) {
        debugLog("%s", "ScriptingManager: can not create the Lua state (out of memory)");
        std::abort();
    }
    lua_atpanic(state_, &luaPanic);
    luaL_openlibs(state_);
    lua_getglobal(state_, "math");
    lua_pushcfunction(state_, &luaEngineRandom);
    lua_setfield(state_, -2, "random");
    lua_pushcfunction(state_, &luaEngineRandomSeed);
    lua_setfield(state_, -2, "randomseed");
    lua_pop(state_, 1);
    lua_pushlightuserdata(state_, this);
    lua_rawsetp(state_, LUA_REGISTRYINDEX, &kOwnerKey);
    lua_sethook(state_, &LuaScript::interruptHook, LUA_MASKCOUNT, kInterruptCheckInstructions);
    binder_.publish(state_);
    return state_;
}

bool LuaScript::run(std::string_view chunk, const char* chunkName, std::string& error, ErrorPlace* place)
{
    lua_State* L = state();
    int top = lua_gettop(L);
    lua_pushcfunction(L, &luaScriptTraceback);
    place_ = {};
    const bool loaded = luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName, "t") == LUA_OK;
    int status = loaded ? lua_pcall(L, 0, 0, top + 1) : LUA_ERRSYNTAX;
    if (status != LUA_OK) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error object is not a string)";
        if (!loaded) {
            // A load error is this chunk's own, at the line its message names.
            place_ = {};
            place_.message = error;
            std::string_view rest;
            if (text != nullptr && splitPlace(error, place_.line, rest)) {
                place_.known = true;
                place_.chunkHash = chunkHash(chunkName);
                place_.message = std::string(rest);
            }
        }
        if (place != nullptr) {
            *place = place_;
        }
    }
    lua_settop(L, top);
    return status == LUA_OK;
}

namespace {

// Run protected: #1 the global's name, then the arguments. The look-up is
// inside the protected call, so an error raised by the globals' own __index
// is caught like the function's.
int callGlobal(lua_State* L)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushvalue(L, 1);
    lua_gettable(L, -2);
    lua_replace(L, 1);
    lua_pop(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

} // namespace

bool LuaScript::call(std::string_view function, std::initializer_list<std::string_view> arguments, std::string& error)
{
    lua_State* L = state();
    int top = lua_gettop(L);
    lua_pushcfunction(L, &luaScriptTraceback);
    place_ = {};
    lua_pushcfunction(L, &callGlobal);
    lua_pushlstring(L, function.data(), function.size());
    for (std::string_view argument : arguments) {
        lua_pushlstring(L, argument.data(), argument.size());
    }
    int status = lua_pcall(L, static_cast<int>(arguments.size()) + 1, 0, top + 1);
    if (status != LUA_OK) {
        const char* text = lua_tostring(L, -1);
        error = text ? text : "(error object is not a string)";
    }
    lua_settop(L, top);
    return status == LUA_OK;
}
