// The map and level-section readers: sections, offsets, splines, levels of
// detail, materials, collision sets and the physics builds they queue, and
// the low-detail files.

#include "ImportTestSupport.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/camera/CameraControllerCannon.h"
#include "gameplay/camera/NimbrelCameraController.h"
#include "gameplay/objects/Mill.h"
#include "gameplay/objects/ProjectileManager.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/Spline.h"

using namespace importtest;

namespace {

// The first nine numbers of mtx are the identity rotation and the last three the translation, so
// the rock stands at (5, 0, 0) within its section. In section "S" it is filed as "S_roca", because
// the readers put the section's name and an underscore before the object's.
const char* kRockAt5 = "<obj name=\"roca\" nameMesh=\"roca.mesh\" mtx=\"1 0 0 0 1 0 0 0 1 5 0 0\"/>";

// Matches by substring, so a key may be just the path part of an unfinished entry's name. It only
// tells something before loadAll(), which works the queues until they are empty.
bool waitsFor(const LoadManager& cache, const std::string& key)
{
    for (const std::string& name : cache.getUnfinished())
        if (name.find(key) != std::string::npos)
            return true;
    return false;
}

} // namespace

// With the section at (100, 0, 0), the rock's x is 100 + 5 = 105 and the first knot's is 100 + 1 =
// 101. The second knot has no attributes, so its point counts as zero and only the offset remains.
TEST_F(ImportTest, TheSectionOffsetMovesObjectsAndEveryPointOfAKnot)
{
    readSection(scene(std::string(kRockAt5) +
                      "<spline name=\"BreezeS\" knots=\"2\" free=\"1\">"
                      "<knot knotPos=\"1 2 3\" invec=\"0 1 0\" outvec=\"0 0 1\"/><knot/></spline>"),
                "100 0 0");
    WorldObject* rock = object("S_roca");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->getPosition(), Vector3(105, 0, 0));

    // Splines are registered under the plain name from the file, unlike objects, which get the
    // section's prefix.
    Spline* spline = SplineManager::getInstance().findSpline("BreezeS");
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->getKnots().size(), 2u);
    EXPECT_EQ(spline->getKnots()[0], Vector3(101, 2, 3));
    EXPECT_EQ(spline->getKnots()[1], Vector3(100, 0, 0)); // an empty knot is the section's origin
    EXPECT_TRUE(spline->isFree());
}

// Each level file starts counting again at 1, so the first object of T gets the same number as the
// first of S. Low-detail objects have a separate count from 1000, which keeps them apart from the
// normal objects of the same section.
TEST_F(ImportTest, ObjectsAreNumberedPerFileFromOneAndLowDetailObjectsFromAThousand)
{
    write("map.xml", "<map><section name=\"S\"/><section name=\"T\" position=\"0 0 50\"/></map>");
    writeLevel("S", scene(std::string(kRockAt5) + "<obj objType=\"trigger\" name=\"t\" aabb=\"0 0 0 1 1 1\"/>" +
                          "<obj name=\"roca2\" nameMesh=\"roca.mesh\"/>"));
    writeLevel("T", scene("<obj name=\"first\" nameMesh=\"roca.mesh\"/>"));
    // The low-detail file is found by name alone: the section's name plus "_low", beside the level
    // file. Neither map.xml nor the level file mentions it.
    write("levels/S_low.xml", scene("<obj name=\"far\" nameMesh=\"lejos.mesh\"/><obj name=\"far2\"/>"));
    ASSERT_TRUE(readMap());
    EXPECT_EQ(object("S_roca")->number, 1);
    EXPECT_EQ(object("S_roca2")->number, 2); // a trigger takes no number
    EXPECT_EQ(object("T_first", "T")->number, 1);
    const auto& low = section("S")->getLowDetailObjects();
    ASSERT_EQ(low.size(), 2u);
    EXPECT_EQ(low.at("S_far")->number, 1000);
    EXPECT_EQ(low.at("S_far2")->number, 1001);
    EXPECT_TRUE(section("T")->getLowDetailObjects().empty()); // no low file: nothing, no error
}

