#pragma once
// Delayed script commands. Each owner (a free name: "player", "golem",
// "intro", or any name a level script passes) has a track of commands that
// fall due on the millisecond clock (platform::timeGetTime); a command runs
// with the object that queued it as the script caller. Owned by
// LogicManager; main thread only. Commands may queue, pause, resume, clear
// or run any track, their own included, while they run.

#include "engine/util/ScriptHandle.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class InterfaceWorldObject;

struct Command {
    std::string code = "ERROR"; // Lua source, one chunk
    uint32_t delay = 0;         // milliseconds
    uint32_t start = 0;         // clock reading when queued, moved on by a resume
    ScriptHandle caller;        // the queueing object, or null for none
    uint64_t serial = 0;        // queueing order; decides what one run may take

    uint32_t due() const { return start + delay; } // wraps modulo 2^32
    // Sorting order: later due first, so the next-due command sits at the back.
    bool operator<(const Command& other) const { return due() > other.due(); }
};

class SequencerTrack {
public:
    virtual ~SequencerTrack() = default;

    // Adds one command so that the track stays latest-due first; among equal
    // due times the newest goes nearest the back (runs first).
    void sort(Command command);
    void pause(uint32_t now);
    void resume(uint32_t now);
    bool isPaused() const { return paused; }

    std::vector<Command> commands; // latest due first, next due at the back
    bool paused = false;
    uint32_t pauseStart = 0; // clock reading of the first pause, 0 when running
};

// What runs a command's code with its caller (LogicManager in the game).
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual void runCommand(const std::string& code, InterfaceWorldObject* caller) = 0;
};

class Sequencer {
public:
    explicit Sequencer(CommandRunner& runner) : runner_(runner) { }
    virtual ~Sequencer() = default;
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    // Queues code on the owner's track (made when missing), start = clock now.
    void addCommand(const std::string& owner, std::string code, uint32_t delay, InterfaceWorldObject* caller);

    // Runs, owner by owner in name order, the due commands (due < now,
    // unsigned) of every track not paused when its visit begins. Only commands
    // queued before this update began run in it.
    void update(uint32_t now);

    // Runs every command that is on the track now, due or not, paused or not,
    // next due first. Commands they queue wait for later. The track stays.
    void executeTrack(const std::string& owner);

    void pauseTrack(const std::string& owner);
    void resumeTrack(const std::string& owner);
    void clearTrack(const std::string& owner);

    // Removes every command whose caller is the object (about to be destroyed).
    void dropCommandsOf(const InterfaceWorldObject* object);

    bool hasTrack(const std::string& owner) const { return tracks_.count(owner) != 0; }
    const SequencerTrack* track(const std::string& owner) const;
    size_t pendingCount() const;

private:
    // Takes the back-most command of the track that may run now (queued
    // before `serialLimit`, and due before `now` when `dueOnly`) and runs it.
    // False when the track has none.
    bool runNext(const std::string& owner, uint64_t serialLimit, bool dueOnly, uint32_t now);

    CommandRunner& runner_;
    std::map<std::string, SequencerTrack, std::less<>> tracks_;
    uint64_t nextSerial_ = 1;
};
