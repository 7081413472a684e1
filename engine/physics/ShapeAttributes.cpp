/*
 * Holds the working parts of the shape descriptions: ownership of compound children and the
 * building of triangle meshes. A mesh is built from a flat list of corners, where a hash map from
 * exact vertex bits to mesh indices lets equal corners share one vertex. The counts read the
 * finished mesh and are zero while there is none.
 */
#include "engine/physics/ShapeAttributes.h"

#include <btBulletCollisionCommon.h>

#include <cstring>
#include <unordered_map>

BasicShapeAttributes::~BasicShapeAttributes() = default;

void BasicShapeAttributes::buildTriangleMesh(const std::vector<Vector3>&) { }

void CompoundShapeAttributes::addChild(std::unique_ptr<BasicShapeAttributes> child)
{
    // Null children are dropped, so getChildren never returns a null entry.
    if (child)
        children_.push_back(std::move(child));
}

std::vector<BasicShapeAttributes*> CompoundShapeAttributes::getChildren() const
{
    // The pointers are borrowed, in the order of adding, and are valid only while this compound
    // lives.
    std::vector<BasicShapeAttributes*> out;
    out.reserve(children_.size());
    for (const auto& child : children_)
        out.push_back(child.get());
    return out;
}

TriangleMeshShapeAttributes::TriangleMeshShapeAttributes(ShapeKind kind) : BasicShapeAttributes(kind) { }

TriangleMeshShapeAttributes::~TriangleMeshShapeAttributes() = default;

namespace {

// Exact-bits key of one vertex; -0 is folded into +0 so that both merge,
// as the library's own duplicate search would merge them.
struct VertexKey {
    uint32_t bits[3];
    bool operator==(const VertexKey& o) const
    {
        // Comparing bits rather than floats lets a NaN coordinate match itself, which a hash map
        // key needs.
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits) {
            h ^= b;
            h *= 1099511628211ull;
        }
        // Multiplication carries changes only towards higher bits; the shift folds them back into
        // the low ones.
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

VertexKey keyOf(const Vector3& v)
{
    VertexKey key;
    // Adding +0 turns -0 into +0 and leaves other numbers unchanged, so bits 0x80000000 become 0.
    const float coords[3] = {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f};
    std::memcpy(key.bits, coords, sizeof(coords));
    return key;
}

constexpr size_t kCornersPerTriangle = 3;

} // namespace

void TriangleMeshShapeAttributes::buildTriangleMesh(const std::vector<Vector3>& positions)
{
    // Dropped first, so a list without a whole triangle leaves no old mesh behind.
    mesh_.reset();
    // Integer division ignores leftovers: 7 positions give 2 triangles.
    const size_t triangles = positions.size() / kCornersPerTriangle;
    if (triangles == 0)
        return;

    constexpr bool k32BitIndices = true;
    constexpr bool k4ComponentVertices = true;
    auto mesh = std::make_unique<btTriangleMesh>(k32BitIndices, k4ComponentVertices);
    mesh->preallocateIndices(static_cast<int>(triangles * kCornersPerTriangle));

    // The library's own duplicate search is linear per vertex; a hash keeps
    // large collision meshes fast on the loader thread.
    std::unordered_map<VertexKey, int, VertexKeyHash> indexOf;
    indexOf.reserve(triangles * 2);
    auto indexFor = [&](const Vector3& v) {
        auto [it, inserted] = indexOf.try_emplace(keyOf(v), 0);
        // False turns off the library's search, so the vertex is appended and its new index
        // replaces the placeholder 0.
        if (inserted)
            it->second = mesh->findOrAddVertex(btVector3(v.x, v.y, v.z), false);
        return it->second;
    };

    for (size_t t = 0; t < triangles; ++t) {
        const Vector3* corner = &positions[t * kCornersPerTriangle];
        // Corners are looked up in stored order, which also numbers the vertices. Triangles A, B,
        // C and A, C, D give C=0, B=1, A=2, D=3, stored as (0, 1, 2) and (3, 0, 2): four vertices
        // instead of six, with the winding flipped.
        const int third = indexFor(corner[2]);
        const int second = indexFor(corner[1]);
        const int first = indexFor(corner[0]);
        mesh->addTriangleIndices(third, second, first);
    }
    mesh_ = std::move(mesh);
}

int TriangleMeshShapeAttributes::triangleCount() const { return mesh_ ? mesh_->getNumTriangles() : 0; }

int TriangleMeshShapeAttributes::vertexCount() const
{
    if (!mesh_)
        return 0;
    // btTriangleMesh keeps its data in one indexed mesh, entry 0; the count is of vertices after
    // merging.
    return mesh_->getIndexedMeshArray()[0].m_numVertices;
}

bool isConvexShapeKind(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Box:
    case ShapeKind::Sphere:
    case ShapeKind::Capsule:
    case ShapeKind::Cylinder: return true;
    // Cones land here too, although geometrically convex, as do compounds and triangle meshes.
    default: return false;
    }
}