TEST_F(ImportTest, LowDetailObjectsAreStaticIslandsOrMills)
{
    // Used here for the files it writes: the S.xml it leaves on disk serves the second read below.
    // The low file does not exist yet, so this first read makes no low-detail objects.
    readSection(scene(""));
    write("levels/S_low.xml",
          scene("<obj name=\"far\" nameMesh=\"lejos.mesh\" mtx=\"2 0 0 0 2 0 0 0 2 1 2 3\">"
                "<material subMesh=\"1\" name=\"lejosMat\" technique=\"tech\"/><collision/><lod/></obj>"
                "<obj name=\"bare\"/>"
                "<obj name=\"molino\" objType=\"mill\" helix=\"aspas\" helixSpeed=\"90\" mtx=\"1 0 0 0 1 0 0 0 1 0 0 "
                "9\"/>"));
    // Registered before the second read so that the name "lejosMat" resolves to this very pointer,
    // which the slot check below compares. The cache takes ownership, and the raw pointer stays
    // usable until TearDown() clears the cache.
    Material* material = cache.addMaterial("lejosMat", std::make_unique<Material>("def", "tech"));
    // A new world drops the section of the first read, so that section() can only find the one
    // made by the read below.
    world = std::make_unique<MultiSceneNimbrel>(nullptr);
    write("map.xml", "<map><section name=\"S\" position=\"10 0 0\"/></map>");
    ASSERT_TRUE(readMap());

    const auto& low = section()->getLowDetailObjects();
    WorldObject* far = low.at("S_far").get();
    EXPECT_EQ(far->getType(), "island");
    EXPECT_TRUE(far->isStatic());
    // Translation (1, 2, 3) plus the section's (10, 0, 0). The diagonal of 2s in the same matrix
    // ends up as the entity's scale.
    EXPECT_EQ(far->getPosition(), Vector3(11, 2, 3));
    EXPECT_EQ(far->getEntity()->getScale(), Vector3(2, 2, 2));
    ASSERT_NE(far->getRenderInstance(), nullptr);
    ASSERT_NE(far->getRenderInstance()->getMesh(), nullptr);
    EXPECT_EQ(far->getRenderInstance()->getMesh()->getPath(), ".\\data\\meshes\\lejos.mesh");
    EXPECT_EQ(far->getRenderInstance()->getMesh()->getName(), "lejos.mesh");
    ASSERT_EQ(far->getRenderInstance()->getMaterialSlots().size(), 1u);
    EXPECT_EQ(far->getRenderInstance()->getMaterialSlots()[0].material, material);
    EXPECT_TRUE(far->getRenderInstance()->getLods().empty()); // lod is ignored here

    EXPECT_EQ(low.at("S_bare")->getRenderInstance(), nullptr); // "no_mesh" by default

    auto* mill = dynamic_cast<Mill*>(low.at("S_molino").get());
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->getHelixName(), "S_aspas");
    // The file gives the helix speed in degrees and the mill keeps radians: 90 becomes about
    // 1.5708.
    EXPECT_FLOAT_EQ(mill->getHelixSpeed(), 90 * 0.017453292f);
    EXPECT_EQ(mill->getPosition(), Vector3(10, 0, 9));
    // Low-detail objects live in a map of their own, so the section's normal objects stay empty
    // even though three were read.
    EXPECT_TRUE(section()->getObjects().empty());
}

// The rejected second "far" has a material child, and that child must not land on the record of
// the first. Hence both checks at the end: the mesh is still a.mesh and no material slot was
// added.
TEST_F(ImportTest, ALowDetailNameTakenTwiceKeepsTheFirstAndFillsNothingOfTheSecond)
{
    readSection(scene(""));
    write("levels/S_low.xml",
          scene("<obj name=\"far\" nameMesh=\"a.mesh\"/>"
                "<obj name=\"far\" nameMesh=\"b.mesh\"><material subMesh=\"1\" name=\"m\"/></obj>"));
    world = std::make_unique<MultiSceneNimbrel>(nullptr);
    ASSERT_TRUE(readMap());
    const auto& low = section()->getLowDetailObjects();
    ASSERT_EQ(low.size(), 1u);
    EXPECT_EQ(low.at("S_far")->getRenderInstance()->getMesh()->getName(), "a.mesh");
    EXPECT_TRUE(low.at("S_far")->getRenderInstance()->getMaterialSlots().empty());
}

