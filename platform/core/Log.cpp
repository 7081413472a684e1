/*
 * Formats trace lines and passes them, like messages for the user, to the live LogCapture objects
 * and to stderr. Captures register themselves in one global list, and gCaptureMutex stays held
 * during delivery so that none can be destroyed halfway. Each capture guards its own lines with a
 * second mutex, taken after the global one; keep that order.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {

std::mutex gCaptureMutex;
std::vector<LogCapture*> gCaptures;

bool traceEnabled()
{
    // Read once, on the first call; later changes to the environment have no effect.
    static const bool enabled = [] {
        const char* v = std::getenv("NIMBRELS_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

} // namespace

LogCapture::LogCapture() : state_(new State)
{
    std::lock_guard lock(gCaptureMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture()
{
    {
        std::lock_guard lock(gCaptureMutex);
        // Leaving the list first guarantees that no other thread is still adding to the state
        // deleted below.
        gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
    }
    delete state_;
}

std::vector<std::string> LogCapture::lines() const
{
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

size_t LogCapture::count(std::string_view text) const
{
    std::lock_guard lock(state_->mutex);
    // Counts matching lines, not occurrences: a line "a a" counts once for "a".
    return static_cast<size_t>(std::count_if(state_->lines.begin(), state_->lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

void LogCapture::clear()
{
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

void LogCapture::add(std::string line)
{
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(std::move(line));
}

void tellUser(std::string_view line)
{
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::lock_guard lock(gCaptureMutex);
    for (LogCapture* c : gCaptures)
        c->add(text);
    text.push_back('\n');
    // A single write with the newline included helps keep lines from different threads whole.
    std::fwrite(text.data(), 1, text.size(), stderr); // a closed stderr drops it
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

} // namespace platform

void debugLog(const char* format, ...)
{
    if (!format)
        return;
    const bool toStderr = platform::traceEnabled();
    {
        std::lock_guard lock(platform::gCaptureMutex);
        // Skips the formatting when nobody would receive the line.
        if (!toStderr && platform::gCaptures.empty())
            return;
    }
    char local[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes args, so a second pass needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    std::string text;
    if (n < 0) {
        // Formatting failed, so the raw format stands in for the line.
        text = format;
    } else if (static_cast<size_t>(n) < sizeof local) {
        text.assign(local, static_cast<size_t>(n));
    } else {
        // n leaves out the terminator: 1023 characters fit the local buffer, 1024 come here and
        // need 1025 bytes until the last resize.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, copy);
        text.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    std::lock_guard lock(platform::gCaptureMutex);
    for (platform::LogCapture* c : platform::gCaptures)
        c->add(text);
    if (toStderr) {
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
}
