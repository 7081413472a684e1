#include "render/device/InstanceShader.h"

#include "platform/gpu/effect/Effect.h"
#include "platform/math/Math3D.h"
#include "render/device/EffectBuilder.h"

InstanceShader::InstanceShader(Shader* owner, ShaderDefineList defineList, std::string techniqueName,
                               std::vector<uint8_t> compiled)
    : shader(owner), defines(std::move(defineList)), ownedBlob(std::move(compiled)), ownsBlob(true),
      technique(std::move(techniqueName))
{
    blob = ownedBlob.data();
    blobLength = static_cast<uint32_t>(ownedBlob.size());
}

InstanceShader::InstanceShader(Shader* owner, ShaderDefineList defineList, std::string techniqueName,
                               const uint8_t* bytes, uint32_t length)
    : shader(owner), defines(std::move(defineList)), blob(bytes), blobLength(length), ownsBlob(false),
      technique(std::move(techniqueName))
{
}

InstanceShader::~InstanceShader() = default;

bool InstanceShader::createEffect(ContextRender* context, std::string* error)
{
    effect.reset();
    std::string why;
    effect = effectBuilder().create(context, blob, blobLength, why);
    effectCreated = true;
    if (!effect && error)
        *error = why.empty() ? "effect creation failed" : why;
    return effect != nullptr;
}

bool InstanceShader::ensureEffect(ContextRender* context)
{
    if (!effectCreated)
        createEffect(context);
    return effect != nullptr;
}

bool InstanceShader::isTechniqueValid(std::string* log)
{
    if (!effect) {
        if (log)
            *log = "no effect";
        return false;
    }
    return effect->validateTechnique(technique, log);
}

bool InstanceShader::begin(unsigned* passes)
{
    if (!effect) {
        if (passes)
            *passes = 0;
        return false;
    }
    uint32_t n = 0;
    bool ok = effect->begin(technique, &n);
    if (passes)
        *passes = n;
    return ok;
}

bool InstanceShader::beginPass(unsigned pass) { return effect && effect->beginPass(pass); }

void InstanceShader::commitChanges()
{
    if (effect)
        effect->commitChanges();
}

void InstanceShader::endPass()
{
    if (effect)
        effect->endPass();
}

void InstanceShader::end()
{
    if (effect)
        effect->end();
}

ShaderParameterHandle InstanceShader::getParameter(std::string_view name) const
{
    return effect ? effect->findParameter(name) : kNoShaderParameter;
}

void InstanceShader::setFloat(ShaderParameterHandle p, float value)
{
    if (effect)
        effect->setFloat(p, value);
}
void InstanceShader::setInt(ShaderParameterHandle p, int value)
{
    if (effect)
        effect->setInt(p, value);
}
void InstanceShader::setFloatArray(ShaderParameterHandle p, const float* values, unsigned count)
{
    if (effect)
        effect->setFloatArray(p, values, count);
}
void InstanceShader::setMatrix(ShaderParameterHandle p, const Matrix& m)
{
    if (effect)
        effect->setMatrix(p, &m.m[0][0]);
}

void InstanceShader::setFloat(std::string_view name, float value) { setFloat(getParameter(name), value); }
void InstanceShader::setInt(std::string_view name, int value) { setInt(getParameter(name), value); }
void InstanceShader::setVector2(std::string_view name, const float* xy) { setFloatArray(getParameter(name), xy, 2); }
void InstanceShader::setVector3(std::string_view name, const float* xyz)
{
    setFloatArray(getParameter(name), xyz, 3);
}
void InstanceShader::setVector3(std::string_view name, const Vector3& v)
{
    const float xyz[3] = {v.x, v.y, v.z};
    setFloatArray(getParameter(name), xyz, 3);
}
void InstanceShader::setVector4(std::string_view name, const float* xyzw)
{
    setFloatArray(getParameter(name), xyzw, 4);
}
void InstanceShader::setFloatArray(std::string_view name, const float* values, unsigned count)
{
    setFloatArray(getParameter(name), values, count);
}
void InstanceShader::setMatrix(std::string_view name, const Matrix& m) { setMatrix(getParameter(name), m); }
void InstanceShader::setTexture(std::string_view name, InterfaceTexture* texture)
{
    setTexture(getParameter(name), texture);
}
