#pragma once
// A point light of a map section, scriptable like any level object: its
// position, colour, full-intensity and end radii and intensity, which the
// frame draws as a light volume, with an optional looped walk through
// colour and intensity keys. Owned by its section, which updates it every
// step, initialises it after loading and starts or stops its emitters as
// the current section moves (a plain light has none). A light a game
// object carries (a wisp's) is moved and dimmed through CarriedLight.
// Main thread only.

#include "gameplay/objects/CarriedLight.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"
#include "render/frame/RenderLight.h"

#include <cstddef>
#include <vector>

// One key of a light's walk: the colour and intensity at the key, and the
// time from it to the next.
struct LightKey {
    Vector3 color;
    float duration = 0.0f; // seconds
    float intensity = 1.0f;
};

class Light : public InterfaceWorldObject, public RenderLight, public CarriedLight {
public:
    Light() = default;
    Light(const Vector3& position, const Vector3& color, float radiusFull, float radiusEnd, float intensity)
        : position_(position), color_(color), radiusFull_(radiusFull), radiusEnd_(radiusEnd), intensity_(intensity)
    {
    }

    // The key walk: at most one key change per call; between keys the
    // colour and intensity run linearly from the key being left to the
    // next (not clamped within a long step). dt in seconds.
    virtual void update(float dt);
    virtual void stopEmitters() { }
    virtual void startEmitters() { }

    Vector3 getPosition() const override { return position_; }
    void setPosition(const Vector3& p) override { position_ = p; }
    void placeLight(const Vector3& p) override { setPosition(p); }
    void setLightIntensity(float intensity) override { setIntensity(intensity); }

    // Appends a key and starts the walk again from the second key towards
    // the first (so k2 -> k1 -> k2 -> k3 ...); a light with fewer than two
    // keys never changes. The time spent in the current key is kept.
    void addKey(const Vector3& color, float duration, float intensity);
    const std::vector<LightKey>& getKeys() const { return keys_; }
    const Vector3& getColor() const override { return color_; }
    float getRadiusFull() const override { return radiusFull_; }
    float getRadiusEnd() const override { return radiusEnd_; }
    float getIntensity() const override { return intensity_; }
    void setIntensity(float intensity) { intensity_ = intensity; }
    float getKeyTime() const { return keyTime_; }
    // Positions in the key list; the list's size when there is none.
    size_t getCurrentKey() const { return currentKey_; }
    size_t getNextKey() const { return nextKey_; }

protected:
    Vector3 position_;
    Vector3 color_;
    float radiusFull_ = 0.0f;
    float radiusEnd_ = 1.0f;
    float intensity_ = 1.0f;
    std::vector<LightKey> keys_;
    float keyTime_ = 0.0f;  // seconds spent in the current key
    size_t currentKey_ = 0; // the key being left
    size_t nextKey_ = 0;    // the key headed for
};
