/*
 * Turns a rock a little further about its fixed axis on each update.
 */
#include "gameplay/objects/Asteroid.h"

namespace {

constexpr float kDegrees = 0.017453292f;

Vector3 drawAxis()
{
    const float x = randomRange(-1.0f, 1.0f);
    const float y = randomRange(-1.0f, 1.0f);
    const float z = randomRange(-1.0f, 1.0f);
    return vec3Normalize(Vector3(x, y, z));
}

} // namespace

Asteroid::Asteroid()
    : WorldObject("asteroid"), axis_(drawAxis()), angularSpeed_(randomScaled(kMaxDegreesPerSecond) * kDegrees)
{
}

void Asteroid::update(float dt)
{
    // The angle follows dt, so the pace does not depend on the update rate: 30 degrees a second
    // over 0.1 seconds gives 3 degrees.
    const Quaternion spin = quaternionRotationAxis(axis_, angularSpeed_ * dt);
    setRotation(quaternionMultiply(spin, getRotation()));
}
