#pragma once
// One declaration of the cinematics file, waiting for the world's finish of
// loading: the track, how it plays and which world objects to bind to which
// of its nodes. Run, it binds every named object and registers the cinematic
// (starting it when it plays by itself); when one of the objects does not
// exist, the whole cinematic is dropped, no id used. Kept by
// `CinematicManager` until its `clear`. Main thread only.

#include "engine/loading/Event.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CinematicAnimation;
class CinematicManager;
class InterfaceWorldObject;

// The world's lookup of an object by its full name; null when there is none.
using CinematicObjectFinder = std::function<InterfaceWorldObject*(const std::string& name)>;

class AddCinematic : public Event {
public:
    // `manager` null: the process-wide one.
    AddCinematic(CinematicAnimation* track, float timeScale, std::string name, bool autoPlay, bool loop, bool relative,
                 bool onlyRotation, CinematicObjectFinder findObject, CinematicManager* manager = nullptr);

    // One (object name, track node name) pair, bound in the order added.
    void addNode(std::string objectName, std::string nodeName);

    void run();
    void execute() override { run(); }

    const std::string& getName() const { return name_; }
    CinematicAnimation* getTrack() const { return track_; }
    float getTimeScale() const { return timeScale_; }
    const std::vector<std::pair<std::string, std::string>>& getNodes() const { return nodes_; }
    bool isAutoPlay() const { return autoPlay_; }
    bool isLooping() const { return loop_; }
    bool isRelative() const { return relative_; }
    bool isOnlyRotation() const { return onlyRotation_; }

private:
    CinematicAnimation* track_; // owned by the resource cache
    float timeScale_;
    std::vector<std::pair<std::string, std::string>> nodes_; // (object, node)
    std::string name_;
    bool autoPlay_;
    bool loop_;
    bool relative_;
    bool onlyRotation_;
    CinematicObjectFinder findObject_;
    CinematicManager* manager_;
};
