// The sky: the pieces the world makes and hands the renderer, their turning
// outside menus, their following of the camera, and the sun's and moon's
// light directions.

#include "GameWorldFixture.h"

#include "render/device/CubeMap.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "scene/world/SkyObjects.h"

#include <cmath>

using namespace worldtest;

namespace {

// The yaw of a rotation about +Y, in radians.
float yawOf(const Quaternion& q) { return 2.0f * std::atan2(q.y, q.w); }

// A start section at the origin and the sky section with the level's five
// pieces.
class SkyTest : public GameWorldTest {
protected:
    // The sky section must be in the world, its pieces complete with render records, before a test
    // calls init or finish, since that is when the world looks them up by name.
    void SetUp() override
    {
        GameWorldTest::SetUp();
        addSection("start", 0);
        auto sky = std::make_unique<FakeSection>(log, "meshes", true);
        // The planes have different heights so that a test can see them all brought to the first
        // one's. The moon lies 500 from the origin (300, 400, 500), which gives round direction
        // values of 0.6 and 0.8.
        const std::pair<const char*, Vector3> pieces[] = {
            {"meshes_planoMarDeNubes1", {0, 10, 0}}, {"meshes_planoMarDeNubes2", {0, 20, 0}},
            {"meshes_planoMarDeNubes3", {0, 30, 0}}, {"meshes_sol", {0, 1000, 0}},
            {"meshes_luna", {-300, -400, 0}},
        };
        for (const auto& [name, at] : pieces) {
            auto* piece = new FakeObject(log, name);
            piece->withRecord();
            piece->setPosition(at);
            sky->addObject(name, piece, false);
        }
        world.addScene(std::move(sky));
        addGirl({0, 1, 0});
    }
    // Gives null if the world has no object of that name or if it is of another type.
    WorldObject* piece(const char* name) const { return dynamic_cast<WorldObject*>(world.findObject(name)); }
};

TEST_F(SkyTest, InitMakesTheDomesAndQueuesEveryPieceInOrder)
{
    auto material = std::make_unique<Material>("skybox", "skybox");
    // The material has to be in the cache before init, which picks it up by name for the first
    // dome. The plain pointer is kept to compare with what the dome ends up using.
    Material* dome1Material = cache.addMaterial("skyboxNubes1_cubemap", std::move(material));
    world.init();

    ASSERT_NE(world.getSkybox(), nullptr);
    const std::vector<RenderObject*> expected = {
        piece("meshes_planoMarDeNubes1")->getRenderInstance(),
        piece("meshes_planoMarDeNubes2")->getRenderInstance(),
        piece("meshes_planoMarDeNubes3")->getRenderInstance(),
        piece("meshes_sol")->getRenderInstance(),
        piece("meshes_luna")->getRenderInstance(),
        world.getCloudDome1()->getRenderInstance(),
        world.getCloudDome2()->getRenderInstance(),
        world.getSkybox()->getRenderInstance(),
    };
    // The whole list is compared, so the order counts: level pieces first, then the two cloud
    // domes, then the skybox. The girl's record must not be among them.
    EXPECT_EQ(renderer.added, expected);
    EXPECT_TRUE(piece("meshes_sol")->getRenderInstance()->getGodRays()) << "the sun is the god-rays source";
    EXPECT_FALSE(piece("meshes_luna")->getRenderInstance()->getGodRays());

    // The girl: the player slot, the player queue and the edge list.
    RenderObject* girl = world.getPlayer()->getRenderInstance();
    EXPECT_EQ(renderer.getPlayerQueue().getPending(), std::vector<RenderObject*>{girl});
    EXPECT_EQ(renderer.getEdgeList().getPending(), std::vector<RenderObject*>{girl});

    // The domes: one mesh, scaled, the clouds see-through at 1.0.
    for (WorldObject* dome : {world.getSkybox(), world.getCloudDome1(), world.getCloudDome2()}) {
        // All three domes show the one cached mesh and differ in scale, material and alpha.
        EXPECT_EQ(dome->getRenderInstance()->getMesh(), cache.getMesh(sky::kDomeMesh, nullptr));
        EXPECT_EQ(dome->getPosition(), Vector3());
    }
    EXPECT_FLOAT_EQ(world.getSkybox()->getEntity()->getScale().x, 1.5f);
    EXPECT_FLOAT_EQ(world.getCloudDome2()->getEntity()->getScale().y, 1.1f);
    EXPECT_FLOAT_EQ(world.getSkybox()->getRenderInstance()->getAlpha(), RenderObject::kNoAlpha);
    EXPECT_FLOAT_EQ(world.getCloudDome1()->getRenderInstance()->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(world.getCloudDome2()->getRenderInstance()->getAlpha(), 1.0f);
    // These three are filled in by getMaterialSlot and are used again for the skybox further down.
    Material* slotMaterial = nullptr;
    Shader* effect = nullptr;
    std::string technique;
    world.getCloudDome1()->getRenderInstance()->getMaterialSlot(0, slotMaterial, effect, technique);
    EXPECT_EQ(slotMaterial, dome1Material);
    EXPECT_EQ(technique, "skybox");

    // The skybox's own material hands the cube map to "diffuseCub_0".
    Material* skyMaterial = cache.getMaterial(sky::kCubeMap);
    ASSERT_NE(skyMaterial, nullptr);
    world.getSkybox()->getRenderInstance()->getMaterialSlot(0, slotMaterial, effect, technique);
    EXPECT_EQ(slotMaterial, skyMaterial);
    const MaterialProperty* diffuse = skyMaterial->getProperty(kChannelDiffuse);
    ASSERT_NE(diffuse, nullptr);
    ASSERT_EQ(diffuse->textures.size(), 1u);
    EXPECT_EQ(diffuse->textures[0].texture, cache.findTexture(sky::kCubeMap));
    EXPECT_EQ(diffuse->textures[0].parameter, "diffuseCub_0");
    const ShaderDefineList defines = skyMaterial->getDefines();
    ASSERT_EQ(defines.size(), 2u);
    EXPECT_EQ(defines[0].name, "DIFFUSEMAP_0_MAP");
    EXPECT_EQ(defines[0].value, "1");
    EXPECT_EQ(defines[1].name, "DIFFUSEMAP_0_CHANNEL");
    EXPECT_EQ(defines[1].value, "0");

    // A second world reuses the skybox's material as it is.
    MultiSceneNimbrel second(nullptr);
    second.setParts(std::make_unique<RecordingParts>(log, cache));
    second.init();
    EXPECT_EQ(cache.getMaterial(sky::kCubeMap), skyMaterial);
    EXPECT_EQ(skyMaterial->getDefines().size(), 2u);
}

TEST_F(SkyTest, TheSkyTurnsOutsideMenusAndAlwaysFollowsTheCamera)
{
    finish();
    // The starting angles are read after finish, because that has already turned the sky by one
    // step.
    const float skybox0 = yawOf(world.getSkybox()->getRotation());
    const float plane30 = yawOf(piece("meshes_planoMarDeNubes3")->getRotation());
    for (int i = 0; i < 60; ++i)
        world.update(kStep, false);
    // Sixty steps make one second, so the difference is the turning rate itself: 0.002 radians a
    // second for the skybox, and 0.013 the other way for the third plane.
    EXPECT_NEAR(yawOf(world.getSkybox()->getRotation()) - skybox0, 0.002f, 1e-5f);
    EXPECT_NEAR(yawOf(piece("meshes_planoMarDeNubes3")->getRotation()) - plane30, -0.013f, 1e-5f);
    // Measured from zero rather than from a noted start, so the step taken during finish counts
    // too: 61 steps of 1/60 second at -0.009 a second.
    EXPECT_NEAR(yawOf(world.getCloudDome2()->getRotation()), -0.009f * 61.0f / 60.0f, 1e-5f);
    EXPECT_EQ(piece("meshes_sol")->getRotation(), Quaternion()) << "the sun does not turn";

    const Quaternion before = world.getSkybox()->getRotation();
    parts().camera.setPosition({100, 50, -20});
    // The `true` stands for an open menu. Turning stops, but the positions must still be brought
    // to the camera, or the sky would be left behind.
    world.update(kStep, true);
    EXPECT_EQ(world.getSkybox()->getRotation(), before) << "no turning in menus";
    for (WorldObject* dome : {world.getSkybox(), world.getCloudDome1(), world.getCloudDome2()})
        EXPECT_EQ(dome->getPosition(), Vector3(100, 50, -20));
    // Every plane at the first plane's height, under the camera.
    for (const char* plane : {"meshes_planoMarDeNubes1", "meshes_planoMarDeNubes2", "meshes_planoMarDeNubes3"})
        EXPECT_EQ(piece(plane)->getPosition(), Vector3(100, 10, -20)) << plane;
    EXPECT_EQ(piece("meshes_sol")->getPosition(), Vector3(100, 1050, -20)) << "1000 straight above the camera";
    // The moon is set 1000 from the camera along its level direction, not at its level distance of
    // 500: (-0.6, -0.8) times 1000 is (-600, -800), added to the camera's position.
    EXPECT_EQ(piece("meshes_luna")->getPosition(), Vector3(100 - 600, 50 - 800, -20));
}

TEST_F(SkyTest, TheLightDirectionsComeFromTheLevelPositionsOnce)
{
    // An ordinary update before loading is finished must not work out the directions.
    world.update(kStep, false);
    EXPECT_EQ(world.getSunDirection(), Vector3()) << "zero until the finish of loading";
    finish();
    // The light runs from the piece towards the origin, so a sun straight overhead shines down;
    // the renderer is given the opposite vector.
    EXPECT_EQ(world.getSunDirection(), Vector3(0, -1, 0));
    EXPECT_EQ(renderer.getInvDirSun(), Vector3(0, 1, 0)) << "towards the sun";
    // The moon at (-300, -400, 0) divided by its length 500 is (-0.6, -0.8, 0), and the light runs
    // the other way.
    EXPECT_NEAR(world.getMoonDirection().x, 0.6f, 1e-6f);
    EXPECT_NEAR(world.getMoonDirection().y, 0.8f, 1e-6f);
    EXPECT_NEAR(renderer.getInvDirMoon().y, -0.8f, 1e-6f);

    // Moving the camera drags the sun and moon with it on the next updates. Directions worked out
    // again from those new positions would change.
    parts().camera.setPosition({7, 7, 7});
    for (int i = 0; i < 3; ++i)
        world.update(kStep, false);
    EXPECT_EQ(world.getSunDirection(), Vector3(0, -1, 0)) << "the pieces' moves leave the directions alone";
    EXPECT_EQ(renderer.getInvDirSun(), Vector3(0, 1, 0));
}

// Built without the fixture, since that one adds the pieces. Loading and updating must both cope
// when the look-ups by name find nothing.
TEST(SkyWithoutPieces, ALevelWithoutTheSkyPiecesSkipsThem)
{
    EventLog log;
    // Declaration order matters: the cache is built on the queues, and the world uses the cache
    // and the renderer, so the world is destroyed first.
    TaskQueue pending, finished;
    LoadManager cache{pending, finished};
    RecordingRender renderer;
    MultiSceneNimbrel world(&renderer);
    world.setParts(std::make_unique<RecordingParts>(log, cache));
    world.init();
    EXPECT_EQ(renderer.added.size(), 3u) << "the two domes and the skybox";
    world.finishLoading();
    world.update(kStep, false);
    // With no sun piece there is nothing to work a direction out from, so it stays zero here and
    // in the renderer.
    EXPECT_EQ(world.getSunDirection(), Vector3());
    EXPECT_EQ(renderer.getInvDirSun(), Vector3());
}

} // namespace
