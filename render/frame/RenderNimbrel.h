#pragma once
// The game's renderer: a Render that draws the world with a deferred
// pipeline. It is built from the configuration section "render", makes the
// window-size targets of the geometry buffer, the shadow maps, the glow
// chain and the blur, requests its own effect variants, and moves once
// through its start-up states: "loading" (the loading screen's own pictures
// and logos), "uploadInit" (the upload step while the loading dots run;
// leaving it sets the world's upload-done flag), "postInit" (the loading
// screen fades out) and "render" (the frame). The world hands it the
// sections' nodes, the dynamic records, the girl, the golem, the sun and the
// moon. While it lives it is the sink world objects hand their records to
// before deleting them. Made by the game, which owns it; main thread only.

#include "render/device/InstanceShader.h"
#include "render/device/RenderToTexture.h"
#include "render/frame/EdgeRenderList.h"
#include "render/frame/GlowChain.h"
#include "render/frame/ParticleBatches.h"
#include "render/frame/Render.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/RenderRecordSink.h"
#include "render/frame/SceneRenderQueue.h"
#include "render/frame/ShadowCascades.h"
#include "render/frame/VisibleSet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RenderActor;

class RenderNimbrel : public Render, public RenderRecordSink {
public:
    static constexpr const char* kConfigSection = "render";
    static constexpr uint32_t kStartClearColor = 0x00FFFFFF; // the start-up states' clear
    static constexpr uint32_t kLightClearColor = 0xFFFFFFFF; // the light target starts each frame white
    static constexpr float kLoadingStep = 1.0f / 60.0f;      // seconds per loading-screen frame
    static constexpr float kNormalSplit = 350.0f;            // near / far sets, world units
    static constexpr float kHighQualitySplit = 1000.0f;      // world units
    static constexpr float kPlayerShadowDistance = 3.0f;     // the player shadow camera's eye, towards the sun
    static constexpr float kCascadeDistance = 300.0f;        // the cascade cameras' eye, towards the sun
    static constexpr float kPlayerShadowFov = 40.0f;         // degrees
    static constexpr float kPlayerShadowNear = 0.1f;
    static constexpr float kPlayerShadowFar = 25.0f;
    static constexpr std::array<float, GlowChain::kLevels> kGlowWeights = {0.1f, 0.1f, 0.1f, 0.4f, 0.6f};

    // The window-size targets, in field order.
    enum Target { kAccDiffuse, kAccDepth, kAccNormalsXYShadow, kAccLight, kAccSpecular, kGlow, kGodRays, kTargetCount };

    // Reads the section "render" (a key missing or mistyped stops the program
    // with the configuration error), makes the loading screen (the given one,
    // for tests; else the game's), becomes the record sink, queues the renderer's own effect requests
    // and the light-volume mesh, and starts in "loading".
    RenderNimbrel(uint32_t widthWindow, uint32_t heightWindow, std::unique_ptr<RenderLoading> loadingScreen = nullptr);
    ~RenderNimbrel() override;

    void init(ContextRender* context) override;
    // Runs the current state.
    void render() override;
    void update(float dt) override;
    // The player, object and golem queues and the edge list first; only when
    // they have nothing waiting, the common upload step.
    unsigned uploadPending() override;
    void describePending(std::vector<std::string>& out) const override;

    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override;
    // Null is ignored.
    void addRenderObject(RenderObject* record) override;
    void removeRenderObject(RenderObject* record) override;
    // Gathers the sets for the camera and brings their records' level of
    // detail up to date at once (the girl's respawn).
    void refreshVisibleSets() override;
    // The visible nodes split at the split distance from p into the near
    // and far sets, whose lists are then built (`build`: fill the batches).
    void gatherVisibleSets(const Vector3& p, bool build);
    void setHighQuality(bool on, float squaredDistance) override;

