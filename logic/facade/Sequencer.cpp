/*
 * Holds script code in one queue per owner name and hands it to the CommandRunner. addCommand
 * stamps a command with the clock and a rising serial, then sorts it in. update and executeTrack
 * both drain a track through runNext, one command per call, and note the next serial first so that
 * code queued meanwhile waits for a later run.
 */
#include "logic/facade/Sequencer.h"

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"

#include <algorithm>

void SequencerTrack::sort(Command command)
{
    // First position whose command is due strictly earlier: everything before
    // it is due later or at the same time, so the new command goes behind them.
    uint32_t due = command.due();
    // With dues 300, 200, 100, a new 200 lands just before 100 and so runs ahead of the older 200.
    auto at = std::find_if(commands.begin(), commands.end(), [due](const Command& c) { return c.due() < due; });
    commands.insert(at, std::move(command));
}

void SequencerTrack::pause(uint32_t now)
{
    // A repeated pause keeps the first reading; overwriting it would make resume shift by too
    // little.
    if (!paused) {
        paused = true;
        pauseStart = now;
    }
}

void SequencerTrack::resume(uint32_t now)
{
    if (!paused) {
        return;
    }
    // Paused at 5000 and resumed at 8000, a command due at 6000 moves to 9000. The equal shift
    // keeps the order.
    uint32_t shift = now - pauseStart;
    for (Command& command : commands) {
        command.start += shift;
    }
    paused = false;
    pauseStart = 0;
}

void Sequencer::addCommand(const std::string& owner, std::string code, uint32_t delay, InterfaceWorldObject* caller)
{
    Command command;
    command.code = std::move(code);
    command.delay = delay;
    command.start = platform::timeGetTime();
    // A handle can be checked when the command runs, whereas a stored pointer would dangle once
    // the object is destroyed.
    command.caller = caller ? caller->scriptHandle() : ScriptHandle{};
    command.serial = nextSerial_++;
    tracks_[owner].sort(std::move(command));
}

bool Sequencer::runNext(const std::string& owner, uint64_t serialLimit, bool dueOnly, uint32_t now)
{
    auto found = tracks_.find(owner);
    if (found == tracks_.end()) {
        return false;
    }
    std::vector<Command>& commands = found->second.commands;
    for (size_t i = commands.size(); i-- > 0;) {
        // The test is strict: a command due at 1000 runs at 1001, not at 1000.
        if (dueOnly && !(commands[i].due() < now)) {
            return false; // the rest is due later still
        }
        if (commands[i].serial >= serialLimit) {
            continue; // queued during this run
        }
        // Taken off the track before running, since the code may clear this track and invalidate
        // the vector.
        Command command = std::move(commands[i]);
        commands.erase(commands.begin() + static_cast<ptrdiff_t>(i));
        InterfaceWorldObject* caller = ScriptHandled<InterfaceWorldObject>::resolve(command.caller);
        if (!command.caller.isNull() && caller == nullptr) {
            return true; // its caller is gone: it never runs
        }
        runner_.runCommand(command.code, caller);
        return true;
    }
    return false;
}

void Sequencer::update(uint32_t now)
{
    const uint64_t serialLimit = nextSerial_;
    auto it = tracks_.begin();
    while (it != tracks_.end()) {
        const SequencerTrack& track = it->second;
        if (track.paused || track.commands.empty() || !(track.commands.back().due() < now)) {
            ++it; // the usual step: one comparison per track
            continue;
        }
        // Commands may add or remove tracks, this one included: go on by name.
        const std::string owner = it->first;
        while (runNext(owner, serialLimit, true, now)) { }
        // Works even if the track was removed, as it finds the next name in order.
        it = tracks_.upper_bound(owner);
    }
}

void Sequencer::executeTrack(const std::string& owner)
{
    if (!hasTrack(owner)) {
        debugLog("Sequencer::executeTrack -> no track %s", owner.c_str());
        return;
    }
    const uint64_t serialLimit = nextSerial_;
    // Without the serial limit, a command that requeues itself would keep this loop going forever.
    // The 0 is unused when dueOnly is false.
    while (runNext(owner, serialLimit, false, 0)) { }
}

void Sequencer::pauseTrack(const std::string& owner)
{
    auto found = tracks_.find(owner);
    if (found == tracks_.end()) {
        debugLog("Sequencer::pauseTrack -> no track %s", owner.c_str());
        return;
    }
    found->second.pause(platform::timeGetTime());
}

void Sequencer::resumeTrack(const std::string& owner)
{
    auto found = tracks_.find(owner);
    if (found == tracks_.end()) {
        debugLog("Sequencer::resumeTrack -> no track %s", owner.c_str());
        return;
    }
    found->second.resume(platform::timeGetTime());
}

void Sequencer::clearTrack(const std::string& owner)
{
    // Erasing also forgets a pause, so a track made later under this name starts running.
    if (tracks_.erase(owner) == 0) {
        debugLog("Sequencer::clearTrack -> no track %s", owner.c_str());
    }
}

void Sequencer::dropCommandsOf(const InterfaceWorldObject* object)
{
    if (object == nullptr) {
        return;
    }
    ScriptHandle handle = object->scriptHandle();
    for (auto& [owner, track] : tracks_) {
        // Erasing keeps the remaining order, and emptied tracks stay.
        std::erase_if(track.commands, [&](const Command& c) { return c.caller == handle; });
    }
}

const SequencerTrack* Sequencer::track(const std::string& owner) const
{
    auto found = tracks_.find(owner);
    return found == tracks_.end() ? nullptr : &found->second;
}

size_t Sequencer::pendingCount() const
{
    size_t count = 0;
    for (const auto& [owner, track] : tracks_) {
        count += track.commands.size();
    }
    return count;
}
