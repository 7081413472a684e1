/*
 * Turns each material element into a cached Material by collecting importers for its channel
 * elements and resolving them when the element closes. onMaterial clears the old state and
 * registers the Material, onChannel files one importer per element under its name or its channel,
 * and onMaterialEnd runs the channel importers with the named ones as their possible children.
 * Waiting for the end lets a channel refer to a child that stands later in the file.
 * currentMaterial_ stays null while a material is skipped, which makes the other two handlers pass
 * over its contents.
 */
#include "resources/XMLImporterMaterials.h"

#include "platform/core/Log.h"
#include "resources/LoadManager.h"
#include "resources/MissingFile.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/device/Texture.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kDefaultShader = "defaultShader";
constexpr const char* kDefaultMaterialName = "defaultNameMaterial";
constexpr const char* kDefaultTexture = "default.jpg";
constexpr const char* kNoName = "ERROR";
// Texture files sit in this folder beside the material file.
constexpr const char* kTextureFolder = "materials\\";

struct ChannelElement {
    const char* element;
    int channel;
};
// The one table drives both the registration in the constructor and channelOf, so a row added here
// is at once read from the file and mapped to its channel.
constexpr ChannelElement kChannelElements[] = {
    {"ambient", kChannelAmbient},
    {"diffuse", kChannelDiffuse},
    {"specular", kChannelSpecular},
    {"specularLevel", kChannelSpecularLevel},
    {"glossiness", kChannelGlossiness},
    {"selfIllum", kChannelSelfIllum},
    {"opacity", kChannelOpacity},
    {"filter", kChannelFilter},
    {"bump", kChannelBump},
    {"refraction", kChannelRefraction},
    {"reflection", kChannelReflection},
    {"displacement", kChannelDisplacement},
};

int channelOf(std::string_view element)
{
    for (const auto& e : kChannelElements)
        if (element == e.element)
            return e.channel;
    return kChannelUnknown;
}

} // namespace

XMLImporterMaterials::XMLImporterMaterials(LoadManager& cache) : cache_(cache)
{
    registerElement("material", &XMLImporterMaterials::onMaterial, &XMLImporterMaterials::onMaterialEnd);
    for (const auto& e : kChannelElements)
        registerElement(e.element, &XMLImporterMaterials::onChannel);
}

XMLImporterMaterials::~XMLImporterMaterials() = default;

// Runs at both ends of a material, so no importer or name carries over into the next one. The
// Material itself belongs to the cache; only the pointer to it is forgotten.
void XMLImporterMaterials::dropImporters()
{
    named_.clear();
    channels_.clear();
    currentMaterial_ = nullptr;
    currentName_.clear();
}

void XMLImporterMaterials::onMaterial(std::string_view, const XMLAttributes& attributes)
{
    // Must come before the cache test: on the early return currentMaterial_ is then null, and the
    // channels of the skipped material are ignored.
    dropImporters();
    const std::string name = getAttributeString(attributes, "name", kDefaultMaterialName);
    if (cache_.getMaterial(name))
        return; // the first definition of a name stays
    currentName_ = name;
    // The cache owns the new Material; the pointer kept here is for filling it until the element
    // ends.
    currentMaterial_ = cache_.addMaterial(
        name, std::make_unique<Material>(getAttributeString(attributes, "shader", kDefaultShader),
                                         getAttributeString(attributes, "technique", kDefaultShader)));
}

void XMLImporterMaterials::onMaterialEnd(std::string_view)
{
    if (currentMaterial_) {
        // A view of plain pointers for the lookup of children; named_ keeps the ownership and
        // outlives it.
        NamedImporters named;
        for (const auto& [name, importer] : named_)
            named.emplace(name, importer.get());
        // The map runs in ascending channel number, not in file order. A named importer is not
        // imported here on its own account, though its texture was already requested when it was
        // read.
        for (const auto& [channel, importer] : channels_) {
            const std::string prefix = materialChannelPrefix(channel);
            MaterialProperty property(prefix, importer->amount);
            importer->importInto(named, property, 0, prefix, *currentMaterial_);
            currentMaterial_->setProperty(channel, property);
        }
        // A cycle of child names was cut where it closed: one line per
        // importer it closed on.
        for (const auto& [name, importer] : named_)
            if (importer->reachedInCycle())
                debugLog("ERROR XMLImporterMaterials -> material %s: importer %s is reached again through its own "
                         "children; it is not followed again",
                         currentName_.c_str(), name.c_str());
    }
    // Also runs for a skipped material, and only after the view of plain pointers above has gone
    // out of scope.
    dropImporters();
}

// In a file of the folder ".\data\", map="wood.jpg" gives ".\data\materials\wood.jpg"; without the
// attribute the name is default.jpg. The path is stored in the importer first, since the check and
// the request both read it from there.
InterfaceTexture* XMLImporterMaterials::requestTexture(PropertyImporter& importer, const XMLAttributes& attributes,
                                                       std::string_view name, bool cube)
{
    importer.texturePath = baseDirectory() + kTextureFolder + getAttributeString(attributes, name, kDefaultTexture);
    checkNamedTexture(filePath(), "material " + currentName_, importer.texturePath);
    if (cube)
        return cache_.getCubeMap(owner_, importer.texturePath);
    return cache_.getTexture(owner_, importer.texturePath);
}

