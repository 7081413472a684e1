#pragma once
// The golem's AI: the controller of the golem bot, which walks its
// waypoints, protects the girl and launches her. The level reader makes the
// prototype from which the bot is spawned. Owned by the bot registry. Main
// thread only.
//
// Still to come: the states; this keeps the initial pose the body reads.

#include "gameplay/ai/Controller.h"
#include "platform/math/Math3D.h"

class AIDefender : public Controller {
public:
    static constexpr const char* kPrototypeName = "aiDefender";

    std::unique_ptr<Controller> clone() const override { return std::make_unique<AIDefender>(); }
    void update(float dt) override { Controller::update(dt); }
    void init() override;

    // The body's activation and reset.
    void awaken() { }
    void backToStatue() { }
    // The golem's world matrix at init.
    const Matrix& getInitialPose() const { return initialPose_; }

private:
    Matrix initialPose_;
};
