#pragma once
// The camera controllers by name: blends zone cameras over the active one,
// smooths the result and places the render camera. Also keeps the
// cinematic-active flag that scripts set with "setCinematicActive".
// Still to come: this holds only what the game shell calls.
// Main thread only.

#include "engine/util/ProcessService.h"

class CameraManager {
public:
    static CameraManager& getInstance() { return ProcessService<CameraManager>::get(); }
    void update(float dt) { (void)dt; }
    void clear() { cinematicActive_ = false; }
    bool isCinematicActive() const { return cinematicActive_; }
    void setCinematicActive(bool active) { cinematicActive_ = active; }

private:
    bool cinematicActive_ = false;
};
