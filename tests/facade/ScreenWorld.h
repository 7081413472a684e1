#pragma once
// A current world with a renderer that has the game's named screen effects
// and a null device, and one section with a render node: what the screen,
// story and tutorial calls of the facade act on.
#include "FacadeFixture.h"
#include "platform/core/Log.h"

#include "render/device/ContextRender.h"
#include "render/effects/ScreenEffects.h"
#include "render/effects/ShowTextureEffect2D.h"
#include "render/effects/TextPlotEffect.h"
#include "render/effects/TutorialEffect.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/Render.h"
#include "render/frame/RenderNimbrel.h"
#include "tests/support/RenderConfig.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include <memory>

class ScreenWorldTest : public FacadeTest {
protected:
    static constexpr const char* kSection = "Nimbrels_D_asteroidesBalistas";
    static constexpr float kStep = 0.25f; // seconds, exact in binary

    void SetUp() override
    {
        FacadeTest::SetUp();
        ASSERT_TRUE(context_.createDevice(gpu::DeviceWindow{nullptr, 16, 16, false}, gpu::Backend::Null));
        testsupport::setRenderConfig();
        render_ = std::make_unique<RenderNimbrel>(16, 16);
        render_->init(&context_);
        createScreenEffects(*render_, [] { LogicManager::getInstance().setPlotActive(false); });
        // The lens flare is on from the start; the tests count only what they switch on.
        render_->deactivateEffect(render_->getEffect("lensFlareEffect"));
        auto world = std::make_unique<MultiSceneNimbrel>(render_.get());
        auto section = std::make_unique<SceneNimbrel>(kSection, false);
        section_ = section.get();
        world->addScene(std::move(section));
        section_->setRenderNode(render_->newNodeSceneRender(*section_));
        setCurrentMultiScene(std::move(world));
    }

    void TearDown() override
    {
        setCurrentMultiScene(nullptr);
        render_.reset();
        context_.release();
        FacadeTest::TearDown();
    }

    template <class T = Effect> T* effect(const char* name) { return dynamic_cast<T*>(render_->getEffect(name)); }
    bool active(const char* name) { return render_->isEffectActive(render_->getEffect(name)); }
    // Advances the renderer's clock (and ends the timed effects) by n steps.
    void renderSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            render_->update(kStep);
    }

    ContextRender context_;
    std::unique_ptr<RenderNimbrel> render_;
    Scene* section_ = nullptr;
};
