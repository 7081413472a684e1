/*
 * Plays the subtitles of one passage against a single clock, elapsed_. A subtitle goes from
 * waiting to shown to done; update() walks them in order, sets strings and colours on the text
 * effect and its shadow, and moves the clock on after the walk. stop() gives the shown subtitle a
 * new duration, which the same walk then acts on, and reset() puts the old one back and rewinds
 * states and clock. update() calls reset() itself when a walk finds no subtitle left to play.
 */
#include "logic/story/Plotline.h"

#include "engine/util/MathHelpers.h"
#include "render/effects/TextPlotEffect.h"
#include "render/frame/Render.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <algorithm>
#include <cmath>

namespace {

// A subtitle counts as fading in until this close to the end of its fade-in
// (seconds).
constexpr float kFadeInMargin = 0.001f;

Render* currentRender()
{
    MultiScene* world = getCurrentMultiScene();
    return world ? world->getRenderer() : nullptr;
}

TextPlotEffect* textEffect(const std::string& name)
{
    Render* render = currentRender();
    // An effect of that name but of another type also gives null, so callers have a single case to
    // test.
    return render ? dynamic_cast<TextPlotEffect*>(render->getEffect(name)) : nullptr;
}

// Maps 0 to 1 onto 0 to 255, so 0.5 gives 127.5 and 1.2 gives 255. A fade time of 0 can make the
// fraction infinite or NaN, which becomes alpha 0.
float alphaOf(float f) { return std::isfinite(f) ? std::clamp(255.0f * f, 0.0f, 255.0f) : 0.0f; }

uint32_t packed(const float colour[4]) { return packColor(colour[0], colour[1], colour[2], colour[3]); }

} // namespace

Plotline::~Plotline() = default;

void Plotline::addSubtitle(const std::string& text, float begin, float duration, const float colour[4])
{
    auto subtitle = std::make_unique<Subtitle>();
    subtitle->text = text;
    subtitle->begin = begin;
    subtitle->duration = duration;
    // The parameter is a plain pointer despite its array form, so the caller must supply four
    // floats.
    std::copy(colour, colour + 4, subtitle->colour);
    subtitles_.push_back(std::move(subtitle));
    totalTime_ += duration;
}

TextPlotEffect* Plotline::getTextEffect() const { return textEffect(plotName); }

TextPlotEffect* Plotline::getShadowEffect() const { return textEffect(plotName + kShadowSuffix); }

void Plotline::setColours(const Subtitle& subtitle, TextPlotEffect* text, TextPlotEffect* shadow) const
{
    if (text)
        text->setColour(packed(subtitle.colour));
    if (shadow)
        shadow->setColour(packed(shadowColour));
}

bool Plotline::update(float dt)
{
    TextPlotEffect* text = getTextEffect();
    TextPlotEffect* shadow = getShadowEffect();
    // Judged on the states as each subtitle is visited: a subtitle that ends
    // in this step still counts, so the line finishes in the next one.
    int notDone = 0;
    for (const auto& entry : subtitles_) {
        Subtitle& subtitle = *entry;
        if (subtitle.state == Subtitle::kDone)
            continue;
        ++notDone;
        if (subtitle.state == Subtitle::kWaiting) {
            if (elapsed_ >= subtitle.begin) {
                // Alpha drops to 0 before the new string is set, so the text does not show up with
                // an older alpha. The fade itself begins with the next step, as this one moves on
                // to the next subtitle.
                subtitle.colour[0] = 0.0f;
                shadowColour[0] = 0.0f;
                setColours(subtitle, text, shadow);
                if (text)
                    text->setString(subtitle.text);
                if (shadow)
                    shadow->setString(subtitle.text);
                subtitle.state = Subtitle::kShown;
            }
            continue;
        }
        const float since = elapsed_ - subtitle.begin;
        if (subtitle.duration > 0.0f && since > subtitle.duration) {
            subtitle.state = Subtitle::kDone;
            setColours(subtitle, text, shadow);
            continue;
        }
        // The shadow takes the square of the fraction, so it trails the text: 0.25 s into a 0.5 s
        // fade-in, f is 0.5, which gives the text alpha 127.5 and the shadow 63.75.
        if (elapsed_ + kFadeInMargin <= subtitle.begin + textFadeInTime) {
            const float f = since / textFadeInTime;
            subtitle.colour[0] = alphaOf(f);
            shadowColour[0] = alphaOf(f * f);
            setColours(subtitle, text, shadow);
        } else if (subtitle.duration < 0.0f) {
            // Returning here skips the clock's advance and the subtitles after this one, so time
            // stands still for the line. Once stop() has put a positive duration in place of the
            // negative one, this branch is passed by and the clock runs again.
            return true; // held here until the line is stopped
        }
        // Covers the last textFadeOutTime seconds. With duration 4, fade-out 1 and since 3.25, f
        // is 1 - (-0.75 + 1) / 1 = 0.75, so the text's alpha is 191.25. If the two fades overlap,
        // this one comes second and its alpha stands.
        if (subtitle.duration > 0.0f && elapsed_ >= subtitle.begin + subtitle.duration - textFadeOutTime) {
            // A fade-out time of 0 meets this only at the very end: alpha 0.
            const float f = 1.0f - ((since - subtitle.duration) + textFadeOutTime) / textFadeOutTime;
            subtitle.colour[0] = alphaOf(f);
            shadowColour[0] = alphaOf(f * f);
            setColours(subtitle, text, shadow);
        }
    }
    elapsed_ += dt;
    // A line without subtitles gets here on its first step and finishes at once.
    if (notDone == 0) {
        reset();
        return false;
    }
    return true;
}

void Plotline::stop(float extra)
{
    auto shown = std::find_if(subtitles_.begin(), subtitles_.end(),
                              [](const auto& subtitle) { return subtitle->state == Subtitle::kShown; });
    // With no subtitle on screen the call changes nothing, and a waiting subtitle still comes up
    // at its time.
    if (shown == subtitles_.end())
        return;
    Subtitle& subtitle = **shown;
    // A second stop of the same subtitle must not save the duration that the first one set, or
    // reset() would put the wrong value back.
    if (!stopped_) {
        stopped_ = &subtitle;
        stoppedDuration_ = subtitle.duration;
    }
    subtitle.duration = elapsed_ + extra + textFadeOutTime;
    Render* render = currentRender();
    // The 0 is not used: without a renderer both effects below are null too.
    const float now = render ? render->getClock() : 0.0f;
    for (TextPlotEffect* effect : {getTextEffect(), getShadowEffect()}) {
        if (effect) {
            effect->setTimes(textFadeOutTime, 0.0f, textFadeOutTime);
            effect->setStart(now);
        }
    }
}

void Plotline::reset()
{
    elapsed_ = 0.0f;
    for (const auto& subtitle : subtitles_)
        subtitle->state = Subtitle::kWaiting;
    if (stopped_) {
        stopped_->duration = stoppedDuration_;
        stopped_ = nullptr;
    }
    // The subtitles' own alphas need no rewinding, because update() sets them to 0 when it shows
    // them.
    shadowColour[0] = 0.0f;
}
