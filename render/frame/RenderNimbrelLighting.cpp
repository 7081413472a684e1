// The deferred frame after the geometry buffer: the glow and god-ray
// buffers, the shadows mix, the specular pre-pass and the light volumes,
// the final mix, and the composition of the picture that is presented.

#include "platform/core/Log.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Mesh.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/MenuPage.h"
#include "render/frame/RenderLight.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kLightStencil = 128;   // the light volumes' passes start from it
constexpr float kMinLightFalloff = 1e-4f; // world units between the full and the end radius

// The unit square onto the screen, y pointing down: every full-screen pass.
Matrix screenProjection() { return matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f); }

// Only the colour flag is set, so the depth and stencil values passed here are not written. Later
// passes test against the depth the geometry buffer left, and a depth clear here would let hidden
// things show through.
void clearColour(ContextRender* context, uint32_t color) { context->clear(color, 1.0f, 0, true, false, false); }

// Every pass of the variant's technique draws the screen rectangle.
template <class Parameters>
void drawScreenPasses(InstanceShader* variant, uint32_t width, uint32_t height, Parameters&& perPass)
{
    // The count stays zero until begin fills it in. When begin fails nothing has been opened, so
    // the early return rightly leaves out end.
    unsigned passes = 0;
    if (!variant || !variant->begin(&passes))
        return;
    for (unsigned pass = 0; pass < passes; ++pass) {
        // A pass that does not open is skipped without endPass, while the remaining passes and the
        // closing end still run.
        if (!variant->beginPass(pass))
            continue;
        // The callback runs inside the open pass, so commitChanges has to follow it before the
        // draw, or the rectangle would be drawn with the values from before.
        perPass(*variant);
        variant->commitChanges();
        ContextRender::drawScreenQuad(-1.0f, -1.0f, 1.0f, 1.0f, width, height);
        variant->endPass();
    }
    variant->end();
}

// A full-screen pass into the target, cleared first (colour only). A pass
// whose variant was never made is skipped whole, the target left as it was.
template <class Parameters>
void fullScreenPass(ContextRender* context, RenderToTexture* target, uint32_t clear, InstanceShader* variant,
                    uint32_t width, uint32_t height, Parameters&& parameters)
{
    if (!variant || !target)
        return;
    target->begin(context);
    clearColour(context, clear);
    parameters(*variant);
    variant->commitChanges();
    // The parameters were set once before begin and hold for all the technique's passes, so the
    // per-pass callback is left empty.
    drawScreenPasses(variant, width, height, [](InstanceShader&) {});
    target->end(context);
}

} // namespace

// Fills the callbacks that drawGlowBuffers and drawLights pass to the list drawing, so it has to
// run before the first frame. They capture nothing and work only from their arguments, and so hold
// no pointer that could go stale.
void RenderNimbrel::makeLightingCallbacks()
{
    glowEntry_ = [](InstanceShader* variant, const CameraView*, RenderObject* record, Mesh*, Material*) {
        // A negative alpha counts as "none given" and is sent as fully opaque: -1 becomes 1, while
        // 0 and 0.25 go through unchanged.
        variant->setFloat("alpha", record->getAlpha() >= 0.0f ? record->getAlpha() : 1.0f);
        const Vector4 none(0.0f, 0.0f, 0.0f, 0.0f);
        // A record without glow still sends a colour, all zeros. The variant is shared, so leaving
        // the parameter alone would draw this record in the previous one's glow.
        const Vector4& glow = record->getGlow() ? record->getGlowColor() : none;
        const float rgba[4] = {glow.x, glow.y, glow.z, glow.w};
        variant->setVector4("colorGlowGodRays", rgba);
    };
    specularEntry_ = [](InstanceShader* variant, const CameraView*, RenderObject* record, Mesh*, Material*) {
        variant->setFloat("alpha", record->getAlpha() >= 0.0f ? record->getAlpha() : 1.0f);
    };
    // These values depend on the camera and not on the record, so they are set per variant instead
    // of per entry. Without a camera the variant keeps what it had.
    specularVariant_ = [](InstanceShader* variant, const CameraView* camera, RenderObject*) {
        if (!camera)
            return;
        Matrix cameraOffset;
        makeTextureMatrix(camera, cameraOffset);
        variant->setVector3("camPos", camera->getEye());
        variant->setMatrix("view", camera->getView());
        variant->setMatrix("cameraViewProjectionOffset", cameraOffset);
    };
}

