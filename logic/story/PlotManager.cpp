/*
 * Keeps the plot lines in a map by id, and those on screen in a separate list of plain pointers
 * into that map. showPlot finds a line, takes off an older one that uses the same text effects,
 * and hands the effects their times, colour, font and rectangle; update then advances the listed
 * lines until one reports its end. The screen size and panel times are read at the moment a line
 * is shown and start at 0, so setScreen and setPanelSettings have to come first.
 */
#include "logic/story/PlotManager.h"

#include "engine/sound/SoundManager.h"
#include "engine/util/MathHelpers.h"
#include "logic/facade/LogicManager.h"
#include "platform/core/Log.h"
#include "render/effects/TextPlotEffect.h"
#include "render/frame/Render.h"

#include <algorithm>
#include <cmath>

namespace {

// A percentage of the screen, truncated to a whole one, in pixels.
uint32_t percentOf(float percent, uint32_t size)
{
    // The percentage loses its fraction before it is applied: 12.9 of 800 pixels gives 12 * 800 /
    // 100 = 96. Infinity and NaN count as 0, and the clamp keeps the conversion to an integer
    // within range.
    const double whole = std::trunc(static_cast<double>(percent));
    const auto p = static_cast<uint32_t>(static_cast<int64_t>(std::isfinite(whole) ? std::clamp(whole, -1e9, 1e9) : 0));
    return p * size / 100u;
}

void deactivate(TextPlotEffect* effect)
{
    if (effect && effect->getRender())
        effect->getRender()->deactivateEffect(effect);
}

} // namespace

PlotManager::PlotManager() = default;
PlotManager::~PlotManager() { clear(); }

bool PlotManager::addPlotline(std::unique_ptr<Plotline> line)
{
    if (!line || plotlines_.count(line->id) != 0)
        return false;
    // The id is copied out first, because the call that needs it as the key also takes over the
    // line.
    const std::string id = line->id;
    plotlines_.emplace(id, std::move(line));
    return true;
}

Plotline* PlotManager::findPlotline(const std::string& id) const
{
    auto found = plotlines_.find(id);
    return found == plotlines_.end() ? nullptr : found->second.get();
}

float PlotManager::getTotalTime(const std::string& id) const
{
    const Plotline* line = findPlotline(id);
    return line ? line->getTotalTime() : 0.0f;
}

void PlotManager::setScreen(uint32_t width, uint32_t height)
{
    screenWidth_ = width;
    screenHeight_ = height;
}

void PlotManager::setPanelSettings(float alphaMax, float fadeIn, float fadeOut, float audioCancelFadeOut)
{
    textPanelAlphaMax_ = alphaMax;
    textPanelFadeinTime_ = fadeIn;
    textPanelFadeoutTime_ = fadeOut;
    audioCancelFadeOutTime_ = audioCancelFadeOut;
}

bool PlotManager::showPlot(const std::string& id)
{
    Plotline* line = findPlotline(id);
    if (!line) {
        platform::tellUser("No plot line \"" + id + "\" in the story texts: nothing shown");
        return false;
    }
    TextPlotEffect* text = line->getTextEffect();
    TextPlotEffect* shadow = line->getShadowEffect();
    // Both effects are checked before anything changes, so a failure here leaves the list and the
    // screen as they were.
    if (!text || !shadow) {
        debugLog("PlotManager::showPlot -> plot line %s: no text effects %s", id.c_str(), line->plotName.c_str());
        return false;
    }
    // Lines with the same plotName draw through the same two effects. The old one must go before
    // the effects are activated below, or its removal would switch off the new line. The front
    // entry is also the first match for its id, so it is the one removed.
    if (!active_.empty() && active_.front()->plotName == line->plotName)
        removeActivePlotline(active_.front()->id);
    active_.push_back(line);
    shadow->getRender()->activateEffect(shadow);
    text->getRender()->activateEffect(text);

    TextRect rect;
    rect.left = static_cast<int>(percentOf(line->position[0], screenWidth_));
    rect.top = static_cast<int>(percentOf(line->position[1], screenHeight_));
    rect.right = static_cast<int>(percentOf(line->position[2], screenWidth_));
    rect.bottom = static_cast<int>(percentOf(line->position[3], screenHeight_));
    const float* first = line->getFirstColour();
    const uint32_t colour = first ? packColor(first[0], first[1], first[2], first[3]) : 0u;
    text->setText(line->getTotalTime(), textPanelFadeinTime_, textPanelFadeoutTime_, colour, line->font, line->fontSize,
                  line->weight, line->format, line->italic, rect);
    // All four edges move by the same offset, so the shadow's rectangle keeps the size of the
    // text's: a left edge at 96 becomes 98.
    TextRect moved{rect.left + kShadowOffset, rect.top + kShadowOffset, rect.right + kShadowOffset,
                   rect.bottom + kShadowOffset};
    shadow->setText(line->getTotalTime(), textPanelFadeinTime_, textPanelFadeoutTime_, kShadowColour, line->font,
                    line->fontSize, line->weight, line->format, line->italic, moved);

    if (line->sound != Plotline::kNoSound)
        SoundManager::getInstance().playStream(kSoundFolder + line->sound);
    return true;
}

void PlotManager::update(float dt)
{
    for (size_t i = 0; i < active_.size(); ++i) {
        // The return after the erase means the shifted list is not walked further. With A, B and C
        // on screen and B finishing, A and B get this step's time and C does not; the next call
        // visits A and C. The finished line has already rewound itself.
        if (!active_[i]->update(dt)) {
            LogicManager::getInstance().setPlotActive(false);
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void PlotManager::stopPlotline(const std::string& id, float extra)
{
    // The line stays in active_; it leaves once update() sees it finish.
    if (Plotline* line = findPlotline(id))
        line->stop(extra);
}

bool PlotManager::removeActivePlotline(const std::string& id)
{
    auto found = std::find_if(active_.begin(), active_.end(), [&id](const Plotline* line) { return line->id == id; });
    if (found == active_.end())
        return false;
    Plotline* line = *found;
    deactivate(line->getTextEffect());
    deactivate(line->getShadowEffect());
    // The path is put together as in showPlot, so it names the stream started there. With no sound
    // manager there is nothing to stop.
    if (line->sound != Plotline::kNoSound) {
        if (SoundManager* sound = ProcessService<SoundManager>::find())
            sound->stopSound(kSoundFolder + line->sound);
    }
    active_.erase(found);
    return true;
}

void PlotManager::stopAll()
{
    // A line listed twice is visited twice; the second visit finds it rewound already.
    for (Plotline* line : active_) {
        deactivate(line->getTextEffect());
        deactivate(line->getShadowEffect());
        line->reset();
    }
    active_.clear();
}

void PlotManager::clear()
{
    // The list points into the map, so it is emptied before the lines are deleted.
    active_.clear();
    plotlines_.clear();
}
