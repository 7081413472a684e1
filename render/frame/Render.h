#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed. It owns one
// render node per map section and queues the render records of the world's
// dynamic objects.
// Still to come: this holds only what the game shell and the world call;
// the dynamic records wait in a plain list until the render queues arrive,
// and the uploads are taken as done at the first frame after the world asks
// to be told. Main thread only.

#include "platform/math/Math3D.h"
#include "render/frame/EdgeRenderList.h"
#include "render/frame/SceneRenderQueue.h"

#include <memory>
#include <vector>

class Camera;
class ContextRender;
class InterfaceRenderSection;
class NodeSceneRender;
class RenderObject;
class WorldObject;

class InterfaceRender {
public:
    virtual ~InterfaceRender() = default;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    // The camera the frame is drawn from (the camera manager's; not owned).
    virtual void setCamera(Camera* camera) { camera_ = camera; }
    Camera* getCamera() const { return camera_; }

protected:
    Camera* camera_ = nullptr;
};

class Render : public InterfaceRender {
public:
    void update(float dt) override { (void)dt; }
    void render() override { }
    // Makes the render node of a section, keeps it and returns it.
    virtual NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) = 0;
    // Queues / unqueues the record of a dynamic object (one outside every
    // section's lists); the renderer never owns the record.
    virtual void addRenderObject(RenderObject* record) = 0;
    virtual void removeRenderObject(RenderObject* record) = 0;
};

class RenderNimbrel : public Render {
public:
    RenderNimbrel();
    ~RenderNimbrel() override;

    // Sets the noticed flag once the uploads are done.
    void render() override;
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override;
    void addRenderObject(RenderObject* record) override;
    // Out of the dynamic records, the girl's and the golem's queues and the
    // edge list.
    void removeRenderObject(RenderObject* record) override;

    // The flag to set to true when the uploads are complete; the renderer
    // forgets it then. Null forgets a flag not yet set (its owner goes).
    void setUploadDoneNotice(bool* uploadsDone) { uploadDoneNotice_ = uploadsDone; }
    bool* getUploadDoneNotice() const { return uploadDoneNotice_; }

    // The girl and the golem, whose positions the frame reads (not owned).
    void setPlayer(WorldObject* player) { player_ = player; }
    WorldObject* getPlayer() const { return player_; }
    void setGolem(WorldObject* golem) { golem_ = golem; }
    void clearGolem() { golem_ = nullptr; }
    WorldObject* getGolem() const { return golem_; }
    SceneRenderQueue& getPlayerQueue() { return playerQueue_; }
    SceneRenderQueue& getGolemQueue() { return golemQueue_; }
    EdgeRenderList& getEdgeList() { return edgeList_; }

    // Directions the sun's and the moon's light travel (unit vectors, world space).
    void setSunDirection(const Vector3& direction) { sunDirection_ = direction; }
    void setMoonDirection(const Vector3& direction) { moonDirection_ = direction; }
    const Vector3& getSunDirection() const { return sunDirection_; }
    const Vector3& getMoonDirection() const { return moonDirection_; }

    // Switches the full-screen colour and picture fades off (a new game).
    void removeFadeEffects() { }
    // The rendering context the renderer draws with (none before its init).
    ContextRender* getContext() const { return context_; }

    const std::vector<std::unique_ptr<NodeSceneRender>>& getNodes() const { return nodes_; }
    const std::vector<RenderObject*>& getDynamicRecords() const { return dynamicRecords_; }

private:
    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
    std::vector<RenderObject*> dynamicRecords_;
    SceneRenderQueue playerQueue_;
    SceneRenderQueue golemQueue_;
    EdgeRenderList edgeList_;
    WorldObject* player_ = nullptr;
    WorldObject* golem_ = nullptr;
    bool* uploadDoneNotice_ = nullptr; // the world's flag, not owned
    ContextRender* context_ = nullptr;
    Vector3 sunDirection_;
    Vector3 moonDirection_;
};