// False also when there is no god-ray effect. drawGlowBuffers and composeAndPresent both ask it,
// one before filling the god-ray buffer and one before reading it, so the answer must not change
// between them within a frame.
bool RenderNimbrel::isSunOnScreen() const
{
    const Effect* godRays = getGodRaysEffect();
    return godRays && godRays->isSunOnScreen();
}

ParticleView RenderNimbrel::makeParticleView() const
{
    ParticleView view;
    // Without a camera the view is returned as constructed, so callers need no check of their own.
    if (!camera_)
        return view;
    view.viewProjection = camera_->getViewProjection();
    view.right = camera_->getRight();
    view.viewUp = camera_->getViewUp();
    view.front = camera_->getFront();
    view.eye = camera_->getEye();
    view.farPlane = camera_->getFarPlane();
    view.view = camera_->getView();
    return view;
}

// ---- glow and god-ray buffers ----

void RenderNimbrel::drawGlowBuffers()
{
    ContextRender* c = context_;
    const std::vector<ShaderParameter>* globals = &shaderGlobals_;
    const VariantCallback none;
    // Both render with the device's depth-stencil, so what the geometry
    // buffer drew in front of a glowing object hides it.
    RenderToTexture* glow = getTarget(kGlow);
    glow->begin(c);
    clearColour(c, 0);
    drawRenderListCulled(playerQueue_.getGlowList(), c, camera_, glowEntry_, none, globals);
    drawRenderListCulled(golemQueue_.getGlowList(), c, camera_, glowEntry_, none, globals);
    drawRenderListCulled(nearSet_.glowList, c, camera_, glowEntry_, none, globals);
    drawRenderListCulled(farSet_.glowList, c, camera_, glowEntry_, none, globals);
    drawRenderListCulled(objectQueue_.getGlowList(), c, camera_, glowEntry_, none, globals);
    // The particles' glow joins the records' in the same target, so it must be drawn before end; a
    // clear in between would lose the records.
    if (ParticleBatches* particles = ParticleBatches::get())
        particles->renderGlow(makeParticleView(), c);
    glow->end(c);

    // Leaving here keeps an older picture in the god-ray target. That does no harm because
    // composeAndPresent reads the target only under the same condition.
    if (!isSunOnScreen())
        return;
    RenderToTexture* godRays = getTarget(kGodRays);
    godRays->begin(c);
    clearColour(c, 0);
    // Only the object queue supplies god-ray records. The glow callback serves here too, since it
    // sets "colorGlowGodRays", the one colour for both buffers.
    drawRenderListCulled(objectQueue_.getGodRaysList(), c, camera_, glowEntry_, none, globals);
    godRays->end(c);
}

// ---- lighting ----

void RenderNimbrel::drawShadowsMix()
{
    const Matrix projection = screenProjection();
    RenderToTexture* screen = screenTargetA();
    // Switched on for the work on A and off again at the end. composeAndPresent pairs its calls
    // the same way, so the setting does not leak into later uses of A; a new early return must
    // keep the pair.
    setScreenTargetAKeepMainDepth(true);
    // The pass reads the light target, and a target cannot be sampled while it is being rendered
    // into. The result therefore goes to A first and is copied back below.
    fullScreenPass(context_, screen, 0, shadowsMixShader_, width_, height_, [&](InstanceShader& v) {
        v.setTexture("accLightTexture", getTarget(kAccLight));
        v.setTexture("shadowTexture", getTarget(kAccNormalsXYShadow));
        v.setMatrix("viewProjection", projection);
        v.setVector3("ambientLight", ambientColor_);
    });
    // The mixed light goes back where the light volumes add to it.
    if (shadowsMixShader_) {
        // Without the shadows-mix variant the pass above drew nothing and A holds some other
        // picture, so the copy must not run. The light target then goes on to the light volumes as
        // it was.
        fullScreenPass(context_, getTarget(kAccLight), 0, lastPassShader_, width_, height_, [&](InstanceShader& v) {
            v.setTexture("diffuseTexture", screen);
            v.setMatrix("viewProjection", projection);
        });
    }
    setScreenTargetAKeepMainDepth(false);
}

