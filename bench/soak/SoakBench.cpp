// bench_soak: the play-through in a loop for a given time, in one process.
// The real game runs headless (GL offscreen, no sound device) in a fresh
// copy of the game folder, replaying data/replay/playthrough.txt on its fake
// clock; at the script's end it goes back to the main menu, as the pause
// menu's "Main menu" does, and plays the route again, until the time is up.
// It reports the resident memory after the first and after the last loop
// (goal: no growth after the first), the median and 99.9th percentile of the
// fixed step's time (goal: below 16 ms), and the frames presented. The
// steps are timed apart from the frames; one step in N draws its frame
// (default 30, two frames a second of game time): on a software rasteriser
// a frame takes about half a second, and the route is more than four
// minutes of game time. "--draw-every 1" draws every pass, as on a
// player's machine.
//
// The baseline, in the same run and after the game: a plain loop doing one
// fixed piece of arithmetic as long as the game's median step, as many
// times as the game ran steps. Its 99.9th percentile is what this machine's
// scheduling adds to any task of that length; the game's tail beside it
// tells our own stalls from the machine's.
//
// Usage: bench_soak [--draw-every N] [--loops N] [seconds] [game folder]
//   --draw-every N: draw one step's frame in N (default 30)
//   --loops N: play the route N times, however long that takes
//   seconds: how long to loop (default 600, ten minutes); "90s" and "10m" work too;
//     the loop under way when the time is up plays to its end
//   game folder: default ../game beside this program

#include "app/Game.h"
#include "app/Replay.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/ChannelHandle.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/triggers/TriggerManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "particles/ParticleManager.h"
#include "platform/window/Video.h"
#include "render/device/ContextRender.h"
#include "scene/world/CinematicManager.h"

#include <lua.hpp>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStepGoalMs = 16.0;
constexpr double kDefaultSeconds = 600.0;
constexpr uint32_t kDefaultDrawEvery = 30;
constexpr const char* kScript = "data/replay/playthrough.txt";

// Resident memory of this process, in bytes.
uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// What the heap and the game's registries hold, after a loop: what grows
// from loop to loop shows where memory goes.
struct Census {
    uint64_t heap = 0; // bytes in use
    int luaKb = 0;
    size_t bodies = 0, emitters = 0, channels = 0, bots = 0, triggers = 0, cinematics = 0, commands = 0;
};

Census takeCensus()
{
    Census c;
    const struct mallinfo2 info = ::mallinfo2();
    c.heap = info.uordblks + info.hblkhd;
    if (lua_State* L = ScriptingManager::getInstance().luaState()) {
        lua_gc(L, LUA_GCCOLLECT, 0); // what is still reachable
        c.luaKb = lua_gc(L, LUA_GCCOUNT, 0);
    }
    c.bodies = PhysicsManager::getInstance().objectCount();
    c.emitters = ParticleManager::getInstance()->liveCount();
    c.channels = channelregistry::liveCount();
    c.bots = AIManager::getInstance()->botCount();
    c.triggers = TriggerManager::getInstance().size();
    c.cinematics = CinematicManager::getInstance().getPlayingCount();
    if (const Sequencer* sequencer = LogicManager::getInstance().getSequencer())
        c.commands = sequencer->pendingCount();
    return c;
}

// Step times in whole microseconds, up to a second, counted in a table made
// up front: the bench's own record must not grow the memory it measures.
class StepTimes {
public:
    static constexpr size_t kSlots = 1000000;

    StepTimes() : counts_(kSlots, 0) { }
    void add(double ms)
    {
        ++counts_[std::min(kSlots - 1, static_cast<size_t>(ms * 1000.0 + 0.5))];
        ++count_;
    }
    size_t count() const { return count_; }
    // The value at rank p of the sorted times (0.5: the median), in ms.
    double percentile(double p) const
    {
        if (count_ == 0)
            return 0.0;
        const uint64_t at = static_cast<uint64_t>(p * static_cast<double>(count_ - 1) + 0.5);
        uint64_t seen = 0;
        for (size_t slot = 0; slot < kSlots; ++slot) {
            seen += counts_[slot];
            if (seen > at)
                return static_cast<double>(slot) / 1000.0;
        }
        return static_cast<double>(kSlots - 1) / 1000.0;
    }

private:
    std::vector<uint32_t> counts_;
    uint64_t count_ = 0;
};

double parseSeconds(const std::string& text)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end && *end == 'm')
        value *= 60.0;
    return value > 0.0 ? value : kDefaultSeconds;
}

// A fixed piece of arithmetic; `rounds` sets its length.
volatile double gSink = 0.0;
void work(uint64_t rounds)
{
    double x = 1.0;
    for (uint64_t i = 0; i < rounds; ++i)
        x = x * 1.0000001 + 1e-9;
    gSink = x;
}

