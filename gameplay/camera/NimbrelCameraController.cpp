/*
 * Computes an orbit pose from a yaw, a pitch and a distance around a centre above the followed
 * node. Each update sets the centre, turns the angles by look input or towards the node's heading,
 * and leaves clamping, eye placement and obstacle handling to placeOrbit, which activation shares.
 * The distance carries over from step to step, so the eye creeps in and out around obstacles.
 * Without a node nothing moves, and without the configuration the distance starts at 0 and is
 * raised to the minimum.
 */
#include "gameplay/camera/NimbrelCameraController.h"

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/util/MathHelpers.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/objects/Entity.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegrees = 0.017453292f;
constexpr float kInputTake = 0.1f;
constexpr float kInputKeep = 0.9f;
constexpr float kCorrectionTake = 0.05f;
constexpr float kCorrectionKeep = 0.95f;
constexpr float kCorrectionThreshold = 0.01f;
constexpr float kHitOffset = 0.65f;
constexpr float kDistanceStep = 0.1f;
constexpr float kRoomBehind = 0.2f;

} // namespace

void NimbrelCameraController::loadConfig()
{
    const ConfigValues& config = ConfigValues::getInstance();
    auto read = [&](const char* key) { return config.getFloat(kConfigSection, key); };
    Settings& s = settings_;
    s.initialCameraEasing = read("initialCameraEasing");
    s.minCameraEasing = read("minCameraEasing");
    s.deltaCameraEasing = read("deltaCameraEasing");
    s.groundCameraDistance = read("groundCameraDistance");
    s.glideCameraDistance = read("glideCameraDistance");
    s.timeToCorrectCamerainAir = read("timeToCorrectCamerainAir");
    s.cameraCorrectionSpeed = read("cameraCorrectionSpeed");
    s.groundOldFactor = read("groundOldFactor");
    s.groundDesiredFactor = read("groundDesiredFactor");
    s.groundMaxAngle = read("groundMaxAngle");
    s.groundMinAngle = read("groundMinAngle");
    s.glideOldFactor = read("glideOldFactor");
    s.glideDesiredFactor = read("glideDesiredFactor");
    s.glideMaxAngle = read("glideMaxAngle");
    s.glideMinAngle = read("glideMinAngle");
    s.shakeIntensity = read("shakeIntensity");
    s.shakeDuration = static_cast<uint32_t>(config.getInt(kConfigSection, "shakeDuration"));
    distance_ = maxDistance_ = s.groundCameraDistance;
    maxAngle_ = s.groundMaxAngle;
    minAngle_ = s.groundMinAngle;
    keep_ = s.groundOldFactor;
    take_ = s.groundDesiredFactor;
}

void NimbrelCameraController::update(float dt)
{
    if (!enabled || !node_)
        return;
    Vector3 centre = node_->position + Vector3(0.0f, kCentreHeight, 0.0f);
    if (shake_) {
        // The centre itself is shaken; eye and target are both derived from it, so they shift
        // together.
        centre.x += settings_.shakeIntensity * random01();
        centre.y += settings_.shakeIntensity * random01();
        centre.z += settings_.shakeIntensity * random01();
        if (platform::timeGetTime() - shakeStart_ > settings_.shakeDuration)
            shake_ = false;
    }
    setTarget(centre);
    setUp(node_->up);

    float yawTake = kInputTake, yawKeep = kInputKeep;
    float pitchTake = kInputTake, pitchKeep = kInputKeep;
    const InputManager& input = InputManager::getInstance();
    float yawStep = input.getLookX() * dt * correctionScale_;
    float pitchStep = input.getLookY() * dt * correctionScale_;

    if (transitionRunning_) {
        const Settings& s = settings_;
        // The progress before this step's advance, so the first step still uses the pair of the
        // mode being left. With a ground keep of 0.9, a glide keep of 0.5 and p at 0.25, gliding
        // gives 0.5 * 0.25 + 0.9 * 0.75 = 0.8.
        const float p = progress_;
        if (gliding_) {
            keep_ = s.glideOldFactor * p + s.groundOldFactor * (1.0f - p);
            take_ = s.glideDesiredFactor * p + s.groundDesiredFactor * (1.0f - p);
        } else {
            keep_ = s.groundOldFactor * p + s.glideOldFactor * (1.0f - p);
            take_ = s.groundDesiredFactor * p + s.glideDesiredFactor * (1.0f - p);
        }
        progress_ += dt * s.cameraCorrectionSpeed;
        if (progress_ >= 1.0f) {
            // Done: the new mode's own pair from here on.
            progress_ = 1.0f;
            transitionRunning_ = false;
            keep_ = gliding_ ? s.glideOldFactor : s.groundOldFactor;
            take_ = gliding_ ? s.glideDesiredFactor : s.groundDesiredFactor;
        }
    }

    if (gliding_) {
        // In a glide the view turns after her heading by itself.
        yawStep = 0.0f;
        pitchStep = 0.0f;
        // position_ is still the last step's eye, so the gaps measure the actual view, obstacles
        // included, against her heading.
        const Vector3 view = centre_ - position_;
        const float yawGap = angleDifference(::getYaw(node_->front), ::getYaw(view));
        const float pitchGap = angleDifference(::getPitch(node_->front), ::getPitch(view));
        if (std::fabs(yawGap) > kCorrectionThreshold) {
            yawStep = yawGap;
            yawTake = kCorrectionTake;
            yawKeep = kCorrectionKeep;
        }
        if (std::fabs(pitchGap) > kCorrectionThreshold) {
            pitchStep = pitchGap;
            pitchTake = kCorrectionTake;
            pitchKeep = kCorrectionKeep;
        }
    }

    // Each take and keep pair adds up to 1, so this adds step * take: a look step of 0.2 turns the
    // yaw by 0.02, a glide gap of 0.2 by 0.01, which is a twentieth of the gap per update whatever
    // dt is.
    yaw_ = (yaw_ + yawStep) * yawTake + yaw_ * yawKeep;
    pitch_ = (pitch_ + pitchStep) * pitchTake + pitch_ * pitchKeep;
    placeOrbit();
}

