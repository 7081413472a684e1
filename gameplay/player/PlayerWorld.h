#pragma once
// What the girl's controller needs of the game world and its renderer: the
// map section at a point (whose emitters follow her), the forced
// checkpoint of the bridge, the world's dynamic objects (her own air
// current), the two screen effects of her death and whether the tutorials
// run. The game world
// implements it and hands it to PlayerController::setWorld; without one
// those steps are skipped. Main thread only.

#include "platform/math/Math3D.h"

#include <string>

class Scene;
class Trigger;
class WorldObject;

class PlayerWorld {
public:
    virtual ~PlayerWorld() = default;

    // The section that holds the point, or null.
    virtual Scene* getSceneAt(const Vector3& point) = 0;
    virtual void setSceneEmittersActive(Scene* section, bool on) = 0;
    virtual const std::string& getSceneName(const Scene* section) const = 0;
    virtual void setCheckpoint(const std::string& name, bool force) = 0;
    // Registers the object (not owned) under the name with the world.
    virtual void addDynamicObject(WorldObject* object, const std::string& name) = 0;

    // ---- screen effects, by the renderer's effect names ----
    virtual bool hasScreenEffect(const std::string& name) const = 0;
    // Switched off, given its three times (seconds) and switched on again:
    // it starts anew.
    virtual void restartScreenEffect(const std::string& name, float duration, float fadeIn, float fadeOut) = 0;
    // The colour fade: colour (0..1), times, then switched on.
    virtual void showScreenColor(const std::string& name, const Vector3& color, float duration, float fadeIn,
                                 float fadeOut) = 0;

    // Whether the tutorials run (the glide start then tells the scripts).
    virtual bool isTutorialEnabled() const { return false; }

    // ---- the level's side of her ----
    // The current spawn transform, or null.
    virtual const Matrix* getCheckpoint() const { return nullptr; }
    // Switched off (by its id), when the renderer has it.
    virtual void hideScreenEffect(const std::string& name) { (void)name; }
    // The warning vignette: endless, fading in over a second, the picture
    // `texture` (cached, never loaded), watching `watched` stray from `zone`.
    virtual void showZoneWarning(const std::string& name, const std::string& texture, const Trigger* zone,
                                 const WorldObject* watched)
    {
        (void)name, (void)texture, (void)zone, (void)watched;
    }
    // The renderer rebuilds its visible lists for the camera's new place.
    virtual void refreshVisibility() { }
};
