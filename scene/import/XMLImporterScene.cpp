/*
 * Reads one section's level file, element by element. The start of an obj sets the current object
 * and render record in the shared state, and the nested elements then work on them: a lod element
 * adds to the record at once, while collision elements are only collected in two shape lists. The
 * end of the obj turns those lists and the obj's attributes into one physics event and empties
 * them for the next obj. Splines are separate: a spline element sets the name under which the
 * following knots are added.
 */
#include "scene/import/XMLImporterScene.h"

#include "engine/physics/MeshLoadPhysicsEvent.h"
#include "gameplay/objects/Entity.h"
#include "gameplay/objects/WorldObject.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "resources/CallMeshLoadEvent.h"
#include "resources/LoadManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/world/SceneNimbrel.h"

#include <memory>

namespace {

constexpr const char* kNoName = "ERROR";

// Splits the records into two lists kept in step: entry i of the result and of `meshes` belong to
// the same record. A shape that isn't of type "mesh" leaves a null there, so such a shape followed
// by a mesh one gives two sets and {null, mesh}. `meshes` is appended to, so it must start empty
// for the indexes to match.
std::vector<MeshLoadPhysicsEvent::Set> setsOf(const std::vector<XMLImporterScene::ShapeRecord>& records,
                                              std::vector<Mesh*>& meshes)
{
    std::vector<MeshLoadPhysicsEvent::Set> sets;
    sets.reserve(records.size());
    for (const auto& record : records) {
        MeshLoadPhysicsEvent::Set set;
        set.attributes = record.attributes;
        sets.push_back(std::move(set));
        meshes.push_back(record.mesh);
    }
    return sets;
}

} // namespace

XMLImporterScene::XMLImporterScene(LoadManager& cache, SceneNimbrel* section, MultiSceneNimbrel* world,
                                   const Vector3& sectionOffset, const std::string& sectionName)
{
    state_.nextObjectNumber = LevelReaderState::kFirstLevelNumber;
    state_.cache = &cache;
    state_.section = section;
    state_.world = world;
    state_.sectionOffset = sectionOffset;
    state_.sectionName = sectionName;
    state_.levelFile = LevelReaderState::kLevelsFolder + sectionName + ".xml";
    setTextWanted(false);
    registerElement("scene", &XMLImporterScene::onScene, &XMLImporterScene::onSceneEnd);
    registerElement("obj", &XMLImporterScene::onObj, &XMLImporterScene::onObjEnd);
    registerElement("material", &XMLImporterScene::onMaterial);
    registerElement("collision", &XMLImporterScene::onCollision);
    registerElement("spline", &XMLImporterScene::onSpline);
    registerElement("knot", &XMLImporterScene::onKnot);
    registerElement("lod", &XMLImporterScene::onLod);
}

XMLImporterScene::~XMLImporterScene() = default;

void XMLImporterScene::onScene(std::string_view, const XMLAttributes& attributes)
{
    (void)getAttributeInt(attributes, "version", 1); // read, not used
}

void XMLImporterScene::onSceneEnd(std::string_view) { partsByOwner_.clear(); }

void XMLImporterScene::onObjEnd(std::string_view)
{
    if (state_.currentObject)
        queuePhysics();
    // Emptied even when there is no current object; otherwise the shapes of a dropped obj would be
    // added to the physics of the next one.
    shapes_.clear();
    slipperyShapes_.clear();
}

void XMLImporterScene::onMaterial(std::string_view, const XMLAttributes& attributes)
{
    state_.applyMaterial(attributes);
}

void XMLImporterScene::onCollision(std::string_view, const XMLAttributes& attributes)
{
    ShapeRecord record;
    record.attributes = attributes;
    if (getAttributeString(attributes, "type", "") == "mesh") {
        const std::string file = getAttributeString(attributes, "meshFile", kDefaultCollisionMesh);
        state_.checkFile(LevelReaderState::kMeshesFolder + file);
        record.mesh = state_.cache->getMesh(LevelReaderState::kMeshesFolder + file, state_.section, true);
        record.mesh->setName(file);
    }
    (getAttributeBool(attributes, "slippery", false) ? slipperyShapes_ : shapes_).push_back(std::move(record));
}

