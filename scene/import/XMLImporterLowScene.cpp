/*
 * Builds one section's low-detail objects from its XML file. The constructor fills the reader
 * state and ties each element name to a handler; the start of an obj element then makes an object
 * and hands it to the section. The state keeps plain pointers to that object and its render
 * record, and the material elements that follow act through them, so a material must come after
 * its obj.
 */
#include "scene/import/XMLImporterLowScene.h"

#include "gameplay/objects/Mill.h"
#include "gameplay/objects/WorldObject.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "resources/LoadManager.h"
#include "scene/world/SceneNimbrel.h"

#include <memory>

XMLImporterLowScene::XMLImporterLowScene(LoadManager& cache, SceneNimbrel* section, const Vector3& sectionOffset,
                                         const std::string& sectionName)
{
    state_.nextObjectNumber = LevelReaderState::kFirstLowDetailNumber;
    state_.cache = &cache;
    state_.section = section;
    state_.sectionOffset = sectionOffset;
    state_.sectionName = sectionName;
    state_.levelFile = LevelReaderState::kLevelsFolder + sectionName + LevelReaderState::kLowDetailSuffix;
    setTextWanted(false);
    registerElement("scene", &XMLImporterLowScene::onScene);
    registerElement("obj", &XMLImporterLowScene::onObj);
    registerElement("material", &XMLImporterLowScene::onMaterial);
    for (const char* element : {"collision", "spline", "knot", "lod"})
        registerElement(element, &XMLImporterLowScene::ignore);
}

XMLImporterLowScene::~XMLImporterLowScene() = default;

void XMLImporterLowScene::onScene(std::string_view, const XMLAttributes& attributes)
{
    (void)getAttributeInt(attributes, "version", 1); // read, not used
}

void XMLImporterLowScene::onObj(std::string_view, const XMLAttributes& attributes)
{
    state_.attributes = attributes;
    // Cleared before anything can return early, so that material elements under a mill or an obj
    // without a mesh don't reach the object read before it.
    state_.currentObject = nullptr;
    state_.currentRenderObject = nullptr;
    const std::string name = state_.prefixed(getAttributeString(attributes, "name", "ERROR"));
    const Matrix read = getAttributeMatrix(attributes, "mtx");
    Vector3 scale{1, 1, 1}, translation;
    Quaternion rotation;
    // The scale comes from the matrix as read, before placement; the rotation and translation are
    // filled because the call needs them and go unused.
    matrixDecompose(read, scale, rotation, translation);
    const Matrix matrix = state_.placed(read);

    if (getAttributeString(attributes, "objType", "scenario") == "mill") {
        auto mill = std::make_unique<Mill>(attributes, "mill", state_.sectionName);
        mill->number = state_.takeNumber();
        mill->setName(name);
        mill->setMatrix(matrix);
        state_.section->addLowDetailObject(name, std::move(mill));
        return;
    }

    auto object = std::make_unique<WorldObject>(getAttributeString(attributes, "objType", "island"));
    object->getEntity()->setScale(scale.x, scale.y, scale.z);
    object->number = state_.takeNumber();
    state_.currentObject = object.get();
    object->setName(name);
    object->setMatrix(matrix);
    auto record = std::make_unique<RenderObject>();
    object->setStatic(true);
    const std::string nameMesh = getAttributeString(attributes, "nameMesh", kNoMesh);
    // Without a mesh the record is never attached: it is destroyed on return and the current
    // record stays null, though the object is still offered to the section.
    if (nameMesh != kNoMesh) {
        state_.checkFile(LevelReaderState::kMeshesFolder + nameMesh);
        Mesh* mesh = state_.cache->getMesh(LevelReaderState::kMeshesFolder + nameMesh, state_.section);
        mesh->setName(nameMesh);
        record->setMesh(mesh);
        // Taken before the move below empties the pointer; the record itself stays at the same
        // address under its new owner.
        state_.currentRenderObject = record.get();
        object->setRenderInstance(std::move(record));
    }
    // Kept for the address comparison below and not dereferenced, since a refused object is
    // already destroyed by then.
    WorldObject* placed = object.get();
    state_.section->addLowDetailObject(name, std::move(object));
    // A name the section already holds keeps its first object; the refused
    // one is gone, and its material elements must not reach it.
    const auto& kept = state_.section->getLowDetailObjects();
    const auto it = kept.find(name);
    if (it == kept.end() || it->second.get() != placed) {
        state_.currentObject = nullptr;
        state_.currentRenderObject = nullptr;
    }
}

void XMLImporterLowScene::onMaterial(std::string_view, const XMLAttributes& attributes)
{
    state_.applyMaterial(attributes);
}
