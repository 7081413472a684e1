// The object factory: the common head of an obj element, the kinds that
// make no ordinary object, the generic steps of a world object and where it
// is registered.

#include "ImportTestSupport.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/Handcuff.h"
#include "gameplay/objects/Mill.h"
#include "gameplay/triggers/InterestPoint.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"

using namespace importtest;

// With no attribute to read, each value checked here is the reader's fallback. The missing name
// becomes ERROR and then takes the section prefix, while the sound name keeps ERROR bare. With no
// mtx the object sits at the section's own offset, (100, 0, 0).
TEST_F(ImportTest, AnObjWithoutAttributesIsAStaticTeapotIslandAtTheSectionsPosition)
{
    platform::LogCapture trace;
    readSection(scene("<obj/>"), "100 0 0");
    WorldObject* island = object("S_ERROR");
    ASSERT_NE(island, nullptr);
    // typeid compares the exact class; a dynamic_cast would also accept a class derived from
    // WorldObject.
    EXPECT_EQ(typeid(*island), typeid(WorldObject));
    EXPECT_EQ(island->getType(), "island");
    EXPECT_EQ(island->getName(), "S_ERROR");
    EXPECT_EQ(island->getPosition(), Vector3(100, 0, 0));
    EXPECT_EQ(island->getSoundName(), "ERROR");
    EXPECT_TRUE(island->isStatic());
    EXPECT_TRUE(island->isEnable());
    EXPECT_TRUE(island->isPhysicsEnabled());
    // An object counts as static unless staticObject says otherwise, and that choice decides which
    // of the section's lists holds it.
    EXPECT_TRUE(isBack(section()->getStaticObjects(), island));
    const RenderObject* record = island->getRenderInstance();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->getMesh(), nullptr);
    EXPECT_EQ(record->getMesh()->getPath(), ".\\data\\meshes\\Teapot01.mesh");
    EXPECT_EQ(record->getMesh()->getName(), "Teapot01.mesh");
    EXPECT_TRUE(record->isVisibleMesh());
    EXPECT_FALSE(record->getCastShadow());
    EXPECT_EQ(record->getLodType(), kLodDistance);
    EXPECT_EQ(record->getAlpha(), -1.0f);
    EXPECT_TRUE(trace.contains("S_ERROR has no nameMesh"));
}

