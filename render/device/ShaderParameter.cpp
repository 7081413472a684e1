/*
 * Copies a list of typed values into a variant, looking up each parameter by name on every call.
 * Entries with a null value leave the variant's parameter as it was.
 */
#include "render/device/ShaderParameter.h"

#include "platform/math/Math3D.h"
#include "render/device/InstanceShader.h"

void applyShaderParameters(const std::vector<ShaderParameter>& parameters, InstanceShader* variant)
{
    if (!variant)
        return;
    for (const ShaderParameter& p : parameters) {
        if (!p.value)
            continue;
        ShaderParameterHandle handle = variant->getParameter(p.name);
        if (handle == kNoShaderParameter)
            continue;
        switch (p.type) {
        case kShaderParamVector3: variant->setFloatArray(handle, static_cast<const float*>(p.value), 3); break;
        case kShaderParamTexture:
            // The value must have been stored as an InterfaceTexture pointer: a cast from void
            // does not adjust a derived class's address.
            variant->setTexture(handle, static_cast<InterfaceTexture*>(const_cast<void*>(p.value)));
            break;
        case kShaderParamFloat: variant->setFloat(handle, *static_cast<const float*>(p.value)); break;
        case kShaderParamMatrix: variant->setMatrix(handle, *static_cast<const Matrix*>(p.value)); break;
        default: break;
        }
    }
}
