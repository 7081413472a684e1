#pragma once
// The girl's controller: what the player controls. Embedded in the game
// world. Main thread only.
//
// Still to come: the whole controller; this keeps the bridge-current source
// positions the level reader gives.

#include "gameplay/ai/Controller.h"
#include "platform/math/Math3D.h"

#include <string>

class PlayerController : public Controller {
public:
    // Kept for "frontal" and "lateral"; other types are ignored.
    void setAirCurrentPosition(const Vector3& position, const std::string& type)
    {
        if (type == "frontal")
            frontalAirCurrentPosition_ = position;
        else if (type == "lateral")
            lateralAirCurrentPosition_ = position;
    }
    const Vector3& getFrontalAirCurrentPosition() const { return frontalAirCurrentPosition_; }
    const Vector3& getLateralAirCurrentPosition() const { return lateralAirCurrentPosition_; }
    // W and S swap while gliding (the options page's glide inversion).
    void setArrowInvert(bool on) { arrowInvert = on; }
    bool isArrowInvert() const { return arrowInvert; }

private:
    bool arrowInvert = false;
    Vector3 frontalAirCurrentPosition_;
    Vector3 lateralAirCurrentPosition_;
};
