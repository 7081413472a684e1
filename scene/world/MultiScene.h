#pragma once
// The world: the ordered map sections read from the map file, the dynamic
// objects that belong to no section (projectiles, the girl's air current),
// and the renderer that draws it all. It routes world-wide requests to the
// right section: objects added through the world go to the section that
// contains them, look-ups ask the sections in map order, removals are
// queued in the sections. The game's world is MultiSceneNimbrel, which
// implements the abstract half. One world is current at a time (the shell's
// current-world pointer); it owns its sections. Main thread only.

#include "engine/loading/LoaderCounter.h"
#include "gameplay/objects/DynamicObjectWorld.h"
#include "platform/math/Math3D.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class InterfaceController;
class InterfaceWorldObject;
class Light;
class Render;
class Scene;
class WorldObject;

class MultiScene : public LoaderCounter, public DynamicObjectWorld {
public:
    // `renderer` is not owned; it may be null (tests, tools).
    explicit MultiScene(Render* renderer);
    // Deletes the sections in map order; the dynamic objects are not ours.
    // The projectile registry stops flying in this world.
    ~MultiScene() override;
    MultiScene(const MultiScene&) = delete;
    MultiScene& operator=(const MultiScene&) = delete;

    // ---- the world's slots ----
    virtual void init() { }
    // The section that contains the object's position takes it as a bot of
    // the group; false (the caller keeps it) when no section contains it.
    virtual bool addIslandObject(const std::string& name, WorldObject* object, int group);
    // Removes and deletes the bot from the section that holds it, looking
    // first in the one that contains its position; false when none does.
    virtual bool removeIslandObject(WorldObject* object);
    virtual WorldObject* getObjectById(int id) const;
    // The first section, in map order, that finds the name.
    virtual InterfaceWorldObject* findObject(const std::string& name) const;
    virtual void activateObject(const std::string& name) { (void)name; }
    // The section that contains the object's position registers it (and
    // owns it from then on); false, and the caller keeps it, when none does.
    virtual bool addObject(const std::string& name, WorldObject* object, bool atFront);
    // Queued in every section that holds the object; true.
    virtual bool queueObjectRemoval(WorldObject* object, bool deleteObject);
    // Queued in the first section, in map order, that has the name.
    virtual bool queueRemoval(const std::string& name, bool deleteObject);
    // One render node for every section that holds a named object and is
    // not marked noContains.
    virtual void createRenderNodes();
    // Hands one frame to the renderer.
    virtual void render();

    // ---- the game world's half ----
    virtual WorldObject* getPlayer() const = 0;
    virtual InterfaceController* getPlayerController() const = 0;
    virtual void setCheckpoint(const std::string& name, bool force) = 0;
    // The current spawn transform, or null.
    virtual const Matrix* getCheckpoint() const = 0;
    virtual void update(float dt, bool menuMode) = 0;
    virtual void loadCinematics() = 0;
    virtual void unload() = 0;
    virtual void reset() = 0;
    virtual void clearCheckpointName() = 0;
    virtual Scene* getSceneAt(const Vector3& point) const = 0;
    virtual void getPlayerScenes(std::vector<Scene*>& out) const = 0;
    virtual void addInterestPoint(const std::string& name, std::unique_ptr<InterfaceWorldObject> point) = 0;
    virtual void showNextInterestPoint(int count) = 0;
    virtual void hideInterestPoint(const std::string& name) = 0;

    // ---- sections ----
    // Appends the section; its index is its position in the list.
    void addScene(std::unique_ptr<Scene> section);
    // The first section, in map order, that strictly contains the point.
    Scene* getSceneByPosition(const Vector3& point) const;
    Scene* getSceneByName(const std::string& name) const;
    // The neighbours in map order; null at either end and for a section
    // that is not in the list.
    Scene* getPreviousScene(const Scene* section) const;
    Scene* getNextScene(const Scene* section) const;
    const std::vector<std::unique_ptr<Scene>>& getScenes() const { return scenes_; }
    // The first light of the name over the sections in map order.
    Light* findLight(const std::string& name) const;

    // ---- dynamic objects ----
    // Registers the object under the name (a taken name keeps its object)
    // and, either way, queues its render record with the renderer.
    void addDynamicObject(WorldObject* object, const std::string& name) override;
    // Takes the registered object's record out of the renderer and forgets
    // the name; the object is not deleted.
    void removeDynamicObject(const std::string& name) override;
    WorldObject* findDynamicObject(const std::string& name) const;

    Render* getRenderer() const { return renderer_; }
    // Set once by the game world's finish of loading.
    bool isFinishedLoading() const { return loaded_; }

protected:
    Render* renderer_;
    std::vector<std::unique_ptr<Scene>> scenes_;         // map order
    std::map<std::string, WorldObject*> dynamicObjects_; // not owned
    bool loaded_ = false;
};
