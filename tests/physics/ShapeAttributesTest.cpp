/*
 * Follows collision shapes from text attributes to Bullet objects. The first tests parse
 * attributes into descriptions and combine several sets into a compound; the next build indexed
 * triangle meshes from plain corner lists. The last group turns descriptions into cache keys,
 * checks that equal keys yield the same shape pointer, and casts rays at a finished compound.
 * Parsing, mesh building and key formatting need no world, so just the tests that create shapes or
 * bodies use the PhysicsTest fixture.
 */
#include <btBulletCollisionCommon.h>

#include <cmath>

#include "engine/physics/ShapeParser.h"
#include "platform/core/Log.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace {

XMLAttributes attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    XMLAttributes a;
    for (const auto& [name, value] : pairs)
        a.set(name, value);
    return a;
}

// Reads the first mesh part as tightly packed ints, three per triangle, so a two-triangle mesh
// gives six. The description must already hold a mesh, since the pointer is followed without a
// test.
std::vector<int> indicesOf(const TriangleMeshShapeAttributes& mesh)
{
    const btIndexedMesh& part = mesh.getTriangleMesh()->getIndexedMeshArray()[0];
    const auto* base = reinterpret_cast<const int*>(part.m_triangleIndexBase);
    return std::vector<int>(base, base + part.m_numTriangles * 3);
}

Vector3 vertexOf(const TriangleMeshShapeAttributes& mesh, int index)
{
    const btIndexedMesh& part = mesh.getTriangleMesh()->getIndexedMeshArray()[0];
    // The stride counts bytes and the base is a byte pointer, so the offset is added before the
    // cast to float. The floats are copied out, which leaves the result independent of the mesh.
    const auto* v = reinterpret_cast<const float*>(part.m_vertexBase + index * part.m_vertexStride);
    return Vector3(v[0], v[1], v[2]);
}

} // namespace

// --- parseShapeAttributes ----------------------------------------------------

struct ParseCase {
    const char* name;
    XMLAttributes attributes;
    ShapeKind kind;
    std::vector<float> sizes; // per kind: half extents / radius / radius, height / radii, height
};

