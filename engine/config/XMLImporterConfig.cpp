#include "engine/config/XMLImporterConfig.h"

#include "engine/config/ConfigValues.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::string_view kSectionElements[] = {"player", "physics", "ia", "camera", "wisp", "input", "system", "render"};

// What an att reads when an attribute is absent.
constexpr std::string_view kDefaultType = "float";
constexpr std::string_view kMissingKey = "--";
constexpr std::string_view kMissingString = "--";

bool isSection(std::string_view name)
{
    return std::find(std::begin(kSectionElements), std::end(kSectionElements), name) != std::end(kSectionElements);
}

using ReadAtt = std::unique_ptr<Value> (*)(const XMLAttributes&);

struct AttType {
    std::string_view name;
    ReadAtt read;
};

constexpr AttType kAttTypes[] = {
    {"float", [](const XMLAttributes& a) { return std::make_unique<Value>(getAttributeFloat(a, "value", 0.0f)); }},
    {"vec3", [](const XMLAttributes& a) { return std::make_unique<Value>(getAttributeVec3(a, "value", Vector3())); }},
    {"string",
        [](const XMLAttributes& a) { return std::make_unique<Value>(getAttributeString(a, "value", kMissingString)); }},
    {"int", [](const XMLAttributes& a) { return std::make_unique<Value>(getAttributeInt(a, "value", 0)); }},
    {"bool", [](const XMLAttributes& a) { return std::make_unique<Value>(getAttributeBool(a, "value", false)); }},
};

} // namespace

XMLImporterConfig::XMLImporterConfig(ConfigValues& store) : store_(store)
{
    registerElement("config", &XMLImporterConfig::onConfig);
    for (std::string_view section : kSectionElements)
        registerElement(section, &XMLImporterConfig::onSection);
    registerElement("att", &XMLImporterConfig::onAtt);
}

void XMLImporterConfig::onStartElement(std::string_view name, const XMLAttributes& attributes)
{
    const bool inSection = !open_.empty() && isSection(open_.back());
    section_ = inSection ? open_.back() : std::string();
    open_.emplace_back(name);
    XMLImporter::onStartElement(name, attributes);
}

void XMLImporterConfig::onEndElement(std::string_view name)
{
    if (!open_.empty())
        open_.pop_back();
    XMLImporter::onEndElement(name);
}

void XMLImporterConfig::onConfig(std::string_view, const XMLAttributes&) {}

void XMLImporterConfig::onSection(std::string_view, const XMLAttributes&) {}

void XMLImporterConfig::onAtt(std::string_view, const XMLAttributes& attributes)
{
    const std::string type = getAttributeString(attributes, "type", kDefaultType);
    const std::string key = getAttributeString(attributes, "key", kMissingKey);
    if (section_.empty()) {
        ++skipped_;
        debugLog("XMLImporterConfig: att \"%s\" outside a section is skipped", key.c_str());
        return;
    }
    for (const AttType& t : kAttTypes) {
        if (t.name == type) {
            store_.setValue(section_, key, t.read(attributes));
            return;
        }
    }
    ++skipped_;
    debugLog("XMLImporterConfig: att \"%s\" of type \"%s\" is skipped", key.c_str(), type.c_str());
}
