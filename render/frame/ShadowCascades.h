#pragma once
// The shadow maps: three nested orthographic cascades centred on the viewer
// for everything that casts shadows, and one perspective map that follows
// the girl. The renderer owns both, creates their targets in its init step,
// aims their cameras every step and draws them at the start of each frame.
// Each map is drawn through the render-to-target sequence: begun on its
// own depth-stencil, cleared white (far), the casters drawn, ended. Main
// thread only.

#include "render/device/RenderToTexture.h"
#include "render/device/MeshHeader.h"
#include "render/frame/CameraView.h"
#include "render/frame/RenderEntry.h"

#include <array>
#include <memory>
#include <vector>

class Render;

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
    // Sorts the casters by their spheres against the cascades' boxes (wholly
    // inside cascade 0: there only; crossing it: cascade 0 and the next
    // test; outside: the next test, against cascade 1; what reaches cascade
    // 2 is drawn there untested) and draws each map.
    void render(Render& renderer, ContextRender* context);

    // Where a sphere lies against the box a cascade camera sees.
    enum class Side { Inside, Crossing, Outside };
    static Side classify(const CameraView& camera, float width, const Vector3& center, float radius);
    // The entries each cascade drew in the last render.
    const RenderEntryList& getDrawn(int i) const { return drawn_[size_t(i)]; }

    CameraView& getCamera(int i) { return *cameras_[size_t(i)]; }
    RenderToTexture* getTarget(int i) { return &targets_[size_t(i)]; }
    const std::vector<const RenderEntryList*>& getCasterLists() const { return casterLists_; }

private:
    std::array<RenderToTexture, kCount> targets_; // made empty, created by createTargets
    std::vector<const RenderEntryList*> casterLists_;
    std::array<std::unique_ptr<CameraView>, kCount> cameras_;
    std::array<RenderEntryList, kCount> drawn_; // L0, L1, L2; reused every frame
    struct Caster {
        const RenderEntry* entry; // in a caster list, unchanged during the render
        BoundingSphere sphere;    // world space
        bool hasSphere;
    };
    std::vector<Caster> rest_; // what passes on from cascade 0; reused every frame
};

class PlayerShadowTarget : public RenderToTexture {
public:
    static constexpr uint32_t kMapSize = 512; // pixels
    static constexpr uint32_t kClearColor = 0xFFFFFFFF;

    // The map (R32F with its own D24S8) filled with white; the list it draws
    // and the camera it draws with are the renderer's.
    bool create(ContextRender* context, const RenderEntryList* list, CameraView* camera);
    void clear(ContextRender* context) { fill(context, kClearColor); }
    // The map cleared white and, when `draw` (the girl is visible), her
    // casters drawn from the camera.
    void render(Render& renderer, ContextRender* context, bool draw);

    const RenderEntryList* getRenderList() const { return renderList_; }
    CameraView* getCamera() const { return camera_; }

private:
    const RenderEntryList* renderList_ = nullptr;
    CameraView* camera_ = nullptr;
};
