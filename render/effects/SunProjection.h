#pragma once
// Where the sun stands on screen for the lens flare and the god rays: its
// position through the camera's view-projection, y negated (so +y points
// down the screen, as the post effects read it).

#include "platform/math/Math3D.h"
#include "render/frame/CameraView.h"

inline Vector3 projectSun(const CameraView& camera, const Vector3& sun)
{
    Vector3 p = vec3TransformCoord(sun, camera.getViewProjection());
    p.y = -p.y;
    return p;
}
