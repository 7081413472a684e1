#include "render/frame/RenderNimbrel.h"

#include "engine/config/ConfigValues.h"
#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/Frustum.h"
#include "render/frame/MenuPage.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/ParticleBatches.h"
#include "render/frame/RenderActor.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/ShaderRequest.h"
#include "resources/LoadManager.h"

#include <algorithm>
#include <cmath>

namespace {
const Vector3 kUp(0.0f, 1.0f, 0.0f);
} // namespace

const std::array<RenderNimbrel::State, 4> RenderNimbrel::kStates = {{
    {"render", &RenderNimbrel::stateRender},
    {"loading", &RenderNimbrel::stateLoading},
    {"uploadInit", &RenderNimbrel::stateUploadInit},
    {"postInit", &RenderNimbrel::statePostInit},
}};

RenderNimbrel::RenderNimbrel(uint32_t widthWindow, uint32_t heightWindow, std::unique_ptr<RenderLoading> loadingScreen)
    : Render(widthWindow, heightWindow),
      loadingScreen_(std::move(loadingScreen)),
      widthWindow_(float(widthWindow)),
      heightWindow_(float(heightWindow))
{
    changeState("loading");
    RenderRecordSink::set(this);
    readConfiguration();
    if (!loadingScreen_)
        loadingScreen_ = std::make_unique<RenderLoading>(widthWindow, heightWindow, this);
    requestShader("lastPass", "lastPassTechnique", &lastPassShader_);
    requestShader("finalMix", "finalMixTech", &finalMixShader_);
    requestShader("finalMix", "shadowsMixTech", &shadowsMixShader_);
    fillShaderGlobals();
    makeFrameCallbacks();
    makeLightingCallbacks();
    const std::string& meshLight = ConfigValues::getInstance().getString(kConfigSection, "meshLight");
    lightVolumeMesh_ = LoadManager::getInstance().getMesh(meshLight, nullptr);
    addMesh(lightVolumeMesh_);
    requestShader("accLight", "stencilAccLightTechnique", &lightVolumeShader_);
}

RenderNimbrel::~RenderNimbrel()
{
    if (RenderRecordSink::get() == this)
        RenderRecordSink::set(nullptr);
    loadingScreen_.reset();
    playerShadowCamera_.reset();
    if (ParticleBatches* batches = ParticleBatches::get())
        batches->setSharedParameters(nullptr);
}

void RenderNimbrel::readConfiguration()
{
    ConfigValues& config = ConfigValues::getInstance();
    if (const Value* ambient = config.getValue(kConfigSection, "ambientLightColor"); ambient && ambient->getVec3())
        ambientColor_ = *ambient->getVec3();
    // A colour that is not a vector is a configuration error like any other
    // (the typed reads report it and stop the program).
    auto liveVector = [&](const char* key) -> const Vector3* {
        config.getVec3(kConfigSection, key);
        const Value* value = config.getValue(kConfigSection, key);
        return value && value->getVec3() ? value->getVec3() : &zeroVector_;
    };
    auto liveFloat = [&](const char* key) -> const float* {
        config.getFloat(kConfigSection, key);
        const Value* value = config.getValue(kConfigSection, key);
        return value && value->getType() == Value::kFloat ? value->floatPayload() : &zeroFloat_;
    };
    lightColorSun_ = liveVector("lightColorSun");
    lightColorMoon_ = liveVector("lightColorMoon");
    intensitySun_ = liveFloat("intensitySun");
    intensityMoon_ = liveFloat("intensityMoon");
    intensityGeneral_ = liveFloat("intensityGeneral");
}

void RenderNimbrel::requestShader(const char* shader, const char* technique, InstanceShader** slot)
{
    addShaderRequest(std::make_unique<ShaderRequest>(shader, technique, slot));
}

