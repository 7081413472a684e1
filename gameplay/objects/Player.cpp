#include "gameplay/objects/Player.h"

namespace {
constexpr float kMinLevelLengthSq = 1e-12f; // below this a levelled direction has no heading
}

void Player::alignFront(const Vector3& dir)
{
    Vector3 target = dir == Vector3() ? entity->front : dir;
    target.y = 0.0f;
    if (vec3LengthSq(target) < kMinLevelLengthSq)
        return;
    target = vec3Normalize(target);
    // The front carries the entity's scale; the angle wants a unit vector.
    Vector3 front = vec3Normalize(entity->front);
    if (front == Vector3())
        return;
    Quaternion turn = rotationTowards(front, target, 1.0f);
    setRotation(quaternionNormalize(quaternionMultiply(entity->rotation, turn)));
}
