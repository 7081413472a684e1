#pragma once
// What one channel element of a material file describes, and how it turns
// into effect parameters: a plain texture or cube map, a bump map over a
// child, a mask mixing two children, a normal bump or a product of two
// children. Children are other importers of the same material found by name.
// Made and deleted by `XMLImporterMaterials` while one material is read;
// main thread.

#include <map>
#include <set>
#include <string>

class InterfaceTexture;
class Material;
class MaterialProperty;

class PropertyImporter;
using NamedImporters = std::map<std::string, PropertyImporter*>;

class PropertyImporter {
public:
    virtual ~PropertyImporter() = default;

    // Writes the importer's slots into the property and its defines into the
    // material. `index` numbers the parameter names; `prefix` is the channel's.
    void importInto(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                    Material& material);

    // True once a child of this importer led back to it while it was
    // importing; the cycle was cut there. Cleared by `clearCycle`.
    bool reachedInCycle() const { return reachedInCycle_; }
    void clearCycle() { reachedInCycle_ = false; }

    float amount = 1;
    int uvChannel = 0;
    InterfaceTexture* texture = nullptr;
    std::string texturePath; // what `texture` was requested as, for reports
    bool isCube = false;

protected:
    virtual void import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                        Material& material);
    // A child by name; a missing child is skipped, and so is one that is
    // importing already (a cycle of names), which is then marked.
    void importChild(const NamedImporters& named, const std::string& child, MaterialProperty& property, int index,
                     const std::string& prefix, Material& material);
    // The plain texture slot with its map defines.
    void importTexture(MaterialProperty& property, const std::string& textureName, const std::string& mapName,
                       Material& material);

private:
    bool importing_ = false;
    bool reachedInCycle_ = false;
};

class BumpMapImporter final : public PropertyImporter {
public:
    float spin = 0;
    float multSpin = 0;
    std::string childName = "ERROR";

protected:
    void import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                Material& material) override;
};

class MixImporter final : public PropertyImporter {
public:
    std::string childName1 = "ERROR";
    std::string childName2 = "ERROR";

protected:
    void import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                Material& material) override;
};

class NormalBumpImporter final : public PropertyImporter {
public:
    std::string childName = "ERROR";
    float multSpin = 0;

protected:
    void import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                Material& material) override;
};

class MultiplyImporter final : public PropertyImporter {
public:
    std::string childName1 = "ERROR";
    std::string childName2 = "ERROR";

protected:
    void import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                Material& material) override;
};
