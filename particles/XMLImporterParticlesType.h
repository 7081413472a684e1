#pragma once
// Reader of the particle type files: each "particleType" element builds one
// particle type of the kind its "type" keyword names (exact, case-sensitive)
// and registers it with ParticleManager, which also queues it for its draw
// batch. The mesh is requested from LoadManager for every element (counted
// against the load counter the user sets before reading); the effect and the
// material are only looked up, so a name the cache does not know leaves the
// type without one, and it never draws. One reader reads the six files in
// turn at load, on the main thread.

#include "engine/xml/XMLImporter.h"

#include <array>
#include <string_view>

class LoadManager;
class LoaderCounter;
class ParticleManager;

class XMLImporterParticlesType : public XMLImporter {
public:
    // The type files the load sequence reads, in this order; a missing one
    // contributes nothing.
    static constexpr std::array<const char*, 6> kTypeFiles = {
        ".\\data\\particles\\particleTypes.xml",  ".\\data\\particles\\particleTypesTool.xml",
        ".\\data\\particles\\type_lights.xml",    ".\\data\\particles\\type_fFly.xml",
        ".\\data\\particles\\type_butterFly.xml", ".\\data\\particles\\type_cannon.xml",
    };
    // The folder the "mesh" attribute is a file of.
    static constexpr const char* kMeshFolder = ".\\data\\meshes\\";

    XMLImporterParticlesType(LoadManager& loadManager, ParticleManager& particleManager);

    // The counter the mesh requests report to (the world's, during the load).
    void setLoaderCounter(LoaderCounter* counter) { counter_ = counter; }

    void particleTypesStart(std::string_view element, const XMLAttributes& attributes);
    void particleTypeStart(std::string_view element, const XMLAttributes& attributes);

private:
    LoadManager& loadManager_;
    ParticleManager& particleManager_;
    LoaderCounter* counter_ = nullptr;
};