    void setPlayer(RenderActor* player);
    void setGolem(RenderActor* golem);
    void clearGolem(RenderActor* golem);
    // Light directions; the renderer keeps them negated (towards the light).
    void setSunDirection(const Vector3& direction) { invDirSun_ = -direction; }
    void setMoonDirection(const Vector3& direction) { invDirMoon_ = -direction; }
    // The world's flag byte, set to 1 (once) when "uploadInit" is left.
    void setUploadDoneNotice(uint8_t* flag) { uploadDoneNotice_ = flag; }
    // Ends the colour fade and the picture effect (the world's reset).
    void removeFadeEffects();

    // Called after each pass of the frame with the pass's name (the
    // benchmark times the passes with it); empty: not called.
    using PassObserver = std::function<void(const char* pass)>;
    void setPassObserver(PassObserver observer) { passObserver_ = std::move(observer); }

    // Selects the state by name; an unknown name keeps the current one.
    bool changeState(std::string_view name);
    std::string_view getStateName() const;
    bool isUploadDone() const { return uploadDone_; }

    float getSplitDistance() const { return splitDistance_; }
    float getFullDetailDistance() const { return nearSet_.fullDetailDistance; } // squared world units
    const VisibleSet& getNearSet() const { return nearSet_; }
    const VisibleSet& getFarSet() const { return farSet_; }
    VisibleSet& getNearSet() { return nearSet_; }
    VisibleSet& getFarSet() { return farSet_; }
    const std::vector<ShaderParameter>& getShaderGlobals() const { return shaderGlobals_; }
    RenderToTexture* getTarget(Target t) { return &targets_[size_t(t)]; }
    RenderLoading* getLoadingScreen() const { return loadingScreen_.get(); }
    CameraView* getPlayerShadowCamera() const { return playerShadowCamera_.get(); }
    PlayerShadowTarget& getPlayerShadow() { return playerShadow_; }
    ShadowCascades& getCascades() { return cascades_; }
    GlowChain& getGlow() { return glow_; }
    BlurFilter& getBlur() { return blur_; }
    SceneRenderQueue& getPlayerQueue() { return playerQueue_; }
    SceneRenderQueue& getGolemQueue() { return golemQueue_; }
    SceneRenderQueue& getObjectQueue() { return objectQueue_; }
    EdgeRenderList& getEdgeList() { return edgeList_; }
    Mesh* getLightVolumeMesh() const { return lightVolumeMesh_; }
    InstanceShader* getLastPassShader() const { return lastPassShader_; }
    InstanceShader* getFinalMixShader() const { return finalMixShader_; }
    InstanceShader* getShadowsMixShader() const { return shadowsMixShader_; }
    InstanceShader* getLightVolumeShader() const { return lightVolumeShader_; }
    const Vector3& getInvDirSun() const { return invDirSun_; }
    const Vector3& getInvDirMoon() const { return invDirMoon_; }
    const Vector3& getPosPlayer() const { return posPlayer_; }
    const Vector3& getPosGolem() const { return posGolem_; }
    const Vector3& getInvDirSunView() const { return invDirSunView_; }
    const Vector3& getInvDirMoonView() const { return invDirMoonView_; }
    const Matrix& getPlayerShadowMatrix() const { return playerShadowMatrix_; }
    const Matrix& getCameraMatrix() const { return cameraMatrix_; }
    const Matrix& getCascadeMatrix(int i) const { return cascadeMatrices_[size_t(i)]; }

private:
    using StateHandler = void (RenderNimbrel::*)();
    struct State {
        const char* name;
        StateHandler handler;
    };
    static const std::array<State, 4> kStates;

    void stateLoading();
    void stateUploadInit();
    void statePostInit();
    void stateRender();
    // The frame's geometry-buffer fill: the four targets cleared, the
    // opaque lists drawn into all four at once, then the transparent passes
    // one target each.
    void drawGeometryBuffer();
    void makeFrameCallbacks();
    void beginStartUpFrame();
    void endStartUpFrame();
    void readConfiguration();
    void fillShaderGlobals();
    void requestShader(const char* shader, const char* technique, InstanceShader** slot);

