#pragma once
// The actions of the options page, which change configuration values in
// place (the game saves the configuration at exit): check boxes toggle a
// boolean and pass it on (pad, mouse inversion, glide inversion,
// anti-aliasing), sliders step an integer 0..10 while a side key is held
// (music and effects volume), and the two-value selector moves through its
// choices and saves the configuration at once. Owned by their buttons.
// Main thread only.

#include "render/menu/Action.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Toggles a boolean of the configuration.
class ActionCheckBox : public Action {
public:
    explicit ActionCheckBox(bool* value) : value(value) { }
    void execute() override;

protected:
    bool* value; // the configuration value's boolean, not owned
};

class ActionGamePad : public ActionCheckBox {
public:
    using ActionCheckBox::ActionCheckBox;
    void execute() override;
};

class ActionInvertMouseY : public ActionCheckBox {
public:
    using ActionCheckBox::ActionCheckBox;
    void execute() override;
};

class ActionInvertVerticalGlidding : public ActionCheckBox {
public:
    using ActionCheckBox::ActionCheckBox;
    void execute() override;
};

class ActionFXAA : public ActionCheckBox {
public:
    static constexpr const char* kEffectName = "xfaa";
    using ActionCheckBox::ActionCheckBox;
    void execute() override;
};

// Steps an integer of the configuration, at most once per kStepMs, up with
// D or Right held, down with A or Left held, within 0..10; then apply().
class ActionSplineButton : public Action {
public:
    static constexpr uint32_t kStepMs = 80;
    static constexpr int kMinValue = 0;
    static constexpr int kMaxValue = 10;

    explicit ActionSplineButton(int* value) : value(value) { continuous = true; }
    void execute() override;
    // Pushes the value to what it controls.
    virtual void apply() { }

protected:
    int* value;            // the configuration value's integer, not owned
    uint32_t lastStep = 0; // ms, millisecond clock
};

// The music volume (value / 10).
class ActionSplineButtonVolumne : public ActionSplineButton {
public:
    using ActionSplineButton::ActionSplineButton;
    void apply() override;
};

// The effects volume (value / 10).
class ActionSplineButtonVolumneEffects : public ActionSplineButton {
public:
    using ActionSplineButton::ActionSplineButton;
    void apply() override;
};

// Chooses one of its pairs (a resolution written as two numbers) with the
// side keys, wrapping around, and stores it in two integers of the
// configuration, saving the configuration file at once.
class ActionDoubleRadio : public Action {
public:
    using Pair = std::pair<std::string, std::string>;

    ActionDoubleRadio(int* value0, int* value1) : value0(value0), value1(value1) { continuous = true; }
    void execute() override;

    void addPair(std::string first, std::string second);
    // Starts on the pair equal to the two configuration values, else on the
    // last pair. Nothing is saved.
    void finish();
    // The first pair equal to both strings, or choices.size().
    size_t findPair(const std::string& first, const std::string& second) const;
    // Stores the current pair in the configuration and saves it.
    void apply();

    const std::vector<Pair>& getChoices() const { return choices; }
    // The current pair's strings; null until finish.
    const std::string* const* getCurrentFirst() const { return &currentFirst; }
    const std::string* const* getCurrentSecond() const { return &currentSecond; }

private:
    void select(size_t index);

    std::vector<Pair> choices;
    const std::string* currentFirst = nullptr;
    const std::string* currentSecond = nullptr;
    int* value0; // not owned
    int* value1;
};
