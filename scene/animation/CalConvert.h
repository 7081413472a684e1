#pragma once
// Between Cal3D's quaternion and vector types and the engine's: a Cal3D
// quaternion is the Direct3D one with w negated. For this floor and the tests.

#include "platform/math/Math3D.h"

#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

inline void convertQuaternion(const CalQuaternion& in, Quaternion& out) { out = {in.x, in.y, in.z, -in.w}; }
inline Quaternion convertQuaternionCopy(const CalQuaternion& in) { return {in.x, in.y, in.z, -in.w}; }
inline void convertVector(const CalVector& in, Vector3& out) { out = {in.x, in.y, in.z}; }
inline Vector3 convertVectorCopy(const CalVector& in) { return {in.x, in.y, in.z}; }
