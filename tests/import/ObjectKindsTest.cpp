// The kind table: the class each objType builds, in the table's order, with
// the settings its constructor reads, the girl's special cases, and the
// parts and owners linked between elements of one file.

#include "ImportTestSupport.h"

#include "gameplay/ai/AIDefender.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/Altar.h"
#include "gameplay/objects/AltarRay.h"
#include "gameplay/objects/AnimatedScenarioObject.h"
#include "gameplay/objects/Asteroid.h"
#include "gameplay/objects/Ballista.h"
#include "gameplay/objects/BarrelSwitch.h"
#include "gameplay/objects/BlackClouds.h"
#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/BridgePart.h"
#include "gameplay/objects/BridgeSection.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/objects/CannonSemiAuto.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/PhysicalWall.h"
#include "gameplay/objects/Spring.h"
#include "gameplay/objects/TowerObstacle.h"
#include "gameplay/objects/Wisp.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"

#include <functional>
#include <typeindex>

using namespace importtest;

namespace {

// One expected pairing. The class is held as std::type_index because a std::type_info cannot be
// copied into a table.
struct Row {
    const char* objType;
    std::type_index cls;
};

} // namespace

// The index of a row is used three times: in the object's name, as its expected number less one,
// and in the type checks at the end. A row inserted in the middle shifts the names those last
// checks rely on, such as S_o23 for blackClouds.
TEST_F(ImportTest, EveryKindBuildsItsClassInTheTablesOrder)
{
    const Row rows[] = {
        {"asteroid", typeid(Asteroid)},
        {"wisp", typeid(Wisp)},
        {"flag", typeid(AnimatedScenarioObject)},
        {"tree", typeid(AnimatedScenarioObject)},
        {"air_current", typeid(AirCurrent)},
        {"movingPlatform", typeid(MovingPlataform)},
        {"towerObstacle", typeid(TowerObstacle)},
        {"cinematicNodeObject", typeid(CinematicNodeObject)},
        {"breakablePlatformPart", typeid(CinematicNodeObject)},
        {"altarPart", typeid(CinematicNodeObject)},
        {"towerObstaclePart", typeid(CinematicNodeObject)},
        {"bridgePart", typeid(BridgePart)},
        {"breakablePlatform", typeid(BreakablePlatform)},
        {"bridgeSection", typeid(BridgeSection)},
        {"ballista", typeid(Ballista)},
        {"spring", typeid(Spring)},
        {"altar", typeid(Altar)},
        {"altarRay", typeid(AltarRay)},
        {"barrelSwitch", typeid(BarrelSwitch)},
        {"cannonManual", typeid(CannonManual)},
        {"cannonAuto", typeid(CannonAuto)},
        {"cannonSemiAuto", typeid(CannonSemiAuto)},
        {"movingIsland", typeid(MovingIsland)},
        {"blackClouds", typeid(BlackClouds)},
        {"physicalWall", typeid(PhysicalWall)},
        {"scenario", typeid(WorldObject)},
        {"Asteroid", typeid(WorldObject)}, // kinds are case-exact
    };
    std::string body;
    for (size_t i = 0; i < std::size(rows); ++i)
        body += "<obj name=\"o" + std::to_string(i) + "\" objType=\"" + rows[i].objType + "\" nameMesh=\"a.mesh\"/>";
    readSection(scene(body));
    for (size_t i = 0; i < std::size(rows); ++i) {
        WorldObject* made = object("S_o" + std::to_string(i));
        ASSERT_NE(made, nullptr) << rows[i].objType;
        // The typeid of the dereferenced pointer is the class the object was really built as, so a
        // WorldObject made in place of an Asteroid is caught.
        EXPECT_EQ(std::type_index(typeid(*made)), rows[i].cls) << rows[i].objType;
        // Numbers start at 1 and follow the file: row 0 has number 1.
        EXPECT_EQ(made->number, int(i) + 1);
    }
    EXPECT_EQ(object("S_o25")->getType(), "scenario");
    EXPECT_EQ(object("S_o0")->getType(), "asteroid");
    // The type string is not a reliable copy of objType. A flag reports the name of its class and
    // blackClouds reports INVALID, while scenario and asteroid keep the word from the file.
    EXPECT_EQ(object("S_o2")->getType(), "typeAnimatedScenarioObject");
    EXPECT_EQ(object("S_o23")->getType(), "INVALID");
}

