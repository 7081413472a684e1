#pragma once
// The configuration section "render" the game's renderer reads when it is
// made, with the shipped values, for tests that make one without the
// game's configuration file.

#include "engine/config/ConfigValues.h"

#include <memory>

namespace testsupport {

inline void setRenderConfig(ConfigValues& config = ConfigValues::getInstance())
{
    config.setValue("render", "fxaa", std::make_unique<Value>(false));
    config.setValue("render", "ambientLightColor", std::make_unique<Value>(Vector3(0.3f, 0.3f, 0.35f)));
    config.setValue("render", "lightColorSun", std::make_unique<Value>(Vector3(1.0f, 0.95f, 0.85f)));
    config.setValue("render", "lightColorMoon", std::make_unique<Value>(Vector3(0.4f, 0.45f, 0.6f)));
    config.setValue("render", "intensitySun", std::make_unique<Value>(1.0f));
    config.setValue("render", "intensityMoon", std::make_unique<Value>(0.3f));
    config.setValue("render", "intensityGeneral", std::make_unique<Value>(1.0f));
    config.setValue("render", "meshLight", std::make_unique<Value>(".\\data\\meshes\\lightSphere.mesh"));
}

// Sets the section when made: a first member keeps it ahead of a renderer.
struct RenderConfig {
    RenderConfig() { setRenderConfig(); }
};

} // namespace testsupport