void RenderNimbrel::fillShaderGlobals()
{
    auto add = [this](uint32_t type, const void* value, const char* name) {
        shaderGlobals_.push_back(ShaderParameter{type, value, name});
    };
    shaderGlobals_.reserve(24);
    add(kShaderParamFloat, intensitySun_, "intensitySun");
    add(kShaderParamFloat, intensityMoon_, "intensityMoon");
    add(kShaderParamFloat, intensityGeneral_, "intensityGeneral");
    add(kShaderParamVector3, &invDirSunView_, "invDirSunView");
    add(kShaderParamVector3, &invDirMoonView_, "invDirMoonView");
    add(kShaderParamVector3, &invDirSun_, "invDirSun");
    add(kShaderParamVector3, &invDirMoon_, "invDirMoon");
    add(kShaderParamVector3, lightColorSun_, "lightColorSun");
    add(kShaderParamVector3, lightColorMoon_, "lightColorMoon");
    add(kShaderParamFloat, getClockValue(), "worldTime");
    add(kShaderParamVector3, &ambientColor_, "ambientLight");
    add(kShaderParamTexture, getTarget(kAccDepth), "accDepthTexture");
    // The particle techniques read the same list (it never moves).
    if (ParticleBatches* batches = ParticleBatches::get())
        batches->setSharedParameters(&shaderGlobals_);
    add(kShaderParamTexture, static_cast<InterfaceTexture*>(&playerShadow_), "depthTexturePlayer");
    add(kShaderParamTexture, cascades_.getTarget(0), "depthTextureGlobal");
    add(kShaderParamTexture, cascades_.getTarget(2), "depthFarTextureGlobal");
    add(kShaderParamTexture, cascades_.getTarget(1), "depthMediumTextureGlobal");
    add(kShaderParamTexture, getTarget(kAccDiffuse), "accDiffuseTexture");
    add(kShaderParamTexture, getTarget(kAccLight), "accLightTexture");
    add(kShaderParamTexture, getTarget(kAccSpecular), "accSpecularTexture");
    add(kShaderParamTexture, getTarget(kAccNormalsXYShadow), "accNormalsXYShadowTexture");
    add(kShaderParamFloat, &widthWindow_, "widthWindow");
    add(kShaderParamFloat, &heightWindow_, "heightWindow");
    add(kShaderParamVector3, &posPlayer_, "posPlayer");
    add(kShaderParamVector3, &posGolem_, "posGolem");
}

void RenderNimbrel::init(ContextRender* context)
{
    loadingScreen_->init(context);
    Render::init(context);
    playerShadowCamera_ =
        std::make_unique<CameraView>(kPlayerShadowFov, PlayerShadowTarget::kMapSize, PlayerShadowTarget::kMapSize,
                                     kPlayerShadowNear, kPlayerShadowFar, Vector3(), Vector3(), Vector3());
    playerShadow_.create(context, &playerQueue_.getDepthList(), playerShadowCamera_.get());
    cascades_.createTargets(context);
    cascades_.addCasterList(&nearSet_.shadowCasters);
    cascades_.addCasterList(&golemQueue_.getDepthList());
    glow_.init(this, width_, height_, context);
    glow_.setWeights(kGlowWeights[0], kGlowWeights[1], kGlowWeights[2], kGlowWeights[3], kGlowWeights[4]);
    // Creation order: diffuse, light, depth, normals and shadow, specular, glow, god rays.
    for (Target t : {kAccDiffuse, kAccLight, kAccDepth, kAccNormalsXYShadow, kAccSpecular, kGlow, kGodRays})
        targets_[size_t(t)].create(context, width_, height_, gpu::Format::A8R8G8B8, gpu::Format::D24S8, true);
    if (Effect* fog = getFogEffect())
        fog->setDepthInput(getTarget(kAccDepth));
    blur_.init(this, width_, height_, context);
}

// ---- the states ----

bool RenderNimbrel::changeState(std::string_view name)
{
    for (const State& state : kStates) {
        if (name == state.name) {
            currentState_ = &state;
            debugLog("RenderNimbrel: state %s\n", state.name);
            return true;
        }
    }
    debugLog("RenderNimbrel: no state \"%.*s\"\n", int(name.size()), name.data());
    return false;
}

std::string_view RenderNimbrel::getStateName() const { return currentState_ ? currentState_->name : ""; }

void RenderNimbrel::render()
{
    if (currentState_)
        (this->*currentState_->handler)();
}

void RenderNimbrel::beginStartUpFrame()
{
    if (!context_)
        return;
    context_->beginScene();
    context_->clear(kStartClearColor, 1.0f, 0, true, true, false);
}

void RenderNimbrel::endStartUpFrame()
{
    if (!context_)
        return;
    context_->endScene();
    context_->present();
}

void RenderNimbrel::stateLoading()
{
    const unsigned pending = loadingScreen_->uploadPending();
    beginStartUpFrame();
    if (pending == 0) {
        loadingScreen_->update(kLoadingStep);
        loadingScreen_->drawLogos();
    }
    endStartUpFrame();
    if (pending == 0 && loadingScreen_->phaseDone) {
        changeState("uploadInit");
        loadingScreen_->resetPhaseDone();
    }
}

