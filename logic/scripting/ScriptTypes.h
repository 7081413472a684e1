#pragma once
// Internal to the script binder: how one C++ type crosses into and out of Lua.
// Included by ScriptBinder.h for its call adapters; nothing else includes it.
//
// Kinds (argument position = Lua stack index, the receiver being #1):
//   float/double        number: numbers, numeral strings; anything else 0
//   int/long/uint32_t   integer: Lua's own number-to-integer conversion
//   bool                Lua truth (0 and "" are true)
//   std::string, std::string_view, const char*
//                       a string (numbers convert), cut at the first NUL;
//                       nil, booleans, tables and objects fail the call
//   char                the first byte of a string ("" gives 0)
//   Vector3             one table {x, y, z} (or fields x, y, z)
//   Matrix              one table of 16 numbers, row by row (row vectors)
//   T* of a class       an object of that class, or none (nil, numbers,
//                       strings, other classes, stale handles)
//   T& of a class       an object of that class; anything else fails
// Results: void, bool, numbers, strings (const char* nullptr gives nil),
// std::optional of any of these (nullopt gives nil), T* / T& of a class.
//
// Lua errors raised here are C++ exceptions of the C++ build of Lua; they
// unwind through these frames normally. Main thread only.

#include "engine/util/ScriptHandle.h"
#include "platform/math/Math3D.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace scriptbind {

// The C++ name of a type, for messages and the class listing.
template <class T> constexpr std::string_view typeName()
{
    std::string_view pretty = __PRETTY_FUNCTION__;
    const std::string_view marker = "T = ";
    size_t begin = pretty.find(marker);
    if (begin == std::string_view::npos) {
        return "?";
    }
    begin += marker.size();
    size_t end = pretty.find_first_of(";]", begin);
    return pretty.substr(begin, end - begin);
}

// Registry keys per type: the metatable of T's objects and T's class table.
template <class T> struct TypeKey {
    static inline const char metatable = 0;
    static inline const char classTable = 0;
};

// Layout of every full userdata the binder makes. Owned objects (made by a
// script, freed by the collector) are stored right after the header.
//
// Scripts can put any metatable on any userdata (debug.setmetatable), so a
// metatable says nothing about what a block holds. A block is taken as ours
// only when it is large enough for this header, its tag and recorded size
// match, and (for a class) it was made for that class.
struct Userdata {
    uint64_t tag = 0;                 // kUserdataTag in every block we made
    uint64_t size = 0;                // the block's size as we made it
    const void* classKey = nullptr;   // &TypeKey<T>::metatable of the class it holds
    void* pointer = nullptr;          // plain and owned objects
    ScriptHandle handle;              // handle objects
    void (*destroy)(void*) = nullptr; // owned objects: runs the destructor
};
constexpr uint64_t kUserdataTag = 0x4e494d42534c4231ull; // "NIMBSLB1"
// Lua aligns userdata blocks to 8 bytes (LUAI_USER_ALIGNMENT_T).
constexpr size_t kUserdataAlign = 8;
constexpr size_t kOwnedOffset = (sizeof(Userdata) + kUserdataAlign - 1) / kUserdataAlign * kUserdataAlign;

// A new block of `size` bytes with our header, for the class of `classKey`.
inline Userdata* newBlock(lua_State* L, size_t size, const void* classKey)
{
    auto* ud = new (lua_newuserdata(L, size)) Userdata{};
    ud->tag = kUserdataTag;
    ud->size = size;
    ud->classKey = classKey;
    return ud;
}

// The header of a block the binder made, or nullptr for any other value.
// The size is checked before a byte of the block is read.
inline Userdata* ourBlock(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA) {
        return nullptr;
    }
    const size_t size = lua_rawlen(L, index);
    if (size < sizeof(Userdata)) {
        return nullptr;
    }
    auto* ud = static_cast<Userdata*>(lua_touserdata(L, index));
    if (ud->tag != kUserdataTag || ud->size != size) {
        return nullptr;
    }
    return ud;
}

// Our block holding an object of class T, or nullptr.
template <class T> Userdata* blockOf(lua_State* L, int index)
{
    Userdata* ud = ourBlock(L, index);
    return ud != nullptr && ud->classKey == &TypeKey<T>::metatable ? ud : nullptr;
}

