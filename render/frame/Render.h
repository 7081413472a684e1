#pragma once
// The renderer that the game owns and the world holds: it draws the
// deferred frame from the camera the camera manager placed. It owns one
// render node per map section and queues the render records of the world's
// dynamic objects.
// It keeps the registry of named screen effects with the list of active
// ones, and the menu pages by id with the page shown on top of the frame.
// Still to come: this holds only what the game shell, the world and the
// menus call; the dynamic records wait in a plain list until the render
// queues arrive. Main thread only.

#include "engine/loading/SenderEvents.h"
#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class InterfaceRenderSection;
class NodeSceneRender;
class RenderObject;

// Sends its upload events ("fontsToUploadComplead" and the others) through
// its own named event lists.
class InterfaceRender : public SenderEvents {
public:
    ~InterfaceRender() override = default;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
};

class Render : public InterfaceRender {
public:
    ~Render() override;

    void update(float dt) override { (void)dt; }
    void render() override { }
    // Makes the render node of a section, keeps it and returns it.
    virtual NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) = 0;
    // Queues / unqueues the record of a dynamic object (one outside every
    // section's lists); the renderer never owns the record.
    virtual void addRenderObject(RenderObject* record) = 0;
    virtual void removeRenderObject(RenderObject* record) = 0;

    // ---- screen effects ----
    // Registers the effect under the name; a name already taken keeps its
    // first effect and the new one is freed.
    void addEffect(const std::string& name, std::unique_ptr<Effect> effect);
    // The registered effect, or null.
    Effect* getEffect(const std::string& name) const;
    // Appends an inactive effect to the active list with its start at the
    // clock (true); an active one is left alone (false).
    bool activateEffect(Effect* effect);
    // Takes the effect out of the active list when it is there.
    void deactivateEffect(Effect* effect);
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

    const std::vector<std::unique_ptr<NodeSceneRender>>& getNodes() const { return nodes_; }
    const std::vector<RenderObject*>& getDynamicRecords() const { return dynamicRecords_; }

private:
    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
    std::vector<RenderObject*> dynamicRecords_;
};