void RenderNimbrel::stateUploadInit()
{
    beginStartUpFrame();
    const unsigned pending = uploadPending();
    loadingScreen_->update(kLoadingStep);
    loadingScreen_->drawLoading();
    endStartUpFrame();
    if (pending == 0 && loadingScreen_->phaseDone) {
        changeState("postInit");
        uploadDone_ = true;
        if (uploadDoneNotice_) {
            *uploadDoneNotice_ = 1;
            uploadDoneNotice_ = nullptr;
        }
        loadingScreen_->resetPhaseDone();
    }
}

void RenderNimbrel::statePostInit()
{
    beginStartUpFrame();
    const unsigned pending = uploadPending();
    loadingScreen_->update(kLoadingStep);
    loadingScreen_->drawFadeOut();
    endStartUpFrame();
    if (pending == 0 && loadingScreen_->phaseDone)
        changeState("render");
}

void RenderNimbrel::stateRender()
{
    widthWindow_ = float(width_);
    heightWindow_ = float(height_);
    uploadPending();
    if (!camera_ || !context_) {
        // Nothing to draw from yet: the cleared screen, and the menu page.
        beginStartUpFrame();
        if (currentMenu)
            currentMenu->draw(context_);
        endStartUpFrame();
        return;
    }
    const auto passDone = [this](const char* pass) {
        if (passObserver_)
            passObserver_(pass);
    };
    passDone("upload");
    cameraPosition_ = camera_->getEyePosition();
    gatherVisibleSets(cameraPosition_, true);

    makeTextureMatrix(playerShadowCamera_.get(), playerShadowMatrix_);
    makeTextureMatrix(camera_, cameraMatrix_);
    for (int i = 0; i < ShadowCascades::kCount; ++i)
        makeTextureMatrix(&cascades_.getCamera(i), cascadeMatrices_[size_t(i)]);
    invDirSunView_ = vec3Normalize(vec3TransformNormal(invDirSun_, camera_->getView()));
    invDirMoonView_ = vec3Normalize(vec3TransformNormal(invDirMoon_, camera_->getView()));

    const RenderObject* girl = player_ ? player_->getRenderInstance() : nullptr;
    playerShadow_.render(*this, context_, girl && girl->isVisible());
    cascades_.render(*this, context_);
    passDone("shadow maps");
    drawGeometryBuffer();
    passDone("geometry buffer");

    drawGlowBuffers();
    passDone("glow buffers");
    RenderToTexture* normals = getTarget(kAccNormalsXYShadow);
    blur_.render(normals, normals, context_, width_, height_);
    passDone("shadow blur");
    drawShadowsMix();
    passDone("shadows mix");
    drawLights();
    passDone("lights");
    drawFinalMix();
    passDone("final mix");
    composeAndPresent();
    passDone("composition");
}

void RenderNimbrel::makeFrameCallbacks()
{
    // The per-entry names are looked up once per run of a variant, by the
    // per-variant callback that starts the run.
    geometryEntry_ = [this](InstanceShader* variant, const CameraView*, RenderObject* record, Mesh*, Material*) {
        variant->setFloat(entryHandles_.alpha, record->getAlpha() >= 0.0f ? record->getAlpha() : 1.0f);
        if (InterfaceTexture* lightmap = record->getLightmap())
            variant->setTexture(entryHandles_.lightMap, lightmap);
        if (InterfaceTexture* normals = record->getNormalMap())
            variant->setTexture(entryHandles_.normalMap, normals);
    };
    geometryVariant_ = [this](InstanceShader* variant, const CameraView* camera, RenderObject*) {
        entryHandles_ = {variant->getParameter("alpha"), variant->getParameter("lightMapTex_0"),
                         variant->getParameter("normalMapTex_0")};
        if (!camera)
            return;
        variant->setMatrix("view", camera->getView());
        variant->setFloat("zfar", camera->getFarPlane());
        variant->setMatrix("payerViewProjectionOffset", playerShadowMatrix_);
        variant->setMatrix("globalViewProjectionOffset", cascadeMatrices_[0]);
        variant->setMatrix("globalFarViewProjectionOffset", cascadeMatrices_[2]);
        variant->setMatrix("globalMediumViewProjectionOffset", cascadeMatrices_[1]);
        variant->setMatrix("cameraViewProjectionOffset", cameraMatrix_);
        variant->setVector3("camPos", cameraPosition_);
    };
}

