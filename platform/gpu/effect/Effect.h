#pragma once
// One created effect: the parameter values (a std140 block and the bound
// textures), the techniques of its blob and the Begin/BeginPass/
// CommitChanges/EndPass/End cycle. Device work goes through an
// EffectBackend (GL programs, or the recording null backend). Values belong
// to the effect and persist across techniques and passes. Owned by the
// render/device InstanceShader; main thread only.

#include "platform/gpu/effect/EffectTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gpu {

// What an effect needs of a device. One backend per effect.
class EffectBackend {
public:
    virtual ~EffectBackend() = default;
    // Builds the programs of every pass of the technique; false (with the
    // compiler/linker log) when one of them does not compile or link.
    virtual bool prepareTechnique(const EffectDesc& desc, uint32_t technique, std::string& log) = 0;
    // Binds the pass's program and applies its state block.
    virtual void applyPass(const EffectDesc& desc, uint32_t technique, uint32_t pass) = 0;
    // Bytes [begin, end) of the parameter block changed; the block is bound
    // to kParameterBlockBinding while a pass is active.
    virtual void uploadParameters(const uint8_t* block, uint32_t begin, uint32_t end) = 0;
    virtual void bindTexture(uint32_t unit, EffectParamType type, uint32_t texture, const SamplerState& sampler) = 0;
    virtual void endPass() = 0;
    // Puts the device back into its default state.
    virtual void endTechnique() = 0;
};

class Effect {
public:
    // Reads and checks the blob; null with a reason when it is not a blob of ours.
    static std::unique_ptr<Effect> create(std::unique_ptr<EffectBackend> backend, const void* blob, size_t length,
                                          std::string* error = nullptr);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const EffectDesc& desc() const { return desc_; }
    uint32_t sourceHash() const { return desc_.sourceHash; }

    // Parameters by index (the top-level table) and by exact name; -1 = none.
    uint32_t parameterCount() const { return static_cast<uint32_t>(desc_.parameters.size()); }
    const std::string& parameterName(uint32_t index) const { return desc_.parameters[index].name; }
    int32_t findParameter(std::string_view name) const;
    int32_t findTechnique(std::string_view name) const;

    // True when the technique exists and all its passes build on this device.
    bool validateTechnique(std::string_view name, std::string* log = nullptr);

    bool begin(std::string_view technique, uint32_t* passes);
    bool beginPass(uint32_t pass);
    void commitChanges();
    void endPass();
    void end();
    bool inTechnique() const { return technique_ >= 0; }
    bool inPass() const { return pass_ >= 0; }

    // Setters by handle; a handle of -1 or of the wrong kind does nothing.
    // Between beginPass and endPass a change reaches the device at once.
    void setFloat(int32_t param, float value);
    void setInt(int32_t param, int32_t value);
    void setFloatArray(int32_t param, const float* values, uint32_t count);
    void setMatrix(int32_t param, const float* rowMajor16);
    void setTexture(int32_t param, uint32_t texture); // device texture id, 0 = none

    // Read back for tests and tools: the floats (ints as floats) of a parameter.
    std::vector<float> getFloats(int32_t param) const;
    uint32_t getTexture(int32_t param) const;

private:
    Effect() = default;
    void markDirty(uint32_t begin, uint32_t end);
    void flush();

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };

    enum class Prepared : uint8_t { Unknown, Ok, Failed };

    EffectDesc desc_;
    std::unique_ptr<EffectBackend> backend_;
    std::unordered_map<std::string, int32_t, StringHash, std::equal_to<>> parameterIndex_;
    std::vector<Prepared> prepared_;
    std::vector<std::string> prepareLog_;
    std::vector<uint8_t> block_;
    std::array<uint32_t, kMaxEffectTextures> textures_{};
    std::array<int32_t, kMaxEffectTextures> textureParam_{};
    uint32_t dirtyBegin_ = 0;
    uint32_t dirtyEnd_ = 0;
    int32_t technique_ = -1;
    int32_t pass_ = -1;
};

} // namespace gpu
