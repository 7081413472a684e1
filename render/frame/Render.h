#pragma once
// The renderer. InterfaceRender is what the game, the world, the scripts and
// the loading screen see: a device context, a camera, the window size, one
// frame, one step, and the upload step that turns what the loader read into
// device objects. Render is the common implementation the game's deferred
// renderer (RenderNimbrel) builds on: it queues the work only the main
// thread may do (effect variants, textures, meshes, private fonts) and
// announces each emptied list by event; it keeps the render clock, the
// registry of named screen effects and the active ones, ends timed effects
// and chains the active ones as post passes over the two screen targets; it
// keeps the menu pages by id; and it owns the loop that draws a render list
// (every geometry pass of the frame) with the process-wide bone palette that
// skinned draws send. Main thread only.

#include "engine/loading/SenderEvents.h"
#include "platform/math/Math3D.h"
#include "render/device/ShaderParameter.h"
#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"
#include "render/frame/RenderEntry.h"
#include "resources/PendingTextureList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CameraView;
class ContextRender;
class FontTTF;
class InstanceShader;
class InterfaceRenderSection;
class InterfaceTexture;
class Material;
class Mesh;
class NodeSceneRender;
class RenderObject;
class RenderToTexture;
struct BonePalette;
struct ShaderRequest;

class InterfaceRender : public SenderEvents {
public:
    // The window's size in pixels sizes every screen-size target.
    InterfaceRender(uint32_t widthWindow, uint32_t heightWindow) : width_(widthWindow), height_(heightWindow) { }
    ~InterfaceRender() override = default;

    virtual void init(ContextRender* context) { context_ = context; }
    virtual void render() = 0;
    // dt: the step time in seconds.
    virtual void update(float dt) = 0;
    virtual void setCamera(CameraView* camera) { camera_ = camera; }
    // Runs the main-thread uploads; how many items still wait.
    virtual unsigned uploadPending() = 0;
    virtual std::string getName() const { return "Render"; }

    ContextRender* getContext() const { return context_; }
    CameraView* getCamera() const { return camera_; }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }

protected:
    ContextRender* context_ = nullptr; // set by init; not owned
    CameraView* camera_ = nullptr;     // the camera manager's; not owned
    uint32_t width_;                   // window pixels
    uint32_t height_;
};

class Render : public InterfaceRender, public PendingTextureList {
public:
    // Events of the upload step, sent through the renderer's own lists.
    static constexpr const char* kShadersDone = "shaderToUploadComplead";
    static constexpr const char* kTexturesDone = "texturesToUploadComplead";
    static constexpr const char* kMeshesDone = "meshesToUploadComplead";
    static constexpr const char* kFontsDone = "fontsToUploadComplead";
    static constexpr const char* kUploadsDone = "uploadComplead";
    // Once the scene nodes leave more than this many objects waiting, the
    // rest of the upload step waits for a later call.
    static constexpr int kMaxPendingNodeObjects = 20;

    // Called with the variant when it changes (the variant, the camera and
    // the entry's record that starts the run), and for every entry drawn
    // (with the mesh and material current then). Empty: not called.
    using VariantCallback = std::function<void(InstanceShader*, const CameraView*, RenderObject*)>;
    using EntryCallback = std::function<void(InstanceShader*, const CameraView*, RenderObject*, Mesh*, Material*)>;

    explicit Render(uint32_t widthWindow = 0, uint32_t heightWindow = 0);
    ~Render() override;

    // Stores the context and makes the two screen targets once.
    void init(ContextRender* context) override;
    void render() override { }
    // The clock advances by dt; every active effect of a non-negative
    // duration whose end lies strictly behind the clock gets its onEnd and
    // leaves the active list.
    void update(float dt) override;
    unsigned uploadPending() override;

