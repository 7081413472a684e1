/*
 * Gives each facade test a Lua state with no game scripts, a restarted LogicManager and a clock
 * that moves only when told to. Tests act through run and read results back as text through
 * global, while FakeObject stands in for a world object and keeps what scripts did to it. The
 * registry, the script host and the LogicManager are singletons, so SetUp resets the last two and
 * each FakeObject takes itself out of the registry.
 */
#pragma once
// Shared by the facade tests: a fresh script state with the published
// classes, a fresh sequencer, a fake clock, and small fake world objects that
// register like world objects and triggers do.
#include "engine/config/Value.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <functional>
#include <string>

class FakeObject : public InterfaceWorldObject {
public:
    FakeObject(const char* type, int kind) : type_(type), kind_(kind)
    {
        // The registry holds the raw pointer, so the destructor must remove it with the same id
        // and kind.
        id = EntityRegistry::getInstance().addEntity(kind, this);
    }
    ~FakeObject() override { EntityRegistry::getInstance().removeEntity(id, kind_); }

    const char* getWorldObjectType() const override { return type_; }
    InterfaceWorldObject* getFather() override { return father; }
    InterfaceWorldObject* getTarget() override { return target; }
    void activate() override
    {
        if (onActivate) {
            onActivate();
        }
    }

    // Copies the type and contents during the call and keeps no pointer, so later changes to the
    // script's Value don't show here.
    void setData(Value* value) override
    {
        dataType = value->getTypeName();
        dataInt = value->getInt();
        dataString = value->getString();
    }

    std::string dataType;
    int dataInt = 0;
    std::string dataString;
    InterfaceWorldObject* father = nullptr;
    InterfaceWorldObject* target = nullptr;
    std::function<void()> onActivate;

private:
    // Not copied: the text passed in must outlive the object, as a literal does.
    const char* type_;
    int kind_;
};

class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock_.set(1000);
        ScriptingManager& host = ScriptingManager::getInstance();
        host.release();
        std::filesystem::path empty = std::filesystem::path(NIMBRELS_BINARY_DIR) / "facade_fixtures" / "empty";
        std::filesystem::create_directories(empty);
        // An empty folder, so init finds no scripts to load.
        host.init(empty.string() + "/");
        LogicManager::getInstance().restart();
        // Every state needs this again, since release drops the globals. record joins names with
        // spaces: "a" then "b" gives "a b".
        run("ran = ''\n"
            "lm = SLB.LogicManager.getInstance()\n"
            "function record(name) ran = ran .. (ran == '' and '' or ' ') .. name end");
    }

    void TearDown() override { LogicManager::getInstance().restart(); }

    static void run(const std::string& code) { ScriptingManager::getInstance().doString(code); }

    static std::string global(const char* name)
    {
        lua_State* L = ScriptingManager::getInstance().luaState();
        lua_getglobal(L, name);
        // luaL_tolstring also pushes its text, so the stack is cleared only after the copy into
        // the string.
        std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        lua_settop(L, 0);
        return text;
    }

    platform::FakeClock clock_;
    // Declared after clock_ so that it is destroyed first, while the clock it refers to still
    // exists.
    platform::ScopedClock scopedClock_{clock_};
};
