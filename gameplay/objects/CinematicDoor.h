#pragma once
// The door through which gameplay reaches the cinematics bound to world
// objects (the cinematic registry lives in the scene floor above): look a
// cinematic up by name, play, pose and stop it, ask whether it still plays,
// its time and its length.
// The process's cinematic registry implements it and opens it while it
// lives; with no door open no cinematic is known (every id is -1). Ids that
// name nothing make every call do nothing and report nothing playing.
// Main thread only.

#include <string>

class CinematicDoor {
public:
    virtual ~CinematicDoor() = default;

    // The id of the named cinematic, or -1.
    virtual int getCinematicId(const std::string& name) const = 0;
    // Starts a run at `time` seconds unless it is playing already.
    virtual void playCinematic(int id, float time, bool loop, bool relative) = 0;
    virtual bool isCinematicPlaying(int id) const = 0;
    // Runs it backward from its last key to its first, unless it is playing.
    virtual void playCinematicInverse(int id) { (void)id; }
    // Poses its objects at normalised position t (0 the first key).
    virtual void setCinematicPosition(int id, float t) = 0;
    // False when it was not playing.
    virtual bool stopCinematic(int id) = 0;
    // Seconds; -1 for an id that names nothing.
    virtual float getCinematicTime(int id) const = 0;
    virtual float getCinematicDuration(int id) const = 0;

    // The open door, or null.
    static CinematicDoor* get();
    static void set(CinematicDoor* door);
};

// The door's calls for objects that may run without one (no door: nothing
// known, nothing playing).
namespace cinematics {
inline int id(const std::string& name)
{
    CinematicDoor* door = CinematicDoor::get();
    return door ? door->getCinematicId(name) : -1;
}
inline void play(int id, bool loop)
{
    if (CinematicDoor* door = CinematicDoor::get())
        door->playCinematic(id, 0.0f, loop, false);
}
inline bool stop(int id)
{
    CinematicDoor* door = CinematicDoor::get();
    return door && door->stopCinematic(id);
}
inline bool isPlaying(int id)
{
    const CinematicDoor* door = CinematicDoor::get();
    return door && door->isCinematicPlaying(id);
}
inline float time(int id)
{
    const CinematicDoor* door = CinematicDoor::get();
    return door ? door->getCinematicTime(id) : -1.0f;
}
inline float duration(int id)
{
    const CinematicDoor* door = CinematicDoor::get();
    return door ? door->getCinematicDuration(id) : -1.0f;
}
} // namespace cinematics
