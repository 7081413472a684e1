#include "engine/loading/SenderEvents.h"

SenderEvents::~SenderEvents() = default;

void SenderEvents::addEvent(const std::string& name, std::unique_ptr<Event> event)
{
    if (!event)
        return;
    if (isLatched(name)) {
        event->execute();
        return;
    }
    events_[name].push_back(std::move(event));
}

void SenderEvents::sendEvent(const std::string& name)
{
    // The list is looked up again after every event: an event may queue more
    // under this name, or send it again itself.
    for (;;) {
        auto it = events_.find(name);
        if (it == events_.end())
            return;
        if (it->second.empty()) {
            events_.erase(it);
            return;
        }
        std::unique_ptr<Event> event = std::move(it->second.front());
        it->second.pop_front();
        event->execute();
    }
}

void SenderEvents::sendLatchedEvent(const std::string& name)
{
    latched_.insert(name);
    sendEvent(name);
}

bool SenderEvents::hasEvents(const std::string& name) const { return countEvents(name) != 0; }

size_t SenderEvents::countEvents(const std::string& name) const
{
    auto it = events_.find(name);
    return it == events_.end() ? 0 : it->second.size();
}
