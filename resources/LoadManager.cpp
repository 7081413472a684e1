/*
 * Answers requests for shared resources from one map per kind and, on a miss, creates an empty
 * object, caches it and queues a task that will fill it. The task comes back through the finished
 * queue, where processFinishedTasks completes it, so callers may hold an object well before its
 * data arrive. Tasks keep raw pointers to the cached objects. That is why clear stops the loader
 * and empties both queues before it deletes anything, and why clearLevelObjects drops only the
 * meshes that have loaded.
 */
#include "resources/LoadManager.h"

#include "engine/util/ProcessService.h"

#include "engine/loading/FileBuffer.h"
#include "resources/TaskLoadCinematicAnimation.h"
#include "resources/TaskLoadFontTTF.h"
#include "resources/TaskLoadMesh.h"
#include "resources/TaskLoadShader.h"
#include "resources/TaskLoadTexture.h"
#include "engine/loading/ThreadsManager.h"
#include "resources/TaskLoadSound.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/device/Texture.h"
#include "resources/XMLImporterMaterials.h"
#include "render/device/FontTTF.h"
#include "scene/animation/CinematicAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

namespace {

constexpr const char* kDdsExtension = ".dds";

// Searches by pointer, since the maps are ordered by name only. A pointer that is not cached gets
// the first key in map order, so a returned name does not prove that the object is in the cache.
template <class Map, class T> std::string nameOf(const Map& cache, const T* object)
{
    for (const auto& [name, cached] : cache)
        if (cached.get() == object)
            return name;
    return cache.empty() ? std::string() : cache.begin()->first;
}

// Uses find rather than operator[], so a miss yields null and adds no empty entry. The map keeps
// ownership of what is returned.
template <class Map> auto* findIn(const Map& cache, const std::string& key)
{
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second.get();
}

} // namespace

LoadManager::LoadManager(TaskQueue& pending, TaskQueue& finished)
    : pending_(pending), finished_(finished), materialsReader_(std::make_unique<XMLImporterMaterials>(*this))
{
}

LoadManager::~LoadManager()
{
    // The teardown order is left to clear: the queues are only referenced here, so plain member
    // destruction would delete the maps while queued tasks still pointed into them.
    clear();
    materialsReader_.reset();
}

// Caches nothing and does not look for repeats: each call queues one task.
void LoadManager::loadSound(LoaderCounter* owner, const std::string& name, int playMode, int dimension,
                            float minDistance, float maxDistance, int kind)
{
    queue(std::make_unique<TaskLoadSound>(owner, name, playMode, dimension, minDistance, maxDistance, kind));
}

bool LoadManager::loadMaterials(LoaderCounter* scene, const std::string& path)
{
    // The reader holds the owner only for the length of this parse. Set back to null, it keeps no
    // pointer to a scene that may be gone later.
    materialsReader_->setOwner(scene);
    const bool ok = materialsReader_->parseFile(path);
    materialsReader_->setOwner(nullptr);
    return ok;
}

LoadManager& LoadManager::getInstance() { return ProcessService<LoadManager>::get(); }

// The loader thread (and with it the queues) is made before the process-wide
// cache, so that it outlives the cache.
LoadManager::LoadManager() : LoadManager((ThreadsManager::getInstance(), pendingTasks()), finishedTasks())
{
    // Set only in this constructor, so clear stops the process's loader thread for this cache but
    // leaves it running for a cache built over given queues.
    processWide_ = true;
}

// Cuts at the last dot only when that dot lies in the file name: "tex/a.png" gives "tex/a", but
// "dir.v2/wall" comes back whole, as its last dot (index 3) is before the slash (index 6). Files
// that differ only in extension share a key.
std::string LoadManager::textureKey(const std::string& path)
{
    const size_t name = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return path;
    return path.substr(0, dot);
}

void LoadManager::queue(std::unique_ptr<InterfaceTask> task) { pending_.push(std::move(task)); }

