#pragma once
// Generation-checked handles for the game objects that scripts can hold.
//
// A script may keep a world object or a controller in a global long after the
// game object is gone. Lua therefore never holds a raw pointer: it holds a
// ScriptHandle (slot + generation) into the handle table of the object's
// class (HandleTable.h). An object joins its table when it is built and
// leaves it when it is destroyed, so every handle still held by a script
// resolves to nullptr from then on and never touches freed memory.
//
// Use: the scriptable base classes derive from ScriptHandled of themselves,
//
//     class InterfaceWorldObject : public ScriptHandled<InterfaceWorldObject> { ... };
//     class Controller : public InterfaceController, public ScriptHandled<Controller> { ... };
//
// and every object of any subclass is then reachable from scripts safely.
// A copy of an object is a new object with a handle of its own. The table of
// a class is a process-wide service (ProcessService.h).
//
// Main thread only (objects are built, destroyed and scripts run there).

#include "engine/util/HandleTable.h"
#include "engine/util/ProcessService.h"

// One script-held reference. The null handle (generation 0) never resolves.
using ScriptHandle = Handle;

// Base that gives every object of T (and of T's subclasses) a handle.
template <class T> class ScriptHandled {
public:
    using Table = HandleTable<ScriptHandled<T>>;

    ScriptHandle scriptHandle() const { return handle_; }

    // The live object behind a handle, or nullptr once it is destroyed.
    static T* resolve(ScriptHandle handle)
    {
        ScriptHandled* base = table().resolve(handle);
        return base ? static_cast<T*>(base) : nullptr;
    }

    static Table& table() { return ProcessService<Table>::get(); }

protected:
    ScriptHandled() : handle_(table().acquire(this)) { }
    ScriptHandled(const ScriptHandled&) : handle_(table().acquire(this)) { }
    ScriptHandled& operator=(const ScriptHandled&) { return *this; } // keeps its own handle
    ~ScriptHandled()
    {
        // The table goes last of the services; an object that outlives it
        // (destroyed at exit after it) has nothing to leave.
        if (Table* t = ProcessService<Table>::find())
            t->release(handle_);
    }

private:
    ScriptHandle handle_;
};