// Two worlds test the name against two kinds. A wisp called chica is built as a Wisp, but an
// enemySpawn called chica is built as the Dorvik. What follows from the name and from the kind
// still happens in both: the wisp becomes the player, and the girl is filed as the bot prototype.
TEST_F(ImportTest, TheNameChicaMakesTheGirlOnlyWhereNoEarlierKindMatches)
{
    readSection(scene("<obj name=\"chica\" objType=\"wisp\" nameMesh=\"a.mesh\"/>"));
    auto* wisp = dynamic_cast<Wisp*>(world->getPlayer());
    ASSERT_NE(wisp, nullptr);                                // the wisp's test comes first...
    EXPECT_TRUE(wisp->getRenderInstance()->getCastShadow()); // ...but she is still the player, in shadow
    EXPECT_EQ(object("S_chica"), wisp);

    // A second chica needs a fresh start: the old world is destroyed by this assignment, and the
    // registries, which live outside it, are emptied after that. The wisp pointer must not be used
    // from here on.
    world = std::make_unique<MultiSceneNimbrel>(nullptr);
    clearRegistries();
    readSection(scene("<obj name=\"chica\" objType=\"enemySpawn\" nameMesh=\"a.mesh\"/>"));
    auto* girl = dynamic_cast<Dorvik*>(world->getPlayer());
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(AIManager::getInstance()->getPrototypeObject(AIDefender::kPrototypeName), girl); // still the golem's
    EXPECT_TRUE(section()->getObjects().empty());
}

