/*
 * These actions open, leave and close menu pages through the menu manager's stack, and restart or
 * quit the game. The world, camera, script logic and game may each be null; the steps that need a
 * null one are skipped and the rest still run.
 */
#include "render/menu/MenuActions.h"

#include "engine/sound/SoundManager.h"
#include "gameplay/camera/CameraController.h"
#include "gameplay/camera/CameraManager.h"
#include "render/menu/MenuManager.h"
#include "render/menu/MenuMode.h"
#include "render/menu/MenuScriptDoor.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

void ActionGoTo::execute()
{
    MenuManager& menus = MenuManager::getInstance();
    if (reset) {
        // Leaving the pause page this way never pops it: the sounds it
        // paused play again for the new game.
        if (menus.topMenu() == kPauseMenuId)
            SoundManager::getInstance().setAllPaused(false);
        if (MultiScene* world = getCurrentMultiScene())
            world->reset();
        // Comes after the topMenu test, which needs the stack intact, and before the push, so the
        // new page does not sit on the old ones.
        menus.closeAll();
    }
    menus.pushMenu(page);
}

void ActionReturn::execute() { MenuManager::getInstance().popMenu(); }

void ActionExit::execute()
{
    SoundManager::getInstance().setAllPaused(true);
    if (MenuMode* game = MenuManager::getInstance().getGame())
        game->requestQuit();
}

void ActionNewGame::execute()
{
    MenuManager& menus = MenuManager::getInstance();
    MenuScriptDoor* logic = menus.getScriptDoor();
    SoundManager& sound = SoundManager::getInstance();
    // The first run enables fades and the object's physics; later runs reset the current world
    // instead.
    if (firstRun) {
        sound.enableFades();
        if (logic)
            logic->enablePhysics(kFirstRunObject, true);
    } else if (MultiScene* world = getCurrentMultiScene()) {
        world->reset();
    }
    sound.stopSound(MenuManager::kMenuMusic);
    menus.closeAll();
    if (CameraController* camera = CameraManager::getInstance().getActiveController())
        camera->place();
    if (logic) {
        // Derived from the plot's length, so the fade below follows if the plot gets longer or
        // shorter.
        const float intro = logic->getPlotTotalTime(kIntroPlot) + kFadeExtraSeconds;
        logic->activeFadeToColor(1.0f, 1.0f, 1.0f, intro + kFadeTailSeconds, kFadeInSeconds, kFadeOutSeconds);
        logic->addCommand(kIntroTrack, kIntroCode, kIntroDelayMs);
    }
    // Cleared last, so the next execution takes the reset branch.
    firstRun = false;
}