// The twelve numbers of mtx are three axis rows and then the translation. Axes of length 2 give
// the scale (2, 2, 2), and the translation (1, 2, 3) plus the section's (100, 0, 0) gives (101, 2,
// 3). The world matrix keeps its long axes, so code that applied getScale on top of it would scale
// twice.
TEST_F(ImportTest, TheScaleOfTheMatrixIsTheObjectsAndItsAxesStayScaled)
{
    readSection(scene("<obj name=\"big\" nameMesh=\"a.mesh\" mtx=\"2 0 0 0 2 0 0 0 2 1 2 3\"/>"), "100 0 0");
    WorldObject* big = object("S_big");
    EXPECT_EQ(big->getEntity()->getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(big->getEntity()->world.row3(0), Vector3(2, 0, 0));
    EXPECT_EQ(big->getPosition(), Vector3(101, 2, 3));
}

// Five objects share one section: brillo sets nearly every flag against its default, and each of
// the others isolates one rule, namely the Hidden lod, the case of lodType, the alpha of a
// handcuffPart and an object without a mesh.
TEST_F(ImportTest, TheGenericStepsReadTheRecordsFlagsAndTheObjectsOwn)
{
    readSection(
        scene("<obj name=\"brillo\" nameMesh=\"a.mesh\" glow=\"1\" glowRed=\"51\" glowBlue=\"0\" sound=\"viento3D.wav\""
              " visibleMesh=\"0\" castShadow=\"1\" lodType=\"Essential\" staticObject=\"0\" enabled=\"0\""
              " physicsEnable=\"0\"/>"
              "<obj name=\"oculto\" nameMesh=\"a.mesh\" lodType=\"Hidden\"/>"
              "<obj name=\"minuscula\" nameMesh=\"a.mesh\" lodType=\"essential\"/>"
              "<obj name=\"cadena\" objType=\"handcuffPart\" nameMesh=\"a.mesh\"/>"
              "<obj name=\"vacio\" nameMesh=\"no_mesh\"><material subMesh=\"1\"/></obj>"));
    WorldObject* glowing = object("S_brillo");
    const RenderObject* record = glowing->getRenderInstance();
    EXPECT_FALSE(record->isVisibleMesh());
    EXPECT_TRUE(record->getCastShadow());
    EXPECT_EQ(record->getLodType(), kLodEssential);
    EXPECT_TRUE(record->getGlow());
    // Glow channels are given from 0 to 255 and stored from 0 to 1: 51 / 255 = 0.2. Green is not
    // in the element and falls back to full, which differs from blue, given as 0.
    EXPECT_FLOAT_EQ(record->getGlowColor().x, 0.2f);
    EXPECT_FLOAT_EQ(record->getGlowColor().y, 1.0f);
    EXPECT_FLOAT_EQ(record->getGlowColor().z, 0.0f);
    EXPECT_FLOAT_EQ(record->getGlowColor().w, 1.0f);
    EXPECT_EQ(glowing->getSoundName(), "viento3D.wav"); // bare: init adds the folder
    EXPECT_FALSE(glowing->isStatic());
    // The other four elements leave staticObject out and go to the static list, so brillo is the
    // last updated object although it is the first in the file.
    EXPECT_TRUE(isBack(section()->getUpdatedObjects(), glowing));
    EXPECT_FALSE(glowing->isEnable());
    EXPECT_FALSE(glowing->isPhysicsEnabled());
    EXPECT_EQ(object("S_oculto")->getRenderInstance()->getLodType(), kLodHidden);
    // The lodType words are matched with their case: "essential" is not "Essential" and falls back
    // to the distance lod.
    EXPECT_EQ(object("S_minuscula")->getRenderInstance()->getLodType(), kLodDistance);
    // A handcuffPart starts with alpha 1, where the bare obj tested above has -1.
    EXPECT_EQ(object("S_cadena")->getRenderInstance()->getAlpha(), 1.0f);
    // The word no_mesh gives the object no render record at all. Its material child then has no
    // record to go to, and reading it must not fail.
    EXPECT_EQ(object("S_vacio")->getRenderInstance(), nullptr);
}

// The two attributes do not share their off words. A lightmap is switched off by "never" as well
// as "none", but a normal map named "never" is taken as a file name and loaded.
TEST_F(ImportTest, LightmapsAndNormalMapsLoadFromTheirFoldersUnlessSwitchedOff)
{
    readSection(scene("<obj name=\"casa\" nameMesh=\"casa.mesh\" lightmap=\"casa_lm.dds\"/>"
                      "<obj name=\"a\" nameMesh=\"a.mesh\" lightmap=\"never\" normalMap=\"never\"/>"
                      "<obj name=\"b\" nameMesh=\"a.mesh\" lightmap=\"none\" normalMap=\"none\"/>"));
    EXPECT_NE(object("S_casa")->getRenderInstance()->getLightmap(), nullptr);
    EXPECT_EQ(object("S_a")->getRenderInstance()->getLightmap(), nullptr);
    EXPECT_NE(object("S_a")->getRenderInstance()->getNormalMap(), nullptr); // only "none" means none
    EXPECT_EQ(object("S_b")->getRenderInstance()->getNormalMap(), nullptr);
    // The two textures are casa's lightmap and the normal map called never. A lightmap loaded for
    // b by mistake would make it three, which is how b's lightmap is covered.
    EXPECT_EQ(cache.getTextureCount(), 2u);
    EXPECT_NE(cache.findTexture("data\\materials\\lightmaps\\casa_lm.dds"), nullptr);
    EXPECT_NE(cache.findTexture("data\\materials\\normals\\never"), nullptr);
}

// Both playerSpawn elements become spawn points, but only the one named chica also becomes the
// player. The player belongs to the world and not to the section, so code that walks the section's
// lists will not meet her.
TEST_F(ImportTest, TheGirlIsASpawnPointAndThePlayerInNoSectionList)
{
    writeMesh("chica.mesh");
    readSection(
        scene("<obj objType=\"playerSpawn\" name=\"chica\" nameMesh=\"chica.mesh\" collisionGroup=\"player\""
              " canCollideWith=\"all\" contactResponse=\"1\" kinematic=\"1\" loadInScene=\"1\""
              " mtx=\"1 0 0 0 1 0 0 0 1 0 1 0\"><collision type=\"capsule\" radius=\"0.3\" height=\"1.6\"/></obj>"
              "<obj objType=\"playerSpawn\" name=\"spawn_S01\" mtx=\"1 0 0 0 1 0 0 0 1 5 1 0\"/>"),
        "0 0 50");
    const auto& spawns = world->getSpawnPoints();
    ASSERT_EQ(spawns.size(), 2u);
    // Spawn points are keyed by the prefixed name and include the section offset: (0, 1, 0) + (0,
    // 0, 50) = (0, 1, 50).
    EXPECT_EQ(spawns.at("S_chica").translation(), Vector3(0, 1, 50));
    EXPECT_EQ(spawns.at("S_spawn_S01").translation(), Vector3(5, 1, 50));

    auto* girl = dynamic_cast<Dorvik*>(world->getPlayer());
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->getName(), "S_chica");
    EXPECT_EQ(girl->getType(), "playerSpawn");
    // Her element has no castShadow, and an ordinary object without it casts none; the shadow
    // comes from being the player.
    EXPECT_TRUE(girl->getRenderInstance()->getCastShadow());
    EXPECT_TRUE(section()->getObjects().empty());
    EXPECT_TRUE(section()->getStaticObjects().empty());
    // Two playerSpawn elements, one adopted object: spawn_S01 leaves a spawn point and nothing
    // else.
    ASSERT_EQ(world->getAdoptedObjects().size(), 1u);
    // Physics is looked at after loadAll, when the collision element has been turned into a
    // physics object.
    loadAll();
    ASSERT_NE(girl->getPhysicObject(), nullptr); // she was the current object
    EXPECT_EQ(girl->getPhysicObject()->getKind(), PhysicKind::Kinematic);
    // The capsule's height of 1.6 would give an offset of -0.8, so the -0.5 shows that the mesh
    // decides and not the collision shape.
    EXPECT_EQ(girl->getCenterOffset(), Vector3(0, -0.5f, 0)); // half the mesh's height
}

