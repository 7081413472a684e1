#pragma once
// Runs the real game executable headless from a fresh copy of the game
// folder: start it with the environment, working directory and stderr a case
// needs, wait for a line of its stderr, send it signals, and collect its exit
// status. Under the superuser a case can run the game as "nobody" instead, so
// that file permissions hold as they do for a player.

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A copy of the built game folder, removed at the end of the test.
class GameFolder {
public:
    GameFolder() : folder_("nimbrels_game")
    {
        std::filesystem::copy(NIMBRELS_GAME_DIR, path(), std::filesystem::copy_options::recursive);
        // The game as shipped: the source's settings, not a developer's saved ones.
        std::filesystem::copy_file(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "config.xml", config(),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(data() / "config_old.xml");
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path data() const { return path() / "data"; }
    std::filesystem::path config() const { return data() / "config.xml"; }

private:
    TempFolder folder_;
};

constexpr uid_t kNobody = 65534;

// True when the game can run under a user that permissions apply to: any
// user but the superuser, or the superuser handing `folder` to "nobody".
inline bool runsUnderPermissions(const std::filesystem::path& folder)
{
    if (::geteuid() != 0)
        return true;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (::lchown(entry.path().c_str(), kNobody, kNobody) != 0)
            return false;
    return ::lchown(folder.c_str(), kNobody, kNobody) == 0;
}

struct GameOptions {
    std::filesystem::path workingDir; // empty: the game folder
    const char* videoDriver = "offscreen";
    std::vector<std::pair<std::string, std::string>> env;
    bool trace = false;            // NIMBRELS_TRACE=1
    bool closedStderrPipe = false; // stderr is a pipe nobody reads any more
    bool asNobody = false;         // under the superuser: run as "nobody"
};

class GameProcess {
public:
    GameProcess(const GameFolder& game, GameOptions options = {}) : stderrPath_((game.path() / "stderr.txt").string())
    {
        const std::filesystem::path exe = game.path() / "nimbrels";
        const std::filesystem::path cwd = options.workingDir.empty() ? game.path() : options.workingDir;
        int pipeEnds[2] = {-1, -1};
        if (options.closedStderrPipe && ::pipe(pipeEnds) != 0)
            ADD_FAILURE() << "no pipe";
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(cwd.c_str()) != 0)
                ::_exit(127);
            if (options.closedStderrPipe) {
                ::close(pipeEnds[0]);
                ::dup2(pipeEnds[1], STDERR_FILENO);
                ::dup2(pipeEnds[1], STDOUT_FILENO);
            } else {
                const int fd = ::open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
                if (fd < 0)
                    ::_exit(127);
                ::dup2(fd, STDERR_FILENO);
            }
            if (options.videoDriver)
                ::setenv("SDL_VIDEODRIVER", options.videoDriver, 1);
            else
                ::unsetenv("SDL_VIDEODRIVER");
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::setenv("HOME", game.path().c_str(), 1);
            if (options.trace)
                ::setenv("NIMBRELS_TRACE", "1", 1);
            else
                ::unsetenv("NIMBRELS_TRACE");
            for (const auto& [name, value] : options.env)
                ::setenv(name.c_str(), value.c_str(), 1);
            if (options.asNobody && ::geteuid() == 0) {
                ::fchown(STDERR_FILENO, kNobody, kNobody);
                if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(126);
            }
            ::execl(exe.c_str(), "nimbrels", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (options.closedStderrPipe) {
            // Both ends gone on this side: the game's first write meets a
            // pipe without a reader, as under `./nimbrels 2>&1 | head -n 1`
            // once head has quit.
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
    }

    ~GameProcess()
    {
        if (pid_ > 0 && status_ == -1) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit status (128 + signal when killed), or -1 while it still runs
    // after `limit`.
    int waitFor(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (status_ == -1) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() >= end)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }

    // Waits until the game's stderr holds `text`; false when it ended or the
    // time ran out first.
    bool waitForText(const std::string& text, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (stderrText().find(text) != std::string::npos)
                return true;
            if (waitFor(std::chrono::milliseconds(0)) != -1)
                return stderrText().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void signal(int sig) { ::kill(pid_, sig); }

    // Asks the game to quit and waits for it; its exit status.
    int quit(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        signal(SIGINT);
        return waitFor(limit);
    }

    std::string stderrText() const { return readText(stderrPath_); }

private:
    std::string stderrPath_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// The trace line written once the configuration is read and the game goes on
// to open its window.
inline const char* kConfigReadLine = "display ";

} // namespace testsupport