    // Makes the render node of a section, keeps it and returns it.
    virtual NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) = 0;
    // Queues / unqueues the record of a dynamic object (one outside every
    // section's lists); the renderer never owns the record.
    virtual void addRenderObject(RenderObject* record) = 0;
    virtual void removeRenderObject(RenderObject* record) = 0;
    virtual void refreshVisibleSets() { }
    // On: far draw distance and full detail within the squared distance
    // (cinematic views); off: the normal distances.
    virtual void setHighQuality(bool on, float squaredDistance)
    {
        (void)on;
        (void)squaredDistance;
    }

    // ---- the upload lists ----
    void addShaderRequest(std::unique_ptr<ShaderRequest> request);
    void addTexture(InterfaceTexture* texture) override;
    void addMesh(Mesh* mesh);
    void addFont(FontTTF* font);
    size_t getShaderRequestCount() const { return shaderRequests_.size(); }
    size_t getPendingTextureCount() const { return pendingTextures_.size(); }
    size_t getPendingMeshCount() const { return pendingMeshes_.size(); }
    size_t getPendingFontCount() const { return pendingFonts_.size(); }
    // What the upload step still waits for, one line per item (the load
    // watch's report when the finish of loading does not come).
    virtual void describePending(std::vector<std::string>& out) const;

    // ---- screen effects ----
    // Registers under the name; a name already taken keeps its first effect,
    // the new one is freed and the answer is false.
    bool addEffect(const std::string& name, std::unique_ptr<Effect> effect);
    Effect* getEffect(const std::string& name) const;
    // False (and nothing changes) when the effect is already active;
    // otherwise it joins the active list with its start at the clock.
    bool activateEffect(Effect* effect);
    // Out of the active list, without onEnd.
    void deactivateEffect(Effect* effect);
    void deactivateEffectById(int id);
    const std::vector<Effect*>& getActiveEffects() const { return activeEffects; }
    bool isEffectActive(const Effect* effect) const;
    // The frame's own fog and god-ray effects (not in the registry); each
    // replaces and frees the one before.
    void setGodRaysEffect(std::unique_ptr<Effect> effect);
    void setFogEffect(std::unique_ptr<Effect> effect);
    Effect* getGodRaysEffect() const { return godRaysEffect_.get(); }
    Effect* getFogEffect() const { return fogEffect_.get(); }

    // ---- menu pages ----
    // Registers the page under the id (a taken id keeps its page).
    void addMenu(int id, std::unique_ptr<MenuPage> page);
    // The page registered under the id; an unknown id changes nothing.
    void setCurrentMenu(int id);
    void clearCurrentMenu() { currentMenu = nullptr; }
    MenuPage* getCurrentMenu() const { return currentMenu; }
    MenuPage* getMenu(int id) const;

    float getClock() const { return clock; } // seconds since the renderer was made
    const Vector3& getAmbientColor() const { return ambientColor_; }
    const std::vector<std::unique_ptr<NodeSceneRender>>& getNodes() const { return nodes_; }

    // The active effects chained over the two screen targets, starting from
    // screenTargetA; the target written last (A when none is active).
    RenderToTexture* applyPostEffects();

    // The draw loops of every geometry pass: runs of entries sharing a
    // variant are drawn once per pass of its technique. The culled forms
    // skip entries whose visible byte is 0 or whose record's sphere lies
    // outside the camera's frustum. `shared` may be null.
    void drawRenderListCulled(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                              const EntryCallback& perEntry, const VariantCallback& perVariant,
                              const std::vector<ShaderParameter>* shared);
    void drawRenderList(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                        const EntryCallback& perEntry, const VariantCallback& perVariant,
                        const std::vector<ShaderParameter>* shared);
    void drawShadowCasters(const RenderEntryList& list, ContextRender* context, const CameraView* camera);

    // The camera's view-projection followed by the clip-to-texture bias.
    static void makeTextureMatrix(const CameraView* camera, Matrix& out);
    // Loads the process-wide frustum from the camera's lens and placement.
    static void setFrustumFromCamera(const CameraView* camera);

    // The palette every skinned draw writes and sends as "bones".
    static BonePalette& getBonePalette();

protected:
    // The clock's own address, for parameters that read it at every draw.
    const float* getClockValue() const { return &clock; }

    std::vector<std::unique_ptr<NodeSceneRender>> nodes_;
    Vector3 ambientColor_; // published to effects as "ambientLight"
    float clock = 0.0f;    // seconds since the renderer was made
    std::map<std::string, std::unique_ptr<Effect>> effects;
    std::vector<Effect*> activeEffects; // activation order; the effects stay in `effects`
    std::map<int, std::unique_ptr<MenuPage>> menus;
    MenuPage* currentMenu = nullptr; // one of `menus`, or none

private:
    enum class DrawMode { Culled, All, ShadowCasters };
    void drawList(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                  const EntryCallback* perEntry, const VariantCallback* perVariant,
                  const std::vector<ShaderParameter>* shared, DrawMode mode);
    unsigned uploadShaderRequests();
    unsigned uploadFonts();

    std::vector<std::unique_ptr<ShaderRequest>> shaderRequests_;
    std::vector<InterfaceTexture*> pendingTextures_;
    std::vector<Mesh*> pendingMeshes_;
    std::vector<FontTTF*> pendingFonts_;
    std::vector<Effect*> ended_; // reused by update
    std::unique_ptr<Effect> godRaysEffect_;
    std::unique_ptr<Effect> fogEffect_;
};
