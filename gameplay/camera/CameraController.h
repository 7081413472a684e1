#pragma once
// The base of every camera driver of the camera manager: the eye point and
// the looked-at point it proposes, its up vector, and the factors with
// which the manager smooths its proposal against the previous frame (keep
// the old, take the new). Owned by the camera manager. Main thread only.
//
// Still to come: the weights, updates and placements of the controllers
// grow here with the camera manager; this holds their settings.

#include "gameplay/ai/InterfaceController.h"
#include "platform/math/Math3D.h"

class CameraController : public InterfaceController {
public:
    static constexpr float kKeepFactor = 0.95f;
    static constexpr float kTakeFactor = 0.05f;

    CameraController(const Vector3& position, const Vector3& target) : position_(position), target_(target) { }
    ~CameraController() override = default;

    void update(float /*dt*/) override { }
    virtual void setGliding(bool on) { (void)on; }
    virtual void setCorrectionScale(float f) { correctionScale_ = f; }
    float getCorrectionScale() const { return correctionScale_; }

    const Vector3& getPosition() const { return position_; }
    void setPosition(const Vector3& p) { position_ = p; }
    const Vector3& getTarget() const { return target_; }
    void setTarget(const Vector3& t) { target_ = t; }
    const Vector3& getUp() const { return up_; }
    float getKeepFactor() const { return keep_; }
    float getTakeFactor() const { return take_; }
    void setKeepFactor(float f) { keep_ = f; }
    void setTakeFactor(float f) { take_ = f; }
    virtual void setShake(bool on) { shake_ = on; }
    bool getShake() const { return shake_; }

protected:
    Vector3 position_;
    Vector3 target_;
    Vector3 up_{0, 1, 0};
    float keep_ = kKeepFactor;
    float take_ = kTakeFactor;
    float correctionScale_ = 1.0f;
    bool shake_ = false;
};
