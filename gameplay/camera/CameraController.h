#pragma once
// The base of every camera driver of the camera manager: the eye point and
// the looked-at point it proposes, its up vector, the factors with which the
// manager smooths its proposal against the previous frame (keep the old,
// take the new), its weight for the girl's position (how much of the view a
// zone camera takes over), a shake request and the scale of the player's
// look input. Owned by the camera manager. Main thread only.

#include "gameplay/ai/InterfaceController.h"
#include "platform/math/Math3D.h"

class CameraController : public InterfaceController {
public:
    static constexpr float kKeepFactor = 0.95f;
    static constexpr float kTakeFactor = 0.05f;

    CameraController(const Vector3& position, const Vector3& target) : position_(position), target_(target) { }
    ~CameraController() override = default;

    // Poses whatever the controller drives at its start.
    virtual void place() = 0;
    virtual void setGliding(bool on) { (void)on; }
    virtual float getKeepFactor() const { return keep_; }
    virtual float getTakeFactor() const { return take_; }
    virtual void setKeepFactor(float f) { keep_ = f; }
    virtual void setTakeFactor(float f) { take_ = f; }
    virtual const Vector3& getPosition() const { return position_; }
    virtual void setPosition(const Vector3& p) { position_ = p; }
    virtual void setShake(bool on) { shake_ = on; }
    // The manager forces this controller onto the render camera.
    virtual void onActivate() { }
    virtual const Vector3& getTarget() const { return target_; }
    virtual void setTarget(const Vector3& t) { target_ = t; }
    virtual const Vector3& getUp() const { return up_; }
    virtual void setUp(const Vector3& u) { up_ = u; }
    // How much of the view this controller takes for the girl at
    // `playerPosition`: 0 none, 1 all.
    virtual float getWeight(const Vector3& playerPosition) const = 0;
    virtual void setCorrectionScale(float f) { correctionScale_ = f; }

    bool getShake() const { return shake_; }
    float getCorrectionScale() const { return correctionScale_; }

    // The weight of a zone of radius r around its centre, for the girl at
    // distance d: 0 beyond r, 1 within r / 2, falling linearly between (a
    // zone of radius 0 weighs nothing anywhere).
    static float radialWeight(float d, float r)
    {
        if (d >= r)
            return 0.0f;
        if (d < r * 0.5f)
            return 1.0f;
        return 2.0f * (r - d) / r;
    }

protected:
    Vector3 position_;
    Vector3 target_;
    Vector3 up_{0, 1, 0};
    bool shake_ = false;
    float keep_ = kKeepFactor;
    float take_ = kTakeFactor;
    float correctionScale_ = 1.0f;
};
