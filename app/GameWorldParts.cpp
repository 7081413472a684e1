/*
 * Forwards the world's requests to the managers above it, so that the world reaches scripts,
 * plots, menus and tutorials through an interface.
 */
#include "app/GameWorldParts.h"

#include "gameplay/objects/WorldObject.h"
#include "logic/facade/LogicManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"
#include "render/effects/ShowColorEffect.h"
#include "render/effects/WarningEffect.h"
#include "render/menu/MenuManager.h"

void GameWorldParts::runDelayedCommands(uint32_t nowMs)
{
    // Without a sequencer the time is not passed on and the call does nothing.
    if (Sequencer* sequencer = LogicManager::getInstance().getSequencer())
        sequencer->update(nowMs);
}

void GameWorldParts::setScriptPlayerController(Controller* controller)
{
    LogicManager::getInstance().setPlayerController(controller);
}

void GameWorldParts::setPlotScreen(uint32_t width, uint32_t height)
{
    PlotManager::getInstance().setScreen(width, height);
}
void GameWorldParts::stopAllPlots() { PlotManager::getInstance().stopAll(); }
void GameWorldParts::pushMenu(int id) { MenuManager::getInstance().pushMenu(id); }

bool GameWorldParts::setScreenColor(Effect* effect, const Vector3& color)
{
    // dynamic_cast gives null for a null effect as well as for one of another type, so both cases
    // return false with nothing changed.
    auto* fade = dynamic_cast<ShowColorEffect*>(effect);
    if (!fade)
        return false;
    fade->setColor(color.x, color.y, color.z);
    return true;
}

bool GameWorldParts::isTutorialEnabled() { return TutorialManager::getInstance().isEnabled(); }

bool GameWorldParts::setWarningZone(Effect* effect, const Trigger* zone, const WorldObject* watched)
{
    auto* warning = dynamic_cast<WarningEffect*>(effect);
    if (!warning)
        return false;
    warning->setZone(zone);
    warning->setObject(watched);
    // Called after both setters, so that it works with the new zone and the new object together.
    warning->updateDistance();
    return true;
}

std::unique_ptr<WorldParts> makeGameWorldParts() { return std::make_unique<GameWorldParts>(); }
