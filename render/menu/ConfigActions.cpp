/*
 * Options are changed in place through pointers to configuration values, then passed on to the
 * input manager, player controller, renderer or sound manager. Sliders and the pair selector are
 * continuous, so they run every frame while selected and read the side keys themselves. The
 * selector's current pair points into its own list of choices, so all addPair calls must come
 * before finish: growing the list would leave those pointers dangling.
 */
#include "render/menu/ConfigActions.h"

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/xml/NumberText.h"
#include "gameplay/player/PlayerController.h"
#include "platform/core/Clock.h"
#include "render/frame/Render.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <algorithm>

namespace {
constexpr uint32_t kKeyA = 0x41;
constexpr uint32_t kKeyD = 0x44;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyRight = 0x27;
constexpr float kVolumeSteps = 10.0f;

// Returns the new value, or false for a null pointer, which callers then pass on as "off".
bool toggle(bool* value)
{
    if (!value)
        return false;
    *value = !*value;
    return *value;
}
} // namespace

void ActionCheckBox::execute() { toggle(value); }

void ActionGamePad::execute() { InputManager::getInstance().setUseGamePad(toggle(value)); }

void ActionInvertMouseY::execute() { InputManager::getInstance().setInvertY(toggle(value)); }

void ActionInvertVerticalGlidding::execute()
{
    // Toggled before the world is looked up, so the setting changes even when there is no player
    // controller to receive it.
    const bool on = toggle(value);
    MultiScene* world = getCurrentMultiScene();
    if (auto* girl = dynamic_cast<PlayerController*>(world ? world->getPlayerController() : nullptr))
        girl->arrowInvert = on;
}

void ActionFXAA::execute()
{
    // The setting flips first and stays flipped when no renderer or effect is found.
    const bool on = toggle(value);
    MultiScene* world = getCurrentMultiScene();
    Render* render = world ? world->getRenderer() : nullptr;
    Effect* effect = render ? render->getEffect(kEffectName) : nullptr;
    if (!effect)
        return;
    if (on)
        render->activateEffect(effect);
    else
        render->deactivateEffect(effect);
}

void ActionSplineButton::execute()
{
    const uint32_t now = platform::timeGetTime();
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x50 gives 96 ms, enough
    // for a step.
    if (now - lastStep < kStepMs || !value)
        return;
    // Stamped even with no key held, so the keys are sampled at most once per interval.
    lastStep = now;
    InputManager& input = InputManager::getInstance();
    if (input.isKeyDown(kKeyD) || input.isKeyDown(kKeyRight)) {
        *value = std::clamp(*value + 1, kMinValue, kMaxValue);
        apply();
    }
    // Not an else: with both directions held, 5 goes to 6 and back to 5, but 10 is clamped at 10
    // and then drops to 9.
    if (input.isKeyDown(kKeyA) || input.isKeyDown(kKeyLeft)) {
        *value = std::clamp(*value - 1, kMinValue, kMaxValue);
        apply();
    }
}

void ActionSplineButtonVolumne::apply()
{
    // A slider value of 7 gives a volume of 0.7.
    if (value)
        SoundManager::getInstance().setVolume(static_cast<float>(*value) / kVolumeSteps);
}

void ActionSplineButtonVolumneEffects::apply()
{
    if (value)
        SoundManager::getInstance().setEffectsVolume(static_cast<float>(*value) / kVolumeSteps);
}

void ActionDoubleRadio::addPair(std::string first, std::string second)
{
    choices.emplace_back(std::move(first), std::move(second));
}

size_t ActionDoubleRadio::findPair(const std::string& first, const std::string& second) const
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].first == first && choices[i].second == second)
            return i;
    return choices.size();
}

void ActionDoubleRadio::select(size_t index)
{
    // The index must be below choices.size(); nothing checks it here.
    currentFirst = &choices[index].first;
    currentSecond = &choices[index].second;
}

void ActionDoubleRadio::finish()
{
    if (choices.empty() || !value0 || !value1)
        return;
    // The comparison is between texts, so a pair matches only if written as std::to_string writes
    // it: "800" matches 800, "0800" does not.
    const size_t found = findPair(std::to_string(*value0), std::to_string(*value1));
    select(found < choices.size() ? found : choices.size() - 1);
}

void ActionDoubleRadio::apply()
{
    if (!currentFirst || !currentSecond || !value0 || !value1)
        return;
    *value0 = numtext::readInt(*currentFirst);
    *value1 = numtext::readInt(*currentSecond);
    ConfigValues::getInstance().save();
}

void ActionDoubleRadio::execute()
{
    if (!currentFirst || choices.empty())
        return;
    InputManager& input = InputManager::getInstance();
    const size_t count = choices.size();
    if (input.isKeyPressed(kKeyA) || input.isKeyPressed(kKeyLeft)) {
        // The position is searched for anew each time and the first match wins, so pairs should be
        // distinct for the walk to reach them all.
        const size_t at = findPair(*currentFirst, *currentSecond);
        // With three choices, 0 wraps to 2 and 2 goes to 1; a pair not found also lands on the
        // last.
        select(at == 0 || at >= count ? count - 1 : at - 1);
        apply();
    }
    if (input.isKeyPressed(kKeyD) || input.isKeyPressed(kKeyRight)) {
        const size_t at = findPair(*currentFirst, *currentSecond);
        // With three choices, 2 wraps to 0, as does a pair not found (3 + 1 >= 3).
        select(at + 1 >= count ? 0 : at + 1);
        apply();
    }
}