// The elements come in pairs where it helps: one gives an attribute and another leaves it out, so
// both the reading and the default are seen. None of the names handed to the settings, such as
// projectile, father or childs, takes the section prefix.
TEST_F(ImportTest, KindSettingsTakeTheirAttributesOrTheirDefaults)
{
    readSection(
        scene("<obj name=\"bal\" objType=\"ballista\" range=\"80\" projectile=\"bala\"/>"
              "<obj name=\"bal2\" objType=\"ballista\"/>"
              "<obj name=\"canon01\" objType=\"cannonManual\" initialYaw=\"0.5\" force=\"55\"/>"
              "<obj name=\"canon02\" objType=\"cannonAuto\"/>"
              "<obj name=\"canon03\" objType=\"cannonSemiAuto\" initialPitch=\"0.2\"/>"
              "<obj name=\"corriente\" objType=\"air_current\" force=\"12\" type=\"Bridge\" aabb=\"1 1 1 -1 -1 -1\""
              " mtx=\"2 0 0 0 2 0 0 0 2 0 0 0\"/>"
              "<obj name=\"puente\" objType=\"air_current\" type=\"bridge\" enabled=\"0\"/>"
              "<obj name=\"resorte\" objType=\"spring\" force=\"0 18 0\"/>"
              "<obj name=\"barril\" objType=\"barrelSwitch\" father=\"molino01\" maxVel=\"3\"/>"
              "<obj name=\"isla\" objType=\"movingIsland\" childs=\"arbol, golem muro\"/>"
              "<obj name=\"muro\" objType=\"physicalWall\"/>"
              "<obj name=\"bandera\" objType=\"flag\" nameMesh=\"bandera.v2.mesh\"/>"
              "<obj name=\"arbol\" objType=\"tree\" nameMesh=\"arbol\"/>"
              "<obj name=\"wisp01\" objType=\"wisp\" respawnTime=\"2500\" enabled=\"1\"/>"),
        "0 10 0");
    auto* ballista = dynamic_cast<Ballista*>(object("S_bal"));
    EXPECT_FLOAT_EQ(ballista->getSettings().range, 80.0f);
    EXPECT_EQ(ballista->getSettings().projectile, "bala");
    const Ballista::Settings& defaults = dynamic_cast<Ballista*>(object("S_bal2"))->getSettings();
    // bal2 gives none of its settings, so range, yaw, pitch and projectile are the constructor's
    // defaults.
    EXPECT_FLOAT_EQ(defaults.range, 100.0f);
    EXPECT_FLOAT_EQ(defaults.minYaw, -3.5f);
    EXPECT_FLOAT_EQ(defaults.maxPitch, 1.9f);
    EXPECT_EQ(defaults.projectile, "default");

    auto* manual = dynamic_cast<CannonManual*>(object("S_canon01"));
    EXPECT_EQ(manual->getFullName(), "S_canon01");
    EXPECT_FLOAT_EQ(manual->getSettings().initialYaw, 0.5f);
    // The manual cannon sets its yaw and leaves its pitch at the default of 1.
    EXPECT_FLOAT_EQ(manual->getSettings().initialPitch, 1.0f);
    EXPECT_FLOAT_EQ(manual->getSettings().force, 55.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<CannonAuto*>(object("S_canon02"))->getSettings().duration, 0.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<CannonSemiAuto*>(object("S_canon03"))->getSettings().initialPitch, 0.2f);

    const AirCurrent::Settings& current = dynamic_cast<AirCurrent*>(object("S_corriente"))->getSettings();
    // The object's mtx has axes of length 2, and the up axis is kept as it is, not brought to
    // length 1.
    EXPECT_FLOAT_EQ(vec3Length(current.up), 2.0f); // the scaled up axis
    EXPECT_FLOAT_EQ(current.force, 12.0f);
    EXPECT_FALSE(current.bridge); // "Bridge" is not "bridge"
    ASSERT_TRUE(current.aabb.has_value());
    // The attribute lists the corner (1, 1, 1) before (-1, -1, -1), and min must still be the
    // smaller one.
    EXPECT_EQ(current.aabb->min, Vector3(-1, -1, -1));
    EXPECT_FLOAT_EQ(current.radius, 10.0f);
    const AirCurrent::Settings& bridge = dynamic_cast<AirCurrent*>(object("S_puente"))->getSettings();
    EXPECT_TRUE(bridge.bridge);
    EXPECT_FALSE(bridge.enabled);
    // Without the attribute the box is empty, not a box of zeros, so callers have to ask before
    // they read it.
    EXPECT_FALSE(bridge.aabb.has_value());

    EXPECT_EQ(dynamic_cast<Spring*>(object("S_resorte"))->getForce(), Vector3(0, 18, 0));
    const BarrelSwitch::Settings& barrel = dynamic_cast<BarrelSwitch*>(object("S_barril"))->getSettings();
    EXPECT_EQ(barrel.father, "molino01");
    EXPECT_FLOAT_EQ(barrel.maxVel, 3.0f);
    // A missing brakeCooldownTime is -1, which can be told apart from a time of 0.
    EXPECT_EQ(barrel.brakeCooldownTime, -1);
    // Commas and spaces both separate the names, and a comma followed by a space leaves no empty
    // name between them.
    EXPECT_EQ(dynamic_cast<MovingIsland*>(object("S_isla"))->getChilds(),
              (std::vector<std::string>{"arbol", "golem", "muro"}));
    // The wall differs from the common rule: with no enabled attribute it starts disabled, while a
    // bare obj is enabled.
    EXPECT_FALSE(dynamic_cast<PhysicalWall*>(object("S_muro"))->getInitialEnabled());
    // The animation takes the mesh's name without its last extension only: bandera.v2.mesh gives
    // bandera.v2. A name without a dot, as for the tree below, is used whole.
    EXPECT_EQ(dynamic_cast<AnimatedScenarioObject*>(object("S_bandera"))->getAnimationName(), "bandera.v2");
    EXPECT_EQ(dynamic_cast<AnimatedScenarioObject*>(object("S_arbol"))->getAnimationName(), "arbol");

    auto* wisp = dynamic_cast<Wisp*>(object("S_wisp01"));
    EXPECT_EQ(wisp->getSettings().respawnTime, 2500);
    EXPECT_FLOAT_EQ(wisp->getSettings().accelerationBoost, 7.8f);
    EXPECT_TRUE(wisp->isEnable()); // the level's flag over the wisp's own
    // The wisp builds this light itself; no element in the file asks for it. It is registered with
    // the section as the prefix, then light_, then the wisp's bare name.
    auto* light = dynamic_cast<LightEmitter*>(wisp->getLight());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(section()->findLight("S_light_wisp01"), light);
    EXPECT_FLOAT_EQ(light->getRadiusFull(), 22.0f);
    EXPECT_FLOAT_EQ(light->getRadiusEnd(), 40.0f);
    EXPECT_FLOAT_EQ(light->getIntensity(), 0.4f);
    ASSERT_EQ(light->getKeys().size(), 2u);
    // The second of the two keys that the wisp gives its light; the file has no lightTime for it.
    EXPECT_FLOAT_EQ(light->getKeys()[1].duration, 0.4f);
    EXPECT_FLOAT_EQ(light->getKeys()[1].intensity, 0.333f);
    EXPECT_EQ(light->getEmitterTemplates()[3].name, "luz5_glow");
    // The wisp has no mtx, so its spawn matrix holds just the section offset.
    EXPECT_EQ(wisp->getSpawnMatrix().translation(), Vector3(0, 10, 0));
}

