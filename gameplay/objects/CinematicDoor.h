#pragma once
// What gameplay objects need of the cinematics bound to world objects (the
// golem's turns and its breaking free): ids by name, playing, posing and
// stopping. The cinematic registry implements it and opens it while it
// lives; with no door open no cinematic is found. Main thread only.

#include <string>

class CinematicDoor {
public:
    virtual ~CinematicDoor() = default;

    // The id the name finds, or -1.
    virtual int getId(const std::string& name) const = 0;
    // Each false, changing nothing, for an id that is not registered.
    virtual bool play(int id, float time, bool loop, bool relative) = 0;
    virtual bool stop(int id) = 0;
    // Poses its objects at normalised position t.
    virtual bool setPosition(int id, float t) = 0;
    virtual bool isPlaying(int id) const = 0;

    // The open door, or null.
    static CinematicDoor* get();
    static void set(CinematicDoor* door);
};
