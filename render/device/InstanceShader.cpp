/*
 * Turns a compiled blob into a live effect on demand and forwards a draw's calls to it. The
 * constructors only record where the bytes are; createEffect or ensureEffect makes the effect, and
 * begin, beginPass, commitChanges, endPass and end then follow in that order. While no effect
 * exists these calls do nothing or return false, so a variant that failed to build can still be
 * called.
 */
#include "render/device/InstanceShader.h"

#include "platform/gpu/effect/Effect.h"
#include "platform/math/Math3D.h"
#include "render/device/EffectBuilder.h"

InstanceShader::InstanceShader(Shader* owner, ShaderDefineList defineList, std::string techniqueName,
                               std::vector<uint8_t> compiled)
    : shader(owner),
      defines(std::move(defineList)),
      ownedBlob(std::move(compiled)),
      ownsBlob(true),
      technique(std::move(techniqueName))
{
    // Taken from the member, because the constructor's parameter has already been moved from when
    // the body runs.
    blob = ownedBlob.data();
    blobLength = static_cast<uint32_t>(ownedBlob.size());
}

InstanceShader::InstanceShader(Shader* owner, ShaderDefineList defineList, std::string techniqueName,
                               const uint8_t* bytes, uint32_t length)
    : shader(owner),
      defines(std::move(defineList)),
      blob(bytes),
      blobLength(length),
      ownsBlob(false),
      technique(std::move(techniqueName))
{
}

InstanceShader::~InstanceShader() = default;

bool InstanceShader::createEffect(ContextRender* context, std::string* error)
{
    effect.reset();
    std::string why;
    effect = effectBuilder().create(context, blob, blobLength, why);
    // Set after a failure too, so ensureEffect tries a blob once instead of on every call; calling
    // createEffect directly still tries again.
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
