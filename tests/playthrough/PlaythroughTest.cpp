// The demo played through: the real game headless (GL offscreen, no sound
// device) on the demo data, replaying the recorded input script
// data/replay/playthrough.txt on its fake clock. From the main menu it
// starts a new game, lets the intro end and follows the route; the trace
// shows each checkpoint the girl takes and each waypoint the golem reaches.
// The script ends with "quit", so the game saves its configuration and
// shuts down.

#include "engine/config/ConfigValues.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::GameFolder;
using testsupport::GameOptions;
using testsupport::GameProcess;

// The loading screen's logos, then the route: minutes of game time, which
// the fake clock runs as fast as the frames draw (slowest under the
// sanitizers).
constexpr auto kRunBudget = std::chrono::seconds(540);
constexpr const char* kScript = "data/replay/playthrough.txt";

// The checkpoints of the whole route, in order, and how many of them the
// script reaches so far. Reaching more (a section that starts to mark its
// checkpoint) is no failure; leaving the route, or reaching fewer, is.
const std::vector<std::string> kRoute = {"chica",       "spawn_D01",   "spawn_I01",
                                         "spawn_K_000", "spawn_K_003", "spawn_K_002"};
constexpr size_t kReached = 6;
// The golem's last waypoint (golem01 .. golem12 are waypoints 0 .. 11):
// golem12 beside the tower's door, which it reaches while she climbs.
constexpr int kLastWaypoint = 11;

// The text after `prefix` on every trace line that starts with it, in order.
std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

TEST(Playthrough, TheRecordedRouteTakesEveryCheckpointInOrderAndQuitsInOrder)
{
    GameFolder folder;
    GameOptions options;
    options.trace = true;
    options.env.emplace_back("NIMBRELS_REPLAY", kScript);
    // Only the trace is read: a frame a second of game time is plenty, on a
    // few of the software rasteriser's threads.
    options.env.emplace_back("NIMBRELS_REPLAY_DRAW_EVERY", "60");
    options.env.emplace_back("LP_NUM_THREADS", "2");
    GameProcess game(folder, options);
    const int status = game.waitFor(kRunBudget);
    if (status == -1)
        game.signal(SIGKILL);
    const std::string err = game.stderrText();
    ASSERT_EQ(status, 0) << (status == -1 ? "the replay did not end in time\n" : "") << err;

    EXPECT_EQ(err.find("NIMBRELS_REPLAY:"), std::string::npos) << err;
    EXPECT_EQ(err.find("Error loading"), std::string::npos) << err;
    EXPECT_EQ(err.find("Script error"), std::string::npos) << err;
    const size_t quit = err.find("replay: run 1 ended");
    EXPECT_NE(quit, std::string::npos) << "the script did not reach its end\n" << err;
    // The shutdown is quiet: nothing it releases reports an error.
    if (quit != std::string::npos) {
        const std::vector<std::string> errors = linesAfter(err.substr(quit), "ERROR");
        EXPECT_TRUE(errors.empty()) << "at quit: ERROR" << errors.front();
    }

    const std::vector<std::string> checkpoints = linesAfter(err, "checkpoint ");
    EXPECT_GE(checkpoints.size(), kReached) << err;
    ASSERT_LE(checkpoints.size(), kRoute.size()) << err;
    EXPECT_TRUE(std::equal(checkpoints.begin(), checkpoints.end(), kRoute.begin()))
        << "the checkpoints left the route's order\n"
        << err;
    // The golem walks its waypoints in order, at least as far as the route
    // takes it so far.
    if (kLastWaypoint >= 0) {
        std::vector<int> waypoints;
        for (const std::string& n : linesAfter(err, "activateWaypoint"))
            waypoints.push_back(std::atoi(n.c_str()));
        ASSERT_FALSE(waypoints.empty()) << "the golem never reached a waypoint\n" << err;
        EXPECT_TRUE(std::is_sorted(waypoints.begin(), waypoints.end())) << err;
        EXPECT_GE(waypoints.back(), kLastWaypoint) << err;
        // And still stands on the ground at the end.
        const std::string golemAt = ": bot Nimbrels_I_islaPinguino_golem at ";
        float height = -1e9f;
        for (const std::string& line : linesAfter(err, "replay step ")) {
            if (const size_t at = line.find(golemAt); at != std::string::npos) {
                float x = 0, z = 0;
                std::sscanf(line.c_str() + at + golemAt.size(), "%f %f %f", &x, &height, &z);
            }
        }
        EXPECT_GT(height, 0.0f) << "the golem fell\n" << err;
    }

    ConfigValues saved;
    std::string error;
    EXPECT_TRUE(saved.load(folder.config().string(), &error)) << error;
    EXPECT_TRUE(std::filesystem::exists(folder.data() / "config_old.xml")) << "the configuration was saved at quit";
}

} // namespace