void XMLImporterScene::onSpline(std::string_view, const XMLAttributes& attributes)
{
    // No spline name is read from a knot, so it is kept here for the knot elements that follow.
    currentSplineName_ = getAttributeString(attributes, "name", kNoName);
    SplineManager::getInstance().addSpline(
        currentSplineName_, getAttributeInt(attributes, "knots", -1), getAttributeBool(attributes, "closed", false),
        getAttributeBool(attributes, "free", false), getAttributeBool(attributes, "deltaPos", false));
}

void XMLImporterScene::onKnot(std::string_view, const XMLAttributes& attributes)
{
    // The two handles are shifted like the knot itself, so they are treated as points and not as
    // directions: with an offset of (100, 0, 0), a handle at (1, 2, 3) is added at (101, 2, 3).
    const Vector3 offset = state_.sectionOffset;
    SplineManager::getInstance().addKnot(currentSplineName_,
                                         getAttributeVec3(attributes, "knotPos", Vector3()) + offset,
                                         getAttributeVec3(attributes, "invec", Vector3()) + offset,
                                         getAttributeVec3(attributes, "outvec", Vector3()) + offset);
}

void XMLImporterScene::onLod(std::string_view, const XMLAttributes& attributes)
{
    RenderObject* record = state_.currentRenderObject;
    if (!record)
        return;
    (void)getAttributeInt(attributes, "level", -1); // read, not used
    const float factor = getAttributeFloat(attributes, "lodFactor", 1.0f);
    // A "death" entry has no material or mesh and returns before the cache is asked for either. In
    // both cases the factor goes in squared: 3 becomes 9, and a missing one counts as 1.
    if (getAttributeBool(attributes, "death", false)) {
        record->addLod(nullptr, nullptr, factor * factor);
        return;
    }
    Material* material = state_.cache->getMaterial(getAttributeString(attributes, "material", kNoName));
    const std::string file = getAttributeString(attributes, "nameMesh", kNoName);
    state_.checkFile(LevelReaderState::kMeshesFolder + file);
    Mesh* mesh = state_.cache->getMesh(LevelReaderState::kMeshesFolder + file, state_.section);
    mesh->setName(file);
    record->addLod(material, mesh, factor * factor);
}

void XMLImporterScene::queuePhysics()
{
    const XMLAttributes& attributes = state_.attributes;
    const CollisionGroup group = getAttributeCollisionMask(attributes, "collisionGroup");
    if (group == CollisionGroups::kNone)
        return;
    const bool loadInScene = getAttributeBool(attributes, "loadInScene", false);
    Entity transform;
    transform.setMatrix(state_.placed(getAttributeMatrix(attributes, "mtx")));

    auto event = std::make_unique<MeshLoadPhysicsEvent>();
    event->owner = state_.currentObject;
    event->defaultOwner = getDefaultWorldObject();
    event->section = state_.section;
    event->scale = transform.scale;
    event->position = transform.position;
    event->rotation = transform.rotation;
    event->mass = getAttributeFloat(attributes, "mass", 0.0f);
    event->group = group;
    event->mask = getAttributeCollisionMask(attributes, "canCollideWith");
    event->friction = getAttributeFloat(attributes, "friction", 0.0f);
    event->response = getAttributeBool(attributes, "contactResponse", false);
    event->kinematic = getAttributeBool(attributes, "kinematic", false);
    // Both flags must hold, and their defaults differ: with neither attribute given the result is
    // false, while loadInScene alone set to true is enough to make it true.
    event->addNow = loadInScene && getAttributeBool(attributes, "physicsEnable", true);

    RenderObject* record = state_.currentRenderObject;
    PhysicsMeshes meshes;
    // The record's mesh counts only while the object still holds that very record; otherwise this
    // is null and the event runs at once below.
    meshes.object = record && state_.currentObject->getRenderInstance() == record ? record->getMesh() : nullptr;
    event->collisionSets = setsOf(shapes_, meshes.collision);
    event->slipperySets = setsOf(slipperyShapes_, meshes.slippery);

    Mesh* waitFor = meshes.object;
    auto call = std::make_unique<CallMeshLoadEvent>(state_.section, std::move(event), std::move(meshes),
                                                    &state_.cache->getPendingQueue());
    // With a mesh, the call is handed to it for its loaded event; without one there is nothing to
    // wait for, so it runs here and is destroyed on return.
    if (waitFor)
        waitFor->addEvent(Mesh::kEventLoaded, std::move(call));
    else
        call->execute();
}
