// The generated demo meshes in the game folder: every file the code and the
// first level name loads, with the layout and subsets its users expect,
// triangles that face the way their normals do, and the shapes' sizes.

#include "engine/loading/FileBuffer.h"
#include "render/device/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The vertices pointer borrows from the mesh's vertex stream and may be used only while the mesh
// lives. Returning a Loaded by value keeps it good, since moving the unique_ptr leaves the Mesh
// where it is. A null pointer means that the load failed.
struct Loaded {
    std::unique_ptr<Mesh> mesh;
    const char* vertices = nullptr;
    uint32_t stride = 0;
    Vector3 position(uint32_t i) const
    {
        Vector3 p;
        // Vertex i starts at i * stride, with the position first. The product is widened to size_t
        // so that it cannot wrap at 32 bits, and memcpy reads the floats without any demand on
        // alignment.
        std::memcpy(&p, vertices + size_t(i) * stride, sizeof p);
        return p;
    }
    Vector3 normal(uint32_t i) const
    {
        Vector3 n;
        // The normal follows the three position floats, hence byte 12.
        std::memcpy(&n, vertices + size_t(i) * stride + 12, sizeof n);
        return n;
    }
    Vector4 tangent(uint32_t i) const
    {
        Vector4 t;
        // The tangent is the last 16 bytes of a vertex, so counting from the end serves both
        // layouts: byte 32 with a stride of 48, byte 40 with 56, where a second UV set comes
        // before it.
        std::memcpy(&t, vertices + size_t(i) * stride + stride - 16, sizeof t);
        return t;
    }
    uint32_t index(uint32_t i) const
    {
        uint16_t v;
        // Reads 16-bit indices only; the layout test checks that the header says an index size of
        // 2.
        std::memcpy(&v, static_cast<const char*>(mesh->getIndexStream()->data()) + size_t(i) * 2, 2);
        return v;
    }
};

// A failure is recorded but does not stop the caller, who gets back a Loaded with null vertices
// and has to test for that before reading any vertex.
Loaded loadDemoMesh(const std::string& name)
{
    Loaded out;
    out.mesh = std::make_unique<Mesh>(name);
    auto file = std::make_unique<FileBuffer>(std::string(NIMBRELS_GAME_DIR) + "/data/meshes/" + name);
    // This text stands when load() itself fails, since readFile, which may set a better reason, is
    // then not called.
    const char* reason = "unreadable";
    if (!file->load() || !out.mesh->readFile(std::move(file), &reason)) {
        ADD_FAILURE() << name << ": " << reason;
        return out;
    }
    out.mesh->setLoaded();
    out.mesh->buildTriangleList();
    const ArrayBuffer* v = out.mesh->getVertexStream(Mesh::kVertexStream);
    out.vertices = static_cast<const char*>(v->data());
    out.stride = v->elementSize();
    return out;
}

// Which way the faces must point, seen from the box centre.
enum class Facing { Any, Outward, Inward };

