// The demo's map as the game folder holds it (data copied, meshes
// generated): its sections, objects, lights, emitter records, cameras,
// triggers, splines and the physics its objects build once their meshes
// have loaded.

#include "ImportTestSupport.h"

#include "engine/physics/PhysicObject.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/objects/Ballista.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/Handcuff.h"
#include "gameplay/objects/Mill.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/triggers/WayPointManager.h"
#include "scene/animation/AnimationManager.h"
#include "gameplay/camera/AirshockCameraController.h"
#include "gameplay/camera/CinematicCameraController.h"
#include "gameplay/camera/FixedCameraController.h"
#include "gameplay/objects/AnimatedScenarioObject.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/triggers/InterestPoint.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "render/lights/LightEmitter.h"
#include "scene/animation/Spline.h"

namespace {

// Reads the complete map from the game folder and checks it against names, counts and positions
// that the game's code depends on, so editing the map data can break these tests. Setup reads the
// map without finishing the mesh loads; tests that need bounds or physics bodies call loadAll
// themselves. Objects are stored under their section's full name, an underscore and their local
// name, which is why these section names recur as prefixes. What does not belong to one section's
// lists, such as the player, prototypes, cameras and waypoints, is looked up in the world or in
// global managers.
constexpr const char* kStart = "Nimbrels_D_asteroidesBalistas";
constexpr const char* kGolemIsland = "Nimbrels_I_islaPinguino";
constexpr const char* kBridge = "Nimbrels_J_PuenteYEntradaTorre";
constexpr const char* kTower = "Nimbrels_K_torre";

// Reads the game folder's map.
class DemoMapTest : public importtest::ReaderFixture {
protected:
    void SetUp() override
    {
        enter(NIMBRELS_GAME_DIR, std::string(NIMBRELS_GAME_DIR) + "/data/config.xml");
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // map having been read.
        ASSERT_TRUE(readMap());
    }
    Scene* start() const { return world->getSceneByName(kStart); }
    // Takes the local name and searches the start section alone, giving null when it is absent.
    // Objects of other sections go through the base fixture's version with a full name.
    WorldObject* object(const std::string& name) const
    {
        return ReaderFixture::object(std::string(kStart) + "_" + name, kStart);
    }
};

} // namespace

TEST_F(DemoMapTest, TheIslandsTheBridgeAndTheSkyInMapOrder)
{
    const auto& scenes = world->getScenes();
    ASSERT_EQ(scenes.size(), 5u);
    EXPECT_EQ(scenes[0]->getName(), kStart);
    EXPECT_EQ(scenes[1]->getName(), kGolemIsland);
    EXPECT_EQ(scenes[2]->getName(), kBridge);
    EXPECT_EQ(scenes[3]->getName(), kTower);
    // The four places are containers; the fifth section, which holds the sky, is not. The order
    // matters because the sections are checked by index.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(scenes[i]->isContainer()) << scenes[i]->getName();
    EXPECT_EQ(scenes[4]->getName(), "meshes");
    EXPECT_FALSE(scenes[4]->isContainer());
    for (const char* sky : {"planoMarDeNubes1", "planoMarDeNubes2", "planoMarDeNubes3", "sol", "luna"})
        EXPECT_NE(scenes[4]->getObjects().count(std::string("meshes_") + sky), 0u) << sky;
}

