// The golem drawn on the OpenGL device by the game's renderer, with the
// game's own effects, the demo's golem animation set (skinned) and its three
// looks: standing as a statue far from the world's origin, the statue shows
// where it stands; mid-transformation it shows, and glows, and the girl's
// shadow falls on him.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "engine/loading/LoaderCounter.h"
#include "gameplay/objects/Golem.h"
#include "render/device/ContextRender.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/RenderActor.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/RendererReadback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kW = 160, kH = 120;
// Far from the origin, as on its island: a pose that carried the object's
// placement twice would be drawn a world away from here.
const Vector3 kStandsAt(40.0f, 5.0f, 120.0f);

// The golem's three looks, as the demo's material list has them.
constexpr const char* kMaterials = R"(<?xml version="1.0" encoding="UTF-8"?>
<materials version="1">
  <material name="golemPiedra"><diffuse type="texture" map="golem_piedra.dds"/></material>
  <material name="golemTransf" shader="transfShader" technique="transfShaderTechnique">
    <diffuse type="texture" map="golem.dds"/>
  </material>
  <material name="golem" technique="toonTechnique"><diffuse type="texture" map="golem.dds"/></material>
</materials>
)";

// The golem as the set reader hands him his instance and skinned mesh.
class GolemTarget : public AnimationTarget {
public:
    explicit GolemTarget(Golem& golem) : golem_(golem) { }
    void setAnimationInstance(std::unique_ptr<InstanceSkeletalAnimation> instance) override
    {
        golem_.setAnimationInstance(std::move(instance));
    }
    void setSkinnedMesh(const std::string& path, LoaderCounter*) override { meshPath = path; }
    std::string meshPath;

private:
    Golem& golem_;
};

int brightness(uint32_t argb) { return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF); }

class GolemGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        const fs::path game = fs::path(NIMBRELS_GAME_DIR) / "data";
        fs::create_directories("data/meshes");
        fs::create_directories("data/materials");
        fs::create_directories("data/anims");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        fs::copy(game / "anims" / "golem", "data/anims/golem");
        fs::copy_file(game / "anims" / "golem.xml", "data/anims/golem.xml");
        fs::remove("data/anims/golem/golem.mesh"); // made here, as on a first run
        for (const char* texture : {"golem.dds", "golem_piedra.dds"})
            fs::copy_file(game / "materials" / texture, fs::path("data/materials") / texture);
        fs::copy_file(game / "meshes" / "lightSphere.mesh", "data/meshes/lightSphere.mesh");
        std::ofstream("data/materials.xml") << kMaterials;
        FileBuffer::setSleepFunction([](uint32_t) {});
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
        releaseScreenTargets();
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kW, kH, false}, gpu::Backend::GL, &error)) << error;
        ContextRender::setCurrentContext(&context);
        LoadManager& cache = LoadManager::getInstance();
        XMLImporterShaders shaders(cache, nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        ASSERT_TRUE(cache.loadMaterials(&counter, ".\\data\\materials.xml"));
        runTasks();
        renderer = std::make_unique<RenderNimbrel>(kW, kH, std::make_unique<testsupport::QuickLoading>());
        renderer->init(&context);
    }
    void TearDown() override
    {
        if (renderer && golem)
            renderer->clearGolem(&*golem);
        golem.reset();
        renderer.reset();
        mesh.reset();
        releaseScreenTargets();
        LoadManager::getInstance().clear();
        ConfigValues::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
    }
    static void runTasks() { testsupport::runLoadTasks(); }
    // Until nothing waits: the loads, the queues' records, the variants.
    void upload()
    {
        for (int i = 0; i < 20 && renderer->uploadPending() != 0; ++i)
            runTasks();
        ASSERT_EQ(renderer->uploadPending(), 0u);
    }

    // The golem as the level makes him (his set read as the game reads it,
    // in the statue's pose, its first cycle), a statue standing at kStandsAt
    // in the golem queue, and the renderer looking at him.
    void standGolem()
    {
        golem.emplace();
        auto record = std::make_unique<RenderObject>();
        record->setCastShadow(true);
        golem->setRenderInstance(std::move(record));
        GolemTarget target(*golem);
        XMLImporterAnimations reader(LoadManager::getInstance(), &animations);
        reader.targetObject = &target;
        ASSERT_TRUE(reader.parseFile(reader.setFile("golem")));
        ASSERT_NE(golem->getAnimationInstance(), nullptr);
        ASSERT_FALSE(target.meshPath.empty());
        auto file = std::make_unique<FileBuffer>(target.meshPath);
        ASSERT_TRUE(file->load());
        mesh = std::make_unique<Mesh>(target.meshPath);
        ASSERT_TRUE(mesh->readFile(std::move(file)));
        mesh->setLoaded();
        golem->getRenderInstance()->setMesh(mesh.get());
        golem->setPosition(kStandsAt);
        golem->init();
        golem->reset(); // the stone look, into the golem queue
        upload();
        camera.emplace(60.0f, kW, kH, 0.1f, 500.0f, kStandsAt + Vector3(2.0f, 3.0f, 10.0f),
                       kStandsAt + Vector3(0, 2.0f, 0), Vector3(0, 1, 0));
        renderer->setCamera(&*camera);
        renderer->setSunDirection(vec3Normalize(Vector3(0.5f, -1.0f, 0.3f)));
        for (int i = 0; i < 4 && renderer->getStateName() != "render"; ++i)
            renderer->render();
        ASSERT_EQ(renderer->getStateName(), "render");
    }

    std::vector<uint32_t> read(const gpu::SurfaceHandle& surface)
    {
        return testsupport::readPixels(*context.getDevice(), surface);
    }
    // One frame, presented and read back.
    std::vector<uint32_t> frame()
    {
        renderer->render();
        return read(context.getDevice()->backBuffer());
    }
    // The pixels of the frame that the golem changes, and how many of them
    // lie in the middle third of the picture, where he stands.
    struct Shown {
        size_t changed = 0;
        size_t central = 0;
    };
    Shown shownAgainstHidden()
    {
        RenderObject* record = golem->getRenderInstance();
        record->setVisible(false);
        const std::vector<uint32_t> without = frame();
        record->setVisible(true);
        const std::vector<uint32_t> with = frame();
        Shown shown;
        for (uint32_t y = 0; y < kH; ++y) {
            for (uint32_t x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + x;
                if (std::abs(brightness(with[i]) - brightness(without[i])) <= 24)
                    continue;
                ++shown.changed;
                shown.central += x > kW / 3 && x < 2 * kW / 3;
            }
        }
        return shown;
    }

    testsupport::TempFolder folder{"nimbrels_golemgl", true};
    ContextRender context;
    LoaderCounter counter;
    AnimationManager animations;
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<RenderNimbrel> renderer;
    std::optional<Golem> golem;
    std::optional<CameraView> camera;
};

} // namespace

// The statue is skinned: his skeleton stands at his place in the world, so
// his pose alone puts him there, wherever the island carries him.
TEST_F(GolemGL, TheStatueShowsWhereHeStands)
{
    standGolem();
    ASSERT_FALSE(HasFatalFailure());
    const RenderObject* record = golem->getRenderInstance();
    ASSERT_EQ(record->getMaterialSlots().size(), 1u);
    EXPECT_EQ(record->getMaterialSlots()[0].technique, "defaultShader");
    ASSERT_FALSE(renderer->getGolemQueue().getOpaque().empty());

    const Shown shown = shownAgainstHidden();
    // Some 7 % of the picture, nearly all of it in its middle third.
    EXPECT_GT(shown.changed, size_t(kW * kH / 40));
    EXPECT_GT(shown.central, shown.changed * 3 / 4);
}

