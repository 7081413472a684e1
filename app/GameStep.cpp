/*
 * Performs one step by calling the parts in a fixed order. runStep decides what runs from the
 * active flag, the Escape rule and the menu mode, while GameStepParts turns each call into one on
 * a manager or the current world and holds no state of its own. The order carries data: Escape is
 * read before the input update, so the rule sees the key as the previous step left it.
 */
#include "app/GameStep.h"

#include "app/SoundStep.h"
#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/DebugController.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldObject.h"
#include "logic/facade/LogicManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"
#include "particles/ParticleManager.h"
#include "platform/input/VirtualKeys.h"
#include "render/menu/MenuManager.h"
#include "render/menu/MenuMode.h"
#include "resources/LoadManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"

void runStep(StepParts& parts, const MenuMode& mode, bool active, float dt)
{
    // Ahead of the activity test, so loads keep being completed while the window is inactive.
    parts.finishLoads();
    if (!active)
        return;

    EscapeState escape = parts.escapeState();
    // escapeState leaves menuMode at false. The real value must be put in before the rule is
    // asked, or Escape in a menu would never close it.
    escape.menuMode = mode.isMenuMode();
    switch (escapeAction(escape)) {
    case EscapeAction::PopMenu: parts.popMenu(); break;
    case EscapeAction::PushPauseMenu: parts.pushPauseMenu(); break;
    case EscapeAction::None: break;
    }

    parts.updateInput();
    parts.updateSound(dt);

    if (!mode.isMenuMode()) {
        parts.updateProjectiles(dt);
        parts.updatePhysics(dt);
        parts.updatePlots(dt);
        parts.updateCinematics(dt);
        parts.updateTutorials(dt);
    }
    // The mode is asked again here: if an update above has switched it on, the world gets true and
    // the particles and the debug controller are left out of this same step.
    parts.updateWorld(dt, mode.isMenuMode());
    if (!mode.isMenuMode()) {
        parts.updateParticles(dt);
        parts.updateDebug(dt);
    }
}

namespace {

class GameStepParts final : public StepParts {
public:
    void finishLoads() override { LoadManager::getInstance().processFinishedTasks(); }

    EscapeState escapeState() override
    {
        InputManager& input = InputManager::getInstance();
        EscapeState escape;
        escape.escapePressed = input.isKeyPressed(platform::vk::kEscape);
        escape.inputEnabled = input.isEnabled();
        escape.menuOpen = !MenuManager::getInstance().isEmpty();
        escape.plotActive = LogicManager::getInstance().isPlotActive();
        escape.cinematicActive = CameraManager::getInstance().isCinematicActive();
        return escape;
    }
    void popMenu() override { MenuManager::getInstance().popMenu(); }
    void pushPauseMenu() override { MenuManager::getInstance().pushMenu(kPauseMenuId); }

    void updateInput() override { InputManager::getInstance().update(); }

    void updateSound(float dt) override
    {
        // The cast is unchecked, so the current world has to be a MultiSceneNimbrel; a null world
        // stays null. girl is null when the world or its player is absent, and the sound step
        // still runs.
        auto* world = static_cast<MultiSceneNimbrel*>(getCurrentMultiScene());
        const Entity* girl = world && world->getPlayer() ? world->getPlayer()->getEntity() : nullptr;
        stepSound(SoundManager::getInstance(), girl, dt);
    }

    void updateProjectiles(float dt) override { ProjectileManager::getInstance().update(dt); }
    void updatePhysics(float dt) override { PhysicsManager::getInstance().update(dt); }
    void updatePlots(float dt) override { PlotManager::getInstance().update(dt); }
    void updateCinematics(float dt) override { CinematicManager::getInstance().update(dt); }
    void updateTutorials(float dt) override { TutorialManager::getInstance().update(dt); }

    void updateWorld(float dt, bool menuMode) override
    {
        if (auto* world = static_cast<MultiSceneNimbrel*>(getCurrentMultiScene()))
            world->update(dt, menuMode);
    }

    void updateParticles(float dt) override { ParticleManager::getInstance()->update(dt); }
    void updateDebug(float dt) override { DebugController::getInstance()->update(dt); }
};

} // namespace

std::unique_ptr<StepParts> makeGameStepParts() { return std::make_unique<GameStepParts>(); }
