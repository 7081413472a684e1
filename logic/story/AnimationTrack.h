#pragma once
// One run of frames of a tutorial sprite sheet: frames start to end
// (inclusive), played `loops` times before the next track (0 or 1: once).
// Owned by its TutorialAnimation.

struct AnimationTrack {
    AnimationTrack() = default;
    AnimationTrack(int first, int last, int repeat) : start(first), end(last), loops(repeat) { }
    virtual ~AnimationTrack() = default;

    int start = 0;
    int end = 0;
    int loops = 1;
};
