#include "render/device/Material.h"

#include "platform/core/Log.h"
#include "render/device/InterfaceTexture.h"

#include <array>

namespace {

constexpr std::array<const char*, 13> kPrefixes = {
    "unknown", "ambient", "diffuse", "specular", "specularlevel", "glossinness", "selfillum",
    "opacity", "filter", "bump", "refraction", "reflection", "displacement",
};
// The set number of a _CHANNEL define fits in two digits and a sign.
constexpr int kMinUvSet = -9;
constexpr int kMaxUvSet = 99;

std::string cut(std::string text)
{
    if (text.size() > kMaterialNameChars)
        text.resize(kMaterialNameChars);
    return text;
}

} // namespace

const char* materialChannelPrefix(int channel)
{
    return channel >= 0 && channel < static_cast<int>(kPrefixes.size()) ? kPrefixes[channel] : kPrefixes[0];
}

MaterialProperty::MaterialProperty(const std::string& prefix, float amount)
{
    addFloat(amount, prefix + "Amount_0");
}

void MaterialProperty::addTexture(InterfaceTexture* texture, int uvSet, std::string parameter)
{
    textures.push_back({texture, static_cast<uint8_t>(uvSet), cut(std::move(parameter))});
}

void MaterialProperty::addFloat(float value, std::string parameter)
{
    floats.push_back({value, cut(std::move(parameter))});
}

void Material::addMapDefines(const std::string& mapName, int uvSet)
{
    std::string upper = cut(mapName);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (uvSet < kMinUvSet || uvSet > kMaxUvSet) {
        debugLog("ERROR Material::addMapDefines -> %s: texture set out of range", upper.c_str());
        uvSet = uvSet < kMinUvSet ? kMinUvSet : kMaxUvSet;
    }
    defines.emplace_back(upper + "_MAP", "1");
    defines.emplace_back(upper + "_CHANNEL", std::to_string(uvSet));
}

bool Material::isLoaded(ContextRender* context)
{
    bool result = true;
    for (auto& [channel, property] : properties) {
        if (!property.ready) {
            bool ready = true;
            for (const MaterialProperty::TextureSlot& slot : property.textures)
                ready = ready && (!slot.texture || slot.texture->isUploaded() || slot.texture->upload(context));
            property.ready = ready;
        }
        result = result && property.ready;
    }
    return result;
}

const MaterialProperty* Material::getProperty(int channel) const
{
    auto it = properties.find(channel);
    return it == properties.end() ? nullptr : &it->second;
}
