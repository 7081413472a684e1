/*
 * Passes start, step and stop on to the animations and pairs the showing of a plot line with its
 * ending. pad_, taken once in start, picks which animations run and which text is shown and later
 * ended, so stop relies on start having set it.
 */
#include "logic/story/TutorialSequence.h"

#include "engine/input/InputManager.h"
#include "logic/story/PlotManager.h"

TutorialSequence::TutorialSequence(std::string id, std::string keyboardText, std::string gamepadText)
    : id_(std::move(id)), keyboardText_(std::move(keyboardText)), gamepadText_(std::move(gamepadText))
{
}

TutorialSequence::~TutorialSequence() = default;

void TutorialSequence::addAnimation(std::unique_ptr<TutorialAnimation> animation)
{
    if (animation)
        animations_.push_back(std::move(animation));
}

void TutorialSequence::start(float fadeIn, float fadeOut)
{
    playing_ = true;
    pad_ = InputManager::getInstance().isPadActive();
    for (const auto& animation : animations_) {
        if (animation->isFor(pad_))
            animation->start(fadeIn, fadeOut);
    }
    PlotManager::getInstance().showPlot(pad_ ? gamepadText_ : keyboardText_);
}

void TutorialSequence::step()
{
    if (!playing_)
        return;
    for (const auto& animation : animations_) {
        // start leaves an animation without tracks alone, and the isStarted test keeps such a one
        // from being stepped.
        if (animation->isFor(pad_) && animation->isStarted())
            animation->nextFrame();
    }
}

void TutorialSequence::stop()
{
    for (const auto& animation : animations_)
        animation->fadeOut();
    PlotManager::getInstance().stopPlotline(pad_ ? gamepadText_ : keyboardText_, 0.0f);
}