void RenderNimbrel::drawGeometryBuffer()
{
    ContextRender* c = context_;
    RenderToTexture& depth = targets_[kAccDepth];
    RenderToTexture& normals = targets_[kAccNormalsXYShadow];
    RenderToTexture& diffuse = targets_[kAccDiffuse];
    RenderToTexture& light = targets_[kAccLight];
    const std::vector<ShaderParameter>* globals = &shaderGlobals_;

    c->beginScene();
    // Each target cleared through target 0; the device's depth once, here.
    depth.setAsRenderTarget(c, 0);
    c->clear(0, 1.0f, 0, true, true, false);
    normals.setAsRenderTarget(c, 0);
    c->clear(0, 1.0f, 0, true, false, false);
    diffuse.setAsRenderTarget(c, 0);
    c->clear(0, 1.0f, 0, true, false, false);
    light.setAsRenderTarget(c, 0);
    c->clear(kLightClearColor, 1.0f, 0, true, false, false);

    depth.setAsRenderTarget(c, 0);
    normals.setAsRenderTarget(c, 1);
    diffuse.setAsRenderTarget(c, 2);
    light.setAsRenderTarget(c, 3);
    const RenderObject* girl = player_ ? player_->getRenderInstance() : nullptr;
    if (girl && girl->isVisible())
        drawRenderList(playerQueue_.getOpaque(), c, camera_, geometryEntry_, geometryVariant_, globals);
    drawRenderListCulled(golemQueue_.getOpaque(), c, camera_, geometryEntry_, geometryVariant_, globals);
    drawRenderList(farSet_.queue.getOpaque(), c, camera_, geometryEntry_, geometryVariant_, globals);
    drawRenderList(nearSet_.queue.getOpaque(), c, camera_, geometryEntry_, geometryVariant_, globals);
    drawRenderListCulled(objectQueue_.getOpaque(), c, camera_, geometryEntry_, geometryVariant_, globals);
    for (uint32_t index : {3u, 2u, 1u})
        c->setRenderTarget(index, {});
    c->setBackBufferAsTarget();
    const gpu::SurfaceHandle mainDepth = c->getDepthStencilSurface();
    c->endScene();
    c->setDepthStencilSurface(mainDepth);

    // The transparent passes, each into its target, tested against the
    // opaque depth (the targets keep the device's depth-stencil).
    struct Transparent {
        RenderToTexture* target;
        RenderEntryList& (RenderQueue::*list)();
        bool edges;
    };
    const Transparent passes[] = {
        {&depth, &RenderQueue::getAlphaDepth, false},
        {&normals, &RenderQueue::getAlphaNormals, false},
        {&diffuse, &RenderQueue::getAlphaColor, true},
        {&light, &RenderQueue::getAlphaLight, true},
    };
    for (const Transparent& t : passes) {
        if (!t.target->begin(c))
            continue;
        drawRenderList((nearSet_.queue.*t.list)(), c, camera_, geometryEntry_, geometryVariant_, globals);
        drawRenderListCulled((objectQueue_.*t.list)(), c, camera_, geometryEntry_, geometryVariant_, globals);
        drawRenderListCulled((playerQueue_.*t.list)(), c, camera_, geometryEntry_, geometryVariant_, globals);
        if (t.edges)
            drawRenderListCulled(edgeList_.getEdges(), c, camera_, geometryEntry_, geometryVariant_, globals);
        t.target->end(c);
    }
}

// ---- the step ----

void RenderNimbrel::update(float dt)
{
    Render::update(dt);
    // The shadow cameras look along the sun's direction; until the world
    // gives it they stay as they are.
    const bool sunKnown = vec3LengthSq(invDirSun_) > 0.0f;
    if (player_) {
        posPlayer_ = player_->getPosition();
        if (playerShadowCamera_ && sunKnown)
            playerShadowCamera_->lookAt(posPlayer_ + invDirSun_ * kPlayerShadowDistance, posPlayer_, kUp);
    }
    if (camera_ && sunKnown) {
        const Vector3 p = camera_->getEyePosition();
        cascades_.aim(p + invDirSun_ * kCascadeDistance, p);
    }
    if (golem_)
        posGolem_ = golem_->getPosition();
    if (currentMenu)
        currentMenu->handleInput();
}

unsigned RenderNimbrel::uploadPending()
{
    int pending = playerQueue_.processPending(context_);
    pending += objectQueue_.processPending(context_);
    pending += golemQueue_.processPending(context_);
    pending += edgeList_.processPending(context_);
    if (pending > 0)
        return unsigned(pending);
    return Render::uploadPending();
}

