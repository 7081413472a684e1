/*
 * Draws the shadow maps from the caster lists, once createTargets has made the maps and aim has
 * placed the cameras. Each frame render sorts the casters into drawn_ by testing their spheres
 * against the two smaller cascades, with rest_ carrying on what the first does not wholly contain,
 * and then draws one map per cascade. The player's map skips this sorting and draws its one list
 * through its own camera. Both kinds share the same begin, clear, draw and end sequence.
 */
#include "render/frame/ShadowCascades.h"

#include "render/device/ContextRender.h"
#include "render/frame/Render.h"
#include "render/frame/RenderObject.h"

#include <cmath>

namespace {
const Vector3 kUp(0.0f, 1.0f, 0.0f);
constexpr uint32_t kShadowClearColor = 0xFFFFFFFF; // white: nothing in the way
} // namespace

template <class Draw> void renderShadowMap(RenderToTexture& target, ContextRender* context, Draw draw)
{
    // A target that does not begin is skipped whole: end is reached only after a successful begin.
    if (!target.begin(context))
        return;
    context->clear(kShadowClearColor, 1.0f, 0, true, true, true);
    draw();
    target.end(context);
}

ShadowCascades::ShadowCascades()
{
    for (int i = 0; i < kCount; ++i) {
        const auto width = uint32_t(kWidths[size_t(i)]);
        cameras_[size_t(i)] =
            std::make_unique<CameraView>(width, width, kNearPlane, kFarPlane, Vector3(1, 0, 0), Vector3(), kUp);
    }
}

ShadowCascades::~ShadowCascades()
{
    for (int i = kCount - 1; i >= 0; --i)
        cameras_[size_t(i)].reset();
}

void ShadowCascades::createTargets(ContextRender* context)
{
    for (auto& target : targets_)
        target.create(context, kMapSize, kMapSize, gpu::Format::R32F, gpu::Format::D24S8, false);
}

void ShadowCascades::aim(const Vector3& eye, const Vector3& target)
{
    for (auto& camera : cameras_)
        camera->lookAt(eye, target, kUp);
}

bool PlayerShadowTarget::create(ContextRender* context, const RenderEntryList* list, CameraView* camera)
{
    renderList_ = list;
    camera_ = camera;
    const bool made =
        RenderToTexture::create(context, kMapSize, kMapSize, gpu::Format::R32F, gpu::Format::D24S8, false);
    clear(context);
    return made;
}

ShadowCascades::Side ShadowCascades::classify(const CameraView& camera, float width, const Vector3& center,
                                              float radius)
{
    // The box in the camera's own axes: across right and viewUp, along front
    // from the near to the far plane. Strict: touching from outside is not
    // outside, touching from inside is inside.
    const Vector3 d = center - camera.getEye();
    // For width 15 half is 7.5: with radius 1, a centre 6 across is inside, 7 crosses (7 + 1 >
    // 7.5) and 9 is outside (9 - 1 > 7.5).
    const float half = width * 0.5f;
    const float across[2] = {vec3Dot(d, camera.getRight()), vec3Dot(d, camera.getViewUp())};
    const float along = vec3Dot(d, camera.getFront());
    bool inside = true;
    for (float a : across) {
        if (std::fabs(a) - radius > half)
            return Side::Outside;
        if (std::fabs(a) + radius > half)
            inside = false;
    }
    if (along + radius < camera.getNearPlane() || along - radius > camera.getFarPlane())
        return Side::Outside;
    if (along - radius < camera.getNearPlane() || along + radius > camera.getFarPlane())
        inside = false;
    return inside ? Side::Inside : Side::Crossing;
}

void ShadowCascades::render(Render& renderer, ContextRender* context)
{
    for (auto& list : drawn_)
        list.clear();
    rest_.clear();
    // An entry without a sphere may be anywhere: it crosses every box.
    for (const RenderEntryList* list : casterLists_) {
        for (const RenderEntry& entry : *list) {
            // Members are initialised in order, so the sphere is already set up when
            // getWorldSphere, in the last initialiser, writes to it.
            Caster c{&entry, {}, entry.renderObject && entry.renderObject->getWorldSphere(c.sphere)};
            const Side side =
                c.hasSphere ? classify(*cameras_[0], kWidths[0], c.sphere.center, c.sphere.radius) : Side::Crossing;
            if (side != Side::Outside)
                drawn_[0].push_back(entry);
            if (side != Side::Inside)
                rest_.push_back(c);
        }
    }
    // A sphere of radius 2 centred 7 across crosses cascade 0 (9 > 7.5) but lies inside cascade 1
    // (9 < 25), so maps 0 and 1 draw it and map 2 does not.
    for (const Caster& c : rest_) {
        const Side side =
            c.hasSphere ? classify(*cameras_[1], kWidths[1], c.sphere.center, c.sphere.radius) : Side::Crossing;
        if (side != Side::Outside)
            drawn_[1].push_back(*c.entry);
        if (side != Side::Inside)
            drawn_[2].push_back(*c.entry);
    }
    for (int i = 0; i < kCount; ++i) {
        // A cascade without casters still goes through the sequence, so its map is cleared of the
        // last frame's shadows.
        renderShadowMap(targets_[size_t(i)], context, [&] {
            renderer.drawRenderList(drawn_[size_t(i)], context, cameras_[size_t(i)].get(), {}, {}, nullptr);
        });
    }
}

void PlayerShadowTarget::render(Render& renderer, ContextRender* context, bool draw)
{
    renderShadowMap(*this, context, [&] {
        // Tested inside the sequence, so that a map with nothing to draw is still cleared and
        // keeps no old shadow.
        if (draw && renderList_ && camera_)
            renderer.drawShadowCasters(*renderList_, context, camera_);
    });
}
