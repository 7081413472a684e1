#pragma once
// One created effect on a gpu::Device: the parameter values, the programs
// of its techniques (built per technique on first validation) and the
// Begin/BeginPass/CommitChanges/EndPass/End cycle. Values belong to the
// effect and persist across techniques and passes; each program receives
// the values changed since it last drew. Works the same on the GL and the
// null device. Owned by the render/device InstanceShader; must not outlive
// its device; main thread only.

#include "platform/gpu/Device.h"
#include "platform/gpu/effect/EffectTypes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gpu {

class Effect {
public:
    // Reads and checks the blob; null with a reason when it is not a blob of
    // ours or there is no device. No program is built yet. With a `link`,
    // the effect stops touching the device once the link has expired.
    static std::unique_ptr<Effect> create(Device* device, const void* blob, size_t length, std::string* error = nullptr,
                                          std::weak_ptr<Device> link = {});
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const EffectDesc& desc() const { return desc_; }
    uint32_t sourceHash() const { return desc_.sourceHash; }

    // Parameters by index (the top-level table) and by exact name; -1 = none.
    uint32_t parameterCount() const { return static_cast<uint32_t>(desc_.parameters.size()); }
    const std::string& parameterName(uint32_t index) const { return desc_.parameters[index].name; }
    int32_t findParameter(std::string_view name) const
    {
        const NameCacheSlot& slot = nameCache_[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % kNameCacheSlots];
        if (slot.text == name.data() && slot.size == name.size() &&
            (slot.size == 0 || std::memcmp(slot.known, name.data(), slot.size) == 0)) // no memcmp of null texts
            return slot.param;
        return findParameterSlow(name);
    }
    int32_t findTechnique(std::string_view name) const;

    // True when the technique exists and every pass compiles, links and
    // validates on this device. Remembered; `log` gets the device's text.
    bool validateTechnique(std::string_view name, std::string* log = nullptr);

    bool begin(std::string_view technique, uint32_t* passes);
    bool beginPass(uint32_t pass);
    void commitChanges();
    void endPass();
    // Unbinds the program and puts the device back into its default state.
    void end();
    bool inTechnique() const { return technique_ >= 0; }
    bool inPass() const { return pass_ >= 0; }

    // Setters by handle; a handle of -1 or of the wrong kind does nothing.
    // Between beginPass and endPass a change reaches the device at once.
    void setFloat(int32_t param, float value);
    void setInt(int32_t param, int32_t value);
    void setFloatArray(int32_t param, const float* values, uint32_t count);
    void setMatrix(int32_t param, const float* rowMajor16);
    void setTexture(int32_t param, TextureHandle texture);

    // The count of value changes so far. Tests move it ahead by `n`, to
    // where a long session would have it; what is pending stays pending.
    uint64_t changeSerial() const { return serial_; }
    void advanceChangeSerial(uint64_t n);

    // Read back: the floats (ints as floats) of a parameter, the bound texture.
    std::vector<float> getFloats(int32_t param) const;
    TextureHandle getTexture(int32_t param) const;

private:
    Effect() = default;

    struct Program {
        uint32_t vertexStage = 0;
        uint32_t fragmentStage = 0;
        ProgramHandle handle;
        std::vector<int> locations; // per parameter; -1 when the program does not use it
        uint64_t syncedSerial = 0;  // every change up to this serial has reached the program
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    enum class Prepared : uint8_t { Unknown, Ok, Failed };

    bool prepare(uint32_t technique, std::string& log);
    void changed(uint32_t param);
    void sync(Program& program);
    void upload(Program& program, uint32_t param);

    bool deviceGone() const { return linked_ && link_.expired(); }

    Device* device_ = nullptr;
    std::weak_ptr<Device> link_;
    bool linked_ = false;
    EffectDesc desc_;
    std::unordered_map<std::string, int32_t, StringHash, std::equal_to<>> parameterIndex_;
    // Callers name parameters with the same literals every frame: a small
    // cache keyed by the text's address (the text itself is compared) saves
    // the hash of the name.
    struct NameCacheSlot {
        const char* text = nullptr;  // the caller's text last looked up here
        const char* known = nullptr; // the parameter's own name (same size)
        size_t size = 0;
        int32_t param = -1;
    };
    int32_t findParameterSlow(std::string_view name) const;
    static constexpr size_t kNameCacheSlots = 64;
    mutable std::array<NameCacheSlot, kNameCacheSlots> nameCache_{};
    std::vector<Prepared> prepared_;                 // per technique
    std::vector<std::string> prepareLog_;            // per technique
    std::vector<std::vector<uint32_t>> passProgram_; // per technique and pass: index into programs_
    std::vector<Program> programs_;
    // What the per-frame setters need of a parameter, packed.
    struct ParamInfo {
        uint32_t offset = 0;   // into values_
        uint32_t floats = 0;   // capacity in floats (0 for textures)
        uint32_t elements = 1; // uniform array count
        UniformType type = UniformType::Float;
        bool isInt = false;
    };
    std::vector<ParamInfo> info_;
    std::vector<uint8_t> values_;
    // 64-bit: a frame makes thousands of changes, and a 32-bit count wraps
    // within hours of play, after which programs would stop catching up.
    std::vector<uint64_t> version_; // per parameter: serial of its last change
    uint64_t serial_ = 1;
    std::array<TextureHandle, kMaxEffectTextures> textures_{};
    std::array<int32_t, kMaxEffectTextures> textureParam_{};
    int32_t technique_ = -1;
    int32_t pass_ = -1;
    int32_t current_ = -1; // index into programs_ of the bound pass's program
};

} // namespace gpu
