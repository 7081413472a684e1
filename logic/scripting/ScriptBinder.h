#pragma once
// The script binder: the registry of the classes published to Lua and the
// call adapters that serve their methods. Publishing builds the global table
// "SLB" with one class table per class (methods as plain functions, so both
// `obj:method(...)` and `SLB.Class.staticMethod()` work) and the helpers
// "type", "copy", "using", "rawptr" and "allTypes".
//
// Registering is one line per method:
//
//     binder.addClass<LogicManager>("LogicManager", "", ScriptPolicy::NoCopy)
//         .staticMethod<&LogicManager::getInstance>("getInstance")
//         .method<&LogicManager::getCaller>("getCaller");
//
// A method is a member function of the class or a free function whose first
// parameter is the receiver (`R fn(T& self, A...)`), for adapting results.
// How each parameter and result crosses is listed in ScriptTypes.h.
//
// Objects are pushed by policy, chosen from the type: classes deriving from
// ScriptHandled<T> cross as generation-checked handles; classes with a
// script constructor are owned by the script state (freed by the collector);
// others (the LogicManager instance) as plain references.
//
// Owned by ScriptingManager; main thread only. Methods may be added after a
// state was published: publish() again to bring the state up to date.

#include "logic/scripting/ScriptTypes.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

enum class ScriptPolicy {
    Default, // references the script state does not own; "copy" refuses them
    NoCopy,  // a single instance scripts hold references to
};

