// The object factory: the start of an obj element of a level file. By its
// objType the element becomes an ambient-emitter record, a spawn point, an
// interest point, a light, a waypoint, a trigger or camera, a self-placing
// mill or handcuff, or a generic world object (class by the kind table)
// that stays the reader's current object for the element's physics.

#include "scene/import/XMLImporterScene.h"

#include "gameplay/ai/AIDefender.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/objects/Handcuff.h"
#include "gameplay/objects/Mill.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/triggers/InterestPoint.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/triggers/WayPointManager.h"
#include "particles/EmitterInfo.h"
#include "platform/core/Log.h"
#include "render/device/Mesh.h"
#include "render/device/Texture.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"
#include "resources/LoadManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"
#include "scene/import/CameraTriggerObjects.h"
#include "scene/import/ObjectKinds.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr const char* kNoName = "ERROR";
constexpr const char* kNoMesh = "no_mesh";
constexpr const char* kDefaultMesh = "Teapot01.mesh";
constexpr const char* kGirlName = "chica";
constexpr const char* kLightmapFolder = "data\\materials\\lightmaps\\";
constexpr const char* kNormalMapFolder = "data\\materials\\normals\\";
constexpr int kLightKeys = 8;

// The comparison is exact, so "hidden" in lower case, like any unknown text, gives the distance
// type.
int lodTypeOf(const std::string& lodType)
{
    if (lodType == "Essential")
        return kLodEssential;
    if (lodType == "Hidden")
        return kLodHidden;
    return kLodDistance;
}

// nameMesh up to its last ".mesh" (all of it without one): the animation set.
std::string stemOf(const std::string& nameMesh)
{
    // Searching from the back keeps earlier matches: "door.mesh.mesh" gives "door.mesh", and
    // "door.mesh" gives "door".
    const size_t cut = nameMesh.rfind(".mesh");
    return cut == std::string::npos ? nameMesh : nameMesh.substr(0, cut);
}

// What an animation set hands its instance and skinned mesh to: the object
// and its render record. The mesh is named after the set.
class AnimatedObjectTarget : public AnimationTarget {
public:
    // Object and cache are held by reference, so both must outlive the target; giveAnimatedMesh
    // keeps it on the stack for one import.
    AnimatedObjectTarget(WorldObject& object, LoadManager& cache, const std::string& stem)
        : object_(object), cache_(cache), stem_(stem)
    {
    }
    void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> instance) override
    {
        object_.setAnimationInstance(std::move(instance));
    }
    void setSkinnedMesh(const std::string& meshPath, LoaderCounter* section) override
    {
        Mesh* mesh = cache_.getMesh(meshPath, section);
        mesh->setName(stem_);
        // The record is reached through the object, so it must be attached before the import
        // starts. Without one the mesh is still fetched and named, but nothing draws it through
        // this object.
        if (RenderObject* record = object_.getRenderInstance())
            record->setMesh(mesh);
    }

private:
    WorldObject& object_;
    LoadManager& cache_;
    std::string stem_;
};

// Builds the key of a numbered attribute: "lightTime%d" with 3 gives "lightTime3". The buffer
// holds 31 characters and a longer key would be cut, so a new format must stay short and take
// exactly one int.
std::string numbered(const char* format, int i)
{
    char key[32];
    std::snprintf(key, sizeof key, format, i);
    return key;
}

} // namespace