    // ---- the frame after the geometry buffer (RenderNimbrelLighting.cpp) ----
    void makeLightingCallbacks();
    // The glow buffer, and the god-ray buffer while the sun is on screen.
    void drawGlowBuffers();
    // The shadow term and the ambient light onto the light, copied back.
    void drawShadowsMix();
    // The specular pre-pass and the light volumes of the near set.
    void drawLights();
    void drawFinalMix();
    // Fog, glow, particles, god rays, the post chain, the last pass, the
    // menu page, present.
    void composeAndPresent();
    bool isSunOnScreen() const;
    ParticleView makeParticleView() const;

    const State* currentState_ = nullptr;

    std::array<RenderToTexture, kTargetCount> targets_; // made empty, created by init

    InstanceShader* lightVolumeShader_ = nullptr;
    Mesh* lightVolumeMesh_ = nullptr; // the resource cache's
    PassObserver passObserver_;
    bool lightPassTraced_ = false; // said once that the light pass has nothing to draw with
    EntryCallback glowEntry_;
    EntryCallback specularEntry_;
    VariantCallback specularVariant_;

    std::unique_ptr<CameraView> playerShadowCamera_; // made by init
    PlayerShadowTarget playerShadow_;
    ShadowCascades cascades_;
    BlurFilter blur_;

    SceneRenderQueue playerQueue_;
    SceneRenderQueue golemQueue_;
    SceneRenderQueue objectQueue_;

    VisibleSet nearSet_;
    VisibleSet farSet_;
    struct NodeDistance {
        NodeSceneRender* node;
        float distance; // horizontal, from the camera to the node's sphere centre
    };
    std::vector<NodeDistance> visibleNodes_; // reused by every gathering
    std::vector<NodeSceneRender*> nearNodes_;
    std::vector<NodeSceneRender*> farNodes_;
    float splitDistance_ = kNormalSplit;

    GlowChain glow_;

    InstanceShader* lastPassShader_ = nullptr;
    InstanceShader* shadowsMixShader_ = nullptr;
    InstanceShader* finalMixShader_ = nullptr;

    std::unique_ptr<RenderLoading> loadingScreen_;
    RenderActor* player_ = nullptr; // the world's
    RenderActor* golem_ = nullptr;
    Vector3 posPlayer_;
    Vector3 posGolem_;
    std::vector<ShaderParameter> shaderGlobals_;
    EdgeRenderList edgeList_;
    float widthWindow_;
    float heightWindow_;
    uint8_t* uploadDoneNotice_ = nullptr; // the world's flag byte; null when none or once set
    bool uploadDone_ = false;
    Vector3 invDirSun_; // towards the sun
    Vector3 invDirMoon_;
    Vector3 invDirSunView_; // the same in the camera's view space
    Vector3 invDirMoonView_;

    // The live configuration values (the store keeps their payloads in
    // place); they point at the zeros below when the store has none.
    const float* intensitySun_ = nullptr;
    const float* intensityMoon_ = nullptr;
    const float* intensityGeneral_ = nullptr;
    const Vector3* lightColorSun_ = nullptr;
    const Vector3* lightColorMoon_ = nullptr;
    float zeroFloat_ = 0.0f;
    Vector3 zeroVector_;

    // The frame's shadow and camera matrices (clip to texture space).
    Matrix playerShadowMatrix_; // "payerViewProjectionOffset"
    Matrix cameraMatrix_;       // "cameraViewProjectionOffset"
    std::array<Matrix, ShadowCascades::kCount> cascadeMatrices_;
    Vector3 cameraPosition_; // this frame's
    struct EntryHandles {
        ShaderParameterHandle alpha = kNoShaderParameter;
        ShaderParameterHandle lightMap = kNoShaderParameter;
        ShaderParameterHandle normalMap = kNoShaderParameter;
    };
    EntryHandles entryHandles_; // of the variant whose run is being drawn
    EntryCallback geometryEntry_;
    VariantCallback geometryVariant_;
};