// The baseline's step times for `count` steps as long as `targetMs`.
void baselineSteps(size_t count, double targetMs, StepTimes& times)
{
    uint64_t rounds = 1000;
    for (;;) { // calibrate the length of one piece
        const auto t0 = Clock::now();
        work(rounds);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (ms >= 1.0 || rounds > (1ull << 40)) {
            rounds = static_cast<uint64_t>(static_cast<double>(rounds) * targetMs / ms) + 1;
            break;
        }
        rounds *= 4;
    }
    for (size_t i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        work(rounds);
        times.add(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args;
    uint32_t drawEvery = kDefaultDrawEvery;
    uint32_t loops = 0; // 0: as many as the time allows
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--draw-every" || arg == "--loops") && i + 1 < argc) {
            const long n = std::strtol(argv[++i], nullptr, 10);
            if (n < 1) {
                std::fprintf(stderr, "bench_soak: %s takes a whole number above 0\n", arg.c_str());
                return 1;
            }
            (arg == "--loops" ? loops : drawEvery) = static_cast<uint32_t>(n);
        } else {
            args.push_back(arg);
        }
    }
    const double seconds = !args.empty() ? parseSeconds(args[0]) : kDefaultSeconds;
    fs::path game =
        args.size() > 1 ? fs::path(args[1]) : fs::canonical("/proc/self/exe").parent_path().parent_path() / "game";
    if (!fs::exists(game / "nimbrels") || !fs::exists(game / kScript)) {
        std::fprintf(stderr, "bench_soak: %s is no built game folder with %s\n", game.c_str(), kScript);
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("nimbrels_soak_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(game, dir, fs::copy_options::recursive);
    if (::chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "bench_soak: cannot enter %s\n", dir.c_str());
        return 1;
    }
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv(Replay::kScriptVariable, kScript, 1);
    ::unsetenv(Replay::kDrawEveryVariable);

    StepTimes steps;
    std::vector<uint64_t> resident, heap; // after each loop
    resident.reserve(4096);
    heap.reserve(4096);
    uint64_t presented = 0;
    Clock::time_point stepStart;
    const auto start = Clock::now();
    const uint64_t before = residentBytes();

    StartupHooks hooks;
    hooks.onReplay = [&](Replay& replay) {
        replay.setDrawEvery(drawEvery);
        replay.setStepObservers(
            [&] { stepStart = Clock::now(); },
            [&] { steps.add(std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count()); });
        replay.setLoop([&](uint32_t runs) {
            resident.push_back(residentBytes());
            if (Game* g = getGame(); g && g->getContext())
                presented = g->getContext()->getPresentCount();
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const Census c = takeCensus();
            heap.push_back(c.heap);
            std::fprintf(stderr,
                         "bench_soak: loop %u done after %.0f s, resident %.1f MB, heap %.1f MB, Lua %d kB;"
                         " bodies %zu, emitters %zu, channels %zu, bots %zu, triggers %zu, cinematics playing %zu,"
                         " delayed commands %zu\n",
                         runs, elapsed, static_cast<double>(resident.back()) / 1e6, static_cast<double>(c.heap) / 1e6,
                         c.luaKb, c.bodies, c.emitters, c.channels, c.bots, c.triggers, c.cinematics, c.commands);
            return loops ? runs < loops : elapsed < seconds;
        });
    };
    int status = 0;
    {
        Services services;
        status = runGame(hooks);
        platform::shutdownVideo();
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    if (status != 0 || resident.empty() || steps.count() == 0) {
        std::fprintf(stderr, "bench_soak: the game ended with status %d after %zu loops\n", status, resident.size());
        return 1;
    }

    const double median = steps.percentile(0.5);
    const double tail = steps.percentile(0.999);
    StepTimes base;
    baselineSteps(steps.count(), median, base);
    const double baseMedian = base.percentile(0.5);
    const double baseTail = base.percentile(0.999);
    const double growth = static_cast<double>(resident.back()) - static_cast<double>(resident.front());

    std::printf("bench_soak: %zu loops of the play-through in %.0f s (asked %s), %zu steps\n", resident.size(), wall,
                loops ? (std::to_string(loops) + " loops").c_str() : (std::to_string(int(seconds)) + " s").c_str(),
                steps.count());
    std::printf("  resident memory: %.1f MB before the game, %.1f MB after the first loop, %.1f MB after the last"
                " (growth %+.1f MB; goal: none)\n",
                static_cast<double>(before) / 1e6, static_cast<double>(resident.front()) / 1e6,
                static_cast<double>(resident.back()) / 1e6, growth / 1e6);
    auto perLoop = [](const char* what, const std::vector<uint64_t>& values) {
        std::printf("  %s after each loop (MB):", what);
        for (uint64_t v : values)
            std::printf(" %.1f", static_cast<double>(v) / 1e6);
        std::printf("\n");
    };
    perLoop("resident", resident);
    perLoop("heap in use", heap);
    // The second loop is the first to come back to the main menu from a
    // game and to play from a reset world: what its first frames need for
    // the first time (the GL driver's compiled states, the menu text's
    // glyphs) is made once there. What repeats shows from the second loop
    // on.
    if (resident.size() > 2) {
        std::printf("  from the second loop to the last: resident %+.1f MB, heap %+.1f MB\n",
                    (static_cast<double>(resident.back()) - static_cast<double>(resident[1])) / 1e6,
                    (static_cast<double>(heap.back()) - static_cast<double>(heap[1])) / 1e6);
    }
    std::printf("  step time: median %.3f ms, 99.9th percentile %.3f ms (goal: below %.0f ms, %.2f of it)\n", median,
                tail, kStepGoalMs, tail / kStepGoalMs);
    std::printf("  baseline, a plain loop of fixed work as long as the median step: median %.3f ms, 99.9th"
                " percentile %.3f ms; the game's tail is %.2fx the baseline's\n",
                baseMedian, baseTail, baseTail > 0.0 ? tail / baseTail : 0.0);
    std::printf("  frames presented: %llu (%.1f a second; one step in %u drawn)\n",
                static_cast<unsigned long long>(presented), static_cast<double>(presented) / wall, drawEvery);
    return 0;
}