// The published name of T (for messages), or its C++ name when T is not
// published in this state.
template <class T> std::string className(lua_State* L)
{
    std::string name(typeName<T>());
    lua_rawgetp(L, LUA_REGISTRYINDEX, &TypeKey<T>::metatable);
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__name");
        if (lua_type(L, -1) == LUA_TSTRING) {
            name = lua_tostring(L, -1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return name;
}

template <class T> constexpr bool isHandled = std::is_base_of_v<ScriptHandled<T>, T>;

template <class T> T* targetOf(Userdata* ud)
{
    if constexpr (isHandled<T>) {
        return ScriptHandled<T>::resolve(ud->handle);
    } else {
        return static_cast<T*>(ud->pointer);
    }
}

// The object of class T at `index`, or nullptr when the value is no T object
// (or a T whose game object is gone). A class table fails the call.
template <class T> T* toObject(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type == LUA_TUSERDATA) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &TypeKey<T>::metatable);
        if (lua_isnil(L, -1)) {
            luaL_error(L, "Unknown class %s", std::string(typeName<T>()).c_str());
        }
        lua_pop(L, 1);
        Userdata* ud = blockOf<T>(L, index);
        return ud != nullptr ? targetOf<T>(ud) : nullptr;
    }
    if (type == LUA_TTABLE) {
        lua_rawgetp(L, LUA_REGISTRYINDEX, &TypeKey<T>::classTable);
        bool isClass = lua_rawequal(L, -1, index);
        lua_pop(L, 1);
        if (isClass) {
            luaL_error(L, "Expected object of type %s at #%d", className<T>(L).c_str(), index);
        }
    }
    return nullptr;
}

template <class T> void pushObject(lua_State* L, T* object)
{
    if (object == nullptr) {
        lua_pushnil(L);
        return;
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, &TypeKey<T>::metatable);
    if (lua_isnil(L, -1)) {
        luaL_error(L, "Unknown class %s", std::string(typeName<T>()).c_str());
    }
    if constexpr (isHandled<T>) {
        Userdata* ud = newBlock(L, sizeof(Userdata), &TypeKey<T>::metatable);
        ud->handle = static_cast<ScriptHandled<T>*>(object)->scriptHandle();
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
    } else {
        // Plain objects keep one userdata per address (weak cache in the
        // metatable), so two pushes of the same object are the same value.
        lua_getfield(L, -1, "__cache");
        lua_rawgetp(L, -1, object);
        if (!lua_isnil(L, -1)) {
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
        lua_pop(L, 1);
        Userdata* ud = newBlock(L, sizeof(Userdata), &TypeKey<T>::metatable);
        ud->pointer = object;
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, object);
        lua_replace(L, -3);
        lua_pop(L, 1);
    }
}

[[noreturn]] inline void failExpected(lua_State* L, const char* what, int index)
{
    luaL_error(L, "Expected %s at #%d", what, index);
    __builtin_unreachable();
}

inline std::string_view readString(lua_State* L, int index)
{
    int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        failExpected(L, "string", index);
    }
    const char* text = lua_tolstring(L, index, nullptr);
    return std::string_view(text, std::strlen(text));
}

inline float readTableNumber(lua_State* L, int table, int position, const char* field)
{
    lua_rawgeti(L, table, position);
    if (lua_isnil(L, -1) && field != nullptr) {
        lua_pop(L, 1);
        lua_getfield(L, table, field);
    }
    float value = static_cast<float>(lua_tonumberx(L, -1, nullptr));
    lua_pop(L, 1);
    return value;
}

// ---- arguments -------------------------------------------------------------

template <class A, class Enable = void> struct Arg;

template <class A> struct Arg<A, std::enable_if_t<std::is_floating_point_v<A>>> {
    using Stored = A;
    static A read(lua_State* L, int i) { return static_cast<A>(lua_tonumberx(L, i, nullptr)); }
};

template <class A>
struct Arg<A, std::enable_if_t<std::is_integral_v<A> && !std::is_same_v<A, bool> && !std::is_same_v<A, char>>> {
    using Stored = A;
    static A read(lua_State* L, int i) { return static_cast<A>(lua_tointegerx(L, i, nullptr)); }
};

