#pragma once
// One map section of the world (an island, the tower, a stretch of sky): the
// registries of what lives in it (world objects, lights, low-detail objects,
// ambient emitter groups), its bounds in world space, the per-step update of
// its objects and lights, the removals asked for during a step, and the
// switches of its objects' physics and of its ambient life. A load counter:
// what is loaded on its behalf counts against it. Owned by the world
// (MultiScene); the game's sections are SceneNimbrel. Main thread only.

#include "engine/loading/LoaderCounter.h"
#include "engine/util/MathHelpers.h"
#include "render/frame/InterfaceRenderSection.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class InterfaceParticleEmitter;
class InterfaceWorldObject;
class Light;
class NodeSceneRender;
class PhysicObject;
class RenderObject;
class WorldObject;

class Scene : public LoaderCounter, public InterfaceRenderSection {
public:
    static constexpr float kBoundLimit = 3.4028235e38f; // the bounds start at +- this

    Scene(std::string name, bool noContains);
    // Deletes the listed objects, the lights and the low-detail objects;
    // never the emitters (the particle registry owns them).
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- the section's slots ----
    // Initialises the updated, then the static objects, the node's sphere,
    // then the lights.
    virtual void initAfterLoad();
    // Registers the object under the name (a later object of the name takes
    // the name over; the earlier one stays listed). The first registration
    // lists the object (static or updated by its staticObject flag; at the
    // front or at the end) and hands it to the section, which then owns it.
    // Its render record goes to the section's render node.
    virtual void addObject(const std::string& name, WorldObject* object, bool atFront);
    // The queued removals, then the updated objects in list order, then the
    // lights in name order. dt in seconds.
    virtual void update(float dt);
    virtual void setEmittersActive(bool on) { emittersActive_ = on; }
    virtual bool areEmittersActive() const { return emittersActive_; }
    // The named objects first, then the lights, then the low-detail objects.
    virtual InterfaceWorldObject* findObject(const std::string& name) const;
    // Bots of the section, by group number; the section owns them.
    virtual void addIslandObject(const std::string& name, WorldObject* object, int group) = 0;
    // Removes and deletes a bot of the section; false when it holds no such bot.
    virtual bool removeIslandObject(WorldObject* object) = 0;
    // Every named object back to its level-start state, in name order (an
    // object under two names once).
    virtual void resetObjects();
    // setEnable on every updated object whose entity type is `type`.
    virtual void enableObjectsOfType(int type, bool enable);
    // Switches the named objects' physics when the flag changes.
    virtual void setActive(bool active);
    // Keeps a body made from a slippery collision set of the section.
    virtual void addPhysicObject(std::unique_ptr<PhysicObject> body) = 0;

    // ---- registration ----
    // A taken name keeps its first light; the refused one is deleted.
    void addLight(const std::string& name, std::unique_ptr<Light> light);
    // A taken name keeps its first object; the refused one is deleted.
    void addLowDetailObject(const std::string& name, std::unique_ptr<WorldObject> object);
    // Appends to the group, made on first use; the section does not own it.
    void addEmitter(const std::string& group, InterfaceParticleEmitter* emitter);

    // ---- lookups ----
    Light* findLight(const std::string& name) const;
    // The first named object, in name order, whose section-local number is `id`.
    WorldObject* getObjectById(int id) const;
    // True when the object is registered under a name or listed here.
    bool holdsObject(const WorldObject* object) const;
    const std::string& getName() const { return name_; }
    const std::map<std::string, WorldObject*>& getObjects() const { return objects_; }
    const std::map<std::string, std::unique_ptr<Light>>& getLights() const override { return lights_; }
    void appendRenderLights(std::vector<RenderLight*>& out) const override;
    const std::map<std::string, std::unique_ptr<WorldObject>>& getLowDetailObjects() const { return lowDetail_; }
    const std::list<std::unique_ptr<WorldObject>>& getUpdatedObjects() const { return updated_; }
    const std::list<std::unique_ptr<WorldObject>>& getStaticObjects() const { return statics_; }
    const std::map<std::string, std::vector<InterfaceParticleEmitter*>>& getEmitterGroups() const
    {
        return emitterGroups_;
    }
    const Vector3& getBoundsMin() const override { return bounds_.min; }
    const Vector3& getBoundsMax() const override { return bounds_.max; }
    // False for a section marked noContains: it contains no point.
    bool isContainer() const { return !noContains_; }
    // Strictly inside the bounds on every axis.
    bool contains(const Vector3& point) const;
    bool isActive() const { return active_; }
    bool isAwake() const { return awake_; }
    void setAwake(bool awake) { awake_ = awake; }
    int getIndex() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // ---- removal ----
    // Drops every name of the object (and its record from the node), then
    // takes it out of its list, deleting it with `deleteObject`. An object
    // the section does not hold is left alone. During the section's walk of
    // its objects the removal waits for the end of the walk.
    void removeObject(WorldObject* object, bool deleteObject);
    // Queued until the start of the next update; false when no object has the name.
    bool queueRemoval(const std::string& name, bool deleteObject);
    bool queueObjectRemoval(WorldObject* object, bool deleteObject);

    // ---- activity ----
    void startEmitterGroup(const std::string& group);
    void stopEmitterGroup(const std::string& group);
    void startLightEmitters();
    void stopLightEmitters();

    // ---- bounds ----
    // From the named objects' boxes (only their two corners, transformed by
    // each object's world matrix); a noContains section gets bounds that
    // contain nothing.
    virtual void computeBounds();

    // ---- the render node (each does nothing without one) ----
    void setRenderNode(NodeSceneRender* node) { renderNode_ = node; }
    NodeSceneRender* getRenderNode() const { return renderNode_; }
    void addToRenderNode(RenderObject* record);
    void setInLowQuality(bool on);
    void enableRenderMode(uint32_t mask);
    void disableRenderMode(uint32_t mask);

    // ---- InterfaceRenderSection ----
    std::vector<RenderObject*> getRenderRecords() const override;
    std::vector<RenderObject*> getLowDetailRenderRecords() const override;

protected:
    struct PendingRemoval {
        WorldObject* object;
        bool deleteObject;
    };
    void removeNow(WorldObject* object, bool deleteObject);
    // Runs the removals in order; a later entry for an object already taken
    // out does nothing (its pointer may no longer name a live object).
    void runRemovals(std::vector<PendingRemoval>& removals);

    int index_ = 0;
    NodeSceneRender* renderNode_ = nullptr; // owned by the renderer
    Box bounds_;                            // world space
    std::map<std::string, std::unique_ptr<WorldObject>> lowDetail_;
    std::map<std::string, WorldObject*> objects_;     // names of the listed objects
    std::list<std::unique_ptr<WorldObject>> updated_; // updated every step, owned
    std::list<std::unique_ptr<WorldObject>> statics_; // never updated, owned
    std::vector<PendingRemoval> pendingRemovals_;     // run at the start of the next update
    std::vector<PendingRemoval> walkRemovals_;        // asked for during the walk of the objects
    std::map<std::string, std::unique_ptr<Light>> lights_;
    std::map<std::string, std::vector<InterfaceParticleEmitter*>> emitterGroups_; // not owned
    std::string name_;
    bool emittersActive_ = false;
    bool active_ = true;
    bool noContains_;
    bool awake_ = false;
    bool walking_ = false;
};
