#pragma once
// A point light that also carries particle emitters (its halo: rings,
// flares and glow templates of its kind) made at its init, following it
// and taking its colour times each emitter's scale. Owned like any light by
// its section (or by the wisp it lights); the emitters are live emitters
// of the particle manager, which the light gives back when it goes. Main
// thread only.

#include "render/lights/Light.h"

#include <string>
#include <vector>

class InterfaceParticleEmitter;

class LightEmitter : public Light {
public:
    struct EmitterTemplate {
        std::string name;
        float scale = 1.0f; // colour scale
    };
    struct LiveEmitter {
        InterfaceParticleEmitter* emitter = nullptr; // the particle manager's
        float scale = 1.0f;
    };
    // The emitters' size factor: a quarter of the mean radius.
    static constexpr float kSizeFactorScale = 0.5f * 0.25f;

    using Light::Light;
    // Gives every live emitter back to the particle manager.
    ~LightEmitter() override;

    // Appends a template that init makes into an emitter.
    void addParticleEmitter(const std::string& name, float scale) { templates_.push_back({name, scale}); }
    const std::vector<EmitterTemplate>& getEmitterTemplates() const { return templates_; }
    const std::vector<LiveEmitter>& getEmitters() const { return emitters_; }

    // Makes an emitter of every template (a name without one is traced and
    // skipped), sized to the light, placed at it and started; a second call
    // makes nothing.
    void init() override;
    // The key walk, then the emitters take the colour and follow.
    void update(float dt) override;
    // Moves the light and its live emitters with it.
    void setPosition(const Vector3& p) override;
    void stopEmitters() override;
    void startEmitters() override;

private:
    std::vector<EmitterTemplate> templates_;
    std::vector<LiveEmitter> emitters_;
};
