#pragma once
// One variant of a Shader: its filtered define list, its compiled blob
// (owned when compiled in this run, else pointing into the Shader's cache
// file) and the live gpu::Effect made from it, with the technique it was
// asked for. Parameters are set by name; a name the effect lacks is skipped.
// Owned by its Shader; main thread only.

#include "render/device/ShaderVariantKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ContextRender;
class InterfaceTexture;
class Shader;
struct Matrix;
struct Vector3;
namespace gpu {
class Effect;
}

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

    ShaderParameterHandle getParameter(std::string_view name) const;
    bool hasParameter(std::string_view name) const { return getParameter(name) != kNoShaderParameter; }

    void setFloat(std::string_view name, float value);
    void setInt(std::string_view name, int value);
    void setVector2(std::string_view name, const float* xy);
    void setVector3(std::string_view name, const float* xyz);
    void setVector3(std::string_view name, const Vector3& v);
    void setVector4(std::string_view name, const float* xyzw);
    void setFloatArray(std::string_view name, const float* values, unsigned count);
    void setMatrix(std::string_view name, const Matrix& m);
    void setTexture(std::string_view name, InterfaceTexture* texture);

    // The same by handle, for callers that look names up once.
    void setFloat(ShaderParameterHandle p, float value);
    void setInt(ShaderParameterHandle p, int value);
    void setFloatArray(ShaderParameterHandle p, const float* values, unsigned count);
    void setMatrix(ShaderParameterHandle p, const Matrix& m);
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
