#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed. It owns one
// render node per map section and queues the render records of the world's
// dynamic objects.
// It keeps the registry of named screen effects with the list of active
// ones and the clock their timing reads (its update ends the timed effects
// whose time is up), and the menu pages by id with the page shown on top of
// the frame.
// Still to come: this holds only what the game shell, the world, the menus
// and the scripts call; the dynamic records wait in a plain list until the
// render queues arrive, and the active effects are not drawn yet.
// Main thread only.

#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ContextRender;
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
    // leaves the active list.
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
    // Registers the effect under the name (true); a name already taken
    // keeps its first effect and the new one is freed (false).
    bool addEffect(const std::string& name, std::unique_ptr<Effect> effect);
    // The registered effect, or null.
    Effect* getEffect(const std::string& name) const;
    // Appends an inactive effect to the active list with its start at the
    // clock (true); an active one is left alone (false).
    bool activateEffect(Effect* effect);
    // Takes the effect out of the active list when it is there, without
    // its onEnd.
    void deactivateEffect(Effect* effect);
    void deactivateEffectById(int id); // the first active one with that id
    bool isEffectActive(const Effect* effect) const;
    const std::vector<Effect*>& getActiveEffects() const { return activeEffects; }
    float getClock() const { return clock; }

    // ---- menu pages ----
    // Registers the page under the id (a taken id keeps its page).
    void addMenu(int id, std::unique_ptr<MenuPage> page);
    // The page of the id becomes the current one; an id without a page
    // changes nothing.
    void setCurrentMenu(int id);
    void clearCurrentMenu() { currentMenu = nullptr; }
    MenuPage* getCurrentMenu() const { return currentMenu; }
    MenuPage* getMenu(int id) const;

protected:
    float clock = 0.0f; // seconds since the renderer was made
    std::map<std::string, std::unique_ptr<Effect>> effects;
    std::vector<Effect*> activeEffects; // activation order; the effects stay in `effects`
    std::map<int, std::unique_ptr<MenuPage>> menus;
    MenuPage* currentMenu = nullptr; // one of `menus`, or none

private:
    std::vector<Effect*> ended_; // reused by update
};

class RenderNimbrel : public Render {
public:
    RenderNimbrel();
    ~RenderNimbrel() override;

    // The current menu page's input, once per frame.
    void update(float dt) override;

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
