#pragma once
// Helpers for the loading tests: a scratch folder per test, file writers,
// an instant retry sleep that counts its calls, and tasks that record what
// happens to them.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loadingtest {

inline std::atomic<int> gSleeps{0};
inline std::atomic<uint32_t> gSleptMs{0};
inline void countingSleep(uint32_t ms)
{
    ++gSleeps;
    gSleptMs += ms;
}

// A fresh folder under the build tree, removed afterwards; the retry sleep is
// instant while it lives.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::path(NIMBRELS_BINARY_DIR) / "loading_scratch" /
                (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        gSleeps = 0;
        gSleptMs = 0;
        FileBuffer::setSleepFunction(&countingSleep);
    }
    ~ScratchFolder()
    {
        FileBuffer::setSleepFunction(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A path inside the folder, written the way the data names files.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::string p = file(name);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string write(const std::string& name, const std::vector<char>& bytes) const
    {
        return write(name, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A task that records the order in which tasks ran and finished.
struct TaskLog {
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<int> finished;
    std::vector<std::thread::id> threads;
    int deleted = 0;
};

class RecordingTask final : public InterfaceTask {
public:
    RecordingTask(TaskLog& log, int id, LoaderCounter* owner = nullptr, bool failing = false)
        : InterfaceTask(owner), log_(log), id_(id), failing_(failing)
    {
    }
    ~RecordingTask() override
    {
        std::lock_guard<std::mutex> lock(log_.mutex);
        ++log_.deleted;
    }
    void run() override
    {
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.ran.push_back(id_);
        log_.threads.push_back(std::this_thread::get_id());
        if (failing_)
            fail("Error loading file task" + std::to_string(id_) + "\n");
    }

protected:
    void complete() override
    {
        std::lock_guard<std::mutex> lock(log_.mutex);
        log_.finished.push_back(id_);
    }

private:
    TaskLog& log_;
    int id_;
    bool failing_;
};

} // namespace loadingtest
