#pragma once
// Generation-checked handles for the game objects that scripts can hold.
//
// A script may keep a world object or a controller in a global long after the
// game object is gone. Lua therefore never holds a raw pointer: it holds a
// ScriptHandle (slot + generation) into the handle table of the object's
// class. An object joins its table when it is built and leaves it when it is
// destroyed; leaving bumps the slot's generation, so every handle still held
// by a script resolves to nullptr from then on and never touches freed memory.
//
// Use: the scriptable base classes derive from ScriptHandled of themselves,
//
//     class InterfaceWorldObject : public ScriptHandled<InterfaceWorldObject> { ... };
//     class Controller : public InterfaceController, public ScriptHandled<Controller> { ... };
//
// and every object of any subclass is then reachable from scripts safely.
// A copy of an object is a new object with a handle of its own.
//
// Main thread only (objects are built, destroyed and scripts run there).

#include <cstddef>
#include <cstdint>
#include <vector>

// One script-held reference. The null handle (generation 0) never resolves.
struct ScriptHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;

    bool isNull() const { return generation == 0; }
    friend bool operator==(const ScriptHandle&, const ScriptHandle&) = default;
};

// Slots of live objects of one class. Freed slots are reused with a new
// generation; the generation of a slot only ever grows, and live slots hold
// odd generations so that 0 is never a live one.
class ScriptHandleTable {
public:
    ScriptHandle acquire(void* target);
    void release(ScriptHandle handle); // a stale or null handle: nothing
    void* resolve(ScriptHandle handle) const
    {
        if (handle.slot >= slots_.size()) {
            return nullptr;
        }
        const Slot& slot = slots_[handle.slot];
        return slot.generation == handle.generation ? slot.target : nullptr;
    }
    size_t liveCount() const { return live_; }

private:
    static constexpr uint32_t kNoSlot = 0xffffffffu;
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 0; // odd while live, even while free
        uint32_t nextFree = kNoSlot;
    };
    std::vector<Slot> slots_;
    uint32_t freeHead_ = kNoSlot;
    size_t live_ = 0;
};

// Base that gives every object of T (and of T's subclasses) a handle.
template <class T>
class ScriptHandled {
public:
    ScriptHandle scriptHandle() const { return handle_; }

    // The live object behind a handle, or nullptr once it is destroyed.
    static T* resolve(ScriptHandle handle)
    {
        auto* base = static_cast<ScriptHandled*>(table().resolve(handle));
        return base ? static_cast<T*>(base) : nullptr;
    }

    // Never destroyed: objects owned by other process-wide singletons may
    // leave the table during static destruction.
    static ScriptHandleTable& table()
    {
        static ScriptHandleTable* instance = new ScriptHandleTable;
        return *instance;
    }

protected:
    ScriptHandled() : handle_(table().acquire(this)) {}
    ScriptHandled(const ScriptHandled&) : handle_(table().acquire(this)) {}
    ScriptHandled& operator=(const ScriptHandled&) { return *this; } // keeps its own handle
    ~ScriptHandled() { table().release(handle_); }

private:
    ScriptHandle handle_;
};