// The manager files the prototype under "bala", the name other elements use to ask for it, while
// the object itself is called S_bala. A second element of the name changes nothing in the first.
TEST_F(ImportTest, APrototypeKeepsItsBareNameAndASecondOfTheNameIsDropped)
{
    // The second element carries children the first lacks. If they were attached to the prototype
    // already stored, its material slots and lods would no longer be empty below.
    readSection(scene("<obj name=\"bala\" nameMesh=\"esfera.mesh\" loadInScene=\"0\" collisionGroup=\"projectile\"/>"
                      "<obj name=\"bala\" nameMesh=\"esfera.mesh\" loadInScene=\"0\" collisionGroup=\"projectile\">"
                      "<material subMesh=\"1\"/><lod death=\"1\"/><collision/></obj>"));
    WorldObject* bullet = PrototypeManager::getInstance()->getPrototype("bala");
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->getName(), "S_bala");
    // The prototype takes number 1 although it never joins the section's objects.
    EXPECT_EQ(bullet->number, 1);
    EXPECT_NE(bullet->getRenderInstance(), nullptr);
    EXPECT_TRUE(bullet->getRenderInstance()->getMaterialSlots().empty());
    EXPECT_TRUE(bullet->getRenderInstance()->getLods().empty());
    EXPECT_EQ(PrototypeManager::getInstance()->size(), 1u);
    EXPECT_TRUE(section()->getObjects().empty());
    // Nothing is expected of this call but that it gets through: the collision child of the
    // dropped element must not leave work behind for an object that is gone.
    loadAll();
}