void XMLImporterScene::onObj(std::string_view, const XMLAttributes& attributes)
{
    // Stored before anything is built, since the builders and the nested elements read this copy
    // and not the parameter.
    state_.attributes = attributes;
    // Cleared for each element, so that one which makes no object does not pass on the object of
    // the element before it.
    state_.currentObject = nullptr;
    const XMLAttributes& a = state_.attributes;
    const std::string name = getAttributeString(a, "name", kNoName);
    const Matrix read = getAttributeMatrix(a, "mtx");
    Vector3 scale{1, 1, 1}, translation;
    Quaternion rotation;
    matrixDecompose(read, scale, rotation, translation); // only the scale is used
    // The builders get a matrix already in world coordinates and must not add the offset again.
    // The name goes to them without the section prefix, which each adds where it needs it.
    const Matrix matrix = state_.placed(read);
    const std::string objType = getAttributeString(a, "objType", "island");

    if (objType == "emitter") {
        buildEmitterInfo();
    } else if (objType == "deathzone") {
        // nothing is built
    } else if (objType == "trigger") {
        buildTriggerObject(a, *this, name, matrix);
    } else if (objType == "camera") {
        buildCameraObject(name, matrix, *this, a, objType);
    } else if (objType == "playerSpawn") {
        // A spawn point is only a matrix and a name kept by the world; the object below is a
        // separate, optional extra.
        if (state_.world)
            state_.world->addSpawnPoint(matrix, state_.prefixed(name));
        // The mask must equal the player group; a mask that holds further groups builds no object.
        if (getAttributeCollisionMask(a, "collisionGroup") == CollisionGroups::kPlayer)
            buildGenericObject(name, matrix, scale, objType);
    } else if (objType == "interestPoint") {
        auto point = std::make_unique<InterestPoint>(matrix.translation());
        point->setEnable(getAttributeBool(a, "enabled", true));
        if (state_.world)
            state_.world->addInterestPoint(state_.prefixed(name), std::move(point));
    } else if (objType == "mill" || objType == "handcuff") {
        buildSelfPlacing(name, matrix, objType);
    } else if (objType == "Omnilight") {
        buildLight(name, matrix);
    } else if (objType == "waypoint") {
        // The waypoint is filed under its plain name, unlike spawn and interest points, so names
        // must differ between sections to be told apart.
        const Vector3 p = matrix.translation();
        WayPointManager::getInstance().addWaypoint(name, p.x, p.y, p.z);
    } else if (objType == "airCurrentPosition") {
        // The reference is turned into a pointer so that a reader without a world can skip the
        // call.
        PlayerController* girl = state_.world ? &state_.world->getPlayerControllerObject() : nullptr;
        if (girl)
            girl->setAirCurrentPosition(getAttributeVec3(a, "position", Vector3()) + state_.sectionOffset,
                                        getAttributeString(a, "type", kNoName));
    } else {
        // Everything not named above ends here, including an element without objType, which reads
        // as "island".
        buildGenericObject(name, matrix, scale, objType);
    }
}

void XMLImporterScene::buildEmitterInfo()
{
    const XMLAttributes& a = state_.attributes;
    EmitterInfo record;
    record.type = getAttributeString(a, "type", kNoName);
    record.numParticles = getAttributeInt(a, "numParticles", 1);
    record.radius = getAttributeFloat(a, "radius", 1.0f);
    // The position comes from its own attribute and not from the placed matrix, so the offset is
    // added here: offset x 100 and position x 5 give 105. The direction below is no place and
    // stays as read.
    record.position = getAttributeVec3(a, "position", Vector3()) + state_.sectionOffset;
    record.direction = getAttributeVec3(a, "direction", Vector3());
    record.scale = getAttributeFloat(a, "scale", 1.0f);
    record.emitter = getAttributeString(a, "emitter", kNoName);
    record.imageId = getAttributeInt(a, "imageId", -1);
    record.lastImageId = getAttributeInt(a, "lastImageId", -1);
    state_.section->addEmitterInfo(record);
}

void XMLImporterScene::buildLight(const std::string& name, const Matrix& matrix)
{
    const XMLAttributes& a = state_.attributes;
    const std::string kind = getAttributeString(a, "type", "luz5");
    const Vector3 position = matrix.translation();
    const Vector3 color = getAttributeVec3(a, "color", Vector3());
    const float intensity = getAttributeFloat(a, "intensity", 1.0f);
    const float radiusEnd = getAttributeFloat(a, "radiusEnd", 1.0f);
    const float radiusFull = getAttributeFloat(a, "radiusFull", 0.0f);
    std::unique_ptr<Light> light;
    // Only the text "none" gives a light without halo emitters; a missing type reads as "luz5" and
    // gets them.
    if (kind == "none") {
        light = std::make_unique<Light>(position, color, radiusFull, radiusEnd, intensity);
    } else {
        auto emitter = std::make_unique<LightEmitter>(position, color, radiusFull, radiusEnd, intensity);
        // Done before the move, while the pointer still has the emitter type that addHaloEmitters
        // needs.
        addHaloEmitters(*emitter, kind);
        light = std::move(emitter);
    }
    for (int i = 1; i <= kLightKeys; ++i) {
        const float time = getAttributeFloat(a, numbered("lightTime%d", i), 0.0f);
        // The first key without a positive time ends the list, so keys must be numbered without
        // gaps: with times for 1, 2 and 4, only the first two are added. Written as a negation,
        // the test also stops on a time that is not a number.
        if (!(time > 0.0f))
            break;
        light->addKey(getAttributeVec3(a, numbered("lightColor%d", i), Vector3()), time,
                      getAttributeFloat(a, numbered("lightIntensity%d", i), 1.0f));
    }
    state_.section->addLight(state_.prefixed(name), std::move(light));
}