// Flattens a description into a list in the order ParseCase uses, so one comparison serves every
// row of the table. The casts rely on kind naming the concrete type.
std::vector<float> sizesOf(const BasicShapeAttributes& d)
{
    switch (d.kind) {
    case ShapeKind::Box: {
        const auto& b = static_cast<const BoxShapeAttributes&>(d);
        return {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    }
    case ShapeKind::Sphere: return {static_cast<const SphereShapeAttributes&>(d).radius};
    case ShapeKind::Capsule: {
        const auto& c = static_cast<const CapsuleShapeAttributes&>(d);
        return {c.radius, c.height};
    }
    case ShapeKind::Cylinder: {
        const auto& c = static_cast<const CylinderShapeAttributes&>(d);
        return {c.halfExtents.x, c.halfExtents.y, c.halfExtents.z};
    }
    case ShapeKind::Cone: {
        const auto& c = static_cast<const ConeShapeAttributes&>(d);
        return {c.radius1, c.radius2, c.height};
    }
    // Meshes and compounds have no plain sizes here; a table row of such a kind would compare
    // empty lists.
    default: return {};
    }
}

TEST(ParseShapeAttributes, KindsAndSizesFollowTheTable)
{
    // Full sizes become half extents: width 2, height 4, length 6 give 1, 2, 3, and a missing box
    // size ends as 0.25. A cylinder stands along y, so radius 1 and height 3 give (1, 1.5, 1). A
    // capsule's height loses both round ends: 2 - 2 * 0.5 = 1, and the result stops at 0 rather
    // than going negative. Cone sizes are taken over unchanged.
    const ParseCase cases[] = {
        {"a box without attributes", attributes({}), ShapeKind::Box, {0.25f, 0.25f, 0.25f}},
        {"box sizes are halved",
         attributes({{"type", "box"}, {"width", "2"}, {"height", "4"}, {"length", "6"}}),
         ShapeKind::Box,
         {1, 2, 3}},
        {"sphere", attributes({{"type", "sphere"}, {"radius", "1.5"}}), ShapeKind::Sphere, {1.5f}},
        {"sphere default", attributes({{"type", "sphere"}}), ShapeKind::Sphere, {0.5f}},
        {"cylinder",
         attributes({{"type", "cylinder"}, {"radius", "1"}, {"height", "3"}}),
         ShapeKind::Cylinder,
         {1, 1.5f, 1}},
        {"capsule keeps its cylindrical part",
         attributes({{"type", "capsule"}, {"radius", "0.5"}, {"height", "2"}}),
         ShapeKind::Capsule,
         {0.5f, 1}},
        {"capsule defaults clamp at 0", attributes({{"type", "capsule"}}), ShapeKind::Capsule, {0.5f, 0}},
        {"cone",
         attributes({{"type", "cone"}, {"radius1", "1"}, {"radius2", "2"}, {"height", "3"}}),
         ShapeKind::Cone,
         {1, 2, 3}},
        {"unknown types read as boxes",
         attributes({{"type", "torus"}, {"width", "1"}}),
         ShapeKind::Box,
         {0.5f, 0.25f, 0.25f}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = parseShapeAttributes(c.attributes, nullptr);
        // Stops the test on null, because the checks below dereference the description.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, c.kind);
        // Exact comparison works because the expected sizes, such as 0.25 and 1.5, are exact in
        // binary floating point.
        EXPECT_EQ(sizesOf(*d), c.sizes);
        EXPECT_EQ(d->name, "collision");
        EXPECT_EQ(d->scale, Vector3(1, 1, 1));
        EXPECT_EQ(d->offset, Vector3(0, 0, 0));
    }
}

TEST(ParseShapeAttributes, MatrixGivesOffsetRotationAndScaleAndNameIsKept)
{
    // A quarter turn about Y, scaled by 2, at (1, 2, 3); rows are the scaled axes.
    auto a = attributes({{"type", "box"}, {"name", "rock_top"}, {"mtx", "0 0 -2  0 2 0  2 0 0  1 2 3"}});
    auto d = parseShapeAttributes(a, nullptr);
    EXPECT_EQ(d->name, "rock_top");
    EXPECT_EQ(d->offset, Vector3(1, 2, 3));
    // Scale is the length of each axis row: (0, 0, -2), (0, 2, 0) and (2, 0, 0) all have length 2.
    // It has to be separated from the matrix before the remainder can be read as a rotation.
    EXPECT_NEAR(d->scale.x, 2, 1e-5f);
    EXPECT_NEAR(d->scale.y, 2, 1e-5f);
    EXPECT_NEAR(d->scale.z, 2, 1e-5f);
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both the root of
    // 0.5, about 0.707. Absolute values are compared because a quaternion and its negation are the
    // same rotation.
    const float half = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(d->rotation.y), half, 1e-5f);
    EXPECT_NEAR(std::fabs(d->rotation.w), half, 1e-5f);
    // The same rotation seen by the library: the x axis turns to -z.
    btQuaternion q(d->rotation.x, d->rotation.y, d->rotation.z, d->rotation.w);
    // The absolute values above would also accept a turn the other way, so this rotation settles
    // the direction: the first matrix row, scaled down to length 1, is (0, 0, -1).
    btVector3 x = quatRotate(q, btVector3(1, 0, 0));
    EXPECT_NEAR(x.z(), -1, 1e-5f);
}

TEST(ParseShapeAttributes, MeshSetsBuildTheirTrianglesAtOnce)
{
    // Three corners make exactly one triangle, handed in by pointer because only mesh sets need
    // positions.
    const std::vector<Vector3> triangle = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    auto d = parseShapeAttributes(attributes({{"type", "mesh"}, {"name", "island_ground"}}), &triangle);
    ASSERT_EQ(d->kind, ShapeKind::BvhTriangleMesh);
    const auto& mesh = static_cast<const BvhTriangleMeshShapeAttributes&>(*d);
    EXPECT_EQ(mesh.triangleCount(), 1);
    EXPECT_TRUE(mesh.useQuantizedAabbCompression);
    EXPECT_TRUE(mesh.buildBvh);

    // Capturing begins after the successful parse, so the name found in the log comes from the set
    // without positions.
    platform::LogCapture log;
    auto missing = parseShapeAttributes(attributes({{"type", "mesh"}, {"name", "lost_mesh"}}), nullptr);
    // Missing positions still yield a description of the mesh kind, with a null triangle mesh
    // inside; callers have to test for that.
    EXPECT_EQ(static_cast<const BvhTriangleMeshShapeAttributes&>(*missing).getTriangleMesh(), nullptr);
    EXPECT_TRUE(log.contains("lost_mesh"));
}

TEST(BuildCollisionDescription, NoneOneOrACompound)
{
    // No sets means no description at all, not an empty compound.
    EXPECT_EQ(buildCollisionDescription({}, Vector3(3, 3, 3)), nullptr);

    std::vector<CollisionSet> one(1);
    // The matrix carries scale 2 while the call passes 3. The result of 2 shows that the passed
    // scale is not applied to a lone set.
    one[0].attributes = attributes({{"type", "sphere"}, {"mtx", "2 0 0 0 2 0 0 0 2 0 0 0"}});
    auto single = buildCollisionDescription(one, Vector3(3, 3, 3));
    EXPECT_EQ(single->kind, ShapeKind::Sphere);
    EXPECT_NEAR(single->scale.x, 2, 1e-5f); // the set keeps its own scale

    std::vector<CollisionSet> two(2);
    two[0].attributes = attributes({{"type", "sphere"}});
    two[1].attributes = attributes({{"type", "box"}});
    auto compound = buildCollisionDescription(two, Vector3(3, 3, 3));
    ASSERT_EQ(compound->kind, ShapeKind::Compound);
    // With several sets the passed scale lands on the compound itself.
    EXPECT_EQ(compound->scale, Vector3(3, 3, 3));
    // Children come out in the order of the sets, sphere before box.
    const auto children = static_cast<const CompoundShapeAttributes&>(*compound).getChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->kind, ShapeKind::Sphere);
    EXPECT_EQ(children[1]->kind, ShapeKind::Box);
}

