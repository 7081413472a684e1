#pragma once
// The shadow maps: three nested orthographic cascades centred on the viewer
// for everything that casts shadows, and one perspective map that follows
// the girl. The renderer owns both, creates their targets in its init step,
// aims their cameras every step and draws them at the start of each frame.
// Main thread only.
//
// Still to come: the drawing of the maps.

#include "render/device/RenderToTexture.h"
#include "render/frame/CameraView.h"
#include "render/frame/RenderEntry.h"

#include <array>
#include <memory>
#include <vector>

class ShadowCascades {
public:
    static constexpr int kCount = 3;
    static constexpr uint32_t kMapSize = 1024;                                   // pixels
    static constexpr std::array<float, kCount> kWidths = {15.0f, 50.0f, 110.0f}; // world units
    static constexpr float kNearPlane = 0.01f;
    static constexpr float kFarPlane = 500.0f;

    ShadowCascades();
    ~ShadowCascades();

    // The three maps (R32F with their own D24S8), filled with black.
    void createTargets(ContextRender* context);
    // A caster list the maps draw from; not owned.
    void addCasterList(const RenderEntryList* list) { casterLists_.push_back(list); }
    // Every cascade camera looks from eye at target, up +y.
    void aim(const Vector3& eye, const Vector3& target);

    CameraView& getCamera(int i) { return *cameras_[size_t(i)]; }
    RenderToTexture* getTarget(int i) { return &targets_[size_t(i)]; }
    const std::vector<const RenderEntryList*>& getCasterLists() const { return casterLists_; }

private:
    std::array<RenderToTexture, kCount> targets_; // made empty, created by createTargets
    std::vector<const RenderEntryList*> casterLists_;
    std::array<std::unique_ptr<CameraView>, kCount> cameras_;
};

class PlayerShadowTarget : public RenderToTexture {
public:
    static constexpr uint32_t kMapSize = 512; // pixels
    static constexpr uint32_t kClearColor = 0xFFFFFFFF;

    // The map (R32F with its own D24S8) filled with white; the list it draws
    // and the camera it draws with are the renderer's.
    bool create(ContextRender* context, const RenderEntryList* list, CameraView* camera);
    void clear(ContextRender* context) { fill(context, kClearColor); }

    const RenderEntryList* getRenderList() const { return renderList_; }
    CameraView* getCamera() const { return camera_; }

private:
    const RenderEntryList* renderList_ = nullptr;
    CameraView* camera_ = nullptr;
};