TEST_F(DemoMapTest, TheGolemInItsChainsItsPathAndTheBallista)
{
    loadAll(); // the sections' boxes come from their loaded meshes
    for (const auto& section : world->getScenes())
        section->computeBounds();
    // The golem is the bot prototype, standing strictly inside its island.
    AIManager* bots = AIManager::getInstance();
    // The prototype is fetched by the name the AI code uses, which ties that constant to the map's
    // golem.
    WorldObject* golem = bots->getPrototypeObject(AIDefender::kPrototypeName);
    ASSERT_NE(dynamic_cast<Golem*>(golem), nullptr);
    EXPECT_EQ(golem->getName(), std::string(kGolemIsland) + "_golem");
    EXPECT_EQ(bots->spawnRequestCount(), 1u);
    // This lookup by position depends on the bounds computed above, so it cannot be moved before
    // them.
    EXPECT_EQ(world->getSceneByPosition(golem->getPosition()), world->getSceneByName(kGolemIsland));
    ASSERT_NE(golem->getAnimationInstance(), nullptr);
    for (const char* animation : AIDefender::kAnimationNames)
        EXPECT_NE(AnimationManager::getInstance().findAnimation(animation), nullptr) << animation;
    EXPECT_NE(AnimationManager::getInstance().findAnimation("idle"), nullptr); // what the bot clone starts

    const std::string prefix = std::string(kGolemIsland) + "_";
    auto* chains = dynamic_cast<Handcuff*>(ReaderFixture::object(prefix + "golemHandcuff", kGolemIsland));
    ASSERT_NE(chains, nullptr);
    // The chain object stores local part names, so the section prefix has to be added before
    // looking them up.
    for (const std::string& part : chains->getPartNames())
        EXPECT_NE(ReaderFixture::object(prefix + part, kGolemIsland), nullptr) << part;
    // These names are looked up in the whole world just as the constants spell them, without
    // adding a prefix here.
    for (const char* part : Golem::kPartNames)
        EXPECT_NE(world->findObject(part), nullptr) << part;
    EXPECT_NE(world->findObject(Golem::kStatueCollision), nullptr);

    // Twelve waypoints in byte order, the 5th, 9th and 10th on the bridge.
    const std::vector<Vector3> path = WayPointManager::getInstance().getWaypointsByPrefix("golem");
    ASSERT_EQ(path.size(), 12u);
    // Sorting by bytes puts a name ending in 10 before one ending in 2. Strictly growing z shows
    // that the sorted order is also the order along the path.
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_GT(path[i].z, path[i - 1].z) << "waypoint " << i + 1;
    // Indices 4, 8 and 9 count from zero, so the message adds 1 to give the waypoint's place.
    for (size_t i : {4u, 8u, 9u})
        EXPECT_EQ(world->getSceneByPosition(path[i]), world->getSceneByName(kBridge)) << "waypoint " << i + 1;

    // The ballista shoots the prototype its level names.
    auto* ballista = dynamic_cast<Ballista*>(object("ballesta01"));
    ASSERT_NE(ballista, nullptr);
    EXPECT_EQ(ballista->getSettings().projectile, "bala");
    EXPECT_NE(ballista->getAnimationInstance(), nullptr);
    EXPECT_NE(AnimationManager::getInstance().findAnimation(Ballista::kShotAction), nullptr);
    ASSERT_NE(PrototypeManager::getInstance()->getPrototype("bala"), nullptr);
    // The projectile lives in the prototype manager alone; as a section object it would also be
    // part of the scene.
    EXPECT_EQ(object("bala"), nullptr);
}

TEST_F(DemoMapTest, ObjectsCarryTheSectionPrefixAndSectionLocalNumbers)
{
    EXPECT_EQ(object("suelo")->number, 1);
    EXPECT_EQ(object("limites")->number, 2);
    EXPECT_FALSE(object("limites")->getRenderInstance()->isVisibleMesh());
    // Numbering starts again at 1 in each of these sections, so a number identifies an object only
    // together with its section.
    EXPECT_EQ(world->getSceneByName("meshes")->getObjects().at("meshes_planoMarDeNubes1")->number, 1);
    // The far view: the island and the mill with its tower and sails,
    // numbered from 1000 in file order.
    const auto& low = start()->getLowDetailObjects();
    // Four entries numbered from 1000 run to 1003: the island comes first and the mill last.
    ASSERT_EQ(low.size(), 4u);
    ASSERT_EQ(low.count(std::string(kStart) + "_islaLejos"), 1u);
    EXPECT_EQ(low.at(std::string(kStart) + "_islaLejos")->number, 1000);
    ASSERT_EQ(low.count(std::string(kStart) + "_molinoLejos"), 1u);
    EXPECT_NE(dynamic_cast<Mill*>(low.at(std::string(kStart) + "_molinoLejos").get()), nullptr);
    EXPECT_EQ(low.at(std::string(kStart) + "_molinoLejos")->number, 1003);

    // The girl: the player, in no section list, and the first spawn point by name.
    auto* girl = dynamic_cast<Dorvik*>(world->getPlayer());
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->getName(), std::string(kStart) + "_chica");
    // The player is reached through the world; looking her up in the section finds nothing.
    EXPECT_EQ(object("chica"), nullptr);
    const auto& spawns = world->getSpawnPoints();
    ASSERT_GE(spawns.size(), 2u); // every section adds its own
    // The spawn points are sorted by full name. The start section's _D_ sorts before _I_, _J_ and
    // _K_, and within it "chica" sorts before "spawn_D01", so the girl's own point comes first.
    EXPECT_EQ(spawns.begin()->first, std::string(kStart) + "_chica");
    EXPECT_EQ(std::next(spawns.begin())->first, std::string(kStart) + "_spawn_D01");
    // The tower's checkpoints, which the girl's controller forces by name.
    for (const char* spawn : {"spawn_K_000", "spawn_K_001", "spawn_K_002", "spawn_K_003"})
        EXPECT_EQ(spawns.count(std::string(kTower) + "_" + spawn), 1u) << spawn;

    // The rocks: identical, shadow-casting, a chain that ends in nothing.
    for (const char* rock : {"roca01", "roca02", "roca03", "roca04"}) {
        const RenderObject* record = object(rock)->getRenderInstance();
        ASSERT_NE(record, nullptr) << rock;
        EXPECT_TRUE(record->getCastShadow());
        // Two levels of detail with an empty last one: beyond the first there is no mesh to show.
        ASSERT_EQ(record->getLods().size(), 2u);
        EXPECT_TRUE(record->getLods().back().isEmpty());
        // The rocks share one mesh object and not merely equal data, which the pointer comparison
        // checks.
        EXPECT_EQ(record->getMesh(), object("roca01")->getRenderInstance()->getMesh());
    }
    for (const char* scenery : {"bandera01", "arbol01"}) {
        auto* animated = dynamic_cast<AnimatedScenarioObject*>(object(scenery));
        ASSERT_NE(animated, nullptr) << scenery;
        EXPECT_FALSE(animated->isStatic()); // or it would never animate
        EXPECT_NE(animated->getAnimationInstance(), nullptr) << scenery;
    }
    EXPECT_NE(dynamic_cast<MovingPlataform*>(object("plataforma01")), nullptr);
}

