#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed. It owns one
// render node per map section and queues the render records of the world's
// dynamic objects.
// Still to come: this holds only what the game shell and the world call;
// the dynamic records wait in a plain list until the render queues arrive.
// Main thread only.

#include <memory>
#include <vector>

class InterfaceRenderSection;
class NodeSceneRender;
class RenderObject;

class InterfaceRender {
public:
    virtual ~InterfaceRender() = default;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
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
    // On: far draw distance and full detail within the squared distance
    // (cinematic views); off: the normal distances. Nothing here.
    virtual void setHighQuality(bool on, float squaredDistance)
    {
        (void)on;
        (void)squaredDistance;
    }
};

class RenderNimbrel : public Render {
public:
    RenderNimbrel();
    ~RenderNimbrel() override;

    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override;
    void addRenderObject(RenderObject* record) override;
    void removeRenderObject(RenderObject* record) override;

    const std::vector<std::unique_ptr<NodeSceneRender>>& getNodes() const { return nodes_; }
    const std::vector<RenderObject*>& getDynamicRecords() const { return dynamicRecords_; }

private:
    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
    std::vector<RenderObject*> dynamicRecords_;
};