void RenderNimbrel::describePending(std::vector<std::string>& out) const
{
    const auto list = [&out](const std::vector<RenderObject*>& records, const char* where) {
        for (const RenderObject* record : records) {
            const Mesh* mesh = record ? record->getMesh() : nullptr;
            out.push_back(std::string("the passes of ") +
                          (mesh ? mesh->getPath() : std::string("a record without mesh")) + " (" + where + ")");
        }
    };
    list(playerQueue_.getPending(), "the girl's queue");
    list(objectQueue_.getPending(), "the dynamic objects' queue");
    list(golemQueue_.getPending(), "the golem's queue");
    list(edgeList_.getPending(), "the edge pass");
    Render::describePending(out);
}

// ---- what the world hands over ----

NodeSceneRender* RenderNimbrel::newNodeSceneRender(const InterfaceRenderSection& section)
{
    nodes_.push_back(std::make_unique<NodeSceneRenderNimbrel>(section));
    return nodes_.back().get();
}

void RenderNimbrel::addRenderObject(RenderObject* record)
{
    if (record)
        objectQueue_.addRenderObject(record);
}

void RenderNimbrel::removeRenderObject(RenderObject* record)
{
    if (!record)
        return;
    objectQueue_.removeRenderObject(record);
    playerQueue_.removeRenderObject(record);
    golemQueue_.removeRenderObject(record);
    edgeList_.removeRenderObject(record);
}

void RenderNimbrel::gatherVisibleSets(const Vector3& p, bool build)
{
    setFrustumFromCamera(camera_);
    const Frustum& frustum = Frustum::getInstance();
    visibleNodes_.clear();
    for (const auto& node : nodes_) {
        const Vector4& s = node->getSphere();
        if (frustum.testSphere(Vector3(s.x, s.y, s.z), s.w) == Frustum::kOutside)
            continue;
        const float dx = s.x - p.x, dz = s.z - p.z;
        visibleNodes_.push_back({node.get(), std::sqrt(dx * dx + dz * dz)});
    }
    std::stable_sort(visibleNodes_.begin(), visibleNodes_.end(),
                     [](const NodeDistance& a, const NodeDistance& b) { return a.distance > b.distance; });
    nearNodes_.clear();
    farNodes_.clear();
    for (const NodeDistance& n : visibleNodes_)
        (n.distance < splitDistance_ ? nearNodes_ : farNodes_).push_back(n.node);
    nearSet_.updateMembership(nearNodes_);
    nearSet_.buildFrameLists(camera_, p, context_, build);
    farSet_.updateMembership(farNodes_);
    farSet_.buildFrameLists(camera_, p, context_, build);
}

void RenderNimbrel::refreshVisibleSets()
{
    if (!camera_)
        return;
    const Vector3 p = camera_->getEyePosition();
    gatherVisibleSets(p, false);
    nearSet_.snapLods(camera_, p, context_);
    farSet_.snapLods(camera_, p, context_);
}

void RenderNimbrel::setHighQuality(bool on, float squaredDistance)
{
    splitDistance_ = on ? kHighQualitySplit : kNormalSplit;
    nearSet_.fullDetailDistance = on ? squaredDistance : 0.0f;
    farSet_.fullDetailDistance = on ? squaredDistance : 0.0f;
}

void RenderNimbrel::setPlayer(RenderActor* player)
{
    player_ = player;
    if (RenderObject* record = player ? player->getRenderInstance() : nullptr) {
        playerQueue_.addRenderObject(record);
        edgeList_.addRenderObject(record);
    }
}

void RenderNimbrel::setGolem(RenderActor* golem)
{
    golem_ = golem;
    if (RenderObject* record = golem ? golem->getRenderInstance() : nullptr) {
        golemQueue_.addRenderObject(record);
        edgeList_.addRenderObject(record);
    }
}

void RenderNimbrel::clearGolem(RenderActor* golem)
{
    if (RenderObject* record = golem ? golem->getRenderInstance() : nullptr) {
        golemQueue_.removeRenderObject(record);
        edgeList_.removeRenderObject(record);
    }
    golem_ = nullptr;
}

void RenderNimbrel::removeFadeEffects()
{
    for (const char* name : {"colorEffect", "texEffect"}) {
        if (Effect* effect = getEffect(name))
            deactivateEffectById(effect->getId());
    }
}
