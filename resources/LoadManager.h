#pragma once
// The resource cache: the one place where shared file-backed resources are
// requested. One cache per kind, keyed by byte string (case-sensitive). A
// request that misses creates the resource empty, caches it, queues its load
// task and returns it at once (never null); later requests get the same
// object while its data are still on the way. Everything cached is owned here
// until `clear`, except the collision meshes, which `clearLevelObjects` drops
// when the world has finished loading. Also completes finished load tasks,
// two per game step at most. Main thread only; the loader thread never
// touches the caches.

#include "engine/loading/TaskQueue.h"
#include "scene/animation/AnimationTarget.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CinematicAnimation;
class CubeMap;
class FontTTF;
class InterfaceTexture;
class LoaderCounter;
class Material;
class Mesh;
class Shader;
class SkeletalAnimation;
class Texture;
class XMLImporterMaterials;

class LoadManager : public SkeletonCache {
public:
    // Finished tasks completed per game step.
    static constexpr int kTasksPerStep = 2;
    static constexpr const char* kErrorCaption = "Error loading";

    // The process-wide cache over the process-wide queues (`getInstance`).
    LoadManager();
    // A cache over the given queues (tests).
    LoadManager(TaskQueue& pending, TaskQueue& finished);
    ~LoadManager() override;
    LoadManager(const LoadManager&) = delete;
    LoadManager& operator=(const LoadManager&) = delete;

    // The process-wide cache over the process-wide queues.
    static LoadManager& getInstance();

    // ---- requests that load on a miss -----------------------------------
    // Render meshes and collision-only meshes are separate caches.
    Mesh* getMesh(const std::string& path, LoaderCounter* owner, bool collisionOnly = false);
    // Keyed by the path without extension; reads "<stem>.dds" instead when
    // that file opens.
    Texture* getTexture(LoaderCounter* owner, const std::string& path);
    // Same cache as the textures; always reads the path itself.
    CubeMap* getCubeMap(LoaderCounter* owner, const std::string& path);
    // Keyed by name; the path of a later request for the name is ignored.
    Shader* getShader(LoaderCounter* owner, const std::string& name, const std::string& path);
    FontTTF* getFont(LoaderCounter* owner, const std::string& path);
    // The world waits for its tracks: an owner is expected.
    CinematicAnimation* getCinematicAnimation(LoaderCounter* owner, const std::string& path);

    // ---- look-ups that never load -----------------------------------------
    InterfaceTexture* findTexture(const std::string& path) const;
    Shader* findShader(const std::string& name) const;
    Material* getMaterial(const std::string& name) const;
    SkeletalAnimation* getSkeletalAnimation(const std::string& name) const override;
    // The key the object is cached under; for one not cached, the first key;
    // empty for an empty cache.
    std::string getShaderName(const Shader* shader) const;
    std::string getMaterialName(const Material* material) const;

    // ---- objects built elsewhere ------------------------------------------
    // The first entry of a name wins: a later one is deleted. Returns the
    // cached object.
    Material* addMaterial(const std::string& name, std::unique_ptr<Material> material);
    SkeletalAnimation* addSkeletalAnimation(const std::string& name,
                                            std::unique_ptr<SkeletalAnimation> animation) override;

    // Queues the loading of one sound of the sound list (the sound manager
    // keeps the sounds, not this cache).
    void loadSound(LoaderCounter* owner, const std::string& name, int playMode, int dimension, float minDistance,
                   float maxDistance, int kind);

    // Reads a material file into the material cache; its textures are
    // counted against the scene. The parser's result.
    bool loadMaterials(LoaderCounter* scene, const std::string& path);

    // ---- per step and shutdown --------------------------------------------
    // Completes at most two finished tasks: a failed one first shows its error
    // text (caption "Error loading"), then each finishes and is deleted.
    // Returns the number completed.
    int processFinishedTasks();
    // Deletes every cached object. The loader must not run any more: queued
    // tasks are deleted first (they point into the caches).
    void clear();
    // Deletes the collision meshes (when the world has finished loading); one
    // still loading stays until a later call.
    void clearLevelObjects();

    // The cache keys of the loadable resources whose load has not finished
    // yet (what a loading screen still waits for), kind by kind.
    std::vector<std::string> getUnfinished() const;
    // Writes each of them to the trace, every name once per run.
    void traceUnfinished();
    // The millisecond clock when the last load task was completed (a file
    // arrived); 0 before the first.
    uint32_t getLastArrivalTime() const { return lastArrival_; }

    // The key of a texture path: the path without the extension of its file
    // name.
    static std::string textureKey(const std::string& path);

    size_t getMeshCount(bool collisionOnly) const { return (collisionOnly ? collisionMeshes_ : meshes_).size(); }
    size_t getTextureCount() const { return textures_.size(); }
    TaskQueue& getPendingQueue() { return pending_; }
    TaskQueue& getFinishedQueue() { return finished_; }

private:
    template <class T> T* requestTexture(LoaderCounter* owner, const std::string& path, bool probeDds);
    void queue(std::unique_ptr<InterfaceTask> task);

    TaskQueue& pending_;
    TaskQueue& finished_;
    std::map<std::string, std::unique_ptr<Mesh>> meshes_;
    std::map<std::string, std::unique_ptr<Mesh>> collisionMeshes_;
    std::map<std::string, std::unique_ptr<InterfaceTexture>> textures_;
    // A stem asked for as the other kind than it is cached as gets an object
    // of its own here, so nobody is handed a cube map for a texture.
    std::map<std::string, std::unique_ptr<InterfaceTexture>> otherKindTextures_;
    std::map<std::string, std::unique_ptr<Material>> materials_;
    std::map<std::string, std::unique_ptr<SkeletalAnimation>> skeletons_;
    std::map<std::string, std::unique_ptr<Shader>> shaders_;
    std::map<std::string, std::unique_ptr<CinematicAnimation>> cinematics_;
    std::map<std::string, std::unique_ptr<FontTTF>> fonts_;
    std::unique_ptr<XMLImporterMaterials> materialsReader_;
    std::set<std::string> tracedUnfinished_;
    bool processWide_ = false;
    uint32_t lastArrival_ = 0;
};
