#pragma once

#include <memory>
#include <vector>

#include "engine/physics/ShapeAttributes.h"
#include "engine/xml/XMLAttributes.h"

// Reading shape descriptions from a level object's "collision" elements.
// Pure functions over their arguments; run on the loader thread.

// One description from a collision element: "type" (default "box"; an
// unknown type is logged and read as a box) chooses the class, every size
// defaults to 0.5, "mtx" gives offset, rotation and scale, "name" defaults
// to "collision". A "mesh" builds its triangle mesh at once from
// `trianglePositions` (three corners per triangle; null or empty gives a
// mesh description without triangles, from which no body is made).
std::unique_ptr<BasicShapeAttributes> parseShapeAttributes(const XMLAttributes& attributes,
                                                           const std::vector<Vector3>* trianglePositions);

// One collision element and the triangles of its mesh (may be null).
struct CollisionSet {
    XMLAttributes attributes;
    const std::vector<Vector3>* trianglePositions = nullptr;
};

// The description of a whole object: none without sets, the one set's own
// description, or a compound of every set in order that takes the object's
// scale.
std::unique_ptr<BasicShapeAttributes> buildCollisionDescription(const std::vector<CollisionSet>& sets,
                                                                const Vector3& objectScale);