TEST(DemoMeshes, EveryNamedMeshLoadsWithItsLayoutAndFacesItsNormals)
{
    // A stride of 56 stands for two UV sets, 48 for one. Facing::Any leaves out the test against
    // the box centre, which says little about flat or open shapes; their triangles are still
    // compared with their normals. The skybox is seen from within, so its faces point inward.
    const struct {
        const char* name;
        uint32_t subsets;
        uint32_t stride;
        Facing facing;
    } cases[] = {
        {"skybox/skybox.mesh", 1, 48, Facing::Inward},
        {"lightSphere.mesh", 1, 48, Facing::Outward},
        {"particula.mesh", 1, 48, Facing::Any},
        {"segmento.mesh", 1, 48, Facing::Any},
        {"caja.mesh", 1, 48, Facing::Outward},
        {"caja2.mesh", 2, 48, Facing::Outward},
        {"esfera.mesh", 1, 48, Facing::Outward},
        {"cilindro.mesh", 1, 48, Facing::Outward},
        {"plano.mesh", 1, 48, Facing::Any},
        {"islaD.mesh", 2, 48, Facing::Any},
        {"islaI.mesh", 2, 48, Facing::Any},
        {"puenteJ.mesh", 2, 48, Facing::Any},
        {"torreK.mesh", 2, 48, Facing::Any},
        {"islaD_col.mesh", 1, 48, Facing::Any},
        {"islaI_col.mesh", 1, 48, Facing::Any},
        {"puenteJ_col.mesh", 1, 48, Facing::Any},
        {"torreK_col.mesh", 1, 48, Facing::Any},
        {"islaD_low.mesh", 1, 48, Facing::Any},
        {"roca.mesh", 1, 48, Facing::Outward},
        {"roca_lod1.mesh", 1, 48, Facing::Outward},
        {"casa.mesh", 1, 56, Facing::Outward},
        {"Teapot01.mesh", 1, 48, Facing::Any},
        {"Teapot001.mesh", 1, 48, Facing::Any},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded m = loadDemoMesh(c.name);
        if (!m.vertices)
            continue;
        const MeshHeader& h = m.mesh->getHeader();
        EXPECT_EQ(h.stride, c.stride);
        EXPECT_EQ(h.indexSize, 2u);
        EXPECT_TRUE(h.hasNormals && h.hasTangents);
        EXPECT_EQ(h.uvSetCount, c.stride == 56 ? 2u : 1u);
        // Must stop the test on a mismatch, because the loop below asks for subsets by number up
        // to the expected count.
        ASSERT_EQ(m.mesh->getSubsetCount(), c.subsets);
        // The subsets cover every triangle once, in order.
        uint32_t next = 0;
        // Each subset has to start where the one before it ended: with 10 and 2 triangles they
        // would start at indices 0 and 30, and the sum 36 must equal the index count. A gap, an
        // overlap or an empty subset fails.
        for (uint32_t s = 0; s < c.subsets; ++s) {
            EXPECT_EQ(m.mesh->getSubset(s).firstIndex, next);
            EXPECT_GT(m.mesh->getSubset(s).triangleCount, 0u);
            next += m.mesh->getSubset(s).triangleCount * 3;
        }
        EXPECT_EQ(next, h.indexCount);
        ASSERT_EQ(m.mesh->getTrianglePositions().size(), size_t(h.triangleCount) * 3);

        const Box box = h.box();
        const Vector3 centre = (box.min + box.max) * 0.5f;
        int backwards = 0, againstNormals = 0;
        for (uint32_t t = 0; t < h.triangleCount; ++t) {
            const uint32_t i[3] = {m.index(3 * t), m.index(3 * t + 1), m.index(3 * t + 2)};
            const Vector3 p[3] = {m.position(i[0]), m.position(i[1]), m.position(i[2])};
            // The winding gives the front: corners (0,0,0), (1,0,0), (0,1,0) have the face normal
            // (0,0,1), and swapping two of them turns it round.
            const Vector3 face = vec3Normalize(vec3Cross(p[1] - p[0], p[2] - p[0]));
            for (uint32_t corner : i)
                if (vec3Dot(face, m.normal(corner)) <= 0)
                    ++againstNormals;
            // Positive when the face looks away from the box centre, measured from the triangle's
            // centroid. A face whose plane passes through the centre gives 0 and counts as wrong
            // for both directions.
            const float away = vec3Dot(face, (p[0] + p[1] + p[2]) * (1.0f / 3) - centre);
            if ((c.facing == Facing::Outward && away <= 0) || (c.facing == Facing::Inward && away >= 0))
                ++backwards;
        }
        EXPECT_EQ(againstNormals, 0) << "corners whose normal faces away from their triangle's front";
        EXPECT_EQ(backwards, 0) << "triangles wound the wrong way round";
        for (uint32_t v = 0; v < h.vertexCount; ++v) {
            const Vector3 n = m.normal(v);
            const Vector4 t = m.tangent(v);
            EXPECT_NEAR(vec3Length(n), 1.0f, 1e-3f) << "normal " << v;
            EXPECT_NEAR(vec3Length(t.xyz()), 1.0f, 1e-3f) << "tangent " << v;
            EXPECT_NEAR(vec3Dot(n, t.xyz()), 0.0f, 1e-3f) << "tangent " << v;
            EXPECT_TRUE(t.w == 1.0f || t.w == -1.0f) << "handedness " << v;
            // Keeps a bad mesh from printing a message for every vertex. HasFailure covers the
            // whole test so far, so after any earlier failure the loop ends with the vertex just
            // checked.
            if (::testing::Test::HasFailure())
                break;
        }
    }
}