void RenderNimbrel::drawLights()
{
    ContextRender* c = context_;
    const std::vector<ShaderParameter>* globals = &shaderGlobals_;
    RenderToTexture* specular = getTarget(kAccSpecular);
    specular->begin(c);
    clearColour(c, 0);
    // The near and far sets were gathered from visible nodes, so their specular lists are drawn
    // without another cull. The player, golem and object queues did not go through that gathering
    // and use the culling draw.
    drawRenderList(nearSet_.queue.getSpecular(), c, camera_, specularEntry_, specularVariant_, globals);
    drawRenderList(farSet_.queue.getSpecular(), c, camera_, specularEntry_, specularVariant_, globals);
    drawRenderListCulled(playerQueue_.getSpecular(), c, camera_, specularEntry_, specularVariant_, globals);
    drawRenderListCulled(golemQueue_.getSpecular(), c, camera_, specularEntry_, specularVariant_, globals);
    drawRenderListCulled(objectQueue_.getSpecular(), c, camera_, specularEntry_, specularVariant_, globals);
    specular->end(c);

    // The light volumes, into light and specular at once, tested against
    // the frame's depth; each technique's passes own the stencil.
    c->beginScene();
    // Only the stencil is reset. The depth must survive, because the volumes are tested against
    // it.
    c->clear(0, 1.0f, kLightStencil, false, false, true);
    // Neither target is cleared here: slot 0 holds the mixed light and slot 1 the specular
    // pre-pass, and the volumes add to both. The order of the slots has to match the outputs of
    // the light effect.
    getTarget(kAccLight)->setAsRenderTarget(c, 0);
    specular->setAsRenderTarget(c, 1);

    InstanceShader* variant = lightVolumeShader_;
    if (!variant || !lightVolumeMesh_) {
        if (!lightPassTraced_ && !nearSet_.lights.empty()) {
            debugLog("RenderNimbrel: no light volume %s, the lights are not drawn\n", variant ? "mesh" : "effect");
            lightPassTraced_ = true;
        }
        // Nulling the variant skips the drawing below but not the code after it, which must unbind
        // the second target in either case.
        variant = nullptr;
    }
    if (variant) {
        const float tanHalfFov = std::tan(camera_->getFov() * 0.5f);
        const float farPlane = camera_->getFarPlane();
        // The far plane's half extents in view space, y turned over for the screen and z negative
        // because the view looks down -z. With a 90 degree field of view, aspect 1.5 and far plane
        // 100 this gives about (150, -100, -100).
        const float tanHalf[3] = {camera_->getAspect() * tanHalfFov * farPlane, -tanHalfFov * farPlane, -farPlane};
        const float resolution[3] = {widthWindow_, heightWindow_, 0.0f};
        variant->setMatrix("view", camera_->getView());
        variant->setTexture("gBufferTex", getTarget(kAccDepth));
        variant->setTexture("normalTex", getTarget(kAccNormalsXYShadow));
        variant->setTexture("diffuseTex", getTarget(kAccDiffuse));
        variant->setVector3("resolution", resolution);
        variant->setVector3("camera_tan_half_fov", tanHalf);
        variant->setMatrix("viewProjection", camera_->getViewProjection());
        // Only the near set's lights are drawn. What all lights share was set once above; the loop
        // sets just what differs from light to light.
        for (const RenderLight* light : nearSet_.lights) {
            const Vector3 position = light->getPosition();
            const Vector3 positionView = vec3TransformCoord(position, camera_->getView());
            // A light whose end radius is its full radius would divide by zero.
            const float falloff = std::max(light->getRadiusEnd() - light->getRadiusFull(), kMinLightFalloff);
            unsigned passes = 0;
            // All lights use the same variant, so a failed begin ends the loop instead of being
            // tried again for each light. The targets are still restored below.
            if (!variant->begin(&passes))
                break;
            for (unsigned pass = 0; pass < passes; ++pass) {
                if (!variant->beginPass(pass))
                    continue;
                variant->setVector3("light_pos_view_space", positionView);
                variant->setVector3("light_pos_world_space", position);
                variant->setFloat("light_max_radius", light->getRadiusEnd());
                variant->setFloat("light_intensity", light->getIntensity());
                // The inverse spares the shader a division per pixel. Radii 4 and 10 give 1/6;
                // equal radii, or an end radius below the full one, give 1/0.0001 = 10000, a very
                // sharp edge.
                variant->setFloat("light_inv_delta_radius", 1.0f / falloff);
                variant->setVector3("light_color", light->getColor());
                variant->commitChanges();
                lightVolumeMesh_->drawAllSubsets(c);
                variant->endPass();
            }
            variant->end();
        }
    }

    // The specular target must leave slot 1 before drawFinalMix samples it, and later passes would
    // otherwise go on writing into it.
    c->setRenderTarget(1, {});
    c->setBackBufferAsTarget();
    // The depth surface is fetched before endScene and bound again after it, so the following
    // passes find the same depth whatever endScene leaves bound.
    const gpu::SurfaceHandle depth = c->getDepthStencilSurface();
    c->endScene();
    c->setDepthStencilSurface(depth);
}

