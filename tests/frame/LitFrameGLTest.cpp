// The whole deferred frame on the OpenGL device with the game's own
// effects, over a small lit scene built here: a ground plate, a box, a
// glowing block, one point light and a colour fade over the picture. The
// presented picture matches its golden picture; one light brightens the
// ground only within its end radius; the glow adds light only around the
// glowing block.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "render/device/ContextRender.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshWriter.h"
#include "render/device/ScreenTargets.h"
#include "render/effects/ShowColorEffect.h"
#include "render/frame/CameraView.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterShaders.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/RendererReadback.h"
#include "tools/MeshShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kW = 256, kH = 192;
constexpr float kGroundTop = 0.1f; // the plate's upper face

class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    void appendRenderLights(std::vector<RenderLight*>& out) const override
    {
        for (const auto& [name, light] : lights)
            out.push_back(light.get());
    }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }
    std::vector<RenderObject*> records;
    LightMap lights;
    Box box{{-20, -1, -20}, {20, 4, 20}};
};

// A texture of one colour, made on the device at once.
class SolidTexture : public InterfaceTexture {
public:
    SolidTexture(ContextRender& context, uint32_t argb) : device_(context.getDevice())
    {
        texture_ = device_->createTexture(4, 4, 1, gpu::Format::A8R8G8B8);
        const std::vector<uint32_t> texels(16, argb);
        device_->updateTexture(texture_, 0, 0, 0, 4, 4, texels.data(), 4 * 4);
        loaded = true;
        uploaded = true;
    }
    ~SolidTexture() override { device_->releaseTexture(texture_); }
    bool upload(ContextRender*) override { return true; }
    gpu::TextureHandle getTexture() const override { return texture_; }

private:
    gpu::Device* device_;
    gpu::TextureHandle texture_;
};

int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }
int brightness(uint32_t argb) { return channel(argb, 16) + channel(argb, 8) + channel(argb, 0); }

class LitFrameGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        fs::create_directories("data/meshes");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        fs::copy_file(fs::path(NIMBRELS_GAME_DIR) / "data" / "meshes" / "lightSphere.mesh",
                      "data/meshes/lightSphere.mesh");
        FileBuffer::setSleepFunction([](uint32_t) {});
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
        // A dim sun, so that the point light stands out on the ground.
        ConfigValues::getInstance().setValue("render", "intensitySun", std::make_unique<Value>(0.35f));
        releaseScreenTargets();
        std::string error;
        ASSERT_TRUE(context.createDevice(gpu::DeviceWindow{nullptr, kW, kH, false}, gpu::Backend::GL, &error)) << error;
        ContextRender::setCurrentContext(&context);
        XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
        ASSERT_TRUE(shaders.parseFile(".\\data\\shaders\\shaders.xml"));
        runTasks();
    }
    void TearDown() override
    {
        renderer.reset();
        releaseScreenTargets();
        LoadManager::getInstance().clear();
        ConfigValues::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
    }
    static void runTasks() { testsupport::runLoadTasks(); }

    // A record of the shape standing at `at`, drawn with the default effect.
    RenderObject* prop(const meshgen::Shape& shape, const Matrix& at, bool castShadow = true)
    {
        std::vector<char> bytes;
        EXPECT_TRUE(encodeMeshFile(meshgen::toFileContent(shape, 2), bytes));
        const std::string path = "data/meshes/prop" + std::to_string(meshes_.size()) + ".mesh";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        auto file = std::make_unique<FileBuffer>(path);
        EXPECT_TRUE(file->load());
        meshes_.push_back(std::make_unique<Mesh>(path));
        EXPECT_TRUE(meshes_.back()->readFile(std::move(file)));
        meshes_.back()->setLoaded();
        matrices_.push_back(at);
        records_.emplace_back();
        RenderObject& record = records_.back();
        record.setMesh(meshes_.back().get());
        record.setWorldMatrix(&matrices_.back());
        record.setMaterial(RenderObject::kDefaultShaderName, "", &material_, 0, "");
        record.setLodType(kLodDistance);
        record.setCastShadow(castShadow);
        section.records.push_back(&record);
        return &record;
    }
    // The plate, its baked light dim: the sun alone leaves it well below
    // white, so that what a light adds shows.
    RenderObject* ground()
    {
        RenderObject* plate = prop(meshgen::box({40, 0.2f, 40}), matrixTranslation(0, 0, 0), false);
        groundLight_.emplace(context, 0xFF404040);
        plate->setLightmap(&*groundLight_);
        return plate;
    }
    Light* light(const Vector3& at, const Vector3& color, float full, float end, float intensity)
    {
        auto made = std::make_unique<Light>(at, color, full, end, intensity);
        Light* out = made.get();
        section.lights["light" + std::to_string(section.lights.size())] = std::move(made);
        return out;
    }

    // The renderer over the section, its uploads done and its start-up
    // states passed, looking from `eye` at `target`.
    void start(const Vector3& eye, const Vector3& target)
    {
        renderer = std::make_unique<RenderNimbrel>(kW, kH, std::make_unique<testsupport::QuickLoading>());
        renderer->init(&context);
        NodeSceneRender* node = renderer->newNodeSceneRender(section);
        node->setLowQuality(false);
        if (fade_) {
            auto effect = std::make_unique<ShowColorEffect>(renderer.get());
            fadeEffect_ = effect.get();
            renderer->addEffect("colorEffect", std::move(effect));
        }
        for (int i = 0; i < 10 && renderer->uploadPending() != 0; ++i)
            runTasks();
        ASSERT_EQ(renderer->uploadPending(), 0u);
        node->computeSphere();
        camera.emplace(60.0f, kW, kH, 0.1f, 500.0f, eye, target, Vector3(0, 1, 0));
        renderer->setCamera(&*camera);
        renderer->setSunDirection(vec3Normalize(Vector3(0.5f, -1.0f, 0.3f)));
        for (int i = 0; i < 4 && renderer->getStateName() != "render"; ++i)
            renderer->render();
        ASSERT_EQ(renderer->getStateName(), "render");
        if (fadeEffect_) {
            // A quarter of the way into a slow fade to deep blue.
            fadeEffect_->setColor(0.1f, 0.2f, 0.8f);
            fadeEffect_->setTimes(Effect::kEndless, 4.0f, 0.0f);
            ASSERT_TRUE(renderer->activateEffect(fadeEffect_));
            fadeEffect_->setStart(renderer->getClock() - 1.0f);
        }
    }
    // One frame, presented; the picture read back (row 0 at the top).
    std::vector<uint32_t> frame()
    {
        renderer->render();
        std::vector<uint32_t> pixels = testsupport::readPixels(*context.getDevice(), context.getDevice()->backBuffer());
        EXPECT_EQ(pixels.size(), size_t(kW) * kH);
        return pixels;
    }
    std::vector<uint32_t> read(RenderNimbrel::Target target)
    {
        return testsupport::readPixels(*context.getDevice(), renderer->getTarget(target)->getSurface());
    }
    // The point of the ground plate's upper face seen at the pixel's centre.
    Vector3 groundAt(uint32_t x, uint32_t y) const
    {
        Matrix inverse;
        EXPECT_TRUE(matrixInverse(camera->getViewProjection(), inverse));
        const float cx = (float(x) + 0.5f) / float(kW) * 2.0f - 1.0f;
        const float cy = 1.0f - (float(y) + 0.5f) / float(kH) * 2.0f;
        const auto unproject = [&](float z) {
            const Vector4 p = vec4Transform(Vector4(cx, cy, z, 1.0f), inverse);
            return Vector3(p.x / p.w, p.y / p.w, p.z / p.w);
        };
        const Vector3 a = unproject(0.0f), b = unproject(1.0f);
        const float t = (kGroundTop - a.y) / (b.y - a.y);
        return a + (b - a) * t;
    }
    // The pixel a world point is seen at.
    std::pair<int, int> pixelOf(const Vector3& p) const
    {
        const Vector4 c = vec4Transform(Vector4(p.x, p.y, p.z, 1), camera->getViewProjection());
        return {int((c.x / c.w * 0.5f + 0.5f) * float(kW)), int((0.5f - c.y / c.w * 0.5f) * float(kH))};
    }

    testsupport::TempFolder folder{"nimbrels_litframe", true};
    ContextRender context;
    Material material_{RenderObject::kDefaultShaderName, RenderObject::kDefaultShaderName};
    Section section;
    std::optional<SolidTexture> groundLight_;
    std::optional<CameraView> camera;
    std::unique_ptr<RenderNimbrel> renderer;
    bool fade_ = false;
    ShowColorEffect* fadeEffect_ = nullptr;

private:
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::deque<Matrix> matrices_; // never move: the records point here
    std::deque<RenderObject> records_;
};

} // namespace

// The scene every pass of the frame draws into: the plate and the box in
// the geometry buffer, the box's shadow, the light's pool on the ground,
// the block's glow, and the fade over the whole picture.
TEST_F(LitFrameGL, TheLitSceneMatchesItsGoldenPicture)
{
    ground();
    prop(meshgen::box({2, 2, 2}), matrixTranslation(-2.0f, 1.1f, -1.0f));
    RenderObject* block = prop(meshgen::box({0.8f, 0.8f, 0.8f}), matrixTranslation(2.5f, 0.5f, 0.5f));
    block->setGlow(true);
    block->setGlowColor(0.2f, 1.0f, 0.4f, 1.0f);
    light(Vector3(0.5f, 0.8f, 2.0f), Vector3(1.0f, 0.55f, 0.25f), 1.5f, 3.5f, 1.5f);
    fade_ = true;
    start(Vector3(0, 6, 9), Vector3(0, 0.5f, 0));
    const std::vector<uint32_t> picture = frame();
    // Not one flat colour: the scene is there.
    const auto [darkest, brightest] = std::minmax_element(
        picture.begin(), picture.end(), [](uint32_t a, uint32_t b) { return brightness(a) < brightness(b); });
    EXPECT_GT(brightness(*brightest) - brightness(*darkest), 120);
    // llvmpipe draws it bit for bit the same from run to run; the glowing
    // block alone covers about twice the pixels let through.
    testsupport::expectMatchesGolden(picture, kW, kH, "tests/frame/golden/litScene.tga", {24, 0.002});
}

