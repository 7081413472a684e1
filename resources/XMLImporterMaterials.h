#pragma once
// Reader of the material files (".\data\materials_lod.xml", then
// ".\data\materials.xml") into `LoadManager`'s material cache. A material
// whose name is already cached is skipped whole, so the first definition of a
// name wins. Textures are requested from the cache for the reader's owner.
// Held by `LoadManager`; main thread.

#include "engine/xml/XMLImporter.h"
#include "render/device/PropertyImporter.h"

#include <map>
#include <memory>
#include <string>

class LoadManager;
class LoaderCounter;
class Material;

class XMLImporterMaterials final : public XMLImporter {
public:
    explicit XMLImporterMaterials(LoadManager& cache);
    ~XMLImporterMaterials() override;

    // The counter the textures' loads are counted against (the scene being
    // loaded); may be null.
    void setOwner(LoaderCounter* owner) { owner_ = owner; }

private:
    void onMaterial(std::string_view element, const XMLAttributes& attributes);
    void onMaterialEnd(std::string_view element);
    void onChannel(std::string_view element, const XMLAttributes& attributes);
    std::unique_ptr<PropertyImporter> makeImporter(std::string_view element, const XMLAttributes& attributes);
    // Requests the texture the attribute names (under "materials\" beside
    // the file) and notes its path in the importer.
    InterfaceTexture* requestTexture(PropertyImporter& importer, const XMLAttributes& attributes, std::string_view name,
                                     bool cube);
    // "uv", clamped into 0..99 (reported when it was not).
    int readUvSet(const XMLAttributes& attributes, std::string_view element);
    void dropImporters();

    LoadManager& cache_;
    LoaderCounter* owner_ = nullptr;
    Material* currentMaterial_ = nullptr;
    std::string currentName_; // its cache name, for reports
    // Of the material being read: importers by name (children only) and the
    // one importer of each channel; all owned here.
    std::map<std::string, std::unique_ptr<PropertyImporter>> named_;
    std::map<int, std::unique_ptr<PropertyImporter>> channels_;
};
