/*
 * Passes each call from the menus straight on to the script facade or the plot manager, keeping no
 * state of its own.
 */
#include "app/GameMenuScript.h"

#include "logic/facade/LogicManager.h"
#include "logic/facade/Sequencer.h"
#include "logic/story/PlotManager.h"

void GameMenuScript::enablePhysics(const std::string& name, bool on)
{
    LogicManager::getInstance().enablePhysics(name, on);
}

void GameMenuScript::activeFadeToColor(float red, float green, float blue, float duration, float fadeIn, float fadeOut)
{
    LogicManager::getInstance().activeFadeToColor(red, green, blue, duration, fadeIn, fadeOut);
}

float GameMenuScript::getPlotTotalTime(const std::string& id) { return PlotManager::getInstance().getTotalTime(id); }

void GameMenuScript::addCommand(const std::string& owner, const std::string& code, uint32_t delayMs)
{
    // Without a sequencer the command is dropped and the caller is not told; the last argument is
    // null for every command sent this way.
    if (Sequencer* sequencer = LogicManager::getInstance().getSequencer())
        sequencer->addCommand(owner, code, delayMs, nullptr);
}