// Awake he is drawn with the awakening's effect, whose progress is read
// live: half way he shows, the band on his front lights the glow buffer,
// and the picture moves on with the progress without a rebuild.
TEST_F(GolemGL, MidTransformationHeShowsAndHisFrontGlows)
{
    standGolem();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(LoadManager::getInstance().findShader("transfShader"), nullptr);
    golem->activate();
    golem->update(0.5f / Golem::kTransformationRate);
    ASSERT_TRUE(golem->isTransforming());
    EXPECT_NEAR(golem->getTransformationProgress(), 0.5f, 0.01f);
    upload();
    ASSERT_FALSE(HasFatalFailure());
    const RenderEntryList& opaque = renderer->getGolemQueue().getOpaque();
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].variant->getTechnique(), "transfShaderTechnique");
    const RenderEntryList& glow = renderer->getGolemQueue().getGlowList();
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow[0].variant->getTechnique(), "transfShaderGlowTechnique");

    const Shown shown = shownAgainstHidden();
    EXPECT_GT(shown.changed, size_t(kW * kH / 40));
    EXPECT_GT(shown.central, shown.changed * 3 / 4);
    const auto glowing = [&] {
        size_t lit = 0;
        for (uint32_t argb : read(renderer->getTarget(RenderNimbrel::kGlow)->getSurface()))
            lit += brightness(argb) > 60;
        return lit;
    };
    const size_t band = glowing();
    EXPECT_GT(band, 20u) << "the front's band glows";
    EXPECT_LT(band, shown.changed / 2) << "only the band glows, not the whole golem";

    const std::vector<uint32_t> half = frame();
    golem->update(0.3f / Golem::kTransformationRate);
    EXPECT_EQ(renderer->uploadPending(), 0u);
    const std::vector<uint32_t> later = frame();
    size_t moved = 0;
    for (size_t i = 0; i < half.size(); ++i)
        moved += std::abs(brightness(half[i]) - brightness(later[i])) > 24;
    EXPECT_GT(moved, 50u) << "the stone gives way as the progress runs";
}

namespace {

// The girl as the renderer sees her: a record drawn into her own shadow map.
class Girl : public RenderActor {
public:
    RenderObject* getRenderInstance() const override { return record; }
    Vector3 getPosition() const override { return position; }
    RenderObject* record = nullptr;
    Vector3 position;
};

} // namespace

// The girl is in none of the cascades: while he wakes, her own shadow map
// darkens his front where she stands between him and the sun (here a slab
// above him, out of the camera's sight, so only her shadow differs).
TEST_F(GolemGL, WhileHeWakesTheGirlsShadowFallsOnHim)
{
    standGolem();
    ASSERT_FALSE(HasFatalFailure());
    golem->activate();
    golem->update(0.5f / Golem::kTransformationRate);
    ASSERT_TRUE(golem->isTransforming());
    upload();
    ASSERT_FALSE(HasFatalFailure());

    // The sun high and in front of him (his front is lit by it); she hovers
    // 7 m up the sun's rays from his chest, above the camera's view.
    const Vector3 sun = vec3Normalize(Vector3(0.2f, -1.0f, -0.3f));
    testsupport::BoxMesh slab("girl", 1, {{-1.5f, -0.1f, -1.5f}, {1.5f, 0.1f, 1.5f}});
    Material material("defaultShader", "defaultShader");
    Girl girl;
    girl.position = kStandsAt + Vector3(0, 2.5f, 0) - sun * 7.0f;
    const Matrix girlAt = matrixTranslation(girl.position.x, girl.position.y, girl.position.z);
    RenderObject record;
    record.setMesh(&slab);
    record.setWorldMatrix(&girlAt);
    record.setCastShadow(true);
    record.setMaterial(RenderObject::kDefaultShaderName, "", &material, 0, "");
    record.setLodType(kLodDistance);
    girl.record = &record;
    renderer->setPlayer(&girl);
    ASSERT_TRUE(slab.upload(&context));
    upload();
    ASSERT_FALSE(HasFatalFailure());
    renderer->setSunDirection(sun);
    renderer->update(1.0f / 60.0f);

    // The shadow term (blue) of the normals target, without her and with her.
    const auto shadowTerms = [&](bool withHer) {
        record.setVisible(withHer);
        renderer->render();
        std::vector<uint32_t> terms;
        for (uint32_t argb : read(renderer->getTarget(RenderNimbrel::kAccNormalsXYShadow)->getSurface()))
            terms.push_back(argb & 0xFF);
        return terms;
    };
    const std::vector<uint32_t> without = shadowTerms(false);
    const std::vector<uint32_t> with = shadowTerms(true);
    ASSERT_EQ(without.size(), with.size());
    size_t darkened = 0, lightened = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        darkened += with[i] + 60 < without[i];
        lightened += without[i] + 60 < with[i];
    }
    RecordProperty("darkenedPixels", int(darkened));
    EXPECT_GT(darkened, size_t(kW * kH / 200)) << "her shadow on his front";
    EXPECT_EQ(lightened, 0u) << "she only adds shadow";
    renderer->setPlayer(nullptr);
}
