#pragma once
// The effect backend of the null device: validates without GL and records
// what a pass would do, so tests can check the effect cycle headless. A
// test may share one NullEffectRecord between effects and make technique
// preparation fail. Main thread only.

#include "platform/gpu/effect/Effect.h"

#include <string>
#include <vector>

namespace gpu {

struct NullEffectRecord {
    // Injected failure: techniques whose name is listed do not validate.
    std::vector<std::string> failingTechniques;
    bool failEveryTechnique = false;

    uint32_t techniquesPrepared = 0;
    uint32_t passesApplied = 0;
    uint32_t uploads = 0;
    uint32_t bytesUploaded = 0;
    uint32_t textureBinds = 0;
    uint32_t techniquesEnded = 0;
    RenderStateBlock lastState;
    bool inDefaultState = true;
    uint32_t boundTextures[kMaxEffectTextures] = {};
};

class NullEffectBackend : public EffectBackend {
public:
    explicit NullEffectBackend(NullEffectRecord* record = nullptr) : record_(record ? record : &own_) {}

    bool prepareTechnique(const EffectDesc& desc, uint32_t technique, std::string& log) override;
    void applyPass(const EffectDesc& desc, uint32_t technique, uint32_t pass) override;
    void uploadParameters(const uint8_t* block, uint32_t begin, uint32_t end) override;
    void bindTexture(uint32_t unit, EffectParamType type, uint32_t texture, const SamplerState& sampler) override;
    void endPass() override {}
    void endTechnique() override;

private:
    NullEffectRecord own_;
    NullEffectRecord* record_;
};

} // namespace gpu
