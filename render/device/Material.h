#pragma once
// How a surface is drawn: the effect and technique, the textures and numbers
// each channel hands to effect parameters, and the defines the effect variant
// needs for them. Read from the material files into `LoadManager`'s material
// cache (the name is only the cache key) and kept until exit; the textures
// belong to the cache too. Main thread.

#include "render/device/InstanceShader.h"
#include "render/device/ShaderVariantKey.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ContextRender;
class InterfaceTexture;

// Channel numbers of a material, with the prefix of their parameter names.
enum MaterialChannel : int {
    kChannelUnknown = 0,
    kChannelAmbient = 1,
    kChannelDiffuse = 2,
    kChannelSpecular = 3,
    kChannelSpecularLevel = 4,
    kChannelGlossiness = 5,
    kChannelSelfIllum = 6,
    kChannelOpacity = 7,
    kChannelFilter = 8,
    kChannelBump = 9,
    kChannelRefraction = 10,
    kChannelReflection = 11,
    kChannelDisplacement = 12,
};
// "unknown", "ambient", "diffuse" ... ("glossinness" as the effects spell it);
// "unknown" for a number out of range.
const char* materialChannelPrefix(int channel);

// Texture-coordinate sets a material can name: the set goes into a
// "_CHANNEL" define as at most two digits.
constexpr int kMinMaterialUvSet = 0;
constexpr int kMaxMaterialUvSet = 99;

// One channel of a material.
class MaterialProperty {
public:
    struct TextureSlot {
        InterfaceTexture* texture = nullptr; // shared from the cache
        uint8_t uvSet = 0;
        std::string parameter;
        std::string source; // the path the texture was requested with (for reports)
    };
    struct FloatSlot {
        float value = 0;
        std::string parameter;
    };

    MaterialProperty() = default;
    // One float slot, prefix + "Amount_0", holding the amount.
    MaterialProperty(const std::string& prefix, float amount);

    void addTexture(InterfaceTexture* texture, int uvSet, std::string parameter, std::string source = {});
    void addFloat(float value, std::string parameter);

    bool ready = false; // every texture has been uploaded
    std::vector<TextureSlot> textures;
    std::vector<FloatSlot> floats;
};

class Material {
public:
    using Define = ShaderDefine;

    Material(std::string shaderName, std::string techniqueName)
        : shaderName_(std::move(shaderName)), techniqueName_(std::move(techniqueName))
    {
    }
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const std::string& getShaderName() const { return shaderName_; }
    const std::string& getTechniqueName() const { return techniqueName_; }

    // Hands every texture slot, then every float slot (channels ascending)
    // to the variant's parameter of the same name; names the effect lacks
    // are skipped. The parameter handles are looked up once per variant.
    void apply(InstanceShader* variant) const;

    // True when every texture of every channel is uploaded; uploads what has
    // arrived on the way. A channel found ready is not looked at again. A
    // texture whose file did not load (or did not decode) counts as uploaded
    // with an empty slot, so loading never waits for it; the trace names it
    // once.
    bool isLoaded(ContextRender* context);

    // NAME_MAP = "1" and NAME_CHANNEL = the set, NAME being the map name upper
    // cased (ASCII letters). A set outside 0..99 is clamped into it.
    void addMapDefines(const std::string& mapName, int uvSet);
    // Appends the material's defines to a variant's define list.
    void appendDefines(ShaderDefineList& list) const { list.insert(list.end(), defines_.begin(), defines_.end()); }
    const ShaderDefineList& getDefines() const { return defines_; }

    const MaterialProperty* getProperty(int channel) const;
    bool hasProperty(int channel) const { return properties_.count(channel) != 0; }
    // Stores a copy; the handles looked up for variants are dropped.
    void setProperty(int channel, const MaterialProperty& property);
    const std::map<int, MaterialProperty>& getProperties() const { return properties_; }

protected:
    std::string shaderName_;
    std::string techniqueName_;
    std::map<int, MaterialProperty> properties_; // by channel, ascending
    ShaderDefineList defines_;                   // in the order added

private:
    // What one variant receives: the slots whose parameter its effect has,
    // in slot order (channels ascending, textures then floats), with their
    // handles. A variant handed out by its Shader lives until exit; its
    // effect is checked too, since a recreated effect may number its
    // parameters anew. Built again after any `setProperty`.
    struct BoundSlot {
        ShaderParameterHandle handle = kNoShaderParameter;
        InterfaceTexture* texture = nullptr; // a texture slot when set
        float value = 0;
    };
    struct BoundVariant {
        const InstanceShader* variant = nullptr;
        const gpu::Effect* effect = nullptr;
        std::vector<BoundSlot> textures;
        std::vector<BoundSlot> floats;
    };
    static constexpr size_t kBoundVariants = 8; // a material is drawn by a few passes
    const BoundVariant& bind(InstanceShader& variant) const;

    mutable std::vector<BoundVariant> bound_;
    mutable size_t nextBound_ = 0; // the entry replaced next once all are used
};
