#pragma once
// What a material holds, as plain lists tests compare: its defines, the
// parameter names of a channel's texture slots, its float slots.

#include "render/device/Material.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using DefineList = std::vector<std::pair<std::string, std::string>>;
using NameList = std::vector<std::string>;
using FloatList = std::vector<std::pair<std::string, float>>;

inline DefineList definesOf(const Material& material)
{
    DefineList out;
    for (const auto& define : material.getDefines())
        out.emplace_back(define.name, define.value);
    return out;
}

inline NameList textureNames(const MaterialProperty& property)
{
    NameList names;
    for (const auto& slot : property.textures)
        names.push_back(slot.parameter);
    return names;
}

inline FloatList floatsOf(const MaterialProperty& property)
{
    FloatList out;
    for (const auto& slot : property.floats)
        out.emplace_back(slot.parameter, slot.value);
    return out;
}

} // namespace testsupport
