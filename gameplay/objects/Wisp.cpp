/*
 * Drives the wisp through three named states: idle, which bobs without a target and pursues with
 * one, then hide, then fadeIn and back to idle. Setting the target is what turns bobbing into
 * pursuit, and the catch clears it. fade_ carries across the states: pursuit lowers it, the catch
 * zeroes it and fadeIn raises it back to 1.
 */
#include "gameplay/objects/Wisp.h"

#include "engine/config/ConfigValues.h"
#include "engine/sound/SoundManager.h"
#include "gameplay/objects/CarriedLight.h"
#include "gameplay/player/PlayerController.h"
#include "render/frame/RenderObject.h"

#include <cmath>

namespace {

constexpr const char* kConfigSection = "wisp";
constexpr float kMillisecondsPerSecond = 1000.0f;

float wispSetting(const char* key) { return ConfigValues::getInstance().getFloat(kConfigSection, key); }

} // namespace

Wisp::Wisp(const Settings& settings, CarriedLight* light, const Matrix& spawnMatrix)
    : WorldObject("wisp"),
      settings_(settings),
      inertiaFactor_(wispSetting("inertiaFactor")),
      inertiaFactorDelta_(wispSetting("inertiaFactorDelta")),
      distanceToDisappear_(wispSetting("distanceToDisappear")),
      respawnTime_(float(settings.respawnTime) / kMillisecondsPerSecond),
      phase_(randomRange(0.0f, kMaxPhase)),
      frequency_(randomRange(kMinFrequency, kMaxFrequency)),
      spawnMatrix_(spawnMatrix),
      light_(light)
{
    enabled = false; // the factory applies the level's flag
    addState("hide", &Wisp::hide);
    addState("fadeIn", &Wisp::fadeIn);
    addState("idle", &Wisp::idle);
    changeState("idle");
}

void Wisp::init()
{
    WorldObject::init();
    showFade();
}

void Wisp::update(float dt)
{
    // The state moves the wisp first, so the light is placed at this step's position.
    // WorldObject::update is not called, so its sound and animation steps do not run here.
    runState(dt);
    if (light_)
        light_->placeLight(getPosition());
}

void Wisp::showFade()
{
    if (renderObject)
        renderObject->setAlpha(fade_);
}

void Wisp::idle(float dt)
{
    WorldObject* girl = target_ ? target_->worldObject : nullptr;
    if (!girl) {
        // The cosine gives a displacement per step, not a height: where phase_ * frequency_ is 0
        // the wisp rises 0.05 units, at pi it sinks 0.05.
        phase_ += dt;
        move(Vector3(0.0f, kBobAmplitude * std::cos(phase_ * frequency_), 0.0f));
        return;
    }
    const Vector3 d = girl->getPosition() - getPosition();
    const float dist = vec3Length(d);
    if (dist < distanceToDisappear_) {
        fade_ = 0.0f;
        setVisible(false);
        hideTimer_ = 0.0f;
        if (auto* player = dynamic_cast<PlayerController*>(target_))
            player->addBoost(settings_.accelerationBoost, settings_.maxAccelerationBoost);
        SoundManager::getInstance().playStream(kCatchSound, Vector3(), Vector3());
        phase_ = 0.0f;
        // Without this the wisp would start a new pursuit as soon as it is back in idle.
        target_ = nullptr;
        changeState("hide");
        return;
    }
    move(vec3Normalize(d) * inertiaFactor_);
    inertiaFactor_ += inertiaFactorDelta_; // kept for its next pursuit
    fade_ -= kPursuitFade;
    // About 20 steps take fade_ from 1 to 0; the pursuit then goes on unseen until the distance
    // test ends it.
    if (fade_ <= 0.0f) {
        fade_ = 0.0f;
        setVisible(false);
    }
    showFade();
}

void Wisp::hide(float dt)
{
    hideTimer_ += dt;
    // A respawn time of 1000 ms makes respawnTime_ 1.0, so steps of 0.25 s end the wait on the
    // fourth.
    if (respawnTime_ <= hideTimer_) {
        setVisible(true);
        WorldObject::setMatrix(spawnMatrix_);
        changeState("fadeIn");
    }
}

void Wisp::fadeIn(float /*dt*/)
{
    fade_ += kFadeInStep; // per step, whatever its length
    if (fade_ >= 1.0f) {
        fade_ = 1.0f;
        changeState("idle");
    }
    // The record brightens with the light, so it does not pop back in.
    showFade();
    if (light_)
        light_->setLightIntensity(fade_);
}