// A path asked for both ways gets two meshes and two load tasks, one per map. On a hit the owner
// passed in is not used: only the request that missed has a task counted against its owner.
Mesh* LoadManager::getMesh(const std::string& path, LoaderCounter* owner, bool collisionOnly)
{
    auto& cache = collisionOnly ? collisionMeshes_ : meshes_;
    if (Mesh* hit = findIn(cache, path))
        return hit;
    auto mesh = std::make_unique<Mesh>(path);
    // Taken before the move, because the task and the caller both need the address of the object
    // that the map is about to own.
    Mesh* result = mesh.get();
    cache.emplace(path, std::move(mesh));
    queue(std::make_unique<TaskLoadMesh>(owner, path, result, collisionOnly));
    return result;
}

// Both kinds share textures_ under the stem, so a hit must also pass the cast to T. Example:
// "a.png" is requested as a texture, then "a.tga" as a cube map. The key "a" holds a Texture, the
// cast gives null, and the cube map gets its own entry in otherKindTextures_.
template <class T> T* LoadManager::requestTexture(LoaderCounter* owner, const std::string& path, bool probeDds)
{
    const std::string key = textureKey(path);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        if (T* hit = dynamic_cast<T*>(it->second.get()))
            return hit;
        // The stem is cached as the other kind: a data error. This caller
        // gets an object of the kind it asked for, loaded on its own.
        auto other = otherKindTextures_.find(key);
        if (other != otherKindTextures_.end())
            if (T* hit = dynamic_cast<T*>(other->second.get()))
                return hit;
        debugLog("ERROR LoadManager -> %s is asked for both as a texture and as a cube map", path.c_str());
        auto object = std::make_unique<T>();
        T* result = object.get();
        // Replaces nothing: there are two kinds, so an entry under this key would be of kind T and
        // would have been returned above.
        otherKindTextures_[key] = std::move(object);
        queue(std::make_unique<TaskLoadTexture>(owner, path, result));
        return result;
    }
    auto object = std::make_unique<T>();
    T* result = object.get();
    textures_.emplace(key, std::move(object));
    std::string file = path;
    // The file read may differ from the one requested: for "a.png" the probe tries "a.dds" and
    // takes it if it exists. The key is the stem either way, so later requests hit whichever file
    // was chosen.
    if (probeDds) {
        std::string dds = key + kDdsExtension;
        if (fileExists(dds))
            file = std::move(dds);
    }
    queue(std::make_unique<TaskLoadTexture>(owner, file, result));
    return result;
}

Texture* LoadManager::getTexture(LoaderCounter* owner, const std::string& path)
{
    return requestTexture<Texture>(owner, path, true);
}

CubeMap* LoadManager::getCubeMap(LoaderCounter* owner, const std::string& path)
{
    return requestTexture<CubeMap>(owner, path, false);
}

Shader* LoadManager::getShader(LoaderCounter* owner, const std::string& name, const std::string& path)
{
    if (Shader* hit = findIn(shaders_, name))
        return hit;
    auto shader = std::make_unique<Shader>();
    Shader* result = shader.get();
    shaders_.emplace(name, std::move(shader));
    queue(std::make_unique<TaskLoadShader>(owner, path, result));
    return result;
}

FontTTF* LoadManager::getFont(LoaderCounter* owner, const std::string& path)
{
    if (FontTTF* hit = findIn(fonts_, path))
        return hit;
    auto font = std::make_unique<FontTTF>(path);
    FontTTF* result = font.get();
    fonts_.emplace(path, std::move(font));
    queue(std::make_unique<TaskLoadFontTTF>(owner, path, result));
    return result;
}

CinematicAnimation* LoadManager::getCinematicAnimation(LoaderCounter* owner, const std::string& path)
{
    if (CinematicAnimation* hit = findIn(cinematics_, path))
        return hit;
    // A missing owner is only traced; the track is still created and queued.
    if (!owner)
        debugLog("ERROR LoadManager::getCinematicAnimation -> %s requested without an owner", path.c_str());
    auto track = std::make_unique<CinematicAnimation>(path);
    CinematicAnimation* result = track.get();
    cinematics_.emplace(path, std::move(track));
    queue(std::make_unique<TaskLoadCinematicAnimation>(owner, path, result));
    return result;
}

// Looks in textures_ alone, so a stem cached as both kinds yields the object that was requested
// first, whichever kind that is.
InterfaceTexture* LoadManager::findTexture(const std::string& path) const
{
    return findIn(textures_, textureKey(path));
}

