#pragma once
// The diagnostic trace. Silent unless the environment variable
// NIMBRELS_TRACE is 1, then one line per call on stderr. Thread-safe.
// Outside text (file names, script errors, data) goes in as a "%s" argument,
// never as the format.

#include <string>
#include <string_view>
#include <vector>

void debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace platform {

// A line for the player or the level author (a script error, settings that
// were not saved): always written to stderr, with or without the trace, and
// seen by every LogCapture.
void tellUser(std::string_view line);

// Makes SIGPIPE harmless for the whole process: a trace or message line
// written to a closed pipe (`./nimbrels 2>&1 | head -n 1`) is dropped instead
// of killing the game before it saves. Called once at start.
void ignoreBrokenPipes();

// While alive, records every trace line (tests). Captures nest; each sees
// every line written during its lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;
    size_t count(std::string_view text) const;
    void clear();

    void add(std::string line); // called by the trace
private:
    struct State;
    State* state_;
};

} // namespace platform
