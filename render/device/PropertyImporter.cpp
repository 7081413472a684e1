/*
 * Flattens a tree of named importers into one material property, under parameter names that carry
 * an index. An import override passes its children to importChild, which finds them by name and
 * enters them through importInto with a new index. importInto raises a flag on the importer while
 * it runs, and importChild uses that flag to stop cycles, so an importer serves one import at a
 * time.
 */
#include "render/device/PropertyImporter.h"

#include "render/device/Material.h"

namespace {

// Children number their parameters from the parent's index plus these.
constexpr int kFirstChildOffset = 10;
constexpr int kSecondChildOffset = 11;
constexpr int kIndexModulo = 256;

// A parent at 0 gives its children 10 and 11; one at 250 wraps round to 4 and 5.
int childIndex(int index, int offset) { return (index + offset) % kIndexModulo; }

// Prefix "A", middle "Map_" and index 10 give "AMap_10".
std::string numbered(const std::string& prefix, const char* middle, int index)
{
    return prefix + middle + std::to_string(index);
}

} // namespace

void PropertyImporter::importInto(const NamedImporters& named, MaterialProperty& property, int index,
                                  const std::string& prefix, Material& material)
{
    // The flag is up only during this importer's own import, so two parents may share a child;
    // only reaching it from within itself counts as a cycle.
    importing_ = true;
    this->import(named, property, index, prefix, material);
    importing_ = false;
}

void PropertyImporter::importChild(const NamedImporters& named, const std::string& child, MaterialProperty& property,
                                   int index, const std::string& prefix, Material& material)
{
    // The name "ERROR" counts as no child. Like a name not in the map, it adds nothing, and the
    // parent carries on with its own parameters.
    if (child == "ERROR")
        return;
    auto it = named.find(child);
    if (it == named.end())
        return;
    // If A names B and B names A, the second visit to A ends here with A marked; without this the
    // recursion would not end.
    if (it->second->importing_) {
        it->second->reachedInCycle_ = true;
        return;
    }
    it->second->importInto(named, property, index, prefix, material);
}

void PropertyImporter::importTexture(MaterialProperty& property, const std::string& textureName,
                                     const std::string& mapName, Material& material)
{
    // The map name goes to the material's defines and the texture name to the property; callers
    // build both with the same index so that they pair up.
    material.addMapDefines(mapName, uvChannel);
    property.addTexture(texture, uvChannel, textureName, texturePath);
}

void PropertyImporter::import(const NamedImporters&, MaterialProperty& property, int index, const std::string& prefix,
                              Material& material)
{
    if (isCube)
        importTexture(property, numbered(prefix, "Cub_", index), numbered(prefix, "_C_Map_", index), material);
    else
        importTexture(property, numbered(prefix, "Tex_", index), numbered(prefix, "Map_", index), material);
}

void BumpMapImporter::import(const NamedImporters& named, MaterialProperty& property, int index,
                             const std::string& prefix, Material& material)
{
    // The child's parameters are added before this importer's own, at an index 10 higher.
    importChild(named, childName, property, childIndex(index, kFirstChildOffset), prefix, material);
    importTexture(property, numbered(prefix, "Tex_", index), numbered(prefix, "Map_", index), material);
    property.addFloat(multSpin, numbered(prefix, "MultSpin_", index));
    property.addFloat(spin, numbered(prefix, "Spin_", index));
}

void MixImporter::import(const NamedImporters& named, MaterialProperty& property, int index, const std::string& prefix,
                         Material& material)
{
    // The two children need different offsets, or two of the same kind would produce identical
    // parameter names.
    importChild(named, childName1, property, childIndex(index, kFirstChildOffset), prefix, material);
    importChild(named, childName2, property, childIndex(index, kSecondChildOffset), prefix, material);
    importTexture(property, numbered(prefix, "TexMask_", index), numbered(prefix, "MapMask_", index), material);
}

// Adds one float of its own and no texture; the textures come from the child.
void NormalBumpImporter::import(const NamedImporters& named, MaterialProperty& property, int index,
                                const std::string& prefix, Material& material)
{
    importChild(named, childName, property, childIndex(index, kFirstChildOffset), prefix, material);
    property.addFloat(multSpin, numbered(prefix, "MultSpin_", index));
}

// Adds no parameter of its own, so when neither child is found the property stays as it was.
void MultiplyImporter::import(const NamedImporters& named, MaterialProperty& property, int index,
                              const std::string& prefix, Material& material)
{
    importChild(named, childName1, property, childIndex(index, kFirstChildOffset), prefix, material);
    importChild(named, childName2, property, childIndex(index, kSecondChildOffset), prefix, material);
}
