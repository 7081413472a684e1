// The frame on Mesa (GL offscreen) with the demo effects: a box over a
// ground plate under a low sun. The nearest cascade map holds their depth
// where they stand and stays white (far) elsewhere, and the ground's pixel
// where the box's shadow falls carries the shadow term in the normals
// target while open ground does not. The girl, who is in no cascade, casts
// her shadow through her own map.

#include "engine/config/ConfigValues.h"
#include "engine/loading/InterfaceTask.h"
#include "platform/core/FileSystem.h"
#include "render/device/ContextRender.h"
#include "render/device/Material.h"
#include "render/device/RenderToTexture.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderActor.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/RendererReadback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using testsupport::BoxMesh;

class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }
    std::vector<RenderObject*> records;
    LightMap lights;
    Box box{{-6, -1, -6}, {6, 3, 6}};
};

constexpr uint32_t kSize = 128; // window pixels

class Girl : public RenderActor {
public:
    RenderObject* getRenderInstance() const override { return record; }
    Vector3 getPosition() const override { return position; }
    RenderObject* record = nullptr;
    Vector3 position;
};

class GLShadowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kSize, kSize, false}, gpu::Backend::GL, &error))
            << error;
        ContextRender::setCurrentContext(&context);
        std::filesystem::copy(std::filesystem::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders",
                              folder.path() / "shaders");
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile((folder.path() / "shaders" / "shaders.xml").string()));
        runTasks();
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
    }
    void TearDown() override
    {
        renderer.reset();
        releaseScreenTargets();
        ConfigValues::getInstance().clear();
        LoadManager::getInstance().clear();
        context.release();
    }
    static void runTasks() { testsupport::runLoadTasks(); }
    // The pixel of a world point on the screen of the camera.
    static std::pair<uint32_t, uint32_t> pixelOf(const CameraView& camera, const Vector3& p)
    {
        const Vector4 c = vec4Transform(Vector4(p.x, p.y, p.z, 1), camera.getViewProjection());
        const float x = (c.x / c.w * 0.5f + 0.5f) * float(kSize);
        const float y = (0.5f - c.y / c.w * 0.5f) * float(kSize);
        return {uint32_t(x), uint32_t(y)};
    }
    std::vector<uint32_t> read(RenderToTexture* target)
    {
        return testsupport::readPixels(*context.getDevice(), target->getSurface());
    }

    testsupport::TempFolder folder{"nimbrels_glshadow"};
    ContextRender context;
    std::unique_ptr<RenderNimbrel> renderer;
};

TEST_F(GLShadowTest, TheCascadeHoldsTheCasterAndTheGroundCarriesItsShadow)
{
    BoxMesh plate("plate", 1, {{-6, -0.1f, -6}, {6, 0.1f, 6}});
    BoxMesh cube("cube");
    Material material("defaultShader", "defaultShader");
    const Matrix groundAt = matrixTranslation(0, 0, 0);
    const Matrix cubeAt = matrixTranslation(0, 2, 0);
    RenderObject ground, caster;
    ground.setMesh(&plate);
    ground.setWorldMatrix(&groundAt);
    caster.setMesh(&cube);
    caster.setWorldMatrix(&cubeAt);
    caster.setCastShadow(true);
    for (RenderObject* r : {&ground, &caster}) {
        r->setMaterial(RenderObject::kDefaultShaderName, "", &material, 0, "");
        r->setLodType(kLodDistance);
    }
    Section section;
    section.records = {&ground, &caster};

    renderer = std::make_unique<RenderNimbrel>(kSize, kSize, std::make_unique<testsupport::QuickLoading>());
    renderer->init(&context);
    NodeSceneRender* node = renderer->newNodeSceneRender(section);
    node->setLowQuality(false);
    for (int i = 0; i < 10 && renderer->uploadPending() != 0; ++i)
        runTasks();
    node->computeSphere();
    ASSERT_TRUE(caster.getPassesBuilt());
    ASSERT_FALSE(caster.getPassList(kPassShadowDepth).empty());
    CameraView camera(75.0f, kSize, kSize, 0.1f, 3950.0f, {0, 6, -6}, {0, 0, 0}, {0, 1, 0});
    renderer->setCamera(&camera);
    const Vector3 sun = vec3Normalize(Vector3(1.0f, -1.0f, 0.0f)); // low, from -x
    renderer->setSunDirection(sun);
    for (int i = 0; i < 4; ++i)
        renderer->render();
    ASSERT_EQ(renderer->getStateName(), "render");
    renderer->update(1.0f / 60.0f);
    renderer->render();

    // Cascade 0: the plate and the box nearer than the far plane, white round them.
    const std::vector<uint32_t> map = read(renderer->getCascades().getTarget(0));
    ASSERT_EQ(map.size(), size_t(ShadowCascades::kMapSize) * ShadowCascades::kMapSize);
    size_t covered = 0, far = 0;
    for (uint32_t v : map) {
        const uint32_t red = (v >> 16) & 0xFF;
        covered += red < 240;
        far += red == 255;
    }
    EXPECT_GT(covered, map.size() / 100) << "the box (the plate casts nothing)";
    EXPECT_LT(covered, map.size() / 10);
    EXPECT_GT(far, 0u) << "open sky stays white";

    // The normals target's shadow term (blue): low where the box's shadow
    // falls on the plate, high on open ground.
    const std::vector<uint32_t> normals = read(renderer->getTarget(RenderNimbrel::kAccNormalsXYShadow));
    ASSERT_EQ(normals.size(), size_t(kSize) * kSize);
    auto shadowAt = [&](const Vector3& p) {
        const auto [x, y] = pixelOf(camera, p);
        EXPECT_LT(x, kSize);
        EXPECT_LT(y, kSize);
        return normals[size_t(y) * kSize + x] & 0xFF;
    };
    // Beside the box away from the sun, in sight of the camera: its shadow.
    EXPECT_LT(shadowAt(Vector3(2.5f, 0.1f, 0.0f)), 150u);
    EXPECT_GT(shadowAt(Vector3(-4.0f, 0.1f, -2.0f)), 200u);
}