Shader* LoadManager::findShader(const std::string& name) const { return findIn(shaders_, name); }

Material* LoadManager::getMaterial(const std::string& name) const { return findIn(materials_, name); }

SkeletalAnimation* LoadManager::getSkeletalAnimation(const std::string& name) const { return findIn(skeletons_, name); }

std::string LoadManager::getShaderName(const Shader* shader) const { return nameOf(shaders_, shader); }

std::string LoadManager::getMaterialName(const Material* material) const { return nameOf(materials_, material); }

Material* LoadManager::addMaterial(const std::string& name, std::unique_ptr<Material> material)
{
    // A null material turns the call into a look-up, which keeps null entries out of the map that
    // getUnfinished and others read through.
    if (!material)
        return getMaterial(name);
    // When the name exists, try_emplace leaves its argument unmoved and the rejected material is
    // deleted with the parameter. Callers must go on with the returned pointer, not the one they
    // passed in.
    auto [it, added] = materials_.try_emplace(name, std::move(material));
    return it->second.get();
}

SkeletalAnimation* LoadManager::addSkeletalAnimation(const std::string& name,
                                                     std::unique_ptr<SkeletalAnimation> animation)
{
    // Same rules as addMaterial: null only looks up, and an existing name keeps its first
    // animation.
    if (!animation)
        return getSkeletalAnimation(name);
    auto [it, added] = skeletons_.try_emplace(name, std::move(animation));
    return it->second.get();
}

// Materials and skeletal animations are left out, since they are added already built and no task
// here loads them. A path unfinished in two maps is listed twice.
std::vector<std::string> LoadManager::getUnfinished() const
{
    std::vector<std::string> names;
    auto collect = [&](const auto& cache) {
        for (const auto& [key, object] : cache)
            if (!object->isLoaded())
                names.push_back(key);
    };
    collect(meshes_);
    collect(collisionMeshes_);
    collect(textures_);
    collect(otherKindTextures_);
    collect(shaders_);
    collect(cinematics_);
    collect(fonts_);
    return names;
}

void LoadManager::traceUnfinished()
{
    // The set remembers names alone and is not emptied by clear, so a name that is pending again
    // later is not traced a second time.
    for (const std::string& name : getUnfinished())
        if (tracedUnfinished_.insert(name).second)
            debugLog("LoadManager -> still waiting for %s", name.c_str());
}

// Ends early when the queue has no task to give. With five tasks waiting, successive calls
// complete 2, 2 and 1, and the next returns 0.
int LoadManager::processFinishedTasks()
{
    int completed = 0;
    while (completed < kTasksPerStep) {
        std::unique_ptr<InterfaceTask> task = finished_.pop();
        if (!task)
            break;
        if (task->hasFailed())
            platform::showMessage(task->getErrorText(), kErrorCaption);
        task->finish();
        ++completed;
    }
    // A step without arrivals leaves the time as it was, so its age shows how long nothing has
    // been completed.
    if (completed > 0)
        lastArrival_ = platform::timeGetTime();
    return completed;
}

void LoadManager::clear()
{
    // Nothing may run or finish against the caches once they are gone.
    if (ThreadsManager* loader = processWide_ ? ProcessService<ThreadsManager>::find() : nullptr)
        loader->deleteThreads();
    // Both queues must be emptied, as a task that has run but not finished still points at its
    // object.
    pending_.clear();
    finished_.clear();
    fonts_.clear();
    shaders_.clear();
    textures_.clear();
    otherKindTextures_.clear();
    meshes_.clear();
    materials_.clear();
    cinematics_.clear();
    skeletons_.clear();
    collisionMeshes_.clear();
}

void LoadManager::clearLevelObjects()
{
    // A mesh whose task has not finished is still written by the loader or
    // waited on by a task: it stays until it has loaded.
    for (auto it = collisionMeshes_.begin(); it != collisionMeshes_.end();) {
        if (it->second->isLoaded()) {
            // The erased iterator is no longer valid, so the loop goes on from the one erase
            // returns; the other branch advances by itself.
            it = collisionMeshes_.erase(it);
        } else {
            debugLog("ERROR LoadManager::clearLevelObjects -> %s is still loading", it->first.c_str());
            ++it;
        }
    }
}
