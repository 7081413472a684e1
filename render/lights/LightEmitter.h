#pragma once
// A point light that also carries particle emitters (its halo: rings,
// flares and glow templates of its kind), made when it starts. Owned like
// any light by its section (or by the wisp it lights). Main thread only.
//
// Still to come: making, moving, starting and stopping the emitters; this
// holds the templates and their scales.

#include "render/lights/Light.h"

#include <string>
#include <vector>

class LightEmitter : public Light {
public:
    struct EmitterTemplate {
        std::string name;
        float scale = 1.0f;
    };

    using Light::Light;

    // Appends a template that the light makes into an emitter when it starts.
    void addParticleEmitter(const std::string& name, float scale) { templates_.push_back({name, scale}); }
    const std::vector<EmitterTemplate>& getEmitterTemplates() const { return templates_; }

private:
    std::vector<EmitterTemplate> templates_;
};
