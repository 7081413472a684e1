#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed. It owns one
// render node per map section and queues the render records of the world's
// dynamic objects.
// It keeps the named screen effects (owned), the active ones in activation
// order and the clock their timing reads; its update ends the timed effects
// whose time is up.
// Still to come: this holds only what the game shell, the world and the
// scripts call; the dynamic records wait in a plain list until the render
// queues arrive, and the active effects are not drawn yet.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

class ContextRender;
class Effect;
class InterfaceRenderSection;
class NodeSceneRender;
class RenderObject;

class InterfaceRender {
public:
    virtual ~InterfaceRender() = default;
    // Keeps the device context (not owned).
    virtual void init(ContextRender* context) { context_ = context; }
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    ContextRender* getContext() const { return context_; }

private:
    ContextRender* context_ = nullptr;
};

class Render : public InterfaceRender {
public:
    Render();
    ~Render() override;

    // The clock advances by dt; every active effect of a non-negative
    // duration whose end lies strictly behind the clock gets its onEnd and
    // leaves the active list (after the walk, in order).
    void update(float dt) override;
    void render() override { }
    // Makes the render node of a section, keeps it and returns it.
    virtual NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) = 0;
    // Queues / unqueues the record of a dynamic object (one outside every
    // section's lists); the renderer never owns the record.
    virtual void addRenderObject(RenderObject* record) = 0;
    virtual void removeRenderObject(RenderObject* record) = 0;
    // Drawing quality: the squared distance within which objects are drawn
    // at full detail. Nothing here; the game's renderer keeps it.
    virtual void setHighQuality(bool on, float squaredDistance)
    {
        (void)on;
        (void)squaredDistance;
    }

    // ---- screen effects ----
    // Registers the effect under the name; a name already registered keeps
    // its first effect (false, and the new one is deleted).
    bool addEffect(const std::string& name, std::unique_ptr<Effect> effect);
    Effect* getEffect(const std::string& name) const; // null when not registered
    // Appends it to the active list with its start at the clock; an effect
    // already active keeps its start (false).
    bool activateEffect(Effect* effect);
    // Out of the active list at once, without onEnd.
    void deactivateEffect(Effect* effect);
    void deactivateEffectById(int id); // the first active one with that id
    bool isEffectActive(const Effect* effect) const;
    const std::vector<Effect*>& getActiveEffects() const { return activeEffects_; }
    float getClock() const { return clock_; } // seconds since the renderer was made

private:
    float clock_ = 0.0f;
    std::map<std::string, std::unique_ptr<Effect>> effects_;
    std::vector<Effect*> activeEffects_; // in activation order; owned by effects_
    std::vector<Effect*> ended_;         // reused by update
};

class RenderNimbrel : public Render {
public:
    RenderNimbrel();
    ~RenderNimbrel() override;

    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override;
    void addRenderObject(RenderObject* record) override;
    void removeRenderObject(RenderObject* record) override;

    // On: the near/far split at kHighQualitySplit and the full-detail
    // squared distance given; off: kNormalSplit and 0.
    void setHighQuality(bool on, float squaredDistance) override;
    float getSplitDistance() const { return splitDistance_; }
    float getFullDetailDistance() const { return fullDetailDistance_; }

    const std::vector<std::unique_ptr<NodeSceneRender>>& getNodes() const { return nodes_; }
    const std::vector<RenderObject*>& getDynamicRecords() const { return dynamicRecords_; }

    static constexpr float kNormalSplit = 350.0f;       // world units
    static constexpr float kHighQualitySplit = 1000.0f; // world units

private:
    float splitDistance_ = kNormalSplit;
    float fullDetailDistance_ = 0.0f; // squared world units
    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
    std::vector<RenderObject*> dynamicRecords_;
};
