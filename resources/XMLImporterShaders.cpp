#include "resources/XMLImporterShaders.h"

#include "resources/LoadManager.h"
#include "resources/MissingFile.h"
#include "engine/xml/XMLAttributes.h"
#include "render/device/Shader.h"

namespace {

constexpr const char* kDefaultShaderName = "defaultNameShader";
constexpr const char* kDefaultShaderFile = "defaultpath";

} // namespace

XMLImporterShaders::XMLImporterShaders(LoadManager& loadManager, LoaderCounter* owner)
    : loadManager_(loadManager), owner_(owner)
{
    registerElement("shaders", &XMLImporterShaders::onShaders);
    registerElement("shader", &XMLImporterShaders::onShader);
    registerElement("useMap", &XMLImporterShaders::onUseMap);
}

void XMLImporterShaders::onShaders(std::string_view, const XMLAttributes&)
{
    // "version" is read and ignored.
}

void XMLImporterShaders::onShader(std::string_view, const XMLAttributes& attributes)
{
    std::string name = getAttributeString(attributes, "name", kDefaultShaderName);
    std::string file = getAttributeString(attributes, "file", kDefaultShaderFile);
    // The list's folder with its trailing separator, as the file was named.
    // A name given twice keeps its first file: only a new name's is looked at.
    if (!loadManager_.findShader(name))
        checkNamedFile(filePath(), "effect " + name, baseDirectory() + file);
    current_ = loadManager_.getShader(owner_, name, baseDirectory() + file);
}

void XMLImporterShaders::onUseMap(std::string_view, const XMLAttributes& attributes)
{
    if (!current_ || !attributes.has("name"))
        return;
    current_->addUseMap(getAttributeString(attributes, "name", "ERROR_NO_MAP"),
                        getAttributeInt(attributes, "forceValue", kNoForcedValue));
}
