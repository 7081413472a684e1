#pragma once
// How a surface is drawn: the effect and technique, the textures and numbers
// each channel hands to effect parameters, and the defines the effect variant
// needs for them. Read from the material files into `LoadManager`'s material
// cache (the name is only the cache key) and kept until exit; the textures
// belong to the cache too. Main thread.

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

// Longest effect parameter or define name a material builds.
constexpr size_t kMaterialNameChars = 31;

// One channel of a material.
class MaterialProperty {
public:
    struct TextureSlot {
        InterfaceTexture* texture = nullptr; // shared from the cache
        uint8_t uvSet = 0;
        std::string parameter;
    };
    struct FloatSlot {
        float value = 0;
        std::string parameter;
    };

    MaterialProperty() = default;
    // One float slot, prefix + "Amount_0", holding the amount.
    MaterialProperty(const std::string& prefix, float amount);

    void addTexture(InterfaceTexture* texture, int uvSet, std::string parameter);
    void addFloat(float value, std::string parameter);

    bool ready = false; // every texture has been uploaded
    std::vector<TextureSlot> textures;
    std::vector<FloatSlot> floats;
};

class Material {
public:
    using Define = std::pair<std::string, std::string>;

    Material(std::string shaderName, std::string techniqueName)
        : shaderName(std::move(shaderName)), techniqueName(std::move(techniqueName))
    {
    }
    virtual ~Material() = default;
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const std::string& getShaderName() const { return shaderName; }
    const std::string& getTechniqueName() const { return techniqueName; }

    // NAME_MAP = "1" and NAME_CHANNEL = the set, NAME being the map name upper
    // cased (ASCII letters).
    void addMapDefines(const std::string& mapName, int uvSet);
    // Appends the material's defines to the list.
    void appendDefines(std::vector<Define>& list) const { list.insert(list.end(), defines.begin(), defines.end()); }
    const std::vector<Define>& getDefines() const { return defines; }

    // Every texture of every channel has uploaded; uploads what has arrived
    // on the way. A channel found ready is not looked at again.
    bool isLoaded(ContextRender* context);

    const MaterialProperty* getProperty(int channel) const;
    bool hasProperty(int channel) const { return properties.count(channel) != 0; }
    void setProperty(int channel, const MaterialProperty& property) { properties[channel] = property; }
    const std::map<int, MaterialProperty>& getProperties() const { return properties; }

protected:
    std::string shaderName;
    std::string techniqueName;
    std::map<int, MaterialProperty> properties; // by channel, ascending
    std::vector<Define> defines;                // in the order added
};
