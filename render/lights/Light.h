#pragma once
// A point light of a map section, scriptable like any level object: its
// position, colour, full-intensity and end radii, intensity and the colour
// keys its update walks by time. Owned by its section, which updates it
// every step, initialises it after loading and starts or stops its emitters
// as the current section moves (a plain light has none). Main thread only.
//
// Still to come: this holds what the sections call and the settings the
// level reader gives; the key walk and the light volume grow here with the
// renderer's lights.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"
#include "render/frame/RenderLight.h"

#include <vector>

class Light : public InterfaceWorldObject, public RenderLight {
public:
    // One colour key: the colour and intensity the light reaches at `time`.
    struct Key {
        Vector3 color;
        float time = 0.0f; // seconds
        float intensity = 1.0f;
    };

    Light() = default;
    Light(const Vector3& position, const Vector3& color, float radiusFull, float radiusEnd, float intensity)
        : position_(position), color_(color), radiusFull_(radiusFull), radiusEnd_(radiusEnd), intensity_(intensity)
    {
    }

    // dt in seconds.
    virtual void update(float dt) { (void)dt; }
    virtual void startEmitters() { }
    virtual void stopEmitters() { }

    Vector3 getPosition() const override { return position_; }
    void setPosition(const Vector3& p) override { position_ = p; }

    // Appends a key; the key walk starts again at the first key.
    void addKey(const Vector3& color, float time, float intensity) { keys_.push_back({color, time, intensity}); }
    const std::vector<Key>& getKeys() const { return keys_; }
    const Vector3& getColor() const override { return color_; }
    float getRadiusFull() const override { return radiusFull_; }
    float getRadiusEnd() const override { return radiusEnd_; }
    float getIntensity() const override { return intensity_; }
    void setIntensity(float intensity) { intensity_ = intensity; }

protected:
    Vector3 position_;
    Vector3 color_;
    float radiusFull_ = 0.0f;
    float radiusEnd_ = 1.0f;
    float intensity_ = 1.0f;
    std::vector<Key> keys_;
};
