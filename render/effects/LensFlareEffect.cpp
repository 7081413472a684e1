/*
 * Copies the image so far, then adds the flare sprites when the sun is in view and unblocked. The
 * constructor requests two variants: the base class fills variant_ for the sprites, and
 * copyVariant_ serves the plain copy. Each frame isFlareVisible projects the sun and casts the
 * rays, and its projected position then gives both the sprites' angle and their places along the
 * axis.
 */
#include "render/effects/LensFlareEffect.h"

#include "engine/physics/PhysicsManager.h"
#include "gameplay/objects/WorldObject.h"
#include "render/effects/ScreenPass.h"
#include "render/effects/SunProjection.h"

#include <algorithm>
#include <cmath>

LensFlareEffect::LensFlareEffect(Render* render, InterfaceWorldObject* sun)
    : ShowTextureEffect2D(render, kTechnique), sun_(sun)
{
    screenpass::request(render, screenpass::kPostEffects, kCopyTechnique, &copyVariant_);
    // The default test reports any body hit between the two points; setRayTest replaces it, and an
    // empty function turns the blocking test off.
    rayTest_ = [](const Vector3& from, const Vector3& to) {
        Vector3 hit, normal;
        return PhysicsManager::getInstance().rayCast(from, to, -1, hit, normal) != nullptr;
    };
}

float LensFlareEffect::spinOf(float x, float y)
{
    // The axis runs from the sun (x, y) to its mirror point (-x, -y), hence the factor -2. A sun
    // at (0.5, 0) gives the direction (-1, 0), so acos(0) = pi/2, negated to -pi/2 because nx is
    // negative.
    const float ax = -2.0f * x, ay = -2.0f * y;
    const float length = std::sqrt(ax * ax + ay * ay);
    if (length <= 0.0f)
        return 0.0f; // the sun dead centre: the axis has no direction
    const float nx = ax / length, ny = ay / length;
    // Rounding can push a normalised component slightly past 1, for which acos would return NaN;
    // the clamp prevents that.
    const float spin = std::acos(std::clamp(-ny, -1.0f, 1.0f));
    return nx < 0.0f ? -spin : spin;
}

bool LensFlareEffect::isFlareVisible(Vector3* projected) const
{
    const Render* owner = getRender();
    const CameraView* camera = owner ? owner->getCamera() : nullptr;
    if (!sun_ || !camera)
        return false;
    const Vector3 sun = sun_->getPosition();
    const Vector3 p = projectSun(*camera, sun);
    // Stored before the tests below, so the caller gets the position even when they return false.
    if (projected)
        *projected = p;
    if (p.z > 1.0f || std::fabs(p.x) > kScreenMargin || std::fabs(p.y) > kScreenMargin)
        return false;
    // Rays to the sun and towards the corners of its box.
    Vector3 offsets[5] = {};
    // offsets[0] stays zero and aims at the sun's own position. Without a box the other four stay
    // zero too, and the same ray is simply repeated.
    auto* object = dynamic_cast<WorldObject*>(sun_);
    if (const Box* box = object ? object->getBoundingBox() : nullptr) {
        offsets[1] = Vector3(box->min.x, box->min.y, 0.0f);
        offsets[2] = Vector3(box->max.x, box->max.y, 0.0f);
        offsets[3] = Vector3(box->max.x, box->min.y, 0.0f);
        offsets[4] = Vector3(box->min.x, box->max.y, 0.0f);
    }
    if (rayTest_)
        for (const Vector3& offset : offsets)
            if (rayTest_(camera->getEye(), sun + offset))
                return false;
    return true;
}

void LensFlareEffect::render(ContextRender*, float, const Matrix& viewProjection, RenderToTexture* source, float width,
                             float height)
{
    // The copy comes before the early return, so the image is carried on even when no flare shows.
    screenpass::draw(copyVariant_, viewProjection, source, width, height, [](InstanceShader&) {});
    Vector3 p;
    if (!variant_ || !picture_ || !picture_->isUploaded() || !isFlareVisible(&p))
        return;
    const float spin = spinOf(p.x, p.y);
    const float ax = -2.0f * p.x, ay = -2.0f * p.y;
    // Scaling the half height by width / height keeps the sprites square in pixels: at 1920 x 1080
    // a size of 0.2 covers 192 pixels each way from the centre.
    const float aspect = height > 0.0f ? width / height : 1.0f;
    unsigned passes = 0;
    if (!variant_->begin(&passes))
        return;
    for (unsigned pass = 0; pass < passes; ++pass) {
        if (!variant_->beginPass(pass))
            continue;
        variant_->setMatrix("viewProjection", viewProjection);
        variant_->setTexture("diffuseTexture", source);
        for (int i = 0; i < kElements; ++i) {
            // Offset 0 lies on the sun, 0.5 would be the screen's centre and 1 the mirror point.
            // For a sun at (0.4, 0.2), offset 0.25 gives (0.2, 0.1) and 2.5 gives (-1.6, -0.8).
            const float pos[2] = {p.x + kOffsets[i] * ax, p.y + kOffsets[i] * ay};
            variant_->setTexture("mixTexture", picture_);
            variant_->setFloat("spin", spin);
            variant_->setInt("indexTex", i);
            variant_->setVector2("pos", pos);
            variant_->setFloat("aplha", 1.0f);
            // The parameters change inside an open pass, so they must be committed before each
            // sprite is drawn.
            variant_->commitChanges();
            const float s = kSizes[i];
            ContextRender::drawScreenQuad(-s, -s * aspect, s, s * aspect, uint32_t(width), uint32_t(height));
        }
        variant_->endPass();
    }
    variant_->end();
}
