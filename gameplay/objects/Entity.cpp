/*
 * Keeps the parts (scale, rotation, position) and the world matrix in step. The part setters
 * change one part and rebuild the matrix through updateMatrix; setMatrix goes the other way and
 * splits a given matrix into parts.
 */
#include "gameplay/objects/Entity.h"

Entity::Entity() { updateMatrix(); }

void Entity::refreshAxes()
{
    right = world.row3(0);
    up = world.row3(1);
    front = world.row3(2);
}

void Entity::updateMatrix()
{
    Matrix m = matrixRotationQuaternion(rotation);
    // Scaling the rows puts the scale before the rotation for row vectors. With scale (2, 1, 1)
    // only row 0 doubles, so right has length 2.
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] *= scale.x;
        m.m[1][c] *= scale.y;
        m.m[2][c] *= scale.z;
    }
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    world = m;
    refreshAxes();
}

void Entity::setMatrix(const Matrix& m)
{
    world = m;
    Vector3 s, t;
    Quaternion q;
    // If the matrix cannot be decomposed, the old scale and rotation stay, though world and
    // position still follow m.
    if (matrixDecompose(m, s, q, t)) {
        scale = s;
        rotation = q;
    }
    position = m.translation();
    refreshAxes();
}

void Entity::setScale(float x, float y, float z)
{
    scale = {x, y, z};
    updateMatrix();
}

void Entity::setRotation(const Quaternion& q)
{
    rotation = q;
    updateMatrix();
}

void Entity::setPosition(const Vector3& p)
{
    position = p;
    updateMatrix();
}

void Entity::translate(const Vector3& d)
{
    position += d;
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
}

void Entity::rotate(float yaw, float pitch, float roll)
{
    // The axes are read before any of the three turns, as one frame.
    const Vector3 yawAxis = up, pitchAxis = right, rollAxis = front;
    if (yaw != 0.0f)
        rotation = quaternionMultiply(rotation, quaternionRotationAxis(yawAxis, yaw));
    if (pitch != 0.0f)
        rotation = quaternionMultiply(rotation, quaternionRotationAxis(pitchAxis, pitch));
    if (roll != 0.0f)
        rotation = quaternionMultiply(rotation, quaternionRotationAxis(rollAxis, roll));
    // Renormalising keeps rounding errors from building up over many small turns.
    rotation = quaternionNormalize(rotation);
    updateMatrix();
}
