#pragma once
// One registered cinematic: a shared track played onto world objects. Each
// binding ties a track node to an object and keeps the offsets that place
// the node's motion relative to where the object stood when the run began,
// so tracks can be authored around the origin. Owned by `CinematicManager`;
// it owns its bindings, not the objects nor the track. Main thread only.

#include "engine/util/ScriptHandle.h"
#include "platform/math/Math3D.h"

#include <string>
#include <vector>

class CinematicAnimation;
class CinematicNode;
class InterfaceWorldObject;

struct CinematicBinding {
    Vector3 positionOffset;
    ScriptHandle object; // checked: an object deleted meanwhile is left alone
    Quaternion rotationOffset;
    const CinematicNode* node = nullptr;
};

class CinematicInstance {
public:
    // Time 0, end time 0, neither looping nor relative, no bindings.
    CinematicInstance(CinematicAnimation* track, float timeScale, bool onlyRotation);

    // Binds the track node of that name to the object, with offsets that
    // `start` sets; a name the track lacks (or no object) binds nothing.
    void addBinding(InterfaceWorldObject* object, const std::string& nodeName);

    // Starts a run at `time` (seconds; negative for a backward run): the
    // end time becomes time + length and every binding is rebased so that
    // posing now reproduces each object's current pose. Nothing moves.
    void start(bool loop, float time, bool relative);
    // Poses every binding at normalised position t (0 first key, 1 last),
    // leaving the time alone.
    void apply(float t);
    // Advances the time by the scaled step (seconds) and poses the bindings.
    // A looping run passing its end goes back by one length, rebased first
    // when relative. True when a run that does not loop has passed its end
    // time; the objects then stand where the run ends (the last key, or the
    // first for a backward run). An unloaded track neither moves nor ends.
    bool update(float dt);

    float getTime() const { return time_; }
    float getEndTime() const { return endTime_; }
    float getTimeScale() const { return timeScale_; }
    // The track's length in seconds (0 while it has not loaded or failed).
    float getLength() const;
    CinematicAnimation* getTrack() const { return track_; }
    const std::vector<CinematicBinding>& getBindings() const { return bindings_; }
    bool isLooping() const { return loop_; }
    bool isRelative() const { return relative_; }
    bool isOnlyRotation() const { return onlyRotation_; }

private:
    // The normalised position of the current time.
    float position() const;
    void pose(const CinematicBinding& binding, float t) const;

    float time_ = 0;  // seconds of track time
    float timeScale_; // track seconds per step second
    float endTime_ = 0;
    CinematicAnimation* track_; // shared, owned by the resource cache
    std::vector<CinematicBinding> bindings_;
    bool loop_ = false;
    bool relative_ = false;
    bool onlyRotation_;
};
