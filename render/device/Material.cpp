/*
 * Collects a material's textures and numbers by channel and hands them to an effect variant.
 * isLoaded polls and uploads the textures until each channel is ready; apply sends the values
 * through bind, which caches up to eight lists of parameter handles, one per variant. The cached
 * lists hold copies of texture pointers and numbers, so setProperty has to empty them.
 */
#include "render/device/Material.h"

#include "platform/core/Log.h"
#include "render/device/InterfaceTexture.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<const char*, 13> kPrefixes = {
    "unknown", "ambient", "diffuse", "specular",   "specularlevel", "glossinness",  "selfillum",
    "opacity", "filter",  "bump",    "refraction", "reflection",    "displacement",
};

int clampUvSet(int uvSet) { return std::clamp(uvSet, kMinMaterialUvSet, kMaxMaterialUvSet); }

// Uploads the slot's texture when it has arrived; true once it is uploaded.
// A texture that arrived without bytes, or whose bytes made no device
// texture, leaves its slot empty and is reported here, once: its slot's
// channel is never looked at again.
bool uploadSlot(const MaterialProperty::TextureSlot& slot, ContextRender* context)
{
    InterfaceTexture* texture = slot.texture;
    if (!texture)
        return true;
    if (texture->isUploaded())
        return true;
    // Read before upload, which frees the file bytes; afterwards a file that did not load and one
    // that did not decode would look the same.
    const bool arrivedEmpty = texture->isLoaded() && !texture->getFileBuffer();
    if (!texture->upload(context))
        return false;
    if (!texture->getTexture())
        debugLog("ERROR Material -> texture %s %s; %s stays empty",
                 slot.source.empty() ? "(unnamed)" : slot.source.c_str(),
                 arrivedEmpty ? "did not load" : "is no picture this game reads", slot.parameter.c_str());
    return true;
}

} // namespace

const char* materialChannelPrefix(int channel)
{
    return channel >= 0 && channel < static_cast<int>(kPrefixes.size()) ? kPrefixes[channel] : kPrefixes[0];
}

MaterialProperty::MaterialProperty(const std::string& prefix, float amount) { addFloat(amount, prefix + "Amount_0"); }

void MaterialProperty::addTexture(InterfaceTexture* texture, int uvSet, std::string parameter, std::string source)
{
    textures.push_back({texture, static_cast<uint8_t>(clampUvSet(uvSet)), std::move(parameter), std::move(source)});
}

void MaterialProperty::addFloat(float value, std::string parameter) { floats.push_back({value, std::move(parameter)}); }

// A map named "bump" with set 120 adds BUMP_MAP = 1 and BUMP_CHANNEL = 99. Characters outside a to
// z, such as digits, pass through unchanged.
void Material::addMapDefines(const std::string& mapName, int uvSet)
{
    std::string upper = mapName;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    defines_.push_back({upper + "_MAP", "1"});
    defines_.push_back({upper + "_CHANNEL", std::to_string(clampUvSet(uvSet))});
}

const MaterialProperty* Material::getProperty(int channel) const
{
    auto it = properties_.find(channel);
    return it == properties_.end() ? nullptr : &it->second;
}

void Material::setProperty(int channel, const MaterialProperty& property)
{
    properties_[channel] = property;
    bound_.clear();
    nextBound_ = 0;
}

// Returns the cached list for this variant, or builds it by looking up the parameter names. The
// reference points into bound_, so it holds only until the next bind or setProperty.
const Material::BoundVariant& Material::bind(InstanceShader& variant) const
{
    const gpu::Effect* effect = variant.getEffect();
    for (BoundVariant& entry : bound_)
        if (entry.variant == &variant) {
            if (entry.effect == effect)
                return entry;
            // The variant's effect has changed, so its old handles are dropped. The erase
            // invalidates the loop's iterators, hence the break; the list is then below eight
            // entries and the fresh one is appended.
            bound_.erase(bound_.begin() + (&entry - bound_.data()));
            nextBound_ = 0;
            break;
        }

    BoundVariant fresh;
    fresh.variant = &variant;
    fresh.effect = effect;
    for (const auto& [channel, property] : properties_) {
        for (const auto& slot : property.textures)
            if (const ShaderParameterHandle handle = variant.getParameter(slot.parameter); handle != kNoShaderParameter)
                fresh.textures.push_back({handle, slot.texture, 0});
        for (const auto& slot : property.floats)
            if (const ShaderParameterHandle handle = variant.getParameter(slot.parameter); handle != kNoShaderParameter)
                fresh.floats.push_back({handle, nullptr, slot.value});
    }
    if (bound_.size() < kBoundVariants) {
        bound_.push_back(std::move(fresh));
        return bound_.back();
    }
    // With eight entries in use they are replaced in turn: a ninth variant takes entry 0, a tenth
    // entry 1.
    BoundVariant& replaced = bound_[nextBound_];
    nextBound_ = (nextBound_ + 1) % kBoundVariants;
    replaced = std::move(fresh);
    return replaced;
}

void Material::apply(InstanceShader* variant) const
{
    if (!variant || !variant->getEffect())
        return;
    const BoundVariant& bound = bind(*variant);
    for (const BoundSlot& slot : bound.textures)
        variant->setTexture(slot.handle, slot.texture);
    for (const BoundSlot& slot : bound.floats)
        variant->setFloat(slot.handle, slot.value);
}

bool Material::isLoaded(ContextRender* context)
{
    bool loaded = true;
    for (auto& [channel, property] : properties_) {
        if (!property.ready) {
            bool ready = true;
            // uploadSlot stands first in the && so that it runs for the later slots too; the other
            // order would stop uploading at the first texture still on its way.
            for (const auto& slot : property.textures)
                ready = uploadSlot(slot, context) && ready;
            property.ready = ready;
        }
        loaded = loaded && property.ready;
    }
    return loaded;
}