void RenderNimbrel::drawFinalMix()
{
    const Matrix projection = screenProjection();
    // Needs the light and specular targets finished, so it follows drawLights. The result stays in
    // B, which composeAndPresent reads as its source.
    fullScreenPass(context_, screenTargetB(), 0, finalMixShader_, width_, height_, [&](InstanceShader& v) {
        v.setTexture("accLightTexture", getTarget(kAccLight));
        v.setTexture("accSpecularTexture", getTarget(kAccSpecular));
        // The surfaces' colour, the renderer's shared "accDiffuseTexture".
        v.setTexture("accDiffuseTexture", getTarget(kAccDiffuse));
        v.setMatrix("viewProjection", projection);
    });
}

// ---- composition and presentation ----

void RenderNimbrel::composeAndPresent()
{
    ContextRender* c = context_;
    const Matrix projection = screenProjection();
    const float width = float(width_);
    const float height = float(height_);
    RenderToTexture* screen = screenTargetA();
    RenderToTexture* mixed = screenTargetB();

    // Fog over the lit picture into A. Without a fog effect the picture is
    // copied as it is, so the frame never loses it.
    setScreenTargetAKeepMainDepth(true);
    if (screen) {
        screen->begin(c);
        clearColour(c, kOpaqueBlack);
        if (Effect* fog = getFogEffect())
            fog->render(c, 1.0f, projection, mixed, width, height);
        else
            drawScreenPasses(lastPassShader_, width_, height_, [&](InstanceShader& v) {
                v.setMatrix("viewProjection", projection);
                v.setTexture("diffuseTexture", mixed);
            });
        screen->end(c);
    }
    setScreenTargetAKeepMainDepth(false);

    // Runs while A is closed, between its begin and end pairs, and needs the glow buffer that
    // drawGlowBuffers filled earlier in the frame.
    glow_.render(getTarget(kGlow), c, width_, height_);

    // Particles are hidden by the scene in front of them.
    if (ParticleBatches* particles = ParticleBatches::get(); particles && screen) {
        setScreenTargetAKeepMainDepth(true);
        // A is opened again without a clear, so the particles blend over the fogged picture.
        screen->begin(c);
        particles->renderNormal(makeParticleView(), c);
        screen->end(c);
        setScreenTargetAKeepMainDepth(false);
    }

    if (Effect* godRays = getGodRaysEffect(); godRays && screen && isSunOnScreen()) {
        screen->begin(c);
        godRays->render(c, 1.0f, projection, getTarget(kGodRays), width, height);
        screen->end(c);
    }

    // The finished picture may be in a target other than A, so only the returned pointer is used
    // from here on.
    RenderToTexture* picture = applyPostEffects();

    c->beginScene();
    c->setBackBufferAsTarget();
    // If the last-pass variant or the picture is missing, this black is what gets presented, still
    // with the menu on it.
    clearColour(c, kOpaqueBlack);
    if (lastPassShader_ && picture) {
        lastPassShader_->setMatrix("viewProjection", projection);
        drawScreenPasses(lastPassShader_, width_, height_,
                         [&](InstanceShader& v) { v.setTexture("diffuseTexture", picture); });
    }
    // Drawn after the post effects and straight onto the back buffer, so the menu lies on top and
    // is not altered by them.
    if (currentMenu)
        currentMenu->draw(c);
    c->endScene();
    c->present();
}
