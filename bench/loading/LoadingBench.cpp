// Loads 2,000 small files and 20 large ones through the loader thread and the
// main thread's completion step, against reading the same files in a plain
// loop on one thread, and prints the time ratio of each set. Goal: the loader
// adds under 10% on the large files.
//
// Usage: bench_loading [folder]   (default: a scratch folder in /tmp)

#include "engine/loading/FileBuffer.h"
#include "resources/LoadManager.h"
#include "engine/loading/LoaderCounter.h"
#include "engine/loading/ThreadsManager.h"
#include "render/device/FontTTF.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSmallFiles = 2000;
constexpr size_t kSmallBytes = 4 * 1024;
constexpr int kLargeFiles = 20;
constexpr size_t kLargeBytes = 8 * 1024 * 1024;
constexpr int kRounds = 5; // best of

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> makeFiles(const std::filesystem::path& folder, const char* stem, int count, size_t bytes)
{
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    std::string content(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        content[i] = static_cast<char>(i * 131 + 7);
    for (int i = 0; i < count; ++i) {
        std::string p = (folder / (std::string(stem) + std::to_string(i) + ".bin")).string();
        std::ofstream(p, std::ios::binary) << content;
        paths.push_back(p);
    }
    return paths;
}

// One thread, one file after the other; the bytes are kept, as the cache
// keeps them.
double plainLoop(const std::vector<std::string>& paths, size_t& bytes)
{
    std::vector<std::unique_ptr<FileBuffer>> kept;
    kept.reserve(paths.size());
    const auto start = Clock::now();
    bytes = 0;
    for (const auto& p : paths) {
        kept.push_back(std::make_unique<FileBuffer>(p));
        if (kept.back()->load())
            bytes += kept.back()->getSize();
    }
    return msSince(start);
}

// Every file requested from a fresh cache; the loader thread reads them and
// the main thread completes them (two per call) until the owner has them all.
double throughLoader(const std::vector<std::string>& paths, size_t& bytes)
{
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    loader.createThreads();
    loader.startThreads();
    LoadManager cache(pending, finished);
    LoaderCounter owner;
    std::vector<FontTTF*> fonts;
    fonts.reserve(paths.size());

    const auto start = Clock::now();
    for (const auto& p : paths)
        fonts.push_back(cache.getFont(&owner, p));
    while (!owner.isLoaded()) {
        if (cache.processFinishedTasks() == 0)
            std::this_thread::yield();
    }
    const double ms = msSince(start);

    bytes = 0;
    for (const FontTTF* f : fonts)
        if (f->getFileBuffer())
            bytes += f->getFileBuffer()->getSize();
    loader.deleteThreads();
    return ms;
}

void compare(const char* label, const std::vector<std::string>& paths)
{
    size_t bytesPlain = 0, bytesLoader = 0;
    plainLoop(paths, bytesPlain); // warm the page cache
    double bestPlain = 1e30, bestLoader = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        bestPlain = std::min(bestPlain, plainLoop(paths, bytesPlain));
        bestLoader = std::min(bestLoader, throughLoader(paths, bytesLoader));
    }
    std::printf("%-6s %5zu files %9.1f MB  plain %8.2f ms  loader %8.2f ms  ratio %.3f%s\n", label, paths.size(),
                bytesPlain / (1024.0 * 1024.0), bestPlain, bestLoader, bestLoader / bestPlain,
                bytesPlain == bytesLoader ? "" : "  (BYTE COUNTS DIFFER)");
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "nimbrels_bench_loading";
    std::printf("bench_loading: %d x %zu B and %d x %zu MB in %s, best of %d\n", kSmallFiles, kSmallBytes, kLargeFiles,
                kLargeBytes >> 20, folder.string().c_str(), kRounds);
    const auto small = makeFiles(folder / "small", "s", kSmallFiles, kSmallBytes);
    const auto large = makeFiles(folder / "large", "l", kLargeFiles, kLargeBytes);
    compare("small", small);
    compare("large", large);
    std::filesystem::remove_all(folder);
    return 0;
}
