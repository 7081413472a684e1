#include "render/frame/RenderNimbrel.h"

#include "engine/config/ConfigValues.h"
#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/ParticleBatches.h"
#include "render/frame/RenderActor.h"
#include "render/frame/RenderLoading.h"
#include "render/frame/ShaderRequest.h"
#include "resources/LoadManager.h"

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
    uploadPending();
    if (!camera_ || !context_) {
        // Nothing to draw from yet: the cleared screen, and the menu page.
        beginStartUpFrame();
        if (currentMenu)
            currentMenu->draw(context_);
        endStartUpFrame();
        return;
    }
    widthWindow_ = float(width_);
    heightWindow_ = float(height_);
    const auto passDone = [this](const char* pass) {
        if (passObserver_)
            passObserver_(pass);
    };
    passDone("upload");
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

// ---- the step ----

void RenderNimbrel::update(float dt)
{
    Render::update(dt);
    if (player_) {
        posPlayer_ = player_->getPosition();
        if (playerShadowCamera_)
            playerShadowCamera_->lookAt(posPlayer_ + invDirSun_ * kPlayerShadowDistance, posPlayer_, kUp);
    }
    if (camera_) {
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

void RenderNimbrel::setHighQuality(bool on, float squaredDistance)
{
    splitDistance_ = on ? kHighQualitySplit : kNormalSplit;
    nearSet_.fullDetailSquaredDistance = on ? squaredDistance : 0.0f;
    farSet_.fullDetailSquaredDistance = on ? squaredDistance : 0.0f;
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