TEST_F(ImportTest, LodEntriesStoreTheirDistanceSquaredAndDeathDrawsNothing)
{
    Material* lodMaterial = cache.addMaterial("rocaLod", std::make_unique<Material>("def", "t"));
    readSection(scene("<obj name=\"roca\" nameMesh=\"roca.mesh\">"
                      "<lod nameMesh=\"roca_lod1.mesh\" material=\"rocaLod\" lodFactor=\"50\"/>"
                      "<lod death=\"1\" lodFactor=\"200\"/></obj>"
                      "<lod nameMesh=\"stray.mesh\"/>")); // outside an obj: the last record takes it
    const RenderObject* record = object("S_roca")->getRenderInstance();
    // Two entries come from the obj itself and the third is the stray one after it, since roca's
    // is the last record made. Entries keep file order, so index 0 is the 50 entry (50 * 50 =
    // 2500) and index 1 the death entry (200 * 200 = 40000).
    ASSERT_EQ(record->getLods().size(), 3u);
    EXPECT_FLOAT_EQ(record->getLods()[0].squaredDistance, 2500.0f);
    EXPECT_EQ(record->getLods()[0].material, lodMaterial);
    ASSERT_NE(record->getLods()[0].mesh, nullptr);
    EXPECT_EQ(record->getLods()[0].mesh->getPath(), ".\\data\\meshes\\roca_lod1.mesh");
    EXPECT_EQ(record->getLods()[0].mesh->getName(), "roca_lod1.mesh");
    EXPECT_TRUE(record->getLods()[1].isEmpty());
    EXPECT_FLOAT_EQ(record->getLods()[1].squaredDistance, 40000.0f);
}

// subMesh counts from 1, so subMesh n fills slot n - 1. The file lists 2 before 1 to show that the
// number decides the slot and not the order of the elements.
TEST_F(ImportTest, MaterialsFillTheSlotOfTheirSubMeshWithTheObjsTechniqueByDefault)
{
    Material* grass = cache.addMaterial("cesped", std::make_unique<Material>("def", "t"));
    Material* rock = cache.addMaterial("roca", std::make_unique<Material>("def", "t"));
    readSection(scene("<obj name=\"suelo\" nameMesh=\"isla.mesh\" technique=\"objTech\">"
                      "<material subMesh=\"0\" name=\"roca\"/>"
                      "<material subMesh=\"2\" name=\"roca\" technique=\"own\"/>"
                      "<material subMesh=\"1\" name=\"cesped\"/></obj>"));
    const auto& slots = object("S_suelo")->getRenderInstance()->getMaterialSlots();
    ASSERT_EQ(slots.size(), 2u); // subMesh 0 is ignored
    EXPECT_EQ(slots[0].material, grass);
    // This material names no technique and takes "objTech" from the obj, while the one for subMesh
    // 2 keeps its own.
    EXPECT_EQ(slots[0].technique, "objTech");
    EXPECT_EQ(slots[1].material, rock);
    EXPECT_EQ(slots[1].technique, "own");
}

TEST_F(ImportTest, TheMapMakesTheRenderCameraAndTheOrbitAndCannonCameras)
{
    // The level is empty, so everything checked below comes from reading the map itself. The
    // aspect follows the 1280 by 720 window size that readMap() passes in, and the field of view
    // is 75 degrees kept in radians.
    readSection(scene(""));
    CameraManager& cameras = CameraManager::getInstance();
    Camera* camera = cameras.getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getFov(), 75.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(camera->getAspect(), 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera->getFarPlane(), 3950.0f);
    EXPECT_FLOAT_EQ(camera->getCollisionRadius(), 0.35f);
    EXPECT_EQ(cameras.getActiveName(), "controler_camera_orbit");
    auto* orbit = dynamic_cast<NimbrelCameraController*>(cameras.getActiveController());
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->getCamera(), camera);
    auto* cannon = dynamic_cast<CameraControllerCannon*>(cameras.getController("controler_camera_cannon"));
    ASSERT_NE(cannon, nullptr);
    EXPECT_FALSE(cannon->isEnabled());
    EXPECT_EQ(ProjectileManager::getInstance().getWorld(), world.get());
}

