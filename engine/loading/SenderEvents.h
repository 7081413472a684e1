#pragma once
// Named lists of one-shot `Event`s. `sendEvent` runs every event queued under
// a name once, in queue order, and deletes it; events that a running event
// queues under the same name run in the same send. A name sent with
// `sendLatchedEvent` stays sent: events queued under it later run at once
// (a mesh that has already loaded does not keep a waiter forever).
// Destroying the sender deletes the events still queued without running them.
// Embedded in or derived by meshes, tracks, the renderer and load counters;
// main thread only.

#include "engine/loading/Event.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

class SenderEvents {
public:
    SenderEvents() = default;
    virtual ~SenderEvents();
    SenderEvents(const SenderEvents&) = delete;
    SenderEvents& operator=(const SenderEvents&) = delete;

    // Takes the event. Under a latched name it runs (and is deleted) at once.
    void addEvent(const std::string& name, std::unique_ptr<Event> event);
    void sendEvent(const std::string& name);
    // Sends the name and keeps it sent for every later `addEvent`.
    void sendLatchedEvent(const std::string& name);

    bool hasEvents(const std::string& name) const;
    size_t countEvents(const std::string& name) const;
    bool isLatched(const std::string& name) const { return latched_.count(name) != 0; }

private:
    std::map<std::string, std::deque<std::unique_ptr<Event>>> events_;
    std::set<std::string> latched_;
};