namespace scriptbind {

constexpr size_t kMessageBytes = 512;

struct MethodInfo {
    std::string name;
    lua_CFunction function = nullptr;
    bool isStatic = false;
    std::string signature; // result and parameter types, for the listing
};

struct ClassInfo {
    std::string name;
    std::string comment;
    ScriptPolicy policy = ScriptPolicy::Default;
    const void* metatableKey = nullptr;
    const void* classTableKey = nullptr;
    bool handled = false;
    lua_CFunction constructor = nullptr;        // "__call" of the class table
    lua_CFunction copier = nullptr;             // "SLB.copy" of an owned object
    lua_CFunction eq = nullptr;                 // "__eq" of handle objects
    const void* (*target)(Userdata*) = nullptr; // the object behind one of our blocks, or nullptr
    std::vector<MethodInfo> methods;
};

// Argument count after the receiver must equal the parameter count.
inline void checkCount(lua_State* L, int given, int expected)
{
    if (given != expected) {
        luaL_error(L, "Error number of arguments (given %d -> expected %d)", given, expected);
    }
}

// The receiver at #1 must be a block we made for T (whatever its metatable
// says) and, for handles, still alive.
template <class T> T* checkReceiver(lua_State* L)
{
    Userdata* ud = blockOf<T>(L, 1);
    T* self = ud != nullptr ? targetOf<T>(ud) : nullptr;
    if (self == nullptr) {
        luaL_error(L, "Invalid object for this method");
    }
    return self;
}

template <class F> struct Signature;

template <class C, class R, class... A> struct Signature<R (C::*)(A...)> {
    using Self = C;
    using Result = R;
    static constexpr int arity = sizeof...(A);
    template <auto F, class T, size_t... I> static int call(lua_State* L, T* self, std::index_sequence<I...>);
};
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {
};
template <class C, class R, class... A> struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {
};
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {
};

template <class... A> using ArgTuple = std::tuple<typename ArgFor<A>::Stored...>;

template <class C, class R, class... A>
template <auto F, class T, size_t... I>
int Signature<R (C::*)(A...)>::call(lua_State* L, T* self, std::index_sequence<I...>)
{
    // Braced initialisation reads the arguments left to right.
    ArgTuple<A...> args{ArgFor<A>::read(L, static_cast<int>(I) + 2)...};
    if constexpr (std::is_void_v<R>) {
        (self->*F)(std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...);
        return 0;
    } else {
        return pushResult<R>(L, (self->*F)(std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...));
    }
}

// Free functions: with a receiver (methods) or without (static methods).
template <class F> struct FreeSignature;

template <class R, class... A> struct FreeSignature<R (*)(A...)> {
    using Result = R;
    static constexpr int arity = sizeof...(A);
    template <auto F, size_t... I> static int callStatic(lua_State* L, int first, std::index_sequence<I...>)
    {
        ArgTuple<A...> args{ArgFor<A>::read(L, static_cast<int>(I) + first)...};
        if constexpr (std::is_void_v<R>) {
            F(std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...);
            return 0;
        } else {
            return pushResult<R>(L, F(std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...));
        }
    }
};
template <class R, class... A> struct FreeSignature<R (*)(A...) noexcept> : FreeSignature<R (*)(A...)> {
};

template <class F> struct ReceiverSignature;

template <class R, class S, class... A> struct ReceiverSignature<R (*)(S&, A...)> {
    using Self = S;
    using Result = R;
    static constexpr int arity = sizeof...(A);
    template <auto F, class T, size_t... I> static int call(lua_State* L, T* self, std::index_sequence<I...>)
    {
        ArgTuple<A...> args{ArgFor<A>::read(L, static_cast<int>(I) + 2)...};
        if constexpr (std::is_void_v<R>) {
            F(*self, std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...);
            return 0;
        } else {
            return pushResult<R>(L, F(*self, std::forward<typename ArgFor<A>::Stored>(std::get<I>(args))...));
        }
    }
};
template <class R, class S, class... A>
struct ReceiverSignature<R (*)(S&, A...) noexcept> : ReceiverSignature<R (*)(S&, A...)> {
};

template <auto F>
using MethodSignature = std::conditional_t<std::is_member_function_pointer_v<decltype(F)>, Signature<decltype(F)>,
                                           ReceiverSignature<decltype(F)>>;

// Our own exceptions never cross into Lua: each adapter turns them into a
// script error after its C++ locals are gone. Lua's own errors (C++
// exceptions of another type in the C++ build of Lua) pass through.
template <class Body> int guarded(lua_State* L, Body&& body)
{
    char message[kMessageBytes];
    try {
        return body();
    } catch (const std::exception& error) {
        std::snprintf(message, sizeof message, "%s", error.what());
    }
    return luaL_error(L, "%s", message);
}

template <class T, auto F> int methodAdapter(lua_State* L)
{
    using S = MethodSignature<F>;
    T* self = checkReceiver<T>(L);
    checkCount(L, lua_gettop(L) - 1, S::arity);
    return guarded(L, [&] { return S::template call<F>(L, self, std::make_index_sequence<S::arity>{}); });
}

template <auto F> int staticAdapter(lua_State* L)
{
    using S = FreeSignature<decltype(F)>;
    checkCount(L, lua_gettop(L), S::arity);
    return guarded(L, [&] { return S::template callStatic<F>(L, 1, std::make_index_sequence<S::arity>{}); });
}

// "__gc" of every class's objects. Scripts can reach it (getmetatable(v).__gc)
// and call it with any value, and can put the metatable on any userdata: only
// an owned block we made is freed, by its own destructor, and only once.
inline int ownedGc(lua_State* L)
{
    Userdata* ud = ourBlock(L, 1);
    if (ud != nullptr && ud->destroy != nullptr) {
        void (*destroy)(void*) = ud->destroy;
        ud->destroy = nullptr;
        destroy(ud->pointer);
        ud->pointer = nullptr;
    }
    return 0;
}

template <class T> void destroyOwned(void* object) { static_cast<T*>(object)->~T(); }

// Makes an owned T in a new userdata and gives it T's metatable.
template <class T, class... A> void pushOwned(lua_State* L, A&&... args)
{
    static_assert(alignof(T) <= kUserdataAlign, "owned objects need at most the alignment Lua gives userdata");
    lua_rawgetp(L, LUA_REGISTRYINDEX, &TypeKey<T>::metatable);
    if (lua_isnil(L, -1)) {
        luaL_error(L, "Class %s is not avaliable! ", std::string(typeName<T>()).c_str());
    }
    Userdata* ud = newBlock(L, kOwnedOffset + sizeof(T), &TypeKey<T>::metatable);
    void* storage = reinterpret_cast<char*>(ud) + kOwnedOffset;
    new (storage) T(std::forward<A>(args)...); // the metatable (and __gc) is set only once this succeeded
    ud->pointer = storage;
    ud->destroy = &destroyOwned<T>;
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
}

// "__call" of the class table: arg #1 is the class table itself.
template <class T> int constructorAdapter(lua_State* L)
{
    checkCount(L, lua_gettop(L) - 1, 0);
    return guarded(L, [&] {
        pushOwned<T>(L);
        return 1;
    });
}

template <class T> int copyAdapter(lua_State* L)
{
    T* source = toObject<T>(L, 1);
    if (source == nullptr) {
        return luaL_error(L, "Invalid object for this method");
    }
    return guarded(L, [&] {
        if constexpr (std::is_copy_constructible_v<T>) {
            pushOwned<T>(L, *source);
        } else {
            pushOwned<T>(L);
            static_cast<T*>(blockOf<T>(L, -1)->pointer)->assign(*source); // types that copy in place
        }
        return 1;
    });
}

// Two pushes of one object are equal: same class, same handle.
template <class T> int handleEq(lua_State* L)
{
    Userdata* a = blockOf<T>(L, 1);
    Userdata* b = blockOf<T>(L, 2);
    lua_pushboolean(L, a != nullptr && b != nullptr && a->handle == b->handle);
    return 1;
}

} // namespace scriptbind

