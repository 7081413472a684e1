/*
 * Turns the attributes of a collision element into the description of a physics shape. The type
 * string picks a maker function from a constant table, the maker fills in the sizes, and a step
 * common to all types then adds the placement from the matrix and the name. Several elements are
 * gathered under one compound, while a single one is returned directly. An unknown type or a
 * matrix that cannot be decomposed is logged and replaced by a fallback, so one bad element does
 * not stop a load.
 */
#include "engine/physics/ShapeParser.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/core/Log.h"

namespace {

constexpr float kDefaultSize = 0.5f; // metres, for every missing size
constexpr std::string_view kDefaultType = "box";
constexpr std::string_view kDefaultName = "collision";

float size(const XMLAttributes& a, std::string_view name) { return getAttributeFloat(a, name, kDefaultSize); }

// Width, height and length are full edges along x, y and z, and each is halved: a width of 2 gives
// 1, a missing one 0.5 / 2 = 0.25.
std::unique_ptr<BasicShapeAttributes> makeBox(const XMLAttributes& a, const std::vector<Vector3>*)
{
    auto box = std::make_unique<BoxShapeAttributes>();
    box->halfExtents = Vector3(size(a, "width") / 2, size(a, "height") / 2, size(a, "length") / 2);
    return box;
}

std::unique_ptr<BasicShapeAttributes> makeSphere(const XMLAttributes& a, const std::vector<Vector3>*)
{
    auto sphere = std::make_unique<SphereShapeAttributes>();
    sphere->radius = size(a, "radius");
    return sphere;
}

// The axis runs along y, so the radius fills both x and z: radius 0.5 with height 2 gives (0.5, 1,
// 0.5).
std::unique_ptr<BasicShapeAttributes> makeCylinder(const XMLAttributes& a, const std::vector<Vector3>*)
{
    auto cylinder = std::make_unique<CylinderShapeAttributes>();
    const float radius = size(a, "radius");
    cylinder->halfExtents = Vector3(radius, size(a, "height") / 2, radius);
    return cylinder;
}

// The radius is read first because the height depends on it: height 2 with radius 0.5 leaves 2 - 1
// = 1. With both missing, 0.5 - 1 is negative and is clamped to 0, so only the two caps remain.
std::unique_ptr<BasicShapeAttributes> makeCapsule(const XMLAttributes& a, const std::vector<Vector3>*)
{
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = size(a, "radius");
    // "height" is the whole capsule; the shape wants its cylindrical part.
    capsule->height = std::max(0.0f, size(a, "height") - 2 * capsule->radius);
    return capsule;
}

// The height goes in whole here, not halved as for the box and the cylinder.
std::unique_ptr<BasicShapeAttributes> makeCone(const XMLAttributes& a, const std::vector<Vector3>*)
{
    auto cone = std::make_unique<ConeShapeAttributes>();
    cone->radius1 = size(a, "radius1");
    cone->radius2 = size(a, "radius2");
    cone->height = size(a, "height");
    return cone;
}

std::unique_ptr<BasicShapeAttributes> makeMesh(const XMLAttributes&, const std::vector<Vector3>* triangles)
{
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    if (triangles)
        mesh->buildTriangleMesh(*triangles);
    return mesh;
}

using Maker = std::unique_ptr<BasicShapeAttributes> (*)(const XMLAttributes&, const std::vector<Vector3>*);
// All makers share one signature so that a plain function pointer fits every row, though only
// makeMesh reads the triangles. A new type needs a maker and a row.
struct ShapeType {
    std::string_view name;
    Maker make;
};
constexpr ShapeType kShapeTypes[] = {
    {"box", makeBox},         {"sphere", makeSphere}, {"cylinder", makeCylinder},
    {"capsule", makeCapsule}, {"cone", makeCone},     {"mesh", makeMesh},
};

// The match is exact and case counts, so "Box" is not found; null leaves the fallback to the
// caller.
Maker makerFor(const std::string& type)
{
    for (const ShapeType& t : kShapeTypes)
        if (t.name == type)
            return t.make;
    return nullptr;
}

} // namespace

std::unique_ptr<BasicShapeAttributes> parseShapeAttributes(const XMLAttributes& attributes,
                                                           const std::vector<Vector3>* trianglePositions)
{
    const std::string type = getAttributeString(attributes, "type", kDefaultType);
    Maker make = makerFor(type);
    if (!make) {
        debugLog("parseShapeAttributes: unknown collision type %s, read as a box\n", type.c_str());
        make = makeBox;
    }
    std::unique_ptr<BasicShapeAttributes> description = make(attributes, trianglePositions);

    // Without this attribute the offset, rotation and scale stay as the maker left them.
    if (attributes.has("mtx")) {
        const Matrix mtx = getAttributeMatrix(attributes, "mtx");
        Vector3 scale, offset;
        Quaternion rotation;
        if (matrixDecompose(mtx, scale, rotation, offset)) {
            description->offset = offset;
            description->rotation = rotation;
            description->scale = scale;
        } else {
            debugLog("parseShapeAttributes: collision matrix cannot be decomposed, kept its position\n");
            // The translation sits in the fourth row of the matrix; rotation and scale are not
            // touched on this path.
            description->offset = Vector3(mtx.m[3][0], mtx.m[3][1], mtx.m[3][2]);
        }
    }
    // Set before the mesh check below, whose message prints it.
    description->name = getAttributeString(attributes, "name", kDefaultName);
    if (description->kind == ShapeKind::BvhTriangleMesh) {
        const auto* mesh = static_cast<const TriangleMeshShapeAttributes*>(description.get());
        if (!mesh->getTriangleMesh())
            debugLog("parseShapeAttributes: collision mesh %s has no triangles\n", description->name.c_str());
    }
    return description;
}

std::unique_ptr<BasicShapeAttributes> buildCollisionDescription(const std::vector<CollisionSet>& sets,
                                                                const Vector3& objectScale)
{
    if (sets.empty())
        return nullptr;
    // A lone set keeps the scale from its own matrix; objectScale is applied to compounds only.
    if (sets.size() == 1)
        return parseShapeAttributes(sets[0].attributes, sets[0].trianglePositions);
    auto compound = std::make_unique<CompoundShapeAttributes>();
    for (const CollisionSet& set : sets)
        compound->addChild(parseShapeAttributes(set.attributes, set.trianglePositions));
    compound->scale = objectScale;
    return compound;
}