// An enemySpawn has two effects: the object becomes the prototype filed under
// AIDefender::kPrototypeName, and a spawn request is queued. The bot itself comes later, when
// spawnPendingBots runs.
TEST_F(ImportTest, TheGolemIsTheBotPrototypeAndNotInTheSection)
{
    readSection(scene("<obj objType=\"enemySpawn\" name=\"golem\" nameMesh=\"golem.mesh\"/>"));
    AIManager* bots = AIManager::getInstance();
    auto* golem = dynamic_cast<Golem*>(bots->getPrototypeObject(AIDefender::kPrototypeName));
    ASSERT_NE(golem, nullptr);
    EXPECT_EQ(golem->getName(), "S_golem");
    // As with the player, the shadow is on without a castShadow attribute.
    EXPECT_TRUE(golem->getRenderInstance()->getCastShadow());
    EXPECT_EQ(bots->spawnRequestCount(), 1u);
    EXPECT_TRUE(section()->getObjects().empty());
}

// An emitter element becomes a plain record in the section and no object. Position is a place and
// is moved, (1, 2, 3) + (100, 0, 0) = (101, 2, 3); direction is not a place and stays as written.
TEST_F(ImportTest, EmitterRecordsTakeTheSectionOffsetOnTheirPositionOnly)
{
    readSection(scene("<obj objType=\"emitter\" name=\"veg01\" type=\"vegetation\" emitter=\"vegHierba\""
                      " numParticles=\"300\" radius=\"25\" position=\"1 2 3\" direction=\"0 1 0\" imageId=\"2\"/>"
                      "<obj objType=\"emitter\"/>"),
                "100 0 0");
    const auto& records = section()->getEmitterRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, "vegetation");
    EXPECT_EQ(records[0].emitter, "vegHierba");
    EXPECT_EQ(records[0].numParticles, 300);
    EXPECT_FLOAT_EQ(records[0].radius, 25.0f);
    EXPECT_EQ(records[0].position, Vector3(101, 2, 3));
    EXPECT_EQ(records[0].direction, Vector3(0, 1, 0));
    EXPECT_EQ(records[0].imageId, 2);
    // lastImageId does not follow imageId: left out, it is -1 even though imageId is 2.
    EXPECT_EQ(records[0].lastImageId, -1);
    // The second element gives nothing but its objType, so this record shows the defaults; its
    // missing position still gets the section offset.
    EXPECT_EQ(records[1].type, "ERROR");
    EXPECT_EQ(records[1].numParticles, 1);
    EXPECT_FLOAT_EQ(records[1].radius, 1.0f);
    EXPECT_FLOAT_EQ(records[1].scale, 1.0f);
    EXPECT_EQ(records[1].position, Vector3(100, 0, 0));
    EXPECT_TRUE(section()->getObjects().empty());
}

