/*
 * Reports missing files and assigns materials for the obj element being read. Both work from the
 * attributes kept in the state, so these must be set before the nested elements are handled.
 */
#include "scene/import/LevelReaderState.h"

#include "render/frame/RenderObject.h"
#include "resources/LoadManager.h"
#include "resources/MissingFile.h"

namespace {
constexpr const char* kDefaultMaterial = "01 - Default";
}

namespace {
std::string objectWho(const LevelReaderState& state)
{
    return "object " + state.prefixed(getAttributeString(state.attributes, "name", "ERROR"));
}
} // namespace

bool LevelReaderState::checkFile(const std::string& path) const
{
    return checkNamedFile(levelFile, objectWho(*this), path);
}

bool LevelReaderState::checkTexture(const std::string& path) const
{
    return checkNamedTexture(levelFile, objectWho(*this), path);
}

void LevelReaderState::applyMaterial(const XMLAttributes& material) const
{
    const int subMesh = getAttributeInt(material, "subMesh", 0);
    // A missing "subMesh" reads as 0 and ends here too.
    if (!currentRenderObject || subMesh < 1)
        return;
    const std::string shader = getAttributeString(material, "shader", getAttributeString(attributes, "shader", ""));
    const std::string technique =
        getAttributeString(material, "technique", getAttributeString(attributes, "technique", ""));
    Material* found = cache->getMaterial(getAttributeString(material, "name", kDefaultMaterial));
    // The file counts submeshes from 1 and the record from 0, so subMesh 3 fills slot 2; the test
    // above keeps the cast from wrapping below zero.
    currentRenderObject->setMaterial(RenderObject::kDefaultShaderName, shader, found,
                                     static_cast<unsigned>(subMesh - 1), technique);
}
