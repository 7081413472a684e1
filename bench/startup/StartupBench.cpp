// bench_startup: the real game headless in a fresh copy of the game folder,
// timed from its start to the trace line of the world's finish of loading,
// twice: cold (the effect variant caches and the animation mesh caches
// removed first) and warm (the caches the cold run wrote). Beside it, the
// baseline: one plain read of every file of the data folder, warmed by a
// first read like the game's runs are by the cold one. Prints both times
// and their ratios to the baseline.
//
// Usage: bench_startup [game folder]   (default: ../game beside this program)

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFinishedLine = "MultiSceneNimbrel: finished loading";
constexpr auto kLoadLimit = std::chrono::seconds(120);

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The caches the game writes beside its data: effect variants and the
// meshes converted from the animation sets.
size_t removeCaches(const fs::path& data)
{
    size_t removed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path& p = entry.path();
        const bool variants = p.extension() == ".precompiled";
        const bool animMesh = p.extension() == ".mesh" && fs::exists(fs::path(p).replace_extension(".cmf"));
        if (variants || animMesh) {
            fs::remove(p);
            ++removed;
        }
    }
    return removed;
}

// Seconds from the start of the game to its finish of loading; negative
// when it did not get there or did not end in order.
double timeToLoaded(const fs::path& dir)
{
    const fs::path trace = dir / "trace.txt";
    fs::remove(trace);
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
    if (pid < 0)
        return -1.0;
    double seconds = -1.0;
    while (Clock::now() - start < kLoadLimit) {
        if (readText(trace).find(kFinishedLine) != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return -1.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_startup: the game did not end in order; its trace:\n%s\n", readText(trace).c_str());
        return -1.0;
    }
    return seconds;
}

// One read of every file of the folder; bytes read.
size_t readAll(const fs::path& data)
{
    size_t bytes = 0;
    std::vector<char> buffer;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        buffer.resize(static_cast<size_t>(entry.file_size()));
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        bytes += static_cast<size_t>(in.gcount());
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path game = argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path() / "game";
    if (!fs::exists(game / "nimbrels")) {
        std::fprintf(stderr, "bench_startup: no game in %s (build the target \"game\")\n", game.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("nimbrels_bench_startup_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(game, dir, fs::copy_options::recursive);
    // The game as shipped, not a developer's saved settings.
    fs::copy_file(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", dir / "data" / "config.xml",
                  fs::copy_options::overwrite_existing);

    const size_t removed = removeCaches(dir / "data");
    const double cold = timeToLoaded(dir);
    const double warm = timeToLoaded(dir);

    readAll(dir / "data"); // warmed like the game's runs
    const auto start = Clock::now();
    const size_t bytes = readAll(dir / "data");
    const double baseline = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(dir);
    if (cold < 0 || warm < 0) {
        std::fprintf(stderr, "bench_startup: the game did not finish loading\n");
        return 1;
    }

    std::printf("bench_startup: the demo from process start to the finish of loading\n");
    std::printf("  cold (%zu cache files removed first): %.3f s\n", removed, cold);
    std::printf("  warm (the caches the cold run wrote):  %.3f s\n", warm);
    std::printf("  baseline, one read of every data file (%.1f MiB): %.4f s\n",
                static_cast<double>(bytes) / (1024.0 * 1024.0), baseline);
    std::printf("  ratio cold / baseline: %.1f\n", baseline > 0 ? cold / baseline : 0.0);
    std::printf("  ratio warm / baseline: %.1f\n", baseline > 0 ? warm / baseline : 0.0);
    return 0;
}
