// Loads 2,000 small files and 20 large ones through the loader thread and the
// main thread's completion step, against reading the same files in a plain
// loop on one thread (our FileBuffer) and with bare open/read/close calls,
// and prints the time ratio of each set and the CPU time per task on each
// thread (the main thread's includes its wait for the loader). Goal: the
// loader adds under 10% on the large files.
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

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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

// CPU milliseconds of the whole process and of the calling thread.
double cpuMs(clockid_t which)
{
    timespec ts{};
    clock_gettime(which, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Cpu {
    double main = 0.0;   // ms on the calling thread
    double others = 0.0; // ms on every other thread (the loader)
};

// The CPU time of the process and of the calling thread between start() and
// stop(), over the same span as the wall time.
class CpuSpan {
public:
    void start()
    {
        process_ = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        thread_ = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    }
    Cpu stop() const
    {
        Cpu cpu;
        cpu.main = cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread_;
        cpu.others = std::max(0.0, cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process_ - cpu.main);
        return cpu;
    }

private:
    double process_ = 0.0;
    double thread_ = 0.0;
};

// The floor: open, fstat, read into a buffer of the file's size, close; the
// bytes are kept until the end, as the cache keeps them.
double bareRead(const std::vector<std::string>& paths, size_t& bytes, Cpu& cpu)
{
    std::vector<std::unique_ptr<char[]>> kept;
    kept.reserve(paths.size());
    CpuSpan span;
    span.start();
    const auto start = Clock::now();
    bytes = 0;
    for (const auto& p : paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st { };
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const size_t size = static_cast<size_t>(st.st_size);
            kept.push_back(std::make_unique_for_overwrite<char[]>(size));
            size_t done = 0;
            while (done < size) {
                const ssize_t n = ::read(fd, kept.back().get() + done, size - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            bytes += done;
        }
        ::close(fd);
    }
    const double ms = msSince(start);
    cpu = span.stop();
    return ms;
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
double throughLoader(const std::vector<std::string>& paths, size_t& bytes, Cpu& cpu)
{
    TaskQueue pending, finished;
    ThreadsManager loader(pending, finished);
    loader.createThreads();
    loader.startThreads();
    LoadManager cache(pending, finished);
    LoaderCounter owner;
    std::vector<FontTTF*> fonts;
    fonts.reserve(paths.size());

    CpuSpan span;
    span.start();
    const auto start = Clock::now();
    for (const auto& p : paths)
        fonts.push_back(cache.getFont(&owner, p));
    while (!owner.isLoaded()) {
        if (cache.processFinishedTasks() == 0)
            std::this_thread::yield();
    }
    const double ms = msSince(start);
    cpu = span.stop();

    bytes = 0;
    for (const FontTTF* f : fonts)
        if (f->getFileBuffer())
            bytes += f->getFileBuffer()->getSize();
    loader.deleteThreads();
    return ms;
}

void compare(const char* label, const std::vector<std::string>& paths)
{
    size_t bytesPlain = 0, bytesRead = 0, bytesLoader = 0;
    Cpu cpu;
    plainLoop(paths, bytesPlain); // warm the page cache and each path once
    bareRead(paths, bytesRead, cpu);
    throughLoader(paths, bytesLoader, cpu);
    double bestPlain = 1e30, bestRead = 1e30, bestLoader = 1e30;
    Cpu loaderCpu{1e30, 1e30}, readCpu{1e30, 0};
    for (int r = 0; r < kRounds; ++r) {
        bestPlain = std::min(bestPlain, plainLoop(paths, bytesPlain));
        bestRead = std::min(bestRead, bareRead(paths, bytesRead, cpu));
        readCpu.main = std::min(readCpu.main, cpu.main);
        bestLoader = std::min(bestLoader, throughLoader(paths, bytesLoader, cpu));
        loaderCpu.main = std::min(loaderCpu.main, cpu.main);
        loaderCpu.others = std::min(loaderCpu.others, cpu.others);
    }
    const bool same = bytesPlain == bytesLoader && bytesRead == bytesLoader;
    const double perTask = 1000.0 / static_cast<double>(paths.size()); // ms in total -> us per file
    std::printf("%-6s %5zu files %9.1f MB  read() %8.2f ms  plain %8.2f ms  loader %8.2f ms  "
                "ratio loader/plain %.3f, loader/read() %.3f%s\n",
                label, paths.size(), bytesPlain / (1024.0 * 1024.0), bestRead, bestPlain, bestLoader,
                bestLoader / bestPlain, bestLoader / bestRead, same ? "" : "  (BYTE COUNTS DIFFER)");
    std::printf("%-6s CPU per task: loader thread %.1f us, main thread %.1f us (completion and waiting); "
                "read() %.1f us per file\n",
                label, loaderCpu.others * perTask, loaderCpu.main * perTask, readCpu.main * perTask);
}

} // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path() / "nimbrels_bench_loading";
    std::printf("bench_loading: %d x %zu B and %d x %zu MB in %s, best of %d\n", kSmallFiles, kSmallBytes, kLargeFiles,
                kLargeBytes >> 20, folder.string().c_str(), kRounds);
    const auto small = makeFiles(folder / "small", "s", kSmallFiles, kSmallBytes);
    const auto large = makeFiles(folder / "large", "l", kLargeFiles, kLargeBytes);
    compare("small", small);
    // Every large block comes fresh from the system on every thread, as a
    // game loading each file once sees it. (By default glibc raises its mmap
    // threshold after the first large free, so a loop on the main thread
    // would reuse warm heap pages while the loader thread's arena maps
    // fresh ones: not like with like.)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    compare("large", large);
    std::filesystem::remove_all(folder);
    return 0;
}