// Keys are read in order from lightTime1, and a missing time counts as not above zero. So
// lightTime2 alone gives no key, and times 1, 2, -1, 3 give two because the fourth is never
// reached. Eight keys are the limit, and the ninth time of the last case is ignored.
TEST_F(ImportTest, LightKeysStopAtTheFirstTimeThatIsNotAboveZero)
{
    struct Case {
        const char* attributes;
        size_t keys;
    };
    const Case cases[] = {
        {"lightTime1=\"0.5\"", 1},
        {"lightTime2=\"1\"", 0},
        {"lightTime1=\"1\" lightTime2=\"2\" lightTime3=\"-1\" lightTime4=\"3\"", 2},
        {"lightTime1=\"1\" lightTime2=\"1\" lightTime3=\"1\" lightTime4=\"1\" lightTime5=\"1\" lightTime6=\"1\""
         " lightTime7=\"1\" lightTime8=\"1\" lightTime9=\"1\"",
         8},
    };
    // Each light is named after its index, luz0 to luz3, so that the second loop can find the
    // light of each case.
    std::string body;
    for (size_t i = 0; i < std::size(cases); ++i)
        body += "<obj objType=\"Omnilight\" name=\"luz" + std::to_string(i) + "\" " + cases[i].attributes + "/>";
    readSection(scene(body));
    for (size_t i = 0; i < std::size(cases); ++i) {
        Light* light = section()->findLight("S_luz" + std::to_string(i));
        ASSERT_NE(light, nullptr) << i;
        EXPECT_EQ(light->getKeys().size(), cases[i].keys) << cases[i].attributes;
    }
}

// The type attribute picks the class: a kind such as luz1 makes a LightEmitter with halo
// templates, "none" makes a plain Light, and leaving it out is not the same as "none" but gives
// the kind luz5.
TEST_F(ImportTest, AnOmnilightOfAKindCarriesItsHaloAndNoneIsAPlainLight)
{
    readSection(scene("<obj objType=\"Omnilight\" name=\"luz01\" type=\"luz1\" mtx=\"1 0 0 0 1 0 0 0 1 1 2 3\""
                      " color=\"1 0.85 0.6\" intensity=\"1.2\" radiusFull=\"4\" radiusEnd=\"14\""
                      " lightTime1=\"1.5\" lightColor1=\"1 0.5 0\" lightIntensity1=\"0.7\"/>"
                      "<obj objType=\"Omnilight\" name=\"luz02\" type=\"none\"/>"
                      "<obj objType=\"Omnilight\" name=\"luz03\"/>"),
                "0 10 0");
    auto* halo = dynamic_cast<LightEmitter*>(section()->findLight("S_luz01"));
    ASSERT_NE(halo, nullptr);
    // The translation (1, 2, 3) plus the section's (0, 10, 0).
    EXPECT_EQ(halo->getPosition(), Vector3(1, 12, 3));
    EXPECT_EQ(halo->getColor(), Vector3(1, 0.85f, 0.6f));
    EXPECT_FLOAT_EQ(halo->getIntensity(), 1.2f);
    EXPECT_FLOAT_EQ(halo->getRadiusFull(), 4.0f);
    EXPECT_FLOAT_EQ(halo->getRadiusEnd(), 14.0f);
    ASSERT_EQ(halo->getKeys().size(), 1u);
    // Colour and intensity of a key come from the attributes with the same number as its time.
    EXPECT_EQ(halo->getKeys()[0].color, Vector3(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(halo->getKeys()[0].intensity, 0.7f);
    const auto& templates = halo->getEmitterTemplates();
    ASSERT_EQ(templates.size(), 4u);
    // Template names are the kind plus a fixed suffix. The order matters, as the loop compares by
    // index.
    const std::pair<const char*, float> expected[] = {
        {"luz1_anillos", 1.1f}, {"luz1_flare1", 1.125f}, {"luz1_flare2", 1.05f}, {"luz1_glow", 1.5f}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(templates[i].name, expected[i].first);
        EXPECT_FLOAT_EQ(templates[i].scale, expected[i].second);
    }
    Light* plain = section()->findLight("S_luz02");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<LightEmitter*>(plain), nullptr);
    // The radii of a light that gives none: it ends at 1 and is full at 0.
    EXPECT_FLOAT_EQ(plain->getRadiusEnd(), 1.0f);
    EXPECT_FLOAT_EQ(plain->getRadiusFull(), 0.0f);
    auto* byDefault = dynamic_cast<LightEmitter*>(section()->findLight("S_luz03"));
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->getEmitterTemplates()[0].name, "luz5_anillos");
}