// Both "S" entries read the same S.xml, and each section gets its own rock. The third entry has no
// name, which neither stops the read nor makes it return false.
TEST_F(ImportTest, SectionsKeepMapOrderAndTheSameNameTwiceMakesTwoSections)
{
    write("map.xml", "<map><section name=\"S\" noContains=\"yes\"/><section name=\"S\"/>"
                     "<section/></map>");
    writeLevel("S", scene(kRockAt5));
    ASSERT_TRUE(readMap());
    // Goes through the list by index, because a lookup by name cannot tell the two "S" sections
    // apart.
    const auto& scenes = world->getScenes();
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_FALSE(scenes[0]->isContainer());
    EXPECT_TRUE(scenes[1]->isContainer());
    EXPECT_EQ(scenes[0]->getObjects().size(), 1u);
    EXPECT_EQ(scenes[1]->getObjects().size(), 1u);
    EXPECT_EQ(scenes[2]->getName(), "ERROR"); // its file does not open: an empty section
    EXPECT_TRUE(scenes[2]->getObjects().empty());
    EXPECT_EQ(scenes[2]->getIndex(), 2);
}

TEST_F(ImportTest, ABodyIsBuiltOnlyOnceTheObjectsMeshHasLoaded)
{
    writeMesh("caja.mesh");
    readSection(scene("<obj name=\"caja\" nameMesh=\"caja.mesh\" collisionGroup=\"scenario\" canCollideWith=\"all\""
                      " contactResponse=\"1\" loadInScene=\"1\" friction=\"0.5\" mtx=\"1 0 0 0 1 0 0 0 1 0 3 0\">"
                      "<collision type=\"box\" width=\"2\" height=\"2\" length=\"2\"/></obj>"
                      "<obj name=\"sinGrupo\" nameMesh=\"caja.mesh\"><collision/></obj>"
                      "<obj name=\"dormida\" nameMesh=\"caja.mesh\" collisionGroup=\"scenario\"><collision/></obj>"),
                "0 10 0");
    WorldObject* box = object("S_caja");
    // Reading only queues work. The body appears in loadAll(), which first completes the mesh and
    // then also runs the build that this releases.
    EXPECT_EQ(box->getPhysicObject(), nullptr);
    EXPECT_EQ(section()->getPending(), 1); // the mesh, shared by the three
    loadAll();
    EXPECT_TRUE(section()->isLoaded());
    PhysicObject* body = box->getPhysicObject();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getGroup(), CollisionGroups::kScenario);
    EXPECT_EQ(body->getMask(), CollisionGroups::kAll);
    EXPECT_TRUE(body->isInWorld()); // loadInScene="1"
    // Height 3 from the object's matrix plus 10 from the section's position.
    EXPECT_EQ(body->getPosition(), Vector3(0, 13, 0));
    EXPECT_EQ(object("S_sinGrupo")->getPhysicObject(), nullptr); // no group: no body
    ASSERT_NE(object("S_dormida")->getPhysicObject(), nullptr);
    EXPECT_FALSE(object("S_dormida")->getPhysicObject()->isInWorld()); // loadInScene defaults to false here
}

