/*
 * Makes one particle type from each "particleType" element. The attributes go into a settings
 * struct, the load manager supplies mesh, shader and material, and the kKinds table turns the
 * keyword into a factory and a draw priority. The finished type is handed to the particle manager
 * under its name. The table is searched last, so an unknown keyword still has its resources
 * requested but adds no type.
 */
#include "particles/XMLImporterParticlesType.h"

#include "engine/xml/XMLAttributes.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleTypes.h"
#include "platform/core/Log.h"
#include "resources/LoadManager.h"
#include "resources/MissingFile.h"

#include <memory>
#include <string>

namespace {

// Vegetation draws before every other kind.
constexpr uint8_t kVegetationPriority = 255;

using TypeFactory = std::unique_ptr<InterfaceParticleType> (*)(const ParticleTypeSettings&);

// Gives every type's constructor the same plain function signature, which lets the table hold them
// side by side.
template <class Type> std::unique_ptr<InterfaceParticleType> make(const ParticleTypeSettings& settings)
{
    return std::make_unique<Type>(settings);
}

struct Kind {
    const char* keyword;
    TypeFactory factory;
    uint8_t priority;
};

// Keywords are compared whole, so "basicSmoke" is no kind here, while the emitter reader accepts
// it as a prefix match. A new kind needs a row here, and a branch in that reader before templates
// can use it.
constexpr Kind kKinds[] = {
    {"basic", make<BasicParticleType>, 0},
    {"threadParticles", make<ThreadParticleType>, 0},
    {"vegetation", make<VegetationParticleType>, kVegetationPriority},
    {"breeze", make<BreezeParticleType>, 0},
    {"helix", make<HelixParticleType>, 0},
    {"helical", make<HelicalParticleType>, 0},
    {"fFly", make<FFlyParticleType>, 0},
    {"butterFly", make<ButterFlyParticleType>, 0},
    {"birds", make<BirdsParticleType>, 0},
    {"clouds", make<CloudsParticleType>, 0},
};

} // namespace

XMLImporterParticlesType::XMLImporterParticlesType(LoadManager& loadManager, ParticleManager& particleManager)
    : loadManager_(loadManager), particleManager_(particleManager)
{
    setTextWanted(false);
    registerElement("particleTypes", &XMLImporterParticlesType::particleTypesStart);
    registerElement("particleType", &XMLImporterParticlesType::particleTypeStart);
}

void XMLImporterParticlesType::particleTypesStart(std::string_view, const XMLAttributes&)
{
    // "version" is read and ignored.
}

void XMLImporterParticlesType::particleTypeStart(std::string_view, const XMLAttributes& attributes)
{
    const std::string keyword = getAttributeString(attributes, "type", "");
    const std::string name = getAttributeString(attributes, "name", "");
    const std::string material = getAttributeString(attributes, "material", "");
    const std::string shader = getAttributeString(attributes, "shader", "");
    const std::string mesh = getAttributeString(attributes, "mesh", "");

    ParticleTypeSettings settings;
    settings.technique = getAttributeString(attributes, "technique", "");
    // Used when the attribute is absent; a texture division of 1 by 1 means the whole image is a
    // single cell.
    settings.numParticles = getAttributeInt(attributes, "numParticles", 1000);
    settings.divTexW = getAttributeInt(attributes, "divTexW", 1);
    settings.divTexH = getAttributeInt(attributes, "divTexH", 1);
    settings.typeOfImage = getAttributeInt(attributes, "typeOfImage", 0);
    settings.glow = getAttributeBool(attributes, "glow", false);
    settings.frameDelay = getAttributeFloat(attributes, "frameDelay", 0.0f);

    // The mesh is asked for whatever the keyword, as the load counts on it.
    checkNamedFile(filePath(), "particle type " + name, kMeshFolder + mesh);
    settings.mesh = loadManager_.getMesh(kMeshFolder + mesh, counter_);
    settings.shader = loadManager_.findShader(shader);
    settings.material = loadManager_.getMaterial(material);

    for (const Kind& kind : kKinds) {
        if (keyword == kind.keyword) {
            // Priority and kind must be in the settings before the factory runs, since it builds
            // the type from them.
            settings.priority = kind.priority;
            settings.kind = kind.keyword;
            particleManager_.addType(kind.factory(settings), name);
            return;
        }
    }
    debugLog("Particle type \"%s\": \"%s\" is no particle kind; the type is left out", name.c_str(), keyword.c_str());
}
