// The load-time reports of a level's data faults the readers can see: each
// is one trace line naming the level file and the object, and the level
// reads on.

#include "ImportTestSupport.h"

#include "gameplay/ai/AIManager.h"

using namespace importtest;

// Six of the names lead to no file: roca's lod and collision meshes, casa's mesh and lightmap,
// bandera's animation file and, in the S_low.xml read beside the level, lejos's mesh. Objects are
// reported under their prefixed name, so roca of section S appears as S_roca.
TEST_F(ImportTest, FilesAnObjectNamesThatAreMissingAreEachReported)
{
    // These two files exist so that two of roca's four names lead somewhere; they must stay out of
    // the count below.
    writeMesh("roca.mesh");
    write("materials/normals/piedra_n.tga", "tga");
    write("map.xml", "<map><section name=\"S\" position=\"0 0 0\"/></map>");
    writeLevel("S", scene("<obj name=\"roca\" nameMesh=\"roca.mesh\" normalMap=\"piedra_n.tga\""
                          " collisionGroup=\"scenario\">"
                          "<lod nameMesh=\"roca_lod.mesh\" lodFactor=\"60\"/>"
                          "<collision type=\"mesh\" meshFile=\"roca_col.mesh\"/></obj>"
                          "<obj name=\"casa\" nameMesh=\"casa.mesh\" lightmap=\"casa_lm.dds\"/>"
                          "<obj name=\"bandera\" nameMesh=\"bandera.mesh\" animation=\"1\" staticObject=\"0\"/>"));
    write("levels/S_low.xml", scene("<obj name=\"lejos\" nameMesh=\"lejos_low.mesh\"/>"));
    // Opened before readMap because the reports are written while the map is read.
    platform::LogCapture trace;
    readMap();

    const std::string level = ".\\data\\levels\\S.xml: object ";
    for (const std::string& line : {
             level + "S_roca names .\\data\\meshes\\roca_lod.mesh, which is missing",
             level + "S_roca names .\\data\\meshes\\roca_col.mesh, which is missing",
             level + "S_casa names .\\data\\meshes\\casa.mesh, which is missing",
             level + "S_casa names data\\materials\\lightmaps\\casa_lm.dds, which is missing",
             level + "S_bandera names .\\data\\anims\\bandera.xml, which is missing",
             std::string(".\\data\\levels\\S_low.xml: object S_lejos names .\\data\\meshes\\lejos_low.mesh, which is "
                         "missing"),
         })
        EXPECT_EQ(trace.count(line), 1u) << line;
    // The loop shows that each expected line came once; counting the shared phrase also catches a
    // seventh line that nobody listed.
    EXPECT_EQ(trace.count("which is missing"), 6u) << "the mesh and the normal map that are there say nothing";
    // Loading goes on: every object is made.
    EXPECT_NE(object("S_roca"), nullptr);
    EXPECT_NE(object("S_casa"), nullptr);
    EXPECT_NE(object("S_bandera"), nullptr);
    loadAll();
}

TEST_F(ImportTest, AGolemSpawnOutsideItsSectionsBoxIsReported)
{
    writeMesh("suelo.mesh");
    writeMesh("golem.mesh");
    readSection(scene("<obj name=\"suelo\" nameMesh=\"suelo.mesh\"/>"
                      "<obj objType=\"enemySpawn\" name=\"golem\" nameMesh=\"golem.mesh\""
                      " mtx=\"1 0 0 0 1 0 0 0 1 0 500 0\"/>"));
    loadAll(); // the section's box comes from its loaded meshes
    // The bounds must be there before the spawn, which is judged against them: the golem stands at
    // y 500 while suelo lies at the origin.
    section()->computeBounds();
    AIManager* bots = AIManager::getInstance();
    bots->setWorld(world.get());
    platform::LogCapture trace;
    bots->spawnPendingBots(true);
    EXPECT_TRUE(trace.contains(".\\data\\levels\\S.xml: the spawn object S_golem at (0 500 0) is not inside its "
                               "section's box"));
    EXPECT_EQ(bots->botCount(), 1u) << "the bot is made; no section takes it";
    // AIManager is a singleton and outlives the fixture's world, so the pointer is taken back
    // before that world goes.
    bots->setWorld(nullptr);
}
