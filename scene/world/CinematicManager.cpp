/*
 * Registers cinematics, starts and stops them and steps the running ones. The registry owns the
 * instances, while the playing list, the paused set and the list of ended ones hold plain pointers
 * into it, so those pointers must go before an instance is deleted. Running the pending events
 * fills the registry; the calls by id then move instances between the lists, and `update` advances
 * what is listed. The door's methods forward to the same calls.
 */
#include "scene/world/CinematicManager.h"

#include "engine/util/ProcessService.h"

#include "scene/world/AddCinematic.h"
#include "scene/world/CinematicInstance.h"

#include <algorithm>

CinematicManager::CinematicManager()
{
    if (!CinematicDoor::get())
        CinematicDoor::set(this);
}

CinematicManager::~CinematicManager()
{
    // Another manager may hold the door, so only our own entry is withdrawn.
    if (CinematicDoor::get() == this)
        CinematicDoor::set(nullptr);
    clear();
}

int CinematicManager::getCinematicId(const std::string& name) const { return getId(name); }
void CinematicManager::playCinematic(int id, float time, bool loop, bool relative) { play(id, time, loop, relative); }
void CinematicManager::playCinematicInverse(int id) { playInverse(id); }
bool CinematicManager::isCinematicPlaying(int id) const { return isPlaying(id); }
void CinematicManager::setCinematicPosition(int id, float t) { setPosition(id, t); }
bool CinematicManager::stopCinematic(int id) { return stop(id); }
float CinematicManager::getCinematicTime(int id) const { return getTime(id); }
float CinematicManager::getCinematicDuration(int id) const { return getDuration(id); }

CinematicManager& CinematicManager::getInstance() { return ProcessService<CinematicManager>::get(); }

bool CinematicManager::addEvent(std::unique_ptr<AddCinematic> event)
{
    if (!event)
        return false;
    events_.push_back(std::move(event));
    return true;
}

void CinematicManager::runEvents()
{
    // By index: an event may register cinematics, never add events, but the
    // list is not walked by iterator all the same.
    for (size_t i = 0; i < events_.size(); ++i)
        events_[i]->run();
}

int CinematicManager::addCinematic(std::unique_ptr<CinematicInstance> instance, const std::string& name)
{
    // Ids are handed out as 0, 1, 2 and so on, which leaves -1 free to mean no such name.
    const int id = nextId_++;
    registry_[id] = std::move(instance);
    // An earlier cinematic of the same name stays in the registry and can still be reached by its
    // id.
    names_[name] = id;
    return id;
}

int CinematicManager::getId(const std::string& name) const
{
    auto it = names_.find(name);
    return it == names_.end() ? -1 : it->second;
}

CinematicInstance* CinematicManager::findCinematic(int id) const
{
    auto it = registry_.find(id);
    return it == registry_.end() ? nullptr : it->second.get();
}

bool CinematicManager::isListed(const CinematicInstance* instance) const
{
    return std::find(playing_.begin(), playing_.end(), instance) != playing_.end();
}

void CinematicManager::unlist(const CinematicInstance* instance)
{
    playing_.erase(std::remove(playing_.begin(), playing_.end(), instance), playing_.end());
}

bool CinematicManager::isPlaying(int id) const
{
    const CinematicInstance* instance = findCinematic(id);
    // The paused entry outweighs the list: a cinematic that is in both reads as not playing.
    return instance && !paused_.count(id) && isListed(instance);
}

bool CinematicManager::play(int id, float time, bool loop, bool relative)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance || isListed(instance))
        return false;
    playing_.push_back(instance);
    instance->start(loop, time, relative);
    return true;
}

bool CinematicManager::playInverse(int id)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance || isListed(instance))
        return false;
    playing_.push_back(instance);
    // Time runs from minus the length up to 0: a track of 5 seconds starts at -5, on its last key,
    // and ends at 0, on its first.
    instance->start(false, -instance->getLength(), false);
    return true;
}

bool CinematicManager::stop(int id)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance || !isListed(instance))
        return false;
    unlist(instance);
    return true;
}

bool CinematicManager::pause(int id)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance || !isListed(instance))
        return false;
    unlist(instance);
    paused_[id] = instance;
    return true;
}

bool CinematicManager::resume(int id)
{
    auto it = paused_.find(id);
    if (it == paused_.end())
        return false;
    // `start` is not called here, so the run goes on with the time and the offsets it had when it
    // was paused.
    playing_.push_back(it->second);
    paused_.erase(it);
    return true;
}

bool CinematicManager::reset(int id, float time)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance)
        return false;
    // A listed cinematic stays listed and carries on from the new time; an idle one stays idle.
    instance->start(false, time, false);
    return true;
}

bool CinematicManager::setPosition(int id, float t)
{
    CinematicInstance* instance = findCinematic(id);
    if (!instance)
        return false;
    instance->apply(t);
    return true;
}

void CinematicManager::setInitialState(const std::string& name)
{
    const int id = getId(name);
    if (id < 0)
        return;
    setPosition(id, 0.0f);
    stop(id);
}

float CinematicManager::getTime(int id) const
{
    const CinematicInstance* instance = findCinematic(id);
    return instance ? instance->getTime() : -1.0f;
}

float CinematicManager::getDuration(int id) const
{
    const CinematicInstance* instance = findCinematic(id);
    return instance ? instance->getLength() : -1.0f;
}

float CinematicManager::getDurationByName(const std::string& name) const { return getDuration(getId(name)); }

void CinematicManager::update(float dt)
{
    ended_.clear();
    for (size_t i = 0; i < playing_.size(); ++i) {
        // Ended ones are only noted here: taking them out at once would shift the list under the
        // index and skip the next one.
        if (playing_[i]->update(dt))
            ended_.push_back(playing_[i]);
    }
    for (const CinematicInstance* instance : ended_)
        unlist(instance);
    ended_.clear();
}

void CinematicManager::clear()
{
    // The lists of plain pointers go before the registry deletes what they point to.
    playing_.clear();
    ended_.clear();
    paused_.clear();
    names_.clear();
    registry_.clear();
    events_.clear();
}
