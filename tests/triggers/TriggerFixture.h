/*
 * Lets trigger tests run without a script engine or a game world. SetUp installs a door and a name
 * lookup as the global ones, so calls raised through ScriptDoor land in the door's list, and names
 * resolve through the map a test fills. TearDown empties the registries and puts back whatever was
 * installed before, which keeps one test's triggers and pointers out of the next.
 */
#pragma once
// Shared by the trigger tests: a recording script door (every call the
// triggers raise, with its caller, and an optional hook that acts during the
// call as a script would), a world lookup over a small name table, and the
// registries emptied around each test.
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/objects/ScriptDoor.h"
#include "gameplay/objects/WorldLookup.h"
#include "gameplay/triggers/Trigger.h"
#include "gameplay/triggers/TriggerManager.h"
#include "gameplay/triggers/WayPointManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RaisedCall {
    std::string function;
    std::vector<std::string> arguments;
    InterfaceWorldObject* caller;
};

class RecordingDoor : public ScriptDoor {
public:
    // The code text is stored as the function name with no arguments, and the hook does not run
    // for it.
    void executeScript(std::string_view code, InterfaceWorldObject* caller) override
    {
        calls.push_back({std::string(code), {}, caller});
    }
    void callFunction(std::string_view function, std::initializer_list<std::string_view> arguments,
                      InterfaceWorldObject* caller) override
    {
        // Function and arguments are copied into strings, because the views need not outlive the
        // call.
        RaisedCall call{std::string(function), {}, caller};
        for (std::string_view a : arguments)
            call.arguments.emplace_back(a);
        // Recorded before the hook runs, so a hook that looks at the list finds its own call
        // there.
        calls.push_back(call);
        if (during)
            during(calls.back());
    }
    // Recorded calls keep their caller pointer, so once that object is destroyed a test may no
    // longer follow it.
    void forgetObject(InterfaceWorldObject*) override { }

    std::vector<std::string> functions() const
    {
        std::vector<std::string> names;
        for (const RaisedCall& c : calls)
            names.push_back(c.function);
        return names;
    }

    std::vector<RaisedCall> calls;
    // Empty unless a test sets it; calls are then only recorded.
    std::function<void(const RaisedCall&)> during;
};

class NameTable : public WorldLookup {
public:
    InterfaceWorldObject* findWorldObject(const std::string& name) override
    {
        auto it = objects.find(name);
        // An unknown name gives null and, unlike operator[], adds no entry to the map.
        return it == objects.end() ? nullptr : it->second;
    }
    // The pointers are not owned; a test keeps its objects alive while they are listed.
    std::map<std::string, InterfaceWorldObject*> objects;
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the fixture's own are set, or TearDown would put back this test's door and
        // lookup.
        previousDoor_ = ScriptDoor::get();
        previousLookup_ = WorldLookup::get();
        ScriptDoor::set(&door);
        WorldLookup::set(&world);
        TriggerManager::getInstance().clear();
        WayPointManager::getInstance().clear();
    }
    void TearDown() override
    {
        TriggerManager::getInstance().clear();
        WayPointManager::getInstance().clear();
        // The door and lookup are members that die with the fixture, so the global pointers must
        // stop pointing at them here.
        ScriptDoor::set(previousDoor_);
        WorldLookup::set(previousLookup_);
    }

    // A 2 x 2 x 2 box around the placement's origin.
    static Trigger unitBox(const std::string& name, const Matrix& placement = Matrix(),
                           const std::string& father = "ERROR", const std::string& target = "ERROR",
                           bool enabled = true)
    {
        return Trigger(Vector3(1, 1, 1), Vector3(-1, -1, -1), name, placement, father, target, enabled);
    }

    static TriggerManager& triggers() { return TriggerManager::getInstance(); }

    RecordingDoor door;
    NameTable world;

private:
    ScriptDoor* previousDoor_ = nullptr;
    WorldLookup* previousLookup_ = nullptr;
};
