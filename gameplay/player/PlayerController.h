#pragma once
// The girl's controller: what the player controls. Embedded in the game
// world, which hands it the girl after loading, places it at the
// checkpoints and steps it outside menus. Main thread only.
//
// Still to come: the states, the configuration, the respawn and the
// restart; this keeps the girl, the render camera, her section and the
// bridge-current source positions the level reader gives.

#include "gameplay/ai/Controller.h"
#include "platform/math/Math3D.h"

#include <string>

class Camera;
class InstanceSkeletalAnimation;
class Scene;

class PlayerController : public Controller {
public:
    // The girl after loading: her object, its transform and animated instance.
    void setPlayer(WorldObject* player);
    // The girl at a spawn transform; `wind` keeps her air-current push.
    void respawn(const Matrix& spawn, bool wind)
    {
        (void)spawn;
        (void)wind;
    }
    // A new game from the spawn transform.
    void restart(const Matrix& spawn) { (void)spawn; }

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

    Camera* camera = nullptr;                      // the render camera, not owned
    Scene* currentSection = nullptr;               // the map section the girl is in, not owned
    InstanceSkeletalAnimation* skeleton = nullptr; // the girl's animated instance, not owned

private:
    Vector3 frontalAirCurrentPosition_;
    Vector3 lateralAirCurrentPosition_;
};