// Numbers follow the file (roca 1, mill 2, chains 3), but the place in the list does not: mill and
// chains go to the front, so the later one comes first.
TEST_F(ImportTest, MillsAndHandcuffsPlaceThemselvesAtTheFrontWithANumber)
{
    readSection(scene("<obj name=\"roca\" nameMesh=\"roca.mesh\"/>"
                      "<obj objType=\"mill\" name=\"molino01\" tower=\"torre\" helix=\"aspas\" millPartName1=\"p1\""
                      " millPartName2=\"p2\" millPartName4=\"p4\" staticObject=\"0\" mtx=\"1 0 0 0 1 0 0 0 1 0 5 0\"/>"
                      "<obj objType=\"handcuff\" name=\"golemHandcuff\" handcuffPartName1=\"cadena01\""
                      " handcuffPartName8=\"cadena08\" collisionGroup=\"golem\"/>"));
    auto* mill = dynamic_cast<Mill*>(object("S_molino01"));
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->number, 2);
    EXPECT_EQ(mill->getName(), "S_molino01");
    EXPECT_EQ(mill->getPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(mill->getTowerName(), "S_torre");
    // Part names are read until the first one missing. There is no millPartName3, so p4 is never
    // reached; the names that are read take the section prefix.
    EXPECT_EQ(mill->getPartNames(), (std::vector<std::string>{"S_p1", "S_p2"}));
    EXPECT_EQ(mill->getRenderInstance(), nullptr);
    auto* chains = dynamic_cast<Handcuff*>(object("S_golemHandcuff"));
    ASSERT_NE(chains, nullptr);
    EXPECT_EQ(chains->number, 3);
    // The chains treat their names differently from the mill: the slots are fixed, a gap is filled
    // with ERROR instead of ending the list, and the names stay bare. Slot 7 holds
    // handcuffPartName8.
    EXPECT_EQ(chains->getPartNames()[0], "cadena01");
    EXPECT_EQ(chains->getPartNames()[1], "ERROR");
    EXPECT_EQ(chains->getPartNames()[7], "cadena08");
    // Both are updated every step (the chains fade per update), the later at the front.
    ASSERT_GE(section()->getUpdatedObjects().size(), 2u);
    EXPECT_EQ(section()->getUpdatedObjects().front().get(), chains);
    EXPECT_EQ(std::next(section()->getUpdatedObjects().begin())->get(), mill);
    loadAll();
    EXPECT_EQ(chains->getPhysicObject(), nullptr); // no current object, no physics
}

// A waypoint is looked up by the name written in the file, an interest point by the name with its
// section prefix. Both are moved by the section offset, so the waypoint at x 1 ends at (1, 0,
// 100). None of the three kinds enters the section's objects.
TEST_F(ImportTest, WaypointsKeepTheirBareNameAndInterestPointsTakeThePrefix)
{
    readSection(
        scene("<obj objType=\"waypoint\" name=\"golem01\" mtx=\"1 0 0 0 1 0 0 0 1 1 0 0\"/>"
              "<obj objType=\"interestPoint\" name=\"punto01\" enabled=\"false\" mtx=\"1 0 0 0 1 0 0 0 1 2 0 0\"/>"
              "<obj objType=\"deathzone\" name=\"caida01\"/>"),
        "0 0 100");
    EXPECT_EQ(WayPointManager::getInstance().getWaypoint("golem01"), Vector3(1, 0, 100));
    const auto& points = world->getInterestPoints();
    ASSERT_EQ(points.size(), 1u);
    auto* point = dynamic_cast<InterestPoint*>(points.at("S_punto01").get());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getSpot(), Vector3(2, 0, 100));
    // The flag is written as the word false here, not as 0, and is understood too.
    EXPECT_FALSE(point->isEnable());
    EXPECT_TRUE(section()->getObjects().empty());
}
