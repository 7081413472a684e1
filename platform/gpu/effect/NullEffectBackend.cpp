/*
 * Stands in for a graphics device without drawing: each call updates counters and last-seen values
 * in the record behind `record_`, where they can be inspected, and techniques can be made to fail
 * on request.
 */
#include "platform/gpu/effect/NullEffectBackend.h"

#include <algorithm>

namespace gpu {

// Failed attempts are counted too, and `log` is written only on failure. `technique` must be a
// valid index; it is not checked.
bool NullEffectBackend::prepareTechnique(const EffectDesc& desc, uint32_t technique, std::string& log)
{
    ++record_->techniquesPrepared;
    const std::string& name = desc.techniques[technique].name;
    bool fails = record_->failEveryTechnique
                 || std::find(record_->failingTechniques.begin(), record_->failingTechniques.end(), name)
                        != record_->failingTechniques.end();
    if (fails)
        log = "null device: technique " + name + " made to fail";
    return !fails;
}

void NullEffectBackend::applyPass(const EffectDesc& desc, uint32_t technique, uint32_t pass)
{
    ++record_->passesApplied;
    record_->lastState = desc.techniques[technique].passes[pass].state;
    record_->inDefaultState = false;
}

void NullEffectBackend::uploadParameters(const uint8_t*, uint32_t begin, uint32_t end)
{
    ++record_->uploads;
    record_->bytesUploaded += end - begin;
}

void NullEffectBackend::bindTexture(uint32_t unit, EffectParamType, uint32_t texture, const SamplerState&)
{
    // Counts the call even when the unit is out of range; only the store is guarded.
    ++record_->textureBinds;
    if (unit < kMaxEffectTextures)
        record_->boundTextures[unit] = texture;
}

void NullEffectBackend::endTechnique()
{
    ++record_->techniquesEnded;
    record_->lastState = RenderStateBlock();
    record_->inDefaultState = true;
}

} // namespace gpu