template <> struct Arg<bool> {
    using Stored = bool;
    static bool read(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
};

template <> struct Arg<char> {
    using Stored = char;
    static char read(lua_State* L, int i)
    {
        std::string_view text = readString(L, i);
        return text.empty() ? '\0' : text[0];
    }
};

template <> struct Arg<std::string> {
    using Stored = std::string;
    static std::string read(lua_State* L, int i) { return std::string(readString(L, i)); }
};

template <> struct Arg<std::string_view> {
    using Stored = std::string_view;
    static std::string_view read(lua_State* L, int i) { return readString(L, i); }
};

template <> struct Arg<const char*> {
    using Stored = const char*;
    static const char* read(lua_State* L, int i) { return readString(L, i).data(); }
};

template <> struct Arg<Vector3> {
    using Stored = Vector3;
    static Vector3 read(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TTABLE) {
            failExpected(L, "vector table {x, y, z}", i);
        }
        return Vector3{readTableNumber(L, i, 1, "x"), readTableNumber(L, i, 2, "y"), readTableNumber(L, i, 3, "z")};
    }
};

template <> struct Arg<Matrix> {
    using Stored = Matrix;
    static Matrix read(lua_State* L, int i)
    {
        if (lua_type(L, i) != LUA_TTABLE) {
            failExpected(L, "matrix table of 16 numbers", i);
        }
        Matrix m;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                m.m[row][col] = readTableNumber(L, i, row * 4 + col + 1, nullptr);
            }
        }
        return m;
    }
};

// Pointer to a published class: an object or none.
template <class T> struct Arg<T*, std::enable_if_t<std::is_class_v<T>>> {
    using Stored = T*;
    static T* read(lua_State* L, int i) { return toObject<std::remove_const_t<T>>(L, i); }
};

// Reference to a published class: must be an object of it.
template <class T> struct Arg<T&, std::enable_if_t<std::is_class_v<T>>> {
    using Stored = T&;
    static T& read(lua_State* L, int i)
    {
        using Plain = std::remove_const_t<T>;
        Plain* object = nullptr;
        const int type = lua_type(L, i);
        if (type == LUA_TUSERDATA || type == LUA_TTABLE) {
            object = toObject<Plain>(L, i); // the class table itself fails there
        }
        if (object == nullptr) {
            luaL_error(L, "Can not get a reference of class %s", className<Plain>(L).c_str());
        }
        return *object;
    }
};

// Parameters are read by their decayed type, except references to classes.
template <class P>
using ArgFor = std::conditional_t<std::is_reference_v<P> && std::is_class_v<std::remove_cvref_t<P>> &&
                                      !std::is_same_v<std::remove_cvref_t<P>, std::string> &&
                                      !std::is_same_v<std::remove_cvref_t<P>, std::string_view> &&
                                      !std::is_same_v<std::remove_cvref_t<P>, Vector3> &&
                                      !std::is_same_v<std::remove_cvref_t<P>, Matrix>,
                                  Arg<std::remove_reference_t<P>&>, Arg<std::remove_cvref_t<P>>>;

// ---- results ---------------------------------------------------------------

template <class R> int pushResult(lua_State* L, R&& value);

template <class R> int pushResult(lua_State* L, R&& value)
{
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<D, bool>) {
        lua_pushboolean(L, value ? 1 : 0);
    } else if constexpr (std::is_arithmetic_v<D>) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        lua_pushlstring(L, value.data(), value.size());
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        if (value == nullptr) {
            lua_pushnil(L);
        } else {
            lua_pushstring(L, value);
        }
    } else if constexpr (std::is_pointer_v<D>) {
        pushObject<std::remove_cv_t<std::remove_pointer_t<D>>>(L, value);
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        if (!value.has_value()) {
            lua_pushnil(L);
        } else {
            pushResult(L, *value);
        }
    } else {
        static_assert(std::is_lvalue_reference_v<R> && std::is_class_v<D>, "result type cannot cross into Lua");
        pushObject<std::remove_cv_t<D>>(L, &value);
    }
    return 1;
}

} // namespace scriptbind