TEST(DemoMeshes, SizesAndSurfacesAreWhatTheDataScales)
{
    // The expected corners of the box, compared axis by axis. A flat mesh has the same value twice
    // on one axis, such as 0 and 0 for the height of plano.mesh, and casa.mesh stands on height 0
    // instead of being centred on it.
    struct Case {
        const char* name;
        Vector3 min, max;
    } cases[] = {
        {"caja.mesh", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cilindro.mesh", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"plano.mesh", {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"particula.mesh", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"segmento.mesh", {0, -0.5f, 0}, {1, 0.5f, 0}},
        {"casa.mesh", {-2, 0, -2}, {2, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded m = loadDemoMesh(c.name);
        const Box box = m.mesh->getHeader().box();
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(box.min[a], c.min[a], 1e-4f) << a;
            EXPECT_NEAR(box.max[a], c.max[a], 1e-4f) << a;
        }
    }

    // The light volume holds the whole unit sphere: every face lies outside it.
    const Loaded light = loadDemoMesh("lightSphere.mesh");
    const auto& triangles = light.mesh->getTrianglePositions();
    // An empty triangle list would leave this start value in place and fail the upper limit below.
    float nearest = 1e9f;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const Vector3 n = vec3Normalize(vec3Cross(triangles[i + 1] - triangles[i], triangles[i + 2] - triangles[i]));
        // With a unit normal, the dot product with any corner is the distance of the face's plane
        // from the origin. A sphere with its corners at radius 1 would have faces cutting inside
        // it, so the corners must lie further out for the smallest distance to reach 1.
        nearest = std::min(nearest, vec3Dot(n, triangles[i]));
    }
    EXPECT_GE(nearest, 1.0f);
    EXPECT_LT(nearest, 1.1f) << "and not much more";

    // The sky stays inside the far plane (3950 m) at its largest scale, 1.5.
    const Loaded sky = loadDemoMesh("skybox/skybox.mesh");
    // At scale 1.5 the top must stay below 3950 / 1.5, about 2633, and at 1.1 it must exceed 1000
    // / 1.1, about 909.
    EXPECT_LT(sky.mesh->getHeader().boxMax[1] * 1.5f, 3950.0f);
    EXPECT_GT(sky.mesh->getHeader().boxMax[1] * 1.1f, 1000.0f) << "the cloud domes lie beyond the draw distance";

    // A collision mesh is its section's ground, triangle for triangle.
    for (const char* ground : {"islaD", "islaI", "puenteJ", "torreK"}) {
        SCOPED_TRACE(ground);
        const Loaded render = loadDemoMesh(std::string(ground) + ".mesh");
        const Loaded collision = loadDemoMesh(std::string(ground) + "_col.mesh");
        // Compares the corner positions in order and exactly, so the same ground with its
        // triangles reordered fails as well.
        EXPECT_EQ(render.mesh->getTrianglePositions(), collision.mesh->getTrianglePositions());
        EXPECT_LT(render.mesh->getHeader().boxMin[1], -5.0f) << "a rocky underside";
        // Flat ground at height 0 in the middle, where a section's spawn stands.
        int middle = 0;
        // Picks the corners less than 3 units from the vertical axis (9 is 3 squared) and drops
        // those at or below -1, which belong to the underside. A corner at (2, 0, 2) gives 8 and
        // is taken.
        for (const Vector3& p : render.mesh->getTrianglePositions())
            if (p.x * p.x + p.z * p.z < 9.0f && p.y > -1.0f) {
                EXPECT_NEAR(p.y, 0.0f, 1e-3f);
                ++middle;
            }
        // Without this, a mesh with no corner near the middle would pass unchecked.
        EXPECT_GT(middle, 0);
    }

    // The far island is the same island with far fewer triangles.
    const Loaded near = loadDemoMesh("islaD.mesh");
    const Loaded far = loadDemoMesh("islaD_low.mesh");
    // Strictly more than eight times: a far mesh of 100 triangles needs at least 801 in the near
    // one.
    EXPECT_LT(far.mesh->getHeader().triangleCount * 8, near.mesh->getHeader().triangleCount);
    // Only x and z are compared, so the outline must match within 3 units while the height may
    // differ.
    for (int a : {0, 2}) {
        EXPECT_NEAR(far.mesh->getHeader().boxMin[a], near.mesh->getHeader().boxMin[a], 3.0f);
        EXPECT_NEAR(far.mesh->getHeader().boxMax[a], near.mesh->getHeader().boxMax[a], 3.0f);
    }
    const Loaded rock = loadDemoMesh("roca.mesh");
    const Loaded rockFar = loadDemoMesh("roca_lod1.mesh");
    EXPECT_LT(rockFar.mesh->getHeader().triangleCount * 4, rock.mesh->getHeader().triangleCount);
}

} // namespace
