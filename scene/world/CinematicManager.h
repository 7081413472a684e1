#pragma once
// The registry of the cinematics bound to world objects. Each cinematic is
// registered under a new id (from one counter that starts at 0 and is never
// reset) and its name (the last one registered under a name is the one the
// name finds); it is idle, playing, paused, or, when `play` is called on a
// paused one, both (a later `resume` lists it twice, and it then advances
// twice per step until it ends; scripts may count on that). The playing ones
// are stepped once per game step. Also keeps the pending `AddCinematic`
// events of the cinematics file until `clear`. The game uses the one
// process-wide manager (`getInstance`); tests may make their own. The first
// one made is gameplay's cinematic door while it lives. Main thread only.

#include "gameplay/objects/CinematicDoor.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class AddCinematic;
class CinematicInstance;

class CinematicManager : public CinematicDoor {
public:
    CinematicManager();
    ~CinematicManager() override;
    CinematicManager(const CinematicManager&) = delete;
    CinematicManager& operator=(const CinematicManager&) = delete;

    static CinematicManager& getInstance();

    // ---- the cinematics file's declarations --------------------------------
    // Keeps the event until `clear`; false for none.
    bool addEvent(std::unique_ptr<AddCinematic> event);
    // Runs every pending event in the order added (at the world's finish of
    // loading). The events stay listed.
    void runEvents();
    size_t getPendingEventCount() const { return events_.size(); }

    // ---- the registry -----------------------------------------------------
    // Takes the instance; returns its new id. The name now finds this id.
    int addCinematic(std::unique_ptr<CinematicInstance> instance, const std::string& name);
    // The id the name finds, or -1.
    int getId(const std::string& name) const;
    CinematicInstance* findCinematic(int id) const; // null when not registered
    // Registered, not paused and in the playing list.
    bool isPlaying(int id) const;

    // Each false, changing nothing, for an id that is not registered.
    // Starts a run at `time` seconds unless it is in the playing list already.
    bool play(int id, float time, bool loop, bool relative);
    // Runs the track backward from its last key to its first, not looping,
    // unless it is in the playing list already.
    bool playInverse(int id);
    // Takes it off the playing list (false when it is not there); the
    // objects keep their pose.
    bool stop(int id);
    // Takes it off the playing list into the paused set (false when it is
    // not playing).
    bool pause(int id);
    // Back on the playing list from the paused set (false when not paused);
    // the time goes on from where it was.
    bool resume(int id);
    // Rebases it at `time` without looping and without listing it.
    bool reset(int id, float time);
    // Poses its objects at normalised position t, leaving the time alone.
    bool setPosition(int id, float t);
    // Poses the named cinematic at its first key and stops it.
    void setInitialState(const std::string& name);

    // Seconds, or -1 for an id or name that is not registered.
    float getTime(int id) const;
    float getDuration(int id) const;
    float getDurationByName(const std::string& name) const;

    // Steps every playing cinematic once, in list order (dt in seconds);
    // those that ended leave the list after the pass, registered at their
    // last pose.
    void update(float dt);

    // ---- the cinematic door: the calls above, for gameplay ------------------
    int getCinematicId(const std::string& name) const override;
    void playCinematic(int id, float time, bool loop, bool relative) override;
    bool isCinematicPlaying(int id) const override;
    void playCinematicInverse(int id) override;
    void setCinematicPosition(int id, float t) override;
    bool stopCinematic(int id) override;
    float getCinematicTime(int id) const override;
    float getCinematicDuration(int id) const override;

    // Deletes every cinematic and pending event; the ids go on counting.
    void clear();

    size_t getCinematicCount() const { return registry_.size(); }
    size_t getPlayingCount() const { return playing_.size(); }

private:
    bool isListed(const CinematicInstance* instance) const;
    void unlist(const CinematicInstance* instance);

    std::map<int, std::unique_ptr<CinematicInstance>> registry_;
    std::map<int, CinematicInstance*> paused_; // also in the registry
    std::map<std::string, int> names_;
    std::vector<CinematicInstance*> playing_; // in the order started or resumed
    std::vector<std::unique_ptr<AddCinematic>> events_;
    std::vector<CinematicInstance*> ended_; // reused by update
    int nextId_ = 0;
};