// --- buildTriangleMesh -------------------------------------------------------

TEST(BuildTriangleMesh, QuadMergesVerticesAndReversesWinding)
{
    // The quad's two triangles share corners a and c, so six positions shrink to four vertices.
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(1, 0, 1), d(0, 0, 1);
    BvhTriangleMeshShapeAttributes mesh;
    mesh.buildTriangleMesh({a, b, c, a, c, d});
    EXPECT_EQ(mesh.triangleCount(), 2);
    EXPECT_EQ(mesh.vertexCount(), 4);
    // Vertices are looked up through their indices, so the test fixes the corner order without
    // depending on how the vertices are numbered. Triangle (a, b, c) becomes c, b, a and (a, c, d)
    // becomes d, c, a.
    const std::vector<int> idx = indicesOf(mesh);
    // Each triangle goes in as (third, second, first).
    EXPECT_EQ(vertexOf(mesh, idx[0]), c);
    EXPECT_EQ(vertexOf(mesh, idx[1]), b);
    EXPECT_EQ(vertexOf(mesh, idx[2]), a);
    EXPECT_EQ(vertexOf(mesh, idx[3]), d);
    EXPECT_EQ(vertexOf(mesh, idx[4]), c);
    EXPECT_EQ(vertexOf(mesh, idx[5]), a);
}