int XMLImporterMaterials::readUvSet(const XMLAttributes& attributes, std::string_view element)
{
    const int uv = getAttributeInt(attributes, "uv", 0);
    // For example 120 becomes 99 and -3 becomes 0; a value already in range passes unchanged and
    // is not reported.
    const int clamped = std::clamp(uv, kMinMaterialUvSet, kMaxMaterialUvSet);
    if (clamped != uv)
        debugLog("ERROR XMLImporterMaterials -> material %s, %s: uv=\"%d\" is not a texture-coordinate set 0..99; %d "
                 "is used",
                 currentName_.c_str(), std::string(element).c_str(), uv, clamped);
    return clamped;
}

// Picks the builder by the "type" attribute. The builder fills what is particular to its kind,
// then the loop below sets the amount and the UV set, which all kinds share.
std::unique_ptr<PropertyImporter> XMLImporterMaterials::makeImporter(std::string_view element, const XMLAttributes& a)
{
    using Build = std::unique_ptr<PropertyImporter> (*)(XMLImporterMaterials&, const XMLAttributes&);
    struct Kind {
        const char* type;
        Build build;
    };
    // The builders capture nothing, so that they convert to the plain function pointer Build; the
    // reader comes in as r instead. A new type needs just a new row.
    static const Kind kKinds[] = {
        {"texture",
         [](XMLImporterMaterials& r, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             auto plain = std::make_unique<PropertyImporter>();
             plain->texture = r.requestTexture(*plain, a, "map", false);
             return plain;
         }},
        {"cubeMap",
         [](XMLImporterMaterials& r, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             auto cube = std::make_unique<PropertyImporter>();
             cube->texture = r.requestTexture(*cube, a, "map", true);
             cube->isCube = true;
             return cube;
         }},
        {"bumpMap",
         [](XMLImporterMaterials& r, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             auto bump = std::make_unique<BumpMapImporter>();
             bump->spin = getAttributeFloat(a, "bumpSpin", 0);
             bump->multSpin = getAttributeFloat(a, "multSpin", 0);
             // Children are kept as names and looked up when the material ends. onChannel never
             // files an importer under kNoName, so a missing child name finds nothing in named_.
             bump->childName = getAttributeString(a, "bumpMap", kNoName);
             bump->texture = r.requestTexture(*bump, a, "normalMap", false);
             return bump;
         }},
        {"normalBump",
         [](XMLImporterMaterials&, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             // This kind requests no texture of its own; it only refers to a child.
             auto normal = std::make_unique<NormalBumpImporter>();
             normal->multSpin = getAttributeFloat(a, "multSpin", 0);
             normal->childName = getAttributeString(a, "map", kNoName);
             return normal;
         }},
        {"mix",
         [](XMLImporterMaterials& r, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             auto mix = std::make_unique<MixImporter>();
             mix->childName1 = getAttributeString(a, "map1", kNoName);
             mix->childName2 = getAttributeString(a, "map2", kNoName);
             mix->texture = r.requestTexture(*mix, a, "mask", false);
             return mix;
         }},
        {"multiply",
         [](XMLImporterMaterials&, const XMLAttributes& a) -> std::unique_ptr<PropertyImporter> {
             auto multiply = std::make_unique<MultiplyImporter>();
             multiply->childName1 = getAttributeString(a, "map1", kNoName);
             multiply->childName2 = getAttributeString(a, "map2", kNoName);
             return multiply;
         }},
    };
    // An element without a type counts as a plain texture.
    const std::string type = getAttributeString(a, "type", "texture");
    for (const Kind& kind : kKinds) {
        if (type != kind.type)
            continue;
        std::unique_ptr<PropertyImporter> importer = kind.build(*this, a);
        importer->amount = getAttributeFloat(a, "amount", 1);
        importer->uvChannel = readUvSet(a, element);
        return importer;
    }
    return nullptr; // a type this reader does not know builds nothing
}

void XMLImporterMaterials::onChannel(std::string_view element, const XMLAttributes& attributes)
{
    // Leaving before makeImporter also keeps a skipped material from requesting its textures.
    if (!currentMaterial_)
        return;
    std::unique_ptr<PropertyImporter> importer = makeImporter(element, attributes);
    if (!importer)
        return;
    const std::string name = getAttributeString(attributes, "name", kNoName);
    // A named element is filed as a child only, and its own channel is not set by it. For a
    // repeated name or channel the first importer stays and the later one is destroyed on return,
    // after its texture has been requested.
    if (name != kNoName)
        named_.try_emplace(name, std::move(importer));
    else
        channels_.try_emplace(channelOf(element), std::move(importer));
}
