// bench_soak: the play-through in a loop for a given time, in one process.
// The real game runs headless (GL offscreen, no sound device) in a fresh
// copy of the game folder, replaying data/replay/playthrough.txt on its fake
// clock; at the script's end it goes back to the main menu, as the pause
// menu's "Main menu" does, and plays the route again, until the time is up.
// It reports the resident memory after the first and after the last loop
// (goal: no growth after the first), the median and 99.9th percentile of the
// fixed step's time (goal: below 16 ms), and the frames presented. Every
// pass draws its frame, as on a player's machine.
//
// The baseline, in the same run and after the game: a plain loop doing one
// fixed piece of arithmetic as long as the game's median step, as many
// times as the game ran steps. Its 99.9th percentile is what this machine's
// scheduling adds to any task of that length; the game's tail beside it
// tells our own stalls from the machine's.
//
// Usage: bench_soak [seconds] [game folder]
//   seconds: how long to loop (default 600, ten minutes); "90s" and "10m" work too
//   game folder: default ../game beside this program

#include "app/Game.h"
#include "app/Replay.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "platform/window/Video.h"
#include "render/device/ContextRender.h"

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
constexpr const char* kScript = "data/replay/playthrough.txt";

// Resident memory of this process, in bytes.
uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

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
std::vector<double> baselineSteps(size_t count, double targetMs)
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
    std::vector<double> times;
    times.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        work(rounds);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? parseSeconds(argv[1]) : kDefaultSeconds;
    fs::path game = argc > 2 ? fs::path(argv[2]) : fs::canonical("/proc/self/exe").parent_path().parent_path() / "game";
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

    std::vector<double> steps; // ms
    steps.reserve(1 << 20);
    std::vector<uint64_t> resident; // after each loop
    uint64_t presented = 0;
    Clock::time_point stepStart;
    const auto start = Clock::now();
    const uint64_t before = residentBytes();

    StartupHooks hooks;
    hooks.onReplay = [&](Replay& replay) {
        replay.setStepObservers(
            [&] { stepStart = Clock::now(); },
            [&] { steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - stepStart).count()); });
        replay.setLoop([&](uint32_t runs) {
            resident.push_back(residentBytes());
            if (Game* g = getGame(); g && g->getContext())
                presented = g->getContext()->getPresentCount();
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            std::fprintf(stderr, "bench_soak: loop %u done after %.0f s, resident %.1f MB\n", runs, elapsed,
                         static_cast<double>(resident.back()) / 1e6);
            return elapsed < seconds;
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
    if (status != 0 || resident.empty() || steps.empty()) {
        std::fprintf(stderr, "bench_soak: the game ended with status %d after %zu loops\n", status, resident.size());
        return 1;
    }

    const double median = percentile(steps, 0.5);
    const double tail = percentile(steps, 0.999);
    const std::vector<double> base = baselineSteps(steps.size(), median);
    const double baseMedian = percentile(base, 0.5);
    const double baseTail = percentile(base, 0.999);
    const double growth = static_cast<double>(resident.back()) - static_cast<double>(resident.front());

    std::printf("bench_soak: %zu loops of the play-through in %.0f s (asked %.0f s), %zu steps\n", resident.size(),
                wall, seconds, steps.size());
    std::printf("  resident memory: %.1f MB before the game, %.1f MB after the first loop, %.1f MB after the last"
                " (growth %+.1f MB; goal: none)\n",
                static_cast<double>(before) / 1e6, static_cast<double>(resident.front()) / 1e6,
                static_cast<double>(resident.back()) / 1e6, growth / 1e6);
    std::printf("  resident after each loop (MB):");
    for (uint64_t r : resident)
        std::printf(" %.1f", static_cast<double>(r) / 1e6);
    std::printf("\n");
    std::printf("  step time: median %.3f ms, 99.9th percentile %.3f ms (goal: below %.0f ms, %.2f of it)\n", median,
                tail, kStepGoalMs, tail / kStepGoalMs);
    std::printf("  baseline, a plain loop of fixed work as long as the median step: median %.3f ms, 99.9th"
                " percentile %.3f ms; the game's tail is %.2fx the baseline's\n",
                baseMedian, baseTail, baseTail > 0.0 ? tail / baseTail : 0.0);
    std::printf("  frames presented: %llu (%.1f a second)\n", static_cast<unsigned long long>(presented),
                static_cast<double>(presented) / wall);
    return 0;
}
