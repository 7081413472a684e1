#pragma once
// The glow chain (the glow buffer shrunk level by level and added back with
// a weight per level) and the blur filter that softens the shadow term of
// the geometry buffer in place. The renderer owns one of each and sets them
// up in its init step. Main thread only.
//
// Still to come: their targets and passes; these keep what the set-up gives.

#include <array>
#include <cstdint>

class ContextRender;
class Render;

class GlowChain {
public:
    static constexpr int kLevels = 5;

    void init(Render* render, uint32_t width, uint32_t height, ContextRender* context)
    {
        render_ = render;
        width_ = width;
        height_ = height;
        context_ = context;
    }
    void setWeight(int level, float weight)
    {
        if (level >= 0 && level < kLevels)
            weights_[size_t(level)] = weight;
    }
    float getWeight(int level) const { return weights_[size_t(level)]; }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }

private:
    Render* render_ = nullptr;
    ContextRender* context_ = nullptr;
    uint32_t width_ = 0; // pixels
    uint32_t height_ = 0;
    std::array<float, kLevels> weights_{};
};

class BlurFilter {
public:
    void init(Render* render, uint32_t width, uint32_t height, ContextRender* context)
    {
        render_ = render;
        width_ = width;
        height_ = height;
        context_ = context;
    }
    uint32_t getWidth() const { return width_; }
    uint32_t getHeight() const { return height_; }

private:
    Render* render_ = nullptr;
    ContextRender* context_ = nullptr;
    uint32_t width_ = 0; // pixels
    uint32_t height_ = 0;
};
