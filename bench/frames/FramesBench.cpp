// bench_frames: runs the real game headless (GL offscreen, no audio) in a
// copy of the game folder for 10 s, ends it with SIGINT, and prints the steps
// it ran, the frames it drew and presented and the CPU share of one core it
// took (every thread, the loader and the driver's included). Headless the
// presents are paced on the clock: never more than 61 a second. Beside it,
// the floor: a bare loop presenting a cleared frame through the same GL
// device for 3 s in this process.
//
// Usage: bench_frames [game folder] [seconds]   (default: ../game beside
// this program, 10 s)

#include "platform/gpu/Device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStepsPerSecond = 62.5; // one step per 16 ms of the clock
constexpr double kPresentGoal = 61.0;    // per second, headless
constexpr int kFloorSeconds = 3;

double cpuSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LoopCounts {
    unsigned long long steps = 0, frames = 0, presents = 0, ms = 0;
    bool found = false;
};

// The game's own account of its loop, the trace line it writes at quit.
LoopCounts parseLoopLine(const std::string& trace)
{
    LoopCounts counts;
    const size_t at = trace.rfind("main loop: ");
    if (at != std::string::npos)
        counts.found =
            std::sscanf(trace.c_str() + at, "main loop: %llu steps, %llu frames drawn, %llu presented in %llu ms",
                        &counts.steps, &counts.frames, &counts.presents, &counts.ms) == 4;
    return counts;
}

// A cleared frame presented in a loop for `seconds`: the CPU a headless
// present costs at the paced rate. Share of one core and presents a second.
bool floorLoop(int seconds, double& share, double& rate)
{
    std::string error;
    std::unique_ptr<gpu::Device> device =
        gpu::createDevice(gpu::Backend::GL, gpu::DeviceWindow{nullptr, 1280, 720, false}, &error);
    if (!device) {
        std::fprintf(stderr, "bench_frames: no GL device for the floor: %s\n", error.c_str());
        return false;
    }
    const double cpu = processCpuSeconds();
    const auto start = Clock::now();
    unsigned long presents = 0;
    while (Clock::now() - start < std::chrono::seconds(seconds)) {
        device->beginScene();
        device->clear(gpu::kClearTarget, 0xFF203040u, 1.0f, 0);
        device->endScene();
        device->present();
        ++presents;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    share = (processCpuSeconds() - cpu) / wall;
    rate = static_cast<double>(presents) / wall;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path game = argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "game";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (!fs::exists(game / "nimbrels")) {
        std::fprintf(stderr, "bench_frames: no game in %s (build the target \"game\")\n", game.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("nimbrels_bench_frames_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(game, dir, fs::copy_options::recursive);
    // The game as shipped, not a developer's saved settings.
    fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", dir / "data" / "config.xml",
                  fs::copy_options::overwrite_existing);
    const fs::path trace = dir / "trace.txt";

    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.c_str()) != 0 || !std::freopen(trace.c_str(), "w", stderr))
            ::_exit(127);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("NIMBRELS_TRACE", "1", 1);
        ::execl("./nimbrels", "nimbrels", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) {
        std::perror("bench_frames: fork");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    ::kill(pid, SIGINT);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        std::perror("bench_frames: wait4");
        return 1;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const LoopCounts loop = parseLoopLine(readText(trace));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !loop.found) {
        std::fprintf(stderr, "bench_frames: the game did not end in order (status %d); its trace:\n%s\n", status,
                     readText(trace).c_str());
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);

    const double loopSeconds = static_cast<double>(loop.ms) / 1000.0;
    const double presentRate = loopSeconds > 0 ? static_cast<double>(loop.presents) / loopSeconds : 0.0;
    std::printf("bench_frames: the real game headless for %d s (%.1f s with start and quit)\n", seconds, wall);
    std::printf("  main loop %.2f s: %llu steps (%.1f a second, the clock's rate %.1f), %llu frames drawn, "
                "%llu presented (%.1f a second, goal <= %.0f)\n",
                loopSeconds, loop.steps, loopSeconds > 0 ? static_cast<double>(loop.steps) / loopSeconds : 0.0,
                kStepsPerSecond, loop.frames, loop.presents, presentRate, kPresentGoal);
    std::printf("  CPU %.2f s: %.0f%% of one core\n", cpuSeconds(usage), 100.0 * cpuSeconds(usage) / wall);

    double floorShare = 0.0, floorRate = 0.0;
    if (floorLoop(kFloorSeconds, floorShare, floorRate))
        std::printf("  floor, a bare loop presenting a cleared 1280x720 frame through the GL device for %d s: "
                    "%.1f presents a second, %.0f%% of one core\n",
                    kFloorSeconds, floorRate, 100.0 * floorShare);
    return presentRate <= kPresentGoal ? 0 : 2;
}
