// The golem walks its waypoints with the real script host: the arrival
// calls reach the level script's functions through the delayed commands.
#include "AIFixture.h"

#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "platform/core/Clock.h"

#include <lua.hpp>

#include <filesystem>

namespace {

std::string global(const char* name)
{
    lua_State* L = ScriptingManager::getInstance().luaState();
    lua_getglobal(L, name);
    // Numbers are converted to text as well. The text is copied into a std::string before the
    // stack is emptied, because Lua's pointer is only good while its value stays there.
    std::string text = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return text;
}

} // namespace

TEST_F(GolemAITest, WaypointsAreWalkedInByteOrderWithTheirArrivalCalls)
{
    platform::FakeClock clock;
    clock.set(1000);
    platform::ScopedClock scopedClock(clock);
    ScriptingManager& host = ScriptingManager::getInstance();
    // The host is shared, so it is released and started again on an empty folder; the functions
    // defined below then provide the arrival calls.
    host.release();
    std::filesystem::path empty = std::filesystem::path(NIMBRELS_BINARY_DIR) / "golem_fixtures" / "empty";
    std::filesystem::create_directories(empty);
    host.init(empty.string() + "/");
    LogicManager& logic = LogicManager::getInstance();
    logic.restart();
    ScriptDoor::set(&logic);
    WorldLookup::set(&lookup);
    host.doString("reached = ''\n"
                  "function activateWaypoint0() reached = reached .. '0' end\n"
                  "function activateWaypoint1() reached = reached .. '1' end\n"
                  "function activateWaypoint2() reached = reached .. '2' end\n");

    // Byte order puts "golem10" before "golem2", since '1' sorts below '2' at the sixth character.
    // The indices 0, 1 and 2 thus mean golem1, golem10 and golem2.
    addWaypoint("golem1", Vector3(0, 0, 6));
    addWaypoint("golem10", Vector3(6, 0, 6));
    addWaypoint("golem2", Vector3(6, 0, 0));
    ai.init();
    ai.changeState("nextwaypoint");
    std::string order;
    // At most 1200 steps, 20 s of walking; a golem that gets stuck leaves the loop and fails the
    // checks below.
    for (int i = 0; i < 1200 && ai.getCurrentState() != "idleGolem"; ++i) {
        ai.update(kStep);
        clock.advance(16);
        logic.update();
        const std::string now = global("reached");
        // Each call appends one character, so the new length minus one is the index of the
        // waypoint just reached.
        if (now.size() > order.size()) {
            order = now;
            // Each call comes on arrival at its waypoint.
            const Vector3 at = ai.getWaypoints()[order.size() - 1];
            EXPECT_LT(vec3Length(golem.getPosition() - at), 0.5f) << "call " << order;
        }
    }
    EXPECT_EQ(order, "012"); // golem1, golem10, golem2
    EXPECT_EQ(ai.getCurrentState(), "idleGolem");
    EXPECT_EQ(played.back(), "cycle idleGolem");
    logic.restart();
}
