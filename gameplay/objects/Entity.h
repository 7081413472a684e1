#pragma once
// One transform: scale, rotation and position, the world matrix built from
// them (scale, then rotation, then translation) and the front, right and up
// axes read back from the matrix rows. The axes carry the scale. Owned by
// its WorldObject; main thread only.

#include "platform/math/Math3D.h"

class Entity {
public:
    Entity();
    virtual ~Entity() = default;

    // world = scale * rotation * translation; refreshes the axes.
    void updateMatrix();
    // Takes m as the world matrix exactly and decomposes it into the parts.
    void setMatrix(const Matrix& m);
    void setScale(float x, float y, float z);
    Vector3 getScale() const { return scale; }
    void setRotation(const Quaternion& q);
    void setPosition(const Vector3& p);
    // Moves the position and the matrix's translation row only; the rest of
    // the matrix and the axes stay.
    void translate(const Vector3& d);
    // Yaw about the current up axis, then pitch about the current right
    // axis, then roll about the current front axis (radians; a zero angle is
    // skipped); the result is normalised.
    void rotate(float yaw, float pitch, float roll);

    Quaternion rotation; // x, y, z, w
    Matrix world;        // row vectors, translation in row 3
    Vector3 scale{1, 1, 1};
    Vector3 position;
    Vector3 front{0, 0, 1}; // matrix row 2 (third row)
    Vector3 right{1, 0, 0}; // matrix row 0
    Vector3 up{0, 1, 0};    // matrix row 1

private:
    void refreshAxes();
};
