/*
 * Keeps the stack of page ids in step with the renderer's current page, the cursor, the player's
 * controller and the game's menu flag. Opening work runs in pushMenu only while the stack is still
 * empty; popMenu reverses its own share and leaves the rest to closeAll. The world is looked up
 * afresh on each call, and the steps that need it are skipped when there is none.
 */
#include "render/menu/MenuManager.h"

#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/ai/InterfaceController.h"
#include "render/frame/Render.h"
#include "render/menu/MenuMode.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

Render* MenuManager::renderer()
{
    MultiScene* world = getCurrentMultiScene();
    return world ? world->getRenderer() : nullptr;
}

void MenuManager::setPlayerActive(bool on)
{
    MultiScene* world = getCurrentMultiScene();
    if (InterfaceController* controller = world ? world->getPlayerController() : nullptr)
        controller->setActive(on);
}

// The input manager's flag says whether the cursor is captured (hidden);
// setting the visibility outright keeps the counter of the platform cursor
// balanced however pages are opened and closed.
void MenuManager::showCursor(bool show)
{
    InputManager& input = InputManager::getInstance();
    // Captured means hidden, so equality with `show` means the cursor is in the wrong state:
    // captured and show both true toggles it, captured false with show true leaves it.
    if (input.isCursorCaptured() == show)
        input.toggleCursor();
}

void MenuManager::pushMenu(int id)
{
    Render* render = renderer();
    if (stack.empty()) {
        if (id != kMainMenuId && game)
            game->setMenuMode(true);
        if (id == kPauseMenuId) {
            SoundManager& sound = SoundManager::getInstance();
            sound.setAllPaused(true);
            sound.playSound(kMenuMusic);
        }
        setPlayerActive(false);
        showCursor(true);
        if (render)
            render->activateEffect(render->getEffect(kMenuEffect));
    }
    stack.push_back(id);
    if (render)
        render->setCurrentMenu(id);
}

void MenuManager::popMenu()
{
    if (stack.empty())
        return;
    // Read before pop_back removes the id. With the stack {1, 2}, popping 2 leaves the pause page
    // open and the sounds paused; only popping 1 resumes them.
    if (stack.back() == kPauseMenuId) {
        SoundManager& sound = SoundManager::getInstance();
        sound.setAllPaused(false);
        sound.stopSound(kMenuMusic);
    }
    stack.pop_back();
    if (stack.empty()) {
        setPlayerActive(true);
        closeAll();
    } else if (Render* render = renderer()) {
        render->setCurrentMenu(stack.back());
    }
}

void MenuManager::closeAll()
{
    stack.clear();
    if (game)
        game->setMenuMode(false);
    showCursor(false);
    if (Render* render = renderer()) {
        render->clearCurrentMenu();
        render->deactivateEffect(render->getEffect(kMenuEffect));
    }
}
