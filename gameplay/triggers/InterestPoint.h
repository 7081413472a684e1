#pragma once
// A spot the game points the player to with two guide emitters, "thisway1"
// and "thisWay2", attached at init and placed on the spot; they run while
// the point is enabled. The world shows its interest points one group at a
// time. Owned by the world; main thread only.

#include "gameplay/objects/InterfaceWorldObject.h"
#include "platform/math/Math3D.h"

class InterestPoint : public InterfaceWorldObject {
public:
    static constexpr const char* kGuideEmitters[] = {"thisway1", "thisWay2"};

    explicit InterestPoint(const Vector3& position) : position_(position) { }

    // Attaches the guide emitters (templates the particle registry lacks
    // attach nothing), places them and starts them when enabled.
    void init() override;
    // Starts or stops every attached emitter.
    void setEnable(bool on) override;

    // The spot (the base's getPosition stays the null position).
    const Vector3& getSpot() const { return position_; }

private:
    Vector3 position_;
};