TEST_F(DemoMapTest, AnimatedObjectsTakeTheirSetsInstanceAndSkinnedMesh)
{
    WorldObject* girl = world->getPlayer();
    ASSERT_NE(girl->getAnimationInstance(), nullptr);
    const RenderObject* record = girl->getRenderInstance();
    // The render record points at the object's own animation instance, so the pose being played is
    // the one used for skinning.
    EXPECT_EQ(record->getSkinning(), girl->getAnimationInstance());
    ASSERT_NE(record->getMesh(), nullptr);
    // The path is compared as text, so the leading dot and the backslashes are part of the
    // expected value.
    EXPECT_EQ(record->getMesh()->getPath(), ".\\data\\anims\\chica\\chica.mesh");
    EXPECT_EQ(record->getMesh()->getName(), "chica");
    EXPECT_NE(cache.getSkeletalAnimation("chica"), nullptr);
    EXPECT_NE(AnimationManager::getInstance().getAnimation("idleChica"), nullptr);
    EXPECT_EQ(object("bandera01")->getRenderInstance()->getMesh()->getName(), "bandera");
}

TEST_F(DemoMapTest, LightsEmitterRecordsInterestPointsAndSplines)
{
    // Lights carry the section prefix too, and the cast rejects a light that is not an emitter.
    auto* light = dynamic_cast<LightEmitter*>(start()->findLight(std::string(kStart) + "_luz01"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getKeys().size(), 2u);
    EXPECT_EQ(light->getEmitterTemplates().front().name, "luz1_anillos");

    // This cast is unchecked: it relies on the start section being a SceneNimbrel, the type that
    // holds the emitter records.
    auto* section = static_cast<SceneNimbrel*>(start());
    // Ambient life of each kind, in file order.
    std::vector<std::string> kinds;
    for (const auto& record : section->getEmitterRecords())
        kinds.push_back(record.type);
    // Comparing the whole list checks number, kinds and order at once, so adding or moving an
    // emitter in the map means updating it.
    EXPECT_EQ(kinds, (std::vector<std::string>{"vegetation", "clouds", "firefly", "butterfly", "pajaros"}));
    ASSERT_FALSE(section->getEmitterRecords().empty());
    EXPECT_EQ(section->getEmitterRecords()[0].emitter, "vegHierba");

    const auto& points = world->getInterestPoints();
    ASSERT_EQ(points.size(), 2u);
    // Both interest points start disabled, so something has to enable them during play.
    for (const auto& [name, point] : points)
        EXPECT_FALSE(point->isEnable()) << name;

    Spline* breeze = SplineManager::getInstance().findSpline("BreezeD01");
    ASSERT_NE(breeze, nullptr);
    EXPECT_GE(breeze->getKnots().size(), 4u);
    EXPECT_TRUE(breeze->isFree());
}

TEST_F(DemoMapTest, CamerasAndTriggers)
{
    CameraManager& cameras = CameraManager::getInstance();
    // This name has no section prefix, unlike the cameras that come from map elements.
    EXPECT_EQ(cameras.getActiveName(), "controler_camera_orbit");
    auto* menu = dynamic_cast<FixedCameraController*>(cameras.getController(std::string(kStart) + "_camMenu01"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(cameras.getRandomControllers().size(), 2u);
    for (const CameraController* random : cameras.getRandomControllers())
        EXPECT_FALSE(random->isEnabled()); // an enabled one would take the view for good
    // The zone cameras weigh something only near their centres.
    for (const char* zone : {"_camZona01", "_camZonaObjetivo01"}) {
        auto* fixed = dynamic_cast<FixedCameraController*>(cameras.getController(std::string(kStart) + zone));
        ASSERT_NE(fixed, nullptr) << zone;
        EXPECT_LT(fixed->getRadius(), 100.0f) << zone;
        // The probe sits one unit outside the zone along x; for a radius of 15 it would be 16 from
        // the centre. The weight there must be exactly zero, not just small.
        EXPECT_EQ(fixed->getWeight(fixed->getCentre() + Vector3(fixed->getRadius() + 1, 0, 0)), 0.0f) << zone;
    }
    auto* intro = dynamic_cast<CinematicCameraController*>(cameras.getController(std::string(kStart) + "_camIntro"));
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(intro->isEnabled());
    // The cinematic camera also leaves its eye and target as objects of the section.
    EXPECT_NE(object("camIntro"), nullptr);
    EXPECT_NE(object("camIntroTarget"), nullptr);
    // The player camera is defined in the "meshes" section and takes that prefix instead of the
    // start section's.
    EXPECT_NE(dynamic_cast<AirshockCameraController*>(cameras.getController("meshes_Player_Camera")), nullptr);

    Trigger* trigger = TriggerManager::getInstance().getTrigger("demo_start");
    ASSERT_NE(trigger, nullptr);
    // No father was given, so the name is the prefixed ERROR placeholder.
    EXPECT_EQ(trigger->getFatherName(), std::string(kStart) + "_ERROR");
}

TEST_F(DemoMapTest, TheGroundAndTheGirlGetTheirBodiesOnceTheirMeshesHaveLoaded)
{
    loadAll();
    // Loading must raise no message at all; each one is reported with its own text so that the
    // cause shows in the test output.
    for (const auto& message : messages.messages())
        ADD_FAILURE() << message.text;
    EXPECT_TRUE(start()->isLoaded());

    PhysicObject* ground = object("suelo")->getPhysicObject();
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->isInWorld());
    // The mask is a set of bits, so the player's bit is tested alone and other groups may be set
    // beside it.
    EXPECT_NE(ground->getMask() & CollisionGroups::kPlayer, 0); // rays and the girl see it
    for (const char* solid : {"roca01", "roca04", "caja02", "plataforma01"}) {
        ASSERT_NE(object(solid)->getPhysicObject(), nullptr) << solid;
        EXPECT_TRUE(object(solid)->getPhysicObject()->isInWorld()) << solid;
    }
    // The limits object, whose mesh is hidden, has no body either.
    EXPECT_EQ(object("limites")->getPhysicObject(), nullptr);
    // The projectile prototype has its sphere, kept out of the world.
    PhysicObject* bolt = PrototypeManager::getInstance()->getPrototype("bala")->getPhysicObject();
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->getGroup(), CollisionGroups::kProjectile);
    // The prototype's body exists but takes no part in the simulation, so nothing can collide with
    // it.
    EXPECT_FALSE(bolt->isInWorld());
    ASSERT_NE(world->getPlayer()->getPhysicObject(), nullptr);
    EXPECT_EQ(world->getPlayer()->getPhysicObject()->getGroup(), CollisionGroups::kPlayer);

    // The girl stands above the ground a ray finds below her.
    Vector3 hit, normal;
    // The ray drops from y = 20 to y = -20 at x = 0, z = 2. Restricting it to the island group
    // keeps the girl's own body, which is in the player group, from being the hit.
    EXPECT_EQ(PhysicsManager::getInstance().rayCast(Vector3(0, 20, 2), Vector3(0, -20, 2), CollisionGroups::kIsland,
                                                    hit, normal),
              object("suelo"));
    EXPECT_LT(hit.y, world->getPlayer()->getPosition().y);
}
