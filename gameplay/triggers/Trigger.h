#pragma once
// An invisible box volume in its own frame that watches the girl and calls
// the level script's "onEnter" + name and "onExit" + name functions.
// Owned by TriggerManager, which keeps a copy of what the level reader
// builds. Main thread only.
//
// Still to come: the test, the script calls and the father and target
// look-ups; this holds the level's settings.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"

#include <string>

class Trigger : public InterfaceWorldObject {
public:
    // The box runs from `min` to `max` in the frame of `matrix`.
    Trigger(const Vector3& max, const Vector3& min, const std::string& name, const Matrix& matrix,
            const std::string& fatherName, const std::string& targetName, bool enabled)
        : matrix_(matrix), name_(name), fatherName_(fatherName), targetName_(targetName), min_(min), max_(max),
          initialEnabled_(enabled)
    {
        this->enabled = enabled;
    }
    Trigger(const Trigger& other)
        : InterfaceWorldObject(), matrix_(other.matrix_), name_(other.name_), fatherName_(other.fatherName_),
          targetName_(other.targetName_), min_(other.min_), max_(other.max_), initialEnabled_(other.isEnable())
    {
        enabled = other.isEnable();
    }
    Trigger& operator=(const Trigger&) = delete;

    const char* getWorldObjectType() const override { return "trigger"; }
    int getEntityType() override { return 2; }
    Vector3 getPosition() const override { return matrix_.translation(); }

    const std::string& getName() const { return name_; }
    const std::string& getFatherName() const { return fatherName_; }
    const std::string& getTargetName() const { return targetName_; }
    const Matrix& getMatrix() const { return matrix_; }
    const Vector3& getMin() const { return min_; }
    const Vector3& getMax() const { return max_; }
    bool getInitialEnabled() const { return initialEnabled_; }

private:
    Matrix matrix_;
    std::string name_;
    std::string fatherName_;
    std::string targetName_;
    Vector3 min_;
    Vector3 max_;
    bool initialEnabled_;
};
