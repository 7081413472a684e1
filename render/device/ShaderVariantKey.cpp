/*
 * Reduces a define list to the entries the effect's use maps cover and hashes them into the
 * variant key. The filtered list and the key come from the same pass, so they describe the same
 * variant.
 */
#include "render/device/ShaderVariantKey.h"

#include "platform/core/Hash.h"

#include <charconv>

std::string techniqueUseName(std::string_view technique)
{
    std::string u = "USE_";
    u.reserve(4 + technique.size());
    for (char c : technique)
        u += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return u;
}

bool makeVariantKey(const std::vector<ShaderUseMap>& useMaps, std::string_view technique, ShaderDefineList& defines,
                    uint32_t& key, std::string* keyText)
{
    std::string use = techniqueUseName(technique);
    bool known = false;
    for (const ShaderUseMap& m : useMaps)
        known = known || m.name == use;
    // Returns before the list is touched, so an unknown technique leaves defines and key
    // unchanged.
    if (!known)
        return false;
    defines.push_back({use, "1"});
    std::string text;
    size_t kept = 0;
    for (size_t i = 0; i < defines.size(); ++i) {
        ShaderDefine& d = defines[i];
        const ShaderUseMap* rule = nullptr;
        for (const ShaderUseMap& m : useMaps) {
            // A substring match: a rule named USE_FOG also covers USE_FOG_HIGH.
            if (d.name.find(m.name) != std::string::npos) {
                rule = &m;
                break;
            }
        }
        if (!rule)
            continue;
        // A forced value replaces the caller's before hashing, so requests differing only there
        // share one variant.
        if (rule->forceValue != kNoForcedValue) {
            char buffer[16];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, rule->forceValue);
            d.value.assign(buffer, end);
        }
        text += d.name;
        text += d.value;
        if (kept != i)
            defines[kept] = std::move(d);
        ++kept;
    }
    defines.resize(kept);
    // Technique "glow" with no other defines and no forced value hashes "USE_GLOW1".
    key = hashString(text);
    if (keyText)
        *keyText = std::move(text);
    return true;
}
