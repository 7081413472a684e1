#pragma once
// One tutorial: its hint text (a plot line for the keyboard and one for the
// pad) and its sprite animations. It shows the animations and the text of
// the input device in use when it starts, and keeps to that device until it
// stops, so a change of device while it shows never leaves a text behind.
// Owned by TutorialManager; main thread only.

#include "logic/story/TutorialAnimation.h"

#include <memory>
#include <string>
#include <vector>

class TutorialSequence {
public:
    TutorialSequence(std::string id, std::string keyboardText, std::string gamepadText);
    virtual ~TutorialSequence();
    TutorialSequence(const TutorialSequence&) = delete;
    TutorialSequence& operator=(const TutorialSequence&) = delete;

    void addAnimation(std::unique_ptr<TutorialAnimation> animation);
    TutorialAnimation* getLastAnimation() const { return animations_.empty() ? nullptr : animations_.back().get(); }

    // Starts the animations of the device in use and shows its text.
    void start(float fadeIn, float fadeOut);
    // The next frame of each started animation of that device.
    void step();
    // Every animation's effect fades out; the device's text ends early.
    void stop();

    const std::string& getId() const { return id_; }
    const std::string& getKeyboardText() const { return keyboardText_; }
    const std::string& getGamepadText() const { return gamepadText_; }
    bool isPlaying() const { return playing_; }
    const std::vector<std::unique_ptr<TutorialAnimation>>& getAnimations() const { return animations_; }

private:
    std::string id_;
    std::string keyboardText_; // plot line ids
    std::string gamepadText_;
    std::vector<std::unique_ptr<TutorialAnimation>> animations_;
    bool playing_ = false;
    bool pad_ = false; // the input device at the start: the pad
};
