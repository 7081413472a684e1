/*
 * Builds the Lua side of the class registry and implements the helpers that scripts call on it.
 * publish() keeps one metatable and one class table per class in the Lua registry, keyed by
 * address, and leaves a raw ClassInfo pointer reachable from both. The type, copy, rawptr and
 * tostring helpers go the other way, from a value's block through its class key back to that
 * ClassInfo. Lua does not own those pointers, so the binder has to outlive script use of a
 * published state. A class must be published in a state before its objects are pushed there.
 */
#include "logic/scripting/ScriptBinder.h"

namespace {

using scriptbind::ClassInfo;
using scriptbind::Userdata;

// Registry and metatable keys of our own.
const char kClassInfoKey = 0; // metatable -> ClassInfo* (light userdata)
const char kUsingKey = 0;     // metatable of _G made by SLB.using

// The ClassInfo of a block made by the binder, or nullptr. Found through
// the class the block was made for, never through its (changeable) metatable.
const ClassInfo* classInfoOf(lua_State* L, int index)
{
    const Userdata* ud = scriptbind::ourBlock(L, index);
    if (ud == nullptr) {
        return nullptr;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, ud->classKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    lua_rawgetp(L, -1, &kClassInfoKey);
    auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    // The pointer outlives these pops because the binder owns the ClassInfo and Lua holds only its
    // address. A missing entry reads as nil, which lua_touserdata turns into nullptr.
    lua_pop(L, 2);
    return info;
}

int slbType(lua_State* L)
{
    const ClassInfo* info = classInfoOf(L, 1);
    if (info == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, info->name.c_str());
    }
    return 1;
}

int slbCopy(lua_State* L)
{
    const ClassInfo* info = classInfoOf(L, 1);
    if (info == nullptr) {
        return luaL_error(L, "Invalid object for this method");
    }
    // A copier exists only for classes registered with constructor(), and NoCopy refuses even when
    // there is one.
    if (info->copier == nullptr || info->policy == ScriptPolicy::NoCopy) {
        return luaL_error(L, "Can not copy an object of class %s", info->name.c_str());
    }
    // Extra arguments are dropped so that the copier starts with the source alone at #1.
    lua_settop(L, 1);
    return info->copier(L);
}

int slbRawptr(lua_State* L)
{
    const ClassInfo* info = classInfoOf(L, 1);
    if (info == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    // A handle that no longer resolves has a null target, so the script gets 0 instead of an
    // address.
    const void* target = info->target(scriptbind::ourBlock(L, 1));
    lua_pushnumber(L, static_cast<lua_Number>(reinterpret_cast<uintptr_t>(target)));
    return 1;
}

int slbAllTypes(lua_State* L)
{
    lua_newtable(L);
    lua_getglobal(L, "SLB");
    int slb = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, slb) != 0) {
        if (lua_type(L, -1) == LUA_TTABLE && lua_getmetatable(L, -1)) {
            lua_rawgetp(L, -1, &kClassInfoKey);
            bool isClass = lua_touserdata(L, -1) != nullptr;
            lua_pop(L, 2);
            if (isClass) {
                // With key and value on top, the first push copies the key and the second, again
                // at -2, copies the value. settable consumes both copies and leaves the original
                // key for lua_next once the value is popped. The result table sits just below SLB,
                // at slb - 1.
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_settable(L, slb - 1);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 1;
}

// __index of _G after SLB.using: looks the name up in every used table.
int usingIndex(lua_State* L)
{
    int list = lua_upvalueindex(1);
    int count = static_cast<int>(lua_rawlen(L, list));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        lua_pushvalue(L, 2);
        // This lookup honours metamethods, so a used table may itself inherit names. The first
        // non-nil result wins, which gives tables used earlier precedence.
        lua_gettable(L, -2);
        if (!lua_isnil(L, -1)) {
            return 1;
        }
        lua_pop(L, 2);
    }
    lua_pushnil(L);
    return 1;
}

// Lua consults __index only for names absent from _G, so real globals hide names from used tables.
int slbUsing(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    int globals = lua_gettop(L);
    if (lua_getmetatable(L, globals)) {
        lua_rawgetp(L, -1, &kUsingKey);
        if (lua_isnil(L, -1)) {
            return luaL_error(L, "Can not use SLB.using, _G already has a metatable");
        }
        // Ours: append to its list (upvalue of __index).
        lua_pop(L, 1);
    } else {
        lua_newtable(L); // the metatable
        lua_pushboolean(L, 1);
        lua_rawsetp(L, -2, &kUsingKey);
        lua_newtable(L); // the list
        // The list is shared: one reference goes under kUsingKey, the other becomes the closure's
        // upvalue. Appending through the metatable is therefore seen by usingIndex at once.
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, &kUsingKey);
        lua_pushcclosure(L, &usingIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pushvalue(L, -1);
        lua_setmetatable(L, globals);
    }
    lua_rawgetp(L, -1, &kUsingKey); // the list
    lua_pushvalue(L, 1);
    // With the new table on top the list is at -2; a list of two entries stores it at position 3.
    lua_rawseti(L, -2, static_cast<int>(lua_rawlen(L, -2)) + 1);
    return 0;
}

int objectToString(lua_State* L)
{
    const ClassInfo* info = classInfoOf(L, 1);
    Userdata* ud = scriptbind::ourBlock(L, 1);
    if (info == nullptr || ud == nullptr) {
        lua_pushstring(L, "?");
    } else if (info->handled) {
        // Slot 3, generation 2 with no live target prints "Name (handle 3.2, destroyed)". The
        // casts matter because %d reads an int from the variable arguments.
        lua_pushfstring(L, "%s (handle %d.%d%s)", info->name.c_str(), static_cast<int>(ud->handle.slot),
                        static_cast<int>(ud->handle.generation), info->target(ud) ? "" : ", destroyed");
    } else {
        lua_pushfstring(L, "%s: %p", info->name.c_str(), ud->pointer);
    }
    return 1;
}

// Pushes registry[key], creating an empty table there when missing.
// Returns true when it was made now.
bool registryTable(lua_State* L, const void* key)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1)) {
        return false;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
    return true;
}