TEST(BuildTriangleMesh, PartialTrianglesAndEmptyLists)
{
    struct Case {
        const char* name;
        std::vector<Vector3> positions;
        int triangles;
    };
    // Only complete groups of three count: five positions give one triangle and two left over, two
    // positions give none.
    const Case cases[] = {
        {"a trailing partial triangle is ignored",
         {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(5, 5, 5), Vector3(6, 6, 6)},
         1},
        {"an empty list gives no mesh", {}, 0},
        {"two corners give no mesh", {Vector3(0, 0, 0), Vector3(1, 0, 0)}, 0},
        {"negative zero merges with zero", {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(-0.0f, 0, 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BvhTriangleMeshShapeAttributes mesh;
        mesh.buildTriangleMesh(c.positions);
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        // The mesh pointer is null exactly when no triangle was built, so a null test is enough to
        // recognise an empty result.
        EXPECT_EQ(mesh.getTriangleMesh() != nullptr, c.triangles > 0);
    }
    BvhTriangleMeshShapeAttributes merged;
    // -0.0f equals 0 in a comparison but has different bits, so merging by raw bytes would leave
    // three vertices here. The triangle keeps its three corners in the index list although two of
    // them coincide.
    merged.buildTriangleMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(-0.0f, 0, 0)});
    EXPECT_EQ(merged.vertexCount(), 2);
}

// --- shape keys and the cache ------------------------------------------------

TEST(ShapeKeys, FormatsPerKind)
{
    // Uneven half extents and scale make each place in the key distinct, so a swapped axis would
    // show.
    auto box = boxShape(0.25f, 1, 2);
    box->scale = Vector3(1, 2, 3);
    auto mesh = std::make_unique<BvhTriangleMeshShapeAttributes>();
    mesh->name = "island_ground";
    auto compound = std::make_unique<CompoundShapeAttributes>();
    auto cone = std::make_unique<ConeShapeAttributes>();
    auto sphere = sphereShape(0.5f);
    auto capsule = capsuleShape(0.3f, 1);
    auto cylinder = std::make_unique<CylinderShapeAttributes>();
    cylinder->halfExtents = Vector3(1, 2, 1);
    // Keys hold the sizes and then the scale, with three decimals. A compound uses the name passed
    // in, a mesh its own name, and the other kinds leave names out. Cones share the key "empty",
    // without sizes or scale. The raw pointers borrow from the unique_ptrs above, which outlive
    // the loop.
    const struct {
        const BasicShapeAttributes* d;
        const char* key;
    } cases[] = {
        {box.get(), "box_0.250_1.000_2.000_1.000_2.000_3.000"},
        {sphere.get(), "sphere_0.500_1.000_1.000_1.000"},
        {capsule.get(), "capsule_0.300_1.000_1.000_1.000_1.000"},
        {cylinder.get(), "cylinder_1.000_2.000_1.000_1.000_1.000_1.000"},
        {compound.get(), "compound_tower_1.000_1.000_1.000"},
        {mesh.get(), "island_ground_1.000_1.000_1.000"},
        {cone.get(), "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhysicsManager::getShapeKey("tower", *c.d), c.key);
}

TEST_F(PhysicsTest, ShapesAreSharedByKey)
{
    // Different names, same key: both cones map to "empty", so the second call returns the first
    // shape, one that collides with nothing.
    btCollisionShape* cone1 = manager().createShape("a", std::make_unique<ConeShapeAttributes>());
    btCollisionShape* cone2 = manager().createShape("b", std::make_unique<ConeShapeAttributes>());
    EXPECT_EQ(cone1, cone2);
    EXPECT_EQ(cone1->getShapeType(), EMPTY_SHAPE_PROXYTYPE);

    // For boxes the name is not part of the key, while a change in a single half extent is enough
    // for a separate shape.
    EXPECT_EQ(manager().createShape("x", boxShape(1, 1, 1)), manager().createShape("y", boxShape(1, 1, 1)));
    EXPECT_NE(manager().createShape("x", boxShape(1, 1, 1)), manager().createShape("x", boxShape(1, 1, 2)));

    // Meshes share by name and scale, whatever their triangles.
    auto first = std::make_unique<BvhTriangleMeshShapeAttributes>();
    first->name = "ground";
    first->buildTriangleMesh({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)});
    // Same name and scale as the first mesh but five units higher, so geometry is the one thing
    // that differs.
    auto second = std::make_unique<BvhTriangleMeshShapeAttributes>();
    second->name = "ground";
    second->buildTriangleMesh({Vector3(0, 5, 0), Vector3(1, 5, 0), Vector3(0, 5, 1)});
    btCollisionShape* shape = manager().createShape("", std::move(first));
    EXPECT_EQ(shape->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
    // The second mesh gets the shape built from the first one's triangles, so two different meshes
    // must not share a name and scale.
    EXPECT_EQ(manager().createShape("", std::move(second)), shape);
}

TEST_F(PhysicsTest, ACompoundBodyCollidesThroughItsChildren)
{
    auto compound = std::make_unique<CompoundShapeAttributes>();
    auto left = boxShape(1, 1, 1);
    // With half extents of 1, the boxes cover x from -4 to -2 and from 2 to 4, leaving a gap
    // around the origin.
    left->offset = Vector3(-3, 0, 0);
    auto right = boxShape(1, 1, 1);
    right->offset = Vector3(3, 0, 0);
    compound->addChild(std::move(left));
    compound->addChild(std::move(right));
    // The cone sits in that gap and turns into an empty shape, so it must not stop a ray.
    compound->addChild(std::make_unique<ConeShapeAttributes>());
    FakeOwner* gate = owner("gate");
    manager().createRigidObject("gate", gate, Vector3(0, 0, 0), std::move(compound), 0.0f, 2, -1, true, true);
    ASSERT_NE(gate->body, nullptr);
    EXPECT_EQ(gate->body->getShape()->getShapeType(), COMPOUND_SHAPE_PROXYTYPE);
    Vector3 p, n;
    // Straight down at x = 3 the ray meets the right box, whose top lies at y = 1. The hit reports
    // the owner of the whole body, not the child.
    EXPECT_EQ(manager().rayCast(Vector3(3, 5, 0), Vector3(3, -5, 0), -1, p, n), gate);
    EXPECT_NEAR(p.y, 1, 1e-3f);
    // At x = 0 the ray passes between the boxes and through the cone's place, and finds no owner.
    EXPECT_EQ(manager().rayCast(Vector3(0, 5, 0), Vector3(0, -5, 0), -1, p, n), nullptr);
}
