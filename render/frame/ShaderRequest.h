#pragma once
// A request for one effect variant that only the main thread's upload step
// can make: the effect (by its name in the resource cache), the technique,
// the defines and the slot that receives the variant. Made by screen
// effects and the renderer itself, owned by the renderer's request list
// until it is served or dropped. The slot stays null until then, and a
// requester with a null slot draws nothing. Main thread only.

#include "render/device/ShaderVariantKey.h"

#include <string>

class InstanceShader;

struct ShaderRequest {
    ShaderRequest(std::string shader, std::string technique, InstanceShader** slot, ShaderDefineList defines = {})
        : shader(std::move(shader)), technique(std::move(technique)), slot(slot), defines(std::move(defines))
    {
    }

    std::string shader;    // name in the resource cache (shaders.xml)
    std::string technique; // technique name
    InstanceShader** slot; // the requester's; must outlive the request
    ShaderDefineList defines;
};