void NimbrelCameraController::placeOrbit()
{
    // Negating swaps the ends: angles from 1 to 60 allow a pitch from -60 to -1 degrees.
    // setGliding changes these limits at once, so a pitch outside the new range jumps to its edge
    // here.
    const float lowest = -maxAngle_ * kDegrees;
    const float highest = -minAngle_ * kDegrees;
    if (pitch_ > highest)
        pitch_ = highest;
    if (pitch_ < lowest)
        pitch_ = lowest;

    // Never onto the centre itself (the view would have no direction).
    distance_ = std::max(distance_, kMinDistance);
    const Vector3 dir = vec3Normalize(directionFromAngles(yaw_, pitch_));
    position_ = centre_ - dir * distance_;

    if (camera_ && camera_->isCollisionEnabled()) {
        PhysicsManager& physics = PhysicsManager::getInstance();
        Vector3 point, normal;
        // Looks one unit past the eye. It runs first because both rays write point and normal, and
        // the branch below needs those of the ray to the eye.
        const bool behind = physics.rayCast(centre_, position_ - dir, kRayMask, point, normal) != nullptr;
        if (physics.rayCast(centre_, position_, kRayMask, point, normal)) {
            // Straight in front of what stands between her and the camera.
            position_ = point + normal * kHitOffset;
            // The shortened distance is kept, so the eye does not spring back when the obstacle is
            // gone but moves out by 0.1 per call.
            distance_ = std::min(vec3Length(centre_ - position_), maxDistance_);
        } else if (behind) {
            // Takes effect at the next call, as position_ is already set.
            distance_ -= kDistanceStep;
        } else if (distance_ < maxDistance_) {
            if (!physics.rayCast(centre_, position_ - dir * kRoomBehind, kRayMask, point, normal)) {
                distance_ = std::min(distance_ + kDistanceStep, maxDistance_);
                position_ = position_ - dir * kDistanceStep;
            }
        }
        distance_ = std::max(distance_, kMinDistance);
    }
    target_ = centre_;
}

void NimbrelCameraController::onActivate()
{
    if (!node_)
        return;
    setTarget(node_->position + Vector3(0.0f, kCentreHeight, 0.0f));
    yaw_ = ::getYaw(node_->front);
    pitch_ = ::getPitch(node_->front);
    placeOrbit();
}

void NimbrelCameraController::setGliding(bool on)
{
    // Restarts the blend on every call, even when the mode stays the same. The pair set below
    // holds only until the next update, which blends from the other mode's.
    progress_ = 0.0f;
    transitionRunning_ = true;
    gliding_ = on;
    const Settings& s = settings_;
    if (on) {
        maxAngle_ = s.glideMaxAngle;
        minAngle_ = s.glideMinAngle;
        keep_ = s.glideOldFactor;
        take_ = s.glideDesiredFactor;
    } else {
        maxAngle_ = s.groundMaxAngle;
        minAngle_ = s.groundMinAngle;
        keep_ = s.groundOldFactor;
        take_ = s.groundDesiredFactor;
    }
}

void NimbrelCameraController::setShake(bool on)
{
    shake_ = on;
    // A new request during a shake restarts its duration.
    shakeStart_ = platform::timeGetTime();
}
