// Writes the demo game's ".mesh" files into <data dir>/meshes/: the sky dome
// (skybox/skybox.mesh), the light volume ("meshLight"), the particle quad and
// ribbon segment, the unit primitives, the four sections' ground with their
// collision and far versions, the rocks and their lower-detail variant, the
// lightmapped house (two texture sets) and the teapots the level files fall
// back to. Every file has normals, tangents and 16-bit indices.
// Usage: gen_meshes <output data dir>

#include "engine/loading/FileDataSaver.h"
#include "tools/MeshShapes.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using meshgen::Shape;
using meshgen::Surface;

// The sky dome: far inside the camera's far plane (3950 m) at the sky's
// largest scale (1.5).
constexpr float kSkyRadius = 2500.0f;

// The sections' ground, in section coordinates (the map places them).
Surface islandD() { return meshgen::island(50.0f, 32.0f, 2.5f, 8.0f, 11, 24, 96); }
Surface islandI() { return meshgen::island(40.0f, 28.0f, 2.0f, 6.0f, 23, 20, 80); }
// The bridge: 140 m of deck along Z, and a round landing from the deck's end
// to the tower's ground (the tower stands 120 m further along Z, on a floor
// 16 m in radius). The landing lies 2 cm under the deck and under the tower's
// floor where they overlap: it starts 1 m under the deck's end and reaches
// 7 m under the floor's rim on the axis, so the two grounds cross each other
// 10.6 m either side of it and the walk to the doorway has no crack between
// them; only past that do the two rims part.
constexpr float kLandingRadius = 21.0f;
constexpr float kLandingCentre = 90.0f;
Surface bridgeJ()
{
    Surface bridge = meshgen::deck(-70.0f, 70.0f, 8.0f, 6.0f, 37);
    Surface landing = meshgen::island(kLandingRadius, 12.0f, 0.0f, kLandingRadius, 41, 8, 48, 0.0f);
    const Matrix toEnd = matrixTranslation(0, -0.02f, kLandingCentre);
    landing.top.transform(toEnd);
    landing.sides.transform(toEnd);
    bridge.top.append(landing.top);
    bridge.sides.append(landing.sides);
    return bridge;
}
// The tower: a shaft 20 m wide and 80 m high with its door towards the bridge.
Surface towerK() { return meshgen::tower(10.0f, 2.0f, 80.0f, 4.0f, 6.0f, 6.0f, 53); }

struct MeshFile {
    const char* name; // under meshes/
    std::function<Shape()> make;
    uint32_t uvSets = 1;
};

const std::vector<MeshFile>& demoMeshes()
{
    static const std::vector<MeshFile> files = {
        {"skybox/skybox.mesh", [] { return meshgen::sphere(kSkyRadius, 32, 16, true); }},
        {"lightSphere.mesh", [] { return meshgen::sphere(1.0f, 16, 8, false, true); }},
        {"particula.mesh", [] { return meshgen::quadXY(-0.5f, -0.5f, 0.5f, 0.5f); }},
        {"segmento.mesh", [] { return meshgen::quadXY(0.0f, -0.5f, 1.0f, 0.5f); }},
        {"caja.mesh",
         [] {
             return meshgen::box({1, 1, 1});
         }},
        {"caja2.mesh",
         [] {
             return meshgen::box({1, 1, 1}, true);
         }},
        {"esfera.mesh", [] { return meshgen::sphere(0.5f, 24, 12); }},
        {"cilindro.mesh", [] { return meshgen::cylinder(0.5f, 1.0f, 24); }},
        {"plano.mesh", [] { return meshgen::plane(1.0f, 8); }},
        {"islaD.mesh", [] { return meshgen::join(islandD(), true); }},
        {"islaI.mesh", [] { return meshgen::join(islandI(), true); }},
        {"puenteJ.mesh", [] { return meshgen::join(bridgeJ(), true); }},
        {"torreK.mesh", [] { return meshgen::join(towerK(), true); }},
        {"islaD_col.mesh", [] { return meshgen::join(islandD(), false); }},
        {"islaI_col.mesh", [] { return meshgen::join(islandI(), false); }},
        {"puenteJ_col.mesh", [] { return meshgen::join(bridgeJ(), false); }},
        {"torreK_col.mesh", [] { return meshgen::join(towerK(), false); }},
        {"islaD_low.mesh", [] { return meshgen::join(meshgen::island(50.0f, 32.0f, 2.5f, 8.0f, 11, 6, 24), false); }},
        {"roca.mesh", [] { return meshgen::rock(1.5f, 3, 7); }},
        {"roca_lod1.mesh", [] { return meshgen::rock(1.5f, 1, 7); }},
        // A house 4 m wide, 3 m high and 4 m deep standing on the ground.
        {"casa.mesh",
         [] {
             Shape house = meshgen::box({4, 3, 4});
             house.transform(matrixTranslation(0, 1.5f, 0));
             return house;
         },
         2},
        // What an object without "nameMesh" and a mesh collision without
        // "meshFile" load.
        {"Teapot01.mesh", [] { return meshgen::teapot(); }},
        {"Teapot001.mesh", [] { return meshgen::teapot(); }},
    };
    return files;
}

bool writeMesh(const fs::path& path, const Shape& shape, uint32_t uvSets)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FileDataSaver saver(path.string());
    std::string reason;
    if (!writeMeshFile(meshgen::toFileContent(shape, uvSets), saver, &reason)) {
        saver.discard();
        std::fprintf(stderr, "gen_meshes: %s: %s\n", path.string().c_str(), reason.c_str());
        return false;
    }
    if (!saver.close()) {
        std::fprintf(stderr, "gen_meshes: can not write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_meshes <output data dir>\n");
        return 2;
    }
    const fs::path meshes = fs::path(argv[1]) / "meshes";
    bool ok = true;
    for (const MeshFile& file : demoMeshes())
        ok = writeMesh(meshes / file.name, file.make(), file.uvSets) && ok;
    return ok ? 0 : 1;
}
