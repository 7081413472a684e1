// The facade's plot lines and tutorials.
#include "logic/facade/LogicManager.h"

#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"

#include <cmath>

void LogicManager::showPlot(const std::string& id)
{
    // The flag is set on acceptance only; a refused plot leaves plotActive as it was, so one
    // already showing stays marked.
    if (PlotManager::getInstance().showPlot(id))
        plotActive = true;
}

float LogicManager::getTotalTimeOfPlotLine(const std::string& id)
{
    // Truncation comes before scaling, so a total of 3.7 gives 3000, not 3700.
    return std::trunc(PlotManager::getInstance().getTotalTime(id)) * 1000.0f;
}

void LogicManager::pushTutorial(const std::string& id) { TutorialManager::getInstance().pushTutorial(id); }

void LogicManager::popTutorial() { TutorialManager::getInstance().popTutorial(); }

void LogicManager::clearTutorials() { TutorialManager::getInstance().clearTutorials(); }
