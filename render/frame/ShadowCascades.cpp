#include "render/frame/ShadowCascades.h"

namespace {
const Vector3 kUp(0.0f, 1.0f, 0.0f);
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