// Ground within the light's end radius (measured in 3D from the light) is
// brighter with the light than without; beyond it not one pixel changes.
TEST_F(LitFrameGL, OneLightBrightensOnlyThePixelsWithinItsRadius)
{
    ground();
    const Vector3 at(0.0f, 0.6f, 0.0f);
    const float full = 1.5f, end = 3.0f;
    Light* lamp = light(at, Vector3(1.0f, 1.0f, 1.0f), full, end, 1.0f);
    start(Vector3(0, 7, 6), Vector3(0, 0, 0));
    const std::vector<uint32_t> lit = frame();
    lamp->setIntensity(0.0f);
    const std::vector<uint32_t> unlit = frame();

    size_t within = 0, brighter = 0, beyond = 0, changedBeyond = 0;
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            const float distance = vec3Length(groundAt(x, y) - at);
            const size_t i = size_t(y) * kW + x;
            if (distance < full) {
                ++within;
                brighter += brightness(lit[i]) > brightness(unlit[i]) + 30;
            } else if (distance > end + 0.1f) {
                ++beyond;
                changedBeyond += brightness(lit[i]) != brightness(unlit[i]);
            }
        }
    }
    ASSERT_GT(within, 200u) << "the full-intensity pool is in sight";
    ASSERT_GT(beyond, 10000u);
    EXPECT_EQ(brighter, within) << "every pixel of the full-intensity pool is lit";
    EXPECT_EQ(changedBeyond, 0u) << "the light reaches no pixel past its end radius";
}

// The glow buffer holds the glowing block and nothing else, and the glow
// chain brightens the picture around the block only.
TEST_F(LitFrameGL, GlowAddsLightOnlyAroundTheGlowingObject)
{
    ground();
    prop(meshgen::box({2, 2, 2}), matrixTranslation(2.5f, 1.1f, 0.0f)); // lit, not glowing
    const Vector3 blockAt(-3.0f, 0.5f, 0.0f);
    RenderObject* block = prop(meshgen::box({0.8f, 0.8f, 0.8f}), matrixTranslation(blockAt));
    block->setGlow(true);
    block->setGlowColor(1.0f, 0.9f, 0.3f, 1.0f);
    start(Vector3(0, 5, 9), Vector3(0, 0.5f, 0));
    const std::vector<uint32_t> glowing = frame();

    // The block's rectangle on screen, from its corners.
    int x0 = int(kW), y0 = int(kH), x1 = -1, y1 = -1;
    for (int c = 0; c < 8; ++c) {
        const Vector3 corner =
            blockAt + Vector3((c & 1) ? 0.4f : -0.4f, (c & 2) ? 0.4f : -0.4f, (c & 4) ? 0.4f : -0.4f);
        const auto [x, y] = pixelOf(corner);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    ASSERT_GT(x1 - x0, 8);
    ASSERT_GE(x0, 0);
    ASSERT_LT(x1, int(kW));
    const auto distanceToBlock = [&](int x, int y) {
        const int dx = std::max({x0 - x, 0, x - x1});
        const int dy = std::max({y0 - y, 0, y - y1});
        return std::sqrt(float(dx * dx + dy * dy));
    };

    const std::vector<uint32_t> buffer = read(RenderNimbrel::kGlow);
    ASSERT_EQ(buffer.size(), size_t(kW) * kH);
    size_t inBlock = 0, outside = 0;
    for (int y = 0; y < int(kH); ++y) {
        for (int x = 0; x < int(kW); ++x) {
            const bool lit = brightness(buffer[size_t(y) * kW + size_t(x)]) > 0;
            if (distanceToBlock(x, y) == 0)
                inBlock += lit;
            else if (distanceToBlock(x, y) > 1.5f)
                outside += lit;
        }
    }
    EXPECT_GT(inBlock, size_t((x1 - x0) * (y1 - y0)) / 2) << "the block in its glow colour";
    EXPECT_EQ(outside, 0u) << "nothing else glows";

    block->setGlowColor(0.0f, 0.0f, 0.0f, 0.0f);
    const std::vector<uint32_t> plain = frame();
    // The ground just beside the block (the block itself is lit white).
    const size_t beside = size_t((y0 + y1) / 2) * kW + size_t(x0 - 4);
    EXPECT_GT(brightness(glowing[beside]), brightness(plain[beside]) + 20) << "the halo beside the block";
    float farthest = 0; // of the pixels the glow brightened
    size_t darker = 0;
    for (int y = 0; y < int(kH); ++y) {
        for (int x = 0; x < int(kW); ++x) {
            const size_t i = size_t(y) * kW + size_t(x);
            if (brightness(glowing[i]) > brightness(plain[i]) + 3)
                farthest = std::max(farthest, distanceToBlock(x, y));
            darker += brightness(glowing[i]) < brightness(plain[i]) - 3;
        }
    }
    EXPECT_EQ(darker, 0u) << "the glow only adds";
    EXPECT_LT(farthest, float(kW) / 4) << "the lit box and the far ground keep their light";
}