class ScriptBinder;

// Builder for the methods of one published class.
template <class T> class ScriptClass {
public:
    ScriptClass(ScriptBinder& binder, scriptbind::ClassInfo& info) : binder_(&binder), info_(&info) { }

    template <auto F> ScriptClass& method(const char* name)
    {
        using S = scriptbind::MethodSignature<F>;
        static_assert(std::is_base_of_v<typename S::Self, T> || std::is_same_v<typename S::Self, T>,
                      "the method's receiver must be the class or one of its bases");
        put({name, &scriptbind::methodAdapter<T, F>, false, std::string(scriptbind::typeName<decltype(F)>())});
        return *this;
    }

    template <auto F> ScriptClass& staticMethod(const char* name)
    {
        put({name, &scriptbind::staticAdapter<F>, true, std::string(scriptbind::typeName<decltype(F)>())});
        return *this;
    }

    // Calling the class table makes a new T owned by the script state.
    ScriptClass& constructor()
    {
        static_assert(!scriptbind::isHandled<T>, "handle classes are never made by scripts");
        info_->constructor = &scriptbind::constructorAdapter<T>;
        if constexpr (std::is_copy_constructible_v<T> || requires(T & a, const T& b) { a.assign(b); }) {
            info_->copier = &scriptbind::copyAdapter<T>;
        }
        return *this;
    }

private:
    // A name registered again replaces its method.
    void put(scriptbind::MethodInfo method)
    {
        for (auto& existing : info_->methods) {
            if (existing.name == method.name) {
                existing = std::move(method);
                return;
            }
        }
        info_->methods.push_back(std::move(method));
    }

    ScriptBinder* binder_;
    scriptbind::ClassInfo* info_;
};

class ScriptBinder {
public:
    ScriptBinder() = default;
    ScriptBinder(const ScriptBinder&) = delete;
    ScriptBinder& operator=(const ScriptBinder&) = delete;

    // Registers T under `name`, or returns the builder of the class already
    // registered for T (so families of methods can be added from anywhere).
    template <class T>
    ScriptClass<T> addClass(const std::string& name, const std::string& comment = "",
                            ScriptPolicy policy = ScriptPolicy::Default)
    {
        scriptbind::ClassInfo* info = find(&scriptbind::TypeKey<T>::metatable);
        if (info == nullptr) {
            auto made = std::make_unique<scriptbind::ClassInfo>();
            made->name = name;
            made->comment = comment;
            made->policy = policy;
            made->metatableKey = &scriptbind::TypeKey<T>::metatable;
            made->classTableKey = &scriptbind::TypeKey<T>::classTable;
            made->handled = scriptbind::isHandled<T>;
            if constexpr (scriptbind::isHandled<T>) {
                made->eq = &scriptbind::handleEq<T>;
            }
            made->target = [](scriptbind::Userdata* ud) -> const void* { return scriptbind::targetOf<T>(ud); };
            info = made.get();
            classes_.push_back(std::move(made));
        }
        return ScriptClass<T>(*this, *info);
    }

    template <class T> bool hasClass() const { return find(&scriptbind::TypeKey<T>::metatable) != nullptr; }

    // Builds (or brings up to date) the table "SLB" and every class in it.
    void publish(lua_State* L) const;

    // The class listing: one line per class and per method.
    std::string describe() const;

    size_t classCount() const { return classes_.size(); }

private:
    scriptbind::ClassInfo* find(const void* key) const;

    std::vector<std::unique_ptr<scriptbind::ClassInfo>> classes_; // in registration order
};