// Parts name their owner in objectName, by its bare name, and wait until an owner of that name is
// read. The owner collects what is waiting at that moment, so parts have to stand before it in the
// file.
TEST_F(ImportTest, PartsReachTheOwnerThatFollowsThemInFileOrder)
{
    platform::LogCapture trace;
    readSection(
        scene(
            "<obj name=\"altar01Parte1\" objType=\"altarPart\" objectName=\"altar01\"/>"
            "<obj name=\"altar01Parte2\" objType=\"towerObstaclePart\" objectName=\"altar01\"/>"
            "<obj name=\"altar01\" objType=\"altar\" target=\"altar01Rayo\"/>"
            "<obj name=\"tramo1\" objType=\"bridgePart\" objectName=\"puente01\" finalMtx=\"1 0 0 0 1 0 0 0 1 0 5 0\"/>"
            "<obj name=\"puente01\" objType=\"bridgeSection\" enabled=\"0\"/>"
            "<obj name=\"plataforma\" objType=\"breakablePlatform\"/>"
            "<obj name=\"plataformaParte1\" objType=\"breakablePlatformPart\" objectName=\"plataforma\"/>"),
        "0 10 0");
    auto* altar = dynamic_cast<Altar*>(object("S_altar01"));
    ASSERT_NE(altar, nullptr);
    // The altar takes a towerObstaclePart as readily as an altarPart: the link is made by name and
    // not by kind. The parts keep the order of the file.
    EXPECT_EQ(altar->getParts(), (std::vector<WorldObject*>{object("S_altar01Parte1"), object("S_altar01Parte2")}));
    EXPECT_EQ(altar->getBareName(), "altar01");
    // The target is turned into the prefixed name for lookup, unlike the bare name above.
    EXPECT_EQ(altar->getTargetName(), "S_altar01Rayo");
    EXPECT_EQ(altar->getSectionName(), "S");

    auto* part = dynamic_cast<BridgePart*>(object("S_tramo1"));
    // Both matrices take the section offset. finalMtx moves by (0, 5, 0), which gives 5 + 10 = 15;
    // the element has no mtx, so its level matrix stays at 10.
    EXPECT_EQ(part->getFinalMatrix().translation(), Vector3(0, 15, 0));
    EXPECT_EQ(part->getLevelMatrix().translation(), Vector3(0, 10, 0));
    auto* bridge = dynamic_cast<BridgeSection*>(object("S_puente01"));
    EXPECT_EQ(bridge->getParts(), (std::vector<WorldObject*>{part}));
    EXPECT_FALSE(bridge->getInitialEnabled());

    // An owner listed before its parts gets none, and the trace says so.
    EXPECT_TRUE(dynamic_cast<BreakablePlatform*>(object("S_plataforma"))->getParts().empty());
    EXPECT_TRUE(trace.contains("S_plataforma gets no parts"));
    // The parts are objects of the section like any other.
    EXPECT_NE(object("S_plataformaParte1"), nullptr);
}

// Light names are unique in a section, and two wisps of one name ask for the same S_light_wisp01.
// The first light stays, and the second wisp must hold null, since a pointer kept to the deleted
// light would dangle.
TEST_F(ImportTest, AWispWhoseLightNameIsTakenKeepsNoLightOfItsOwn)
{
    readSection(scene("<obj name=\"wisp01\" objType=\"wisp\"/><obj name=\"wisp01\" objType=\"wisp\"/>"));
    // Both wisps are in the static list because neither sets staticObject to 0. They are taken
    // from its two ends, as a lookup by name could not tell them apart.
    const auto& updated = section()->getStaticObjects();
    ASSERT_EQ(updated.size(), 2u);
    auto* first = dynamic_cast<Wisp*>(updated.front().get());
    auto* second = dynamic_cast<Wisp*>(updated.back().get());
    EXPECT_EQ(first->getLight(), section()->findLight("S_light_wisp01"));
    EXPECT_EQ(second->getLight(), nullptr); // the section deleted the light it refused
}
