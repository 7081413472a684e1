#pragma once
// The door through which gameplay reaches the cinematics bound to world
// objects (the cinematic registry lives in the scene floor above): look a
// cinematic up by name, play, pose and stop it, ask whether it still plays.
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
    virtual void stopCinematic(int id) = 0;

    // The open door, or null.
    static CinematicDoor* get();
    static void set(CinematicDoor* door);
};