// One obj has three collision sets: the plain box becomes the ramp's own body, and the two
// slippery ones go to the section, whether named or not.
TEST_F(ImportTest, SlipperySetsMakeBodiesOfTheDefaultObjectKeptByTheSection)
{
    readSection(scene("<obj name=\"rampa\" nameMesh=\"no_mesh\" collisionGroup=\"island\" canCollideWith=\"all\""
                      " loadInScene=\"1\"><collision type=\"box\"/><collision slippery=\"1\"/>"
                      "<collision slippery=\"1\" name=\"hielo\"/></obj>"));
    WorldObject* ramp = object("S_rampa");
    ASSERT_NE(ramp, nullptr);
    loadAll(); // without a mesh the build was queued at once
    ASSERT_NE(ramp->getPhysicObject(), nullptr);
    const auto& slippery = section()->getSlipperyBodies();
    ASSERT_EQ(slippery.size(), 2u);
    for (const auto& body : slippery) {
        // Slippery bodies carry this fixed group and mask and not the "island" and "all" of their
        // obj. They point to the default object, so TearDown() destroys the world before it
        // deletes that object.
        EXPECT_EQ(body->getGroup(), 1024);
        EXPECT_EQ(body->getMask(), 1);
        EXPECT_EQ(body->getUserObject(), getDefaultWorldObject());
    }
    EXPECT_EQ(getDefaultWorldObject()->getPhysicObject(), nullptr) << "the section keeps the slippery bodies";
}

// Collision meshes are counted apart from drawn ones: the teapot and isla_col.mesh on one side,
// isla.mesh on the other. Nothing is loaded here, so no mesh files are written and both collision
// meshes are still waiting when checked.
TEST_F(ImportTest, AMeshSetWithoutMeshFileAsksForTheTeapotAsACollisionMesh)
{
    readSection(scene("<obj name=\"suelo\" nameMesh=\"isla.mesh\" collisionGroup=\"island\">"
                      "<collision type=\"mesh\"/><collision type=\"mesh\" meshFile=\"isla_col.mesh\"/></obj>"));
    EXPECT_EQ(cache.getMeshCount(true), 2u);
    EXPECT_EQ(cache.getMeshCount(false), 1u);
    EXPECT_TRUE(waitsFor(cache, ".\\data\\meshes\\Teapot001.mesh"));
    EXPECT_TRUE(waitsFor(cache, ".\\data\\meshes\\isla_col.mesh"));
}

TEST_F(ImportTest, AMeshCollisionIsBuiltFromItsTrianglesAfterTheObjectsMeshLoaded)
{
    // Both files hold the same quad and must exist before loadAll() opens them.
    writeMesh("isla.mesh");
    writeMesh("isla_col.mesh");
    readSection(scene("<obj name=\"suelo\" nameMesh=\"isla.mesh\" collisionGroup=\"island\" canCollideWith=\"all\""
                      " contactResponse=\"1\" loadInScene=\"1\">"
                      "<collision type=\"mesh\" meshFile=\"isla_col.mesh\" name=\"isla_col\"/></obj>"));
    loadAll();
    PhysicObject* ground = object("S_suelo")->getPhysicObject();
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->isInWorld());
    Vector3 hit, normal;
    // The ray runs straight down z from 5 to -5 at x = y = 0.25 and has to cross the quad's
    // triangles. The mask -1 has every bit set, so the body's group cannot rule it out, and the
    // result is the object that owns the body hit.
    EXPECT_EQ(
        PhysicsManager::getInstance().rayCast(Vector3(0.25f, 0.25f, 5), Vector3(0.25f, 0.25f, -5), -1, hit, normal),
        object("S_suelo"));
}

// Neither mesh file is written. The two objects share falta.mesh, which is reported once, and
// falta_col.mesh makes the second message. A box needs only its own sizes, so caja still gets a
// body.
TEST_F(ImportTest, AMeshThatFailsToLoadStillLetsTheSectionFinishAndBuildsItsOtherShapes)
{
    readSection(scene("<obj name=\"caja\" nameMesh=\"falta.mesh\" collisionGroup=\"scenario\" loadInScene=\"1\">"
                      "<collision type=\"box\"/></obj>"
                      "<obj name=\"suelo\" nameMesh=\"falta.mesh\" collisionGroup=\"island\" loadInScene=\"1\">"
                      "<collision type=\"mesh\" meshFile=\"falta_col.mesh\"/></obj>"));
    loadAll();
    EXPECT_TRUE(section()->isLoaded());
    EXPECT_EQ(messages.messages().size(), 2u); // one box per file that did not load
    EXPECT_NE(object("S_caja")->getPhysicObject(), nullptr);
    EXPECT_EQ(object("S_suelo")->getPhysicObject(), nullptr); // no triangles reach the physics library
}
