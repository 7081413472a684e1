#pragma once
// What a menu button does when it is confirmed, or, for a continuous action
// (sliders, two-value selectors), every frame while its button is selected.
// Owned by its button. Main thread only.

class Action {
public:
    virtual ~Action() = default;
    virtual void execute() = 0;
    bool isContinuous() const { return continuous; }

protected:
    bool continuous = false;
};
