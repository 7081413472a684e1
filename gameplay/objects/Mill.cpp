#include "gameplay/objects/Mill.h"

#include "engine/xml/XMLAttributes.h"

#include <string>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

Mill::Mill(const XMLAttributes& attributes, const std::string& type, const std::string& sectionName)
    : WorldObject(type),
      helixSpeed_(getAttributeFloat(attributes, "helixSpeed", 0.0f) * kDegreesToRadians),
      towerName_(sectionName + "_" + getAttributeString(attributes, "tower", kNoName)),
      helixName_(sectionName + "_" + getAttributeString(attributes, "helix", kNoName)),
      initialEnabled_(getAttributeBool(attributes, "enabled", true))
{
    for (int i = 1;; ++i) {
        const std::string key = "millPartName" + std::to_string(i);
        if (!attributes.has(key))
            break;
        partNames_.push_back(sectionName + "_" + getAttributeString(attributes, key, kNoName));
    }
    enabled = initialEnabled_;
    staticObject = getAttributeBool(attributes, "staticObject", true);
}
