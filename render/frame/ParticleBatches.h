#pragma once
// What the renderer asks of the particle draw batches: its upload step
// builds the batches of the particle types that have become ready, its
// constructor hands over the parameters every particle technique receives,
// and the frame draws the glow batches into the glow buffer and the normal
// ones after the final mix, each with the camera it draws with.
// ParticleRenderManager (particles) implements it and registers itself when
// it is made; without it there is nothing to draw. Main thread only.

#include "platform/math/Math3D.h"
#include "render/device/ShaderParameter.h"

#include <vector>

class ContextRender;

// What the particle batches read of the camera that draws them, filled by
// the frame from its camera; every particle technique receives it by name
// ("viewProjection", "cameraLeft", "cameraUp", "cameraFront", "camPos",
// "zfar", "view").
struct ParticleView {
    Matrix viewProjection; // view x projection
    Vector3 right;         // the camera's right axis, given as "cameraLeft"
    Vector3 viewUp;        // its up axis
    Vector3 front;         // unit vector from the eye to the target
    Vector3 eye;           // world position
    float farPlane = 0;    // far clip distance
    Matrix view;           // world to view
};

class ParticleBatches {
public:
    virtual ~ParticleBatches() = default;

    // Builds what has become ready; particles never hold the load back, so
    // the answer (what still waits, for the upload step's count) is 0.
    virtual int buildPendingTypes(ContextRender* context) = 0;
    // The renderer's list, which must outlive the drawing.
    virtual void setSharedParameters(const std::vector<ShaderParameter>* parameters) = 0;
    virtual void renderGlow(const ParticleView& camera, ContextRender* context) = 0;
    virtual void renderNormal(const ParticleView& camera, ContextRender* context) = 0;

    // The registered batches, or null before the particle system exists.
    static ParticleBatches* get();
    static void set(ParticleBatches* batches);
};