// The table index must be absolute: pushing the function shifts relative indices, so -1 would then
// name the function itself.
void setFunction(lua_State* L, int table, const char* name, lua_CFunction function)
{
    lua_pushcfunction(L, function);
    lua_setfield(L, table, name);
}

} // namespace

// The result stays valid while more classes are added, since the vector moves only the
// unique_ptrs. ScriptClass builders rely on this.
scriptbind::ClassInfo* ScriptBinder::find(const void* key) const
{
    for (const auto& info : classes_) {
        if (info->metatableKey == key) {
            return info.get();
        }
    }
    return nullptr;
}

void ScriptBinder::publish(lua_State* L) const
{
    int top = lua_gettop(L);
    lua_getglobal(L, "SLB");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "SLB");
    }
    int slb = lua_gettop(L);
    setFunction(L, slb, "type", &slbType);
    setFunction(L, slb, "copy", &slbCopy);
    setFunction(L, slb, "using", &slbUsing);
    setFunction(L, slb, "rawptr", &slbRawptr);
    setFunction(L, slb, "allTypes", &slbAllTypes);

    for (const auto& info : classes_) {
        // The metatable of the class's objects.
        bool madeMeta = registryTable(L, info->metatableKey);
        int meta = lua_gettop(L);
        if (madeMeta) {
            lua_pushlightuserdata(L, info.get());
            lua_rawsetp(L, meta, &kClassInfoKey);
            lua_pushstring(L, info->name.c_str());
            lua_setfield(L, meta, "__name");
            lua_newtable(L); // weak cache of plain objects by address
            lua_newtable(L);
            // Weak values let an unreferenced userdata be collected; pushObject then makes a new
            // one for that address.
            lua_pushstring(L, "v");
            lua_setfield(L, -2, "__mode");
            lua_setmetatable(L, -2);
            lua_setfield(L, meta, "__cache");
            setFunction(L, meta, "__tostring", &objectToString);
        }
        // On every class, so that an owned block relabelled with another
        // class's metatable is still freed when it is collected.
        setFunction(L, meta, "__gc", &scriptbind::ownedGc);
        if (info->eq != nullptr) {
            setFunction(L, meta, "__eq", info->eq);
        }

        // The class table, reachable as SLB.<name>.
        bool madeClass = registryTable(L, info->classTableKey);
        int table = lua_gettop(L);
        if (madeClass) {
            lua_newtable(L); // its metatable marks it as a class
            lua_pushlightuserdata(L, info.get());
            lua_rawsetp(L, -2, &kClassInfoKey);
            lua_setmetatable(L, table);
        }
        // Done on each publish, not just when the table is made, so a constructor registered later
        // still takes effect.
        if (info->constructor != nullptr) {
            lua_getmetatable(L, table);
            setFunction(L, lua_gettop(L), "__call", info->constructor);
            lua_pop(L, 1);
        }
        // Method lookup on an object falls through to the class table, so methods added by a later
        // publish also reach existing objects.
        lua_pushvalue(L, table);
        lua_setfield(L, meta, "__index");
        lua_pushvalue(L, table);
        lua_setfield(L, slb, info->name.c_str());

        for (const auto& method : info->methods) {
            setFunction(L, table, method.name.c_str(), method.function);
        }
        // Drops the metatable and class table, so stack use does not grow with the number of
        // classes.
        lua_settop(L, slb);
    }
    lua_settop(L, top);
}

// Needs no Lua state and lists classes in registration order; an empty comment leaves out the " --
// " part.
std::string ScriptBinder::describe() const
{
    std::string text;
    for (const auto& info : classes_) {
        text += "class " + info->name;
        if (!info->comment.empty()) {
            text += " -- " + info->comment;
        }
        text += "\n";
        for (const auto& method : info->methods) {
            text += "    " + method.name + (method.isStatic ? " [static] " : " ") + method.signature + "\n";
        }
    }
    return text;
}
