#pragma once
// One variant of a Shader: its filtered define list, its compiled blob
// (owned when compiled in this run, else pointing into the Shader's cache
// file) and the live gpu::Effect made from it, with the technique it was
// asked for. Parameters are set by name; a name the effect lacks is skipped.
// Owned by its Shader; main thread only.

#include "platform/gpu/effect/Effect.h"
#include "platform/math/Math3D.h"
#include "render/device/ShaderVariantKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContextRender;
class InterfaceTexture;
class Shader;

using ShaderParameterHandle = int32_t;
constexpr ShaderParameterHandle kNoShaderParameter = -1;

class InstanceShader {
public:
    // A variant that owns its compiled bytes.
    InstanceShader(Shader* shader, ShaderDefineList defines, std::string technique, std::vector<uint8_t> blob);
    // A variant over bytes the Shader keeps (its cache file).
    InstanceShader(Shader* shader, ShaderDefineList defines, std::string technique, const uint8_t* blob,
                   uint32_t blobLength);
    virtual ~InstanceShader();
    InstanceShader(const InstanceShader&) = delete;
    InstanceShader& operator=(const InstanceShader&) = delete;

    // Creates the effect from the blob (a previous one is released). False
    // with a reason when the bytes do not make an effect on this device.
    bool createEffect(ContextRender* context, std::string* error = nullptr);
    // createEffect once; true when the effect exists.
    bool ensureEffect(ContextRender* context);
    // The technique, by its exact name, builds on this device.
    bool isTechniqueValid(std::string* log = nullptr);

    bool begin(unsigned* passes);
    bool beginPass(unsigned pass);
    void commitChanges();
    void endPass();
    void end();

    // The per-frame path: inline, no allocation, names looked up through the
    // effect's name cache.
    ShaderParameterHandle getParameter(std::string_view name) const
    {
        return effect ? effect->findParameter(name) : kNoShaderParameter;
    }
    bool hasParameter(std::string_view name) const { return getParameter(name) != kNoShaderParameter; }

    void setFloat(std::string_view name, float value) { setFloat(getParameter(name), value); }
    void setInt(std::string_view name, int value) { setInt(getParameter(name), value); }
    void setVector2(std::string_view name, const float* xy) { setFloatArray(getParameter(name), xy, 2); }
    void setVector3(std::string_view name, const float* xyz) { setFloatArray(getParameter(name), xyz, 3); }
    void setVector3(std::string_view name, const Vector3& v)
    {
        const float xyz[3] = {v.x, v.y, v.z};
        setFloatArray(getParameter(name), xyz, 3);
    }
    void setVector4(std::string_view name, const float* xyzw) { setFloatArray(getParameter(name), xyzw, 4); }
    void setFloatArray(std::string_view name, const float* values, unsigned count)
    {
        setFloatArray(getParameter(name), values, count);
    }
    void setMatrix(std::string_view name, const Matrix& m) { setMatrix(getParameter(name), m); }
    void setTexture(std::string_view name, InterfaceTexture* texture) { setTexture(getParameter(name), texture); }

    // The same by handle, for callers that look names up once.
    void setFloat(ShaderParameterHandle p, float value)
    {
        if (effect)
            effect->setFloat(p, value);
    }
    void setInt(ShaderParameterHandle p, int value)
    {
        if (effect)
            effect->setInt(p, value);
    }
    void setFloatArray(ShaderParameterHandle p, const float* values, unsigned count)
    {
        if (effect)
            effect->setFloatArray(p, values, count);
    }
    void setMatrix(ShaderParameterHandle p, const Matrix& m)
    {
        if (effect)
            effect->setMatrix(p, &m.m[0][0]);
    }
    void setTexture(ShaderParameterHandle p, InterfaceTexture* texture);

    Shader* getShader() const { return shader; }
    const ShaderDefineList& getDefines() const { return defines; }
    const std::string& getTechnique() const { return technique; }
    const uint8_t* getBlob() const { return blob; }
    uint32_t getBlobLength() const { return blobLength; }
    bool getOwnsBlob() const { return ownsBlob; }
    bool isEffectCreated() const { return effectCreated; }
    gpu::Effect* getEffect() const { return effect.get(); }

private:
    Shader* shader;
    bool effectCreated = false;
    ShaderDefineList defines;
    std::vector<uint8_t> ownedBlob;
    const uint8_t* blob = nullptr;
    uint32_t blobLength = 0;
    bool ownsBlob = false;
    std::unique_ptr<gpu::Effect> effect;
    std::string technique;
};
