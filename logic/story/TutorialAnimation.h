#pragma once
// One sprite-sheet animation of a tutorial: the sheet (found in the texture
// cache when it is made, never loaded here), its layout, where it stands on
// the screen and its tracks of frames. Type "animation" draws through
// "tutorialAnimationsEffect", "keyboard" and "gamepad" through
// "tutorialControlsEffect"; the effects are shared, so the last animation
// started on one is the one it shows. The current frame is shared with the
// effect, which reads it every frame.
// Owned by its TutorialSequence; main thread only.

#include "logic/story/AnimationTrack.h"
#include "platform/math/Math3D.h"

#include <memory>
#include <string>
#include <vector>

class InterfaceTexture;
class TutorialEffect;

class TutorialAnimation {
public:
    static constexpr const char* kAnimationType = "animation";
    static constexpr const char* kKeyboardType = "keyboard";
    static constexpr const char* kGamepadType = "gamepad";

    // Looks the sheet up in the texture cache and picks the effect by type.
    TutorialAnimation(const std::string& type, const std::string& img, const Vector2& position, float scale,
                      int columns, int rows, float frameWidth, float frameHeight);
    virtual ~TutorialAnimation();
    TutorialAnimation(const TutorialAnimation&) = delete;
    TutorialAnimation& operator=(const TutorialAnimation&) = delete;

    void addTrack(const AnimationTrack& track) { tracks_.push_back(std::make_unique<AnimationTrack>(track)); }

    // From the first frame of the first track: hands the effect its sheet
    // and layout (endless, with the fades given) and activates it. Nothing
    // for an animation without tracks.
    void start(float fadeIn, float fadeOut);
    // The next frame: the track repeats `loops` times, then the next track
    // (the last wraps to the first).
    void nextFrame();
    // The effect fades out over its fade-out time.
    void fadeOut();

    bool isStarted() const { return started_; }
    // Whether it shows with the given input device.
    bool isFor(bool pad) const;
    int getFrame() const { return *frame_; }
    int getCount() const { return count_; }
    const std::string& getType() const { return type_; }
    const std::string& getEffectName() const { return effectName_; }
    InterfaceTexture* getTexture() const { return texture_; }
    TutorialEffect* getEffect() const; // on the current world's renderer, or null

private:
    std::string type_;
    std::string img_;
    std::string effectName_;
    InterfaceTexture* texture_; // the resource cache's, or null
    Vector2 position_;          // the centre, fractions of the screen
    float scale_;
    int columns_;
    int rows_;
    float frameWidth_; // pixels
    float frameHeight_;
    std::vector<std::unique_ptr<AnimationTrack>> tracks_;
    size_t track_ = 0;
    int count_ = 0; // plays of the current track so far
    std::shared_ptr<int> frame_ = std::make_shared<int>(0);
    bool started_ = false;
};