// Builds a mill or handcuff apart from the generic path: no render record is made here and the
// object does not become the current one, so nested elements find no current object. The section
// owns it after addObject.
void XMLImporterScene::buildSelfPlacing(const std::string& name, const Matrix& matrix, const std::string& objType)
{
    const XMLAttributes& a = state_.attributes;
    std::unique_ptr<WorldObject> object;
    if (objType == "mill") {
        object = std::make_unique<Mill>(a, objType, state_.sectionName);
    } else {
        std::array<std::string, Handcuff::kPartCount> parts;
        // The attributes count from 1 and the array from 0, so "handcuffPartName1" fills parts[0];
        // a part not named holds "ERROR".
        for (int i = 0; i < Handcuff::kPartCount; ++i)
            parts[i] = getAttributeString(a, numbered("handcuffPartName%d", i + 1), kNoName);
        object = std::make_unique<Handcuff>(objType, parts);
    }
    object->number = state_.takeNumber();
    object->setName(state_.prefixed(name));
    object->setMatrix(matrix);
    state_.section->addObject(state_.prefixed(name), object.release(), true);
}

// Builds the object, then its render record, then its mesh, and hands the object over last. The
// plain pointers in the state let the nested elements go on working on both after ownership has
// moved.
void XMLImporterScene::buildGenericObject(const std::string& name, const Matrix& matrix, const Vector3& scale,
                                          const std::string& objType)
{
    const XMLAttributes& a = state_.attributes;
    const std::string prefixedName = state_.prefixed(name);
    const std::string nameMesh = getAttributeString(a, "nameMesh", kDefaultMesh);
    if (nameMesh == kDefaultMesh)
        debugLog("Level %s: %s has no nameMesh and draws %s\n", state_.sectionName.c_str(), prefixedName.c_str(),
                 kDefaultMesh);

    // Creation can already have effects outside the object: a part is entered in its owner's list
    // and a wisp adds its light to the section.
    std::unique_ptr<WorldObject> object = createKindObject(*this, objType, name, matrix);
    object->getEntity()->setScale(scale.x, scale.y, scale.z);
    object->number = state_.takeNumber();
    state_.currentObject = object.get();
    object->setName(prefixedName);
    object->setMatrix(matrix);
    object->setSoundName(getAttributeString(a, "sound", kNoName));

    auto record = std::make_unique<RenderObject>();
    // Stays valid when the record moves into the object below, since only the ownership changes
    // hands.
    state_.currentRenderObject = record.get();
    record->setVisibleMesh(getAttributeBool(a, "visibleMesh", true));
    // The girl and the enemies cast a shadow whatever the data say. The girl is known by her plain
    // name, without the section prefix.
    record->setCastShadow(getAttributeBool(a, "castShadow", false) || name == kGirlName || objType == "enemySpawn");
    record->setLodType(lodTypeOf(getAttributeString(a, "lodType", "Distance")));
    if (getAttributeBool(a, "glow", false)) {
        // Colour channels are written as 0 to 255 and stored as 0 to 1: a glowRed of 51 becomes
        // 0.2, and a missing channel becomes 1.
        record->setGlow(true);
        record->setGlowColor(getAttributeInt(a, "glowRed", 255) / 255.0f, getAttributeInt(a, "glowGreen", 255) / 255.0f,
                             getAttributeInt(a, "glowBlue", 255) / 255.0f,
                             getAttributeInt(a, "glowAlpha", 255) / 255.0f);
    }
    if (objType == "handcuffPart")
        record->setAlpha(1.0f);
    const std::string lightmap = getAttributeString(a, "lightmap", "none");
    // Both words mean no lightmap. The normal map below knows only "none" and would take "never"
    // as a file name.
    if (lightmap != "none" && lightmap != "never") {
        // The check only reports; its result is not used and the texture is requested in either
        // case.
        state_.checkTexture(kLightmapFolder + lightmap);
        record->setLightmap(state_.cache->getTexture(state_.section, kLightmapFolder + lightmap));
    }
    const std::string normalMap = getAttributeString(a, "normalMap", "none");
    if (normalMap != "none") {
        state_.checkTexture(kNormalMapFolder + normalMap);
        record->setNormalMap(state_.cache->getTexture(state_.section, kNormalMapFolder + normalMap));
    }

    object->setStatic(getAttributeBool(a, "staticObject", true));
    const bool animated = getAttributeBool(a, "animation", false);
    if (nameMesh != kNoMesh) {
        // Attached before the mesh is given, because both ways of giving it reach the record
        // through the object.
        object->setRenderInstance(std::move(record));
        if (animated)
            giveAnimatedMesh(*object, nameMesh);
        else
            giveMesh(*object, nameMesh);
    } else {
        // The record is destroyed here, so the pointer to it must go as well; applyMaterial then
        // does nothing for this element's materials.
        record.reset();
        state_.currentRenderObject = nullptr;
    }
    object->setEnable(getAttributeBool(a, "enabled", true));
    // Only an explicit false is passed on; otherwise the object keeps the state it was built with.
    if (!getAttributeBool(a, "physicsEnable", true))
        object->setPhysicsEnable(false);
    // The world gets a plain pointer before it is settled who owns the object; dropCurrent takes
    // it back if the object is refused.
    if (name == kGirlName && state_.world)
        state_.world->setPlayer(object.get());
    registerObject(std::move(object), name, prefixedName, objType);
}

