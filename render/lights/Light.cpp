/*
 * Cycles a light's colour and intensity through its keys, blending from the current key to the
 * next over the current key's duration.
 */
#include "render/lights/Light.h"

void Light::addKey(const Vector3& color, float duration, float intensity)
{
    keys_.push_back({color, duration, intensity});
    if (keys_.size() < 2) {
        // With one key both indices equal the size, 1, so update returns before blending and
        // leaves colour and intensity alone.
        currentKey_ = nextKey_ = keys_.size();
        return;
    }
    currentKey_ = 1;
    nextKey_ = 0;
}

void Light::update(float dt)
{
    keyTime_ += dt;
    if (currentKey_ >= keys_.size())
        return;
    if (keyTime_ > keys_[currentKey_].duration) {
        keyTime_ -= keys_[currentKey_].duration;
        currentKey_ = nextKey_;
        nextKey_ = (nextKey_ + 1) % keys_.size();
    }
    const LightKey& from = keys_[currentKey_];
    const LightKey& to = keys_[nextKey_];
    // A key of no duration (only code makes one) jumps to the next key.
    const float s = from.duration > 0.0f ? keyTime_ / from.duration : 1.0f;
    color_ = from.color + (to.color - from.color) * s;
    intensity_ = from.intensity + s * (to.intensity - from.intensity);
}
