#pragma once
// An invisible box volume in its own frame that watches the girl. When her
// position enters the box, the level script's function "onEnter" + name is
// called with the father name as its one text argument; when it leaves,
// "onExit" + name. The call runs with the trigger as the current caller, so
// the script can ask for its father and target objects, which the trigger
// finds by name when it is set up. Registered with EntityRegistry as kind 2
// for its life (a copy under an id of its own). Owned by TriggerManager
// (the level reader and the script facade build one and hand it a copy).
// Main thread only.

#include "engine/util/ScriptHandle.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"

#include <string>

class Trigger : public InterfaceWorldObject {
public:
    static constexpr int kEntityKind = EntityRegistry::kKindTrigger;
    static constexpr const char* kNoName = "ERROR"; // a father or target name that names nothing

    // The box runs from `min` to `max` in the frame of `matrix`.
    Trigger(const Vector3& max, const Vector3& min, const std::string& name, const Matrix& matrix,
            const std::string& fatherName, const std::string& targetName, bool enabled);
    // The copy is outside, starts enabled as the source is now, and finds
    // its father again at init; it keeps the source's target.
    Trigger(const Trigger& other);
    Trigger& operator=(const Trigger&) = delete;
    ~Trigger() override;

    // ---- InterfaceWorldObject ----
    const char* getWorldObjectType() const override { return "trigger"; }
    int getEntityType() override { return 2; }
    // Null until init finds them, and once the object is gone.
    InterfaceWorldObject* getFather() override;
    InterfaceWorldObject* getTarget() override;
    Vector3 getPosition() const override { return position_; }
    void setPosition(const Vector3& p) override;
    void move(const Vector3& delta) override;
    // Finds the father and target objects by name in the world ("ERROR"
    // and names that find nothing leave none).
    void init() override;
    // Off also forgets that the girl was inside, so a trigger enabled again
    // around her calls onEnter at its next test.
    void setEnable(bool on) override;

    // ---- the volume ----
    // One step's test of the girl's position: calls onEnter on the outside
    // to inside edge, onExit on the inside to outside edge.
    void test(const Vector3& point);
    // Inclusive on every face; `local` is in the trigger's own frame.
    bool contains(const Vector3& local) const;
    // Outside, and enabled as the level gave it.
    void reset();

    const std::string& getName() const { return name_; }
    const std::string& getFatherName() const { return fatherName_; }
    const std::string& getTargetName() const { return targetName_; }
    const Matrix& getMatrix() const { return matrix_; }
    const Vector3& getMin() const { return min_; }
    const Vector3& getMax() const { return max_; }
    bool isInside() const { return inside_; }
    bool getInitialEnabled() const { return initialEnabled_; }

private:
    // The inverse of the matrix whose translation row is now position_; a
    // matrix without an inverse gives a volume that holds no point.
    void placementChanged();

    Matrix matrix_;
    Matrix inverse_;
    bool invertible_ = false;
    Vector3 position_; // the matrix's translation row
    ScriptHandle father_;
    ScriptHandle target_;
    std::string name_;
    std::string fatherName_;
    std::string targetName_;
    Vector3 min_;
    Vector3 max_;
    bool inside_ = false;
    bool initialEnabled_;
};