// The girl is drawn into her own shadow map only (the cascades draw the
// sections' casters): the ground where her shadow falls is shadowed through
// that map, open ground is not.
TEST_F(GLShadowTest, TheGirlCastsHerShadowThroughHerOwnMap)
{
    BoxMesh plate("plate", 1, {{-6, -0.1f, -6}, {6, 0.1f, 6}});
    BoxMesh body("girl", 1, {{-0.3f, 0.0f, -0.3f}, {0.3f, 1.7f, 0.3f}});
    Material material("defaultShader", "defaultShader");
    const Matrix groundAt = matrixTranslation(0, 0, 0);
    const Matrix girlAt = matrixTranslation(0, 0.1f, 0);
    RenderObject ground, record;
    ground.setMesh(&plate);
    ground.setWorldMatrix(&groundAt);
    record.setMesh(&body);
    record.setWorldMatrix(&girlAt);
    record.setCastShadow(true); // as the girl always does
    for (RenderObject* r : {&ground, &record}) {
        r->setMaterial(RenderObject::kDefaultShaderName, "", &material, 0, "");
        r->setLodType(kLodDistance);
    }
    Section section;
    section.records = {&ground};
    Girl girl;
    girl.record = &record;
    girl.position = Vector3(0, 0.9f, 0);

    renderer = std::make_unique<RenderNimbrel>(kSize, kSize, std::make_unique<testsupport::QuickLoading>());
    renderer->init(&context);
    NodeSceneRender* node = renderer->newNodeSceneRender(section);
    node->setLowQuality(false);
    renderer->setPlayer(&girl);
    ASSERT_TRUE(body.upload(&context)); // the game's girl comes with the loaded meshes
    for (int i = 0; i < 10 && renderer->uploadPending() != 0; ++i)
        runTasks();
    node->computeSphere();
    ASSERT_EQ(renderer->getPlayerQueue().getDepthList().size(), 1u);
    CameraView camera(75.0f, kSize, kSize, 0.1f, 3950.0f, {0, 6, -6}, {0, 0, 0}, {0, 1, 0});
    renderer->setCamera(&camera);
    renderer->setSunDirection(vec3Normalize(Vector3(1.0f, -1.0f, 0.0f))); // low, from -x
    for (int i = 0; i < 4; ++i)
        renderer->render();
    ASSERT_EQ(renderer->getStateName(), "render");
    renderer->update(1.0f / 60.0f);
    renderer->render();

    const std::vector<uint32_t> normals = read(renderer->getTarget(RenderNimbrel::kAccNormalsXYShadow));
    ASSERT_EQ(normals.size(), size_t(kSize) * kSize);
    auto shadowAt = [&](const Vector3& p) {
        const auto [x, y] = pixelOf(camera, p);
        EXPECT_LT(x, kSize);
        EXPECT_LT(y, kSize);
        return normals[size_t(y) * kSize + x] & 0xFF;
    };
    EXPECT_LT(shadowAt(Vector3(0.8f, 0.1f, 0.0f)), 150u) << "beside her, away from the sun";
    EXPECT_GT(shadowAt(Vector3(-2.0f, 0.1f, -2.0f)), 200u) << "open ground";
    EXPECT_GT(shadowAt(Vector3(0.8f, 0.1f, 1.0f)), 200u) << "beside her shadow";
}

} // namespace