// Needs an object that already has its render record, which is used without a test.
void XMLImporterScene::giveMesh(WorldObject& object, const std::string& nameMesh)
{
    state_.checkFile(LevelReaderState::kMeshesFolder + nameMesh);
    Mesh* mesh = state_.cache->getMesh(LevelReaderState::kMeshesFolder + nameMesh, state_.section);
    mesh->setName(nameMesh);
    object.getRenderInstance()->setMesh(mesh);
}

// Chooses the one owner of the finished object: the bot manager, the world, the section or the
// prototype manager. On the paths where nobody takes it, dropCurrent clears the pointers that
// still lead to it.
void XMLImporterScene::registerObject(std::unique_ptr<WorldObject> object, const std::string& name,
                                      const std::string& prefixedName, const std::string& objType)
{
    if (objType == "enemySpawn") {
        // Taken before the move: the name is read through this pointer because the moved argument
        // may already be empty by then. The spawn takes the ownership, while the prototype entry
        // gets only the plain pointer.
        WorldObject* prototype = object.get();
        AIManager* bots = AIManager::getInstance();
        bots->addBotSpawn(prototype->getName(), std::move(object), AIDefender::kPrototypeName, 0, state_.sectionName);
        bots->addBotPrototype(AIDefender::kPrototypeName, prototype, std::make_unique<AIDefender>());
        return;
    }
    if (objType == "playerSpawn") {
        // In no section list; the world keeps it.
        if (state_.world)
            state_.world->adoptObject(std::move(object));
        else
            dropCurrent(std::move(object));
        return;
    }
    // An object not loaded in the scene becomes a prototype under its plain name, so the same name
    // in two sections can meet there.
    if (getAttributeBool(state_.attributes, "loadInScene", true)) {
        state_.section->addObject(prefixedName, object.release(), false);
        return;
    }
    // The manager hands back an object it does not keep; a null result means that it now owns it.
    std::unique_ptr<WorldObject> refused = PrototypeManager::getInstance()->addPrototype(name, std::move(object));
    if (refused) {
        debugLog("Level %s: a prototype %s is already kept; this one is dropped\n", state_.sectionName.c_str(),
                 name.c_str());
        dropCurrent(std::move(refused));
    }
}

void XMLImporterScene::dropCurrent(std::unique_ptr<WorldObject> object)
{
    // Nothing read later may reach the object: not its material and lod
    // elements, its physics or an owner that lists it as a part.
    for (auto& [owner, parts] : partsByOwner_)
        parts.erase(std::remove(parts.begin(), parts.end(), object.get()), parts.end());
    // buildGenericObject may have made this object the player before it was refused.
    if (state_.world && state_.world->getPlayer() == object.get())
        state_.world->setPlayer(nullptr);
    // The object itself is destroyed when the parameter goes out of scope, after the pointers
    // handled here no longer lead to it.
    state_.currentObject = nullptr;
    state_.currentRenderObject = nullptr;
}

void XMLImporterScene::giveAnimatedMesh(WorldObject& object, const std::string& nameMesh)
{
    const std::string stem = stemOf(nameMesh);
    // Tested before the name is made part of a path. On refusal the object keeps its record but
    // gets no mesh or animation from here.
    if (!isSafeAnimationName(stem)) {
        debugLog("Level %s: %s names no animation set a file can hold\n", state_.sectionName.c_str(), nameMesh.c_str());
        return;
    }
    // Declared before the importer that points to it, so it is destroyed after it.
    AnimatedObjectTarget target(object, *state_.cache, stem);
    XMLImporterAnimations importer(*state_.cache);
    importer.targetObject = &target;
    importer.targetSection = state_.section;
    // A set already in the cache only makes a new instance; otherwise its file is read. Both ways
    // use the same importer, so the object and section to fill must be set before this point.
    if (SkeletalAnimation* type = state_.cache->getSkeletalAnimation(stem)) {
        type->createInstance(importer);
    } else {
        const std::string file = importer.setFile(stem);
        state_.checkFile(file);
        importer.parseFile(file);
    }
}
