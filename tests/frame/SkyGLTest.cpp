// The sky on the OpenGL device with the game's own effects: the skybox and
// a cloud dome, made by the world's own builders over fixture cube maps
// whose six faces each have a colour of their own, handed to the renderer
// as the world hands them. The sky fills exactly the pixels no surface
// covers, shows each face where it faces and turns with its piece, lies
// behind everything even past the far plane, writes no depth and casts,
// glows and rays nothing; the dome blends its clouds over it, behind the
// transparent surfaces too; the sun's glow stands where the sun is.

#include "engine/config/ConfigValues.h"
#include "engine/loading/FileBuffer.h"
#include "engine/loading/InterfaceTask.h"
#include "gameplay/objects/WorldObject.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/gpu/ImageWriter.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/MeshWriter.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "resources/XMLImporterMaterials.h"
#include "resources/XMLImporterShaders.h"
#include "scene/world/SkyObjects.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"
#include "tests/support/TempFolder.h"
#include "tests/support/RendererReadback.h"
#include "tools/MeshShapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kW = 96, kH = 64;
constexpr float kFar = 1000.0f; // nearer than the skybox (2500 x 1.5) and the domes (2500 x 1.1)

struct Rgb {
    int r, g, b;
};

// The fixture skybox's faces, in the order +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<Rgb, 6> kFaces = {{
    {200, 40, 40},
    {40, 200, 40},
    {40, 40, 200},
    {200, 200, 40},
    {200, 40, 200},
    {40, 200, 200},
}};
constexpr int kDomeAlpha = 128; // the fixture dome: white, half opaque everywhere

std::vector<uint8_t> cubeFile(const std::array<Rgb, 6>& faces, int alpha)
{
    constexpr uint32_t side = 8;
    std::array<std::vector<uint8_t>, 6> pixels;
    std::span<const uint8_t> spans[6];
    for (size_t f = 0; f < 6; ++f) {
        for (uint32_t i = 0; i < side * side; ++i)
            pixels[f].insert(pixels[f].end(),
                             {uint8_t(faces[f].r), uint8_t(faces[f].g), uint8_t(faces[f].b), uint8_t(alpha)});
        spans[f] = pixels[f];
    }
    return gpu::encodeDdsCube(spans, side, gpu::DdsEncoding::A8R8G8B8);
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The face a direction falls on: its major axis.
size_t faceOf(const Vector3& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0 ? 0 : 1;
    if (ay >= az)
        return d.y > 0 ? 2 : 3;
    return d.z > 0 ? 4 : 5;
}

Rgb rgbOf(uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

// Within a few steps of 8-bit rounding through the frame's targets.
::testing::AssertionResult near(uint32_t argb, const Rgb& expected, int tolerance = 3)
{
    const Rgb got = rgbOf(argb);
    if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
        std::abs(got.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

Rgb over(const Rgb& under, const Rgb& top, int alpha)
{
    auto mix = [alpha](int a, int b) { return (a * (255 - alpha) + b * alpha + 127) / 255; };
    return {mix(under.r, top.r), mix(under.g, top.g), mix(under.b, top.b)};
}

class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    void appendRenderLights(std::vector<RenderLight*>&) const override { }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }
    std::vector<RenderObject*> records;
    LightMap lights;
    Box box{{-20, -20, -20}, {20, 20, 20}};
};

class SkyGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        fs::create_directories("data/meshes/skybox");
        fs::copy(fs::path(NIMBRELS_SOURCE_DIR) / "data" / "shaders", "data/shaders");
        for (const char* mesh : {"lightSphere.mesh", "skybox/skybox.mesh"})
            fs::copy_file(fs::path(NIMBRELS_GAME_DIR) / "data" / "meshes" / mesh, fs::path("data/meshes") / mesh);
        writeFile("data/materials/additional textures/cubemap.dds", cubeFile(kFaces, 255));
        writeFile("data/materials/dome.dds", cubeFile({{{255, 255, 255},
                                                        {255, 255, 255},
                                                        {255, 255, 255},
                                                        {255, 255, 255},
                                                        {255, 255, 255},
                                                        {255, 255, 255}}},
                                                      kDomeAlpha));
        std::ofstream("data/materials.xml")
            << "<materials version=\"2\"><material name=\"skyboxNubes1_cubemap\" shader=\"skybox\" "
               "technique=\"skybox\"><diffuse type=\"cubeMap\" map=\"dome.dds\"/></material></materials>\n";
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
        XMLImporterMaterials materials(cache);
        ASSERT_TRUE(materials.parseFile(".\\data\\materials.xml"));
        runTasks();
    }
    void TearDown() override
    {
        skybox.reset();
        dome.reset();
        renderer.reset();
        releaseScreenTargets();
        LoadManager::getInstance().clear();
        ConfigValues::getInstance().clear();
        FileBuffer::setSleepFunction(nullptr);
    }
    static void runTasks() { testsupport::runLoadTasks(); }

    // The skybox and, when asked, the dome, as the world makes them
    // (the dome transparent by its first value), around the origin.
    void makeSky(bool withDome)
    {
        LoadManager& cache = LoadManager::getInstance();
        skybox = makeSkybox(cache, "skybox", nullptr, "skybox", 1.5f);
        if (withDome) {
            dome = makeSkyCloudObject(cache, nullptr, "skyboxNubes1_cubemap", "skybox", "skybox", 1.1f);
            dome->getRenderInstance()->setAlpha(1.0f);
        }
        runTasks();
    }
    // A white box of the default effect in the section, 4 m ahead along -Z.
    void makeBox()
    {
        std::vector<char> bytes;
        ASSERT_TRUE(encodeMeshFile(meshgen::toFileContent(meshgen::box({2, 2, 2}), 1), bytes));
        std::ofstream("data/meshes/box.mesh", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        auto file = std::make_unique<FileBuffer>("data/meshes/box.mesh");
        ASSERT_TRUE(file->load());
        boxMesh.emplace("data/meshes/box.mesh");
        ASSERT_TRUE(boxMesh->readFile(std::move(file)));
        boxMesh->setLoaded();
        boxRecord.setMesh(&*boxMesh);
        boxRecord.setWorldMatrix(&boxMatrix);
        boxRecord.setMaterial(RenderObject::kDefaultShaderName, "", &boxMaterial, 0, "");
        boxRecord.setLodType(kLodDistance);
        section.records.push_back(&boxRecord);
    }
    // The renderer with the section and the sky records handed over (the
    // domes first, as the world queues them), its uploads done.
    void start()
    {
        renderer = std::make_unique<RenderNimbrel>(kW, kH, std::make_unique<testsupport::QuickLoading>());
        renderer->init(&context);
        NodeSceneRender* node = renderer->newNodeSceneRender(section);
        node->setLowQuality(false);
        for (WorldObject* piece : {dome.get(), skybox.get()})
            if (piece)
                renderer->addRenderObject(piece->getRenderInstance());
        for (int i = 0; i < 10 && renderer->uploadPending() != 0; ++i)
            runTasks();
        ASSERT_EQ(renderer->uploadPending(), 0u);
        node->computeSphere();
        look(Vector3(0, 0, -1));
        for (int i = 0; i < 4 && renderer->getStateName() != "render"; ++i)
            renderer->render();
        ASSERT_EQ(renderer->getStateName(), "render");
    }
    // The camera at the origin looking along `direction`.
    void look(const Vector3& direction)
    {
        const Vector3 up = std::fabs(direction.y) > 0.9f ? Vector3(0, 0, -1) : Vector3(0, 1, 0);
        camera.emplace(75.0f, kW, kH, 0.1f, kFar, Vector3(0, 0, 0), direction, up);
        renderer->setCamera(&*camera);
    }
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
    static uint32_t centre(const std::vector<uint32_t>& p) { return p[size_t(kH / 2) * kW + kW / 2]; }
    static uint32_t corner(const std::vector<uint32_t>& p) { return p[2 * kW + 2]; }
    // The techniques of a list's entries of one record.
    static std::vector<std::string> techniquesOf(const RenderEntryList& list, const RenderObject* record)
    {
        std::vector<std::string> out;
        for (const RenderEntry& e : list)
            if (e.renderObject == record && e.variant)
                out.push_back(e.variant->getTechnique());
        return out;
    }

    testsupport::TempFolder folder{"nimbrels_sky_gl", true};
    platform::LogCapture log;
    platform::MessageCapture messages;
    ContextRender context;
    std::unique_ptr<WorldObject> skybox, dome;
    Section section;
    std::optional<Mesh> boxMesh;
    Matrix boxMatrix = matrixTranslation(0, 0, -4);
    Material boxMaterial{RenderObject::kDefaultShaderName, RenderObject::kDefaultShaderName};
    RenderObject boxRecord;
    std::optional<CameraView> camera;
    std::unique_ptr<RenderNimbrel> renderer;
};

} // namespace

// The skybox draws in the geometry pass with its own effect, into no
// shadow, glow or god-ray list; each face shows where it faces, beyond the
// camera's far distance; and the sky writes no depth: the targets keep the
// cleared depth and an unshadowed normal.
TEST_F(SkyGL, TheSkyboxShowsEachFaceWhereItFacesWithoutDepth)
{
    makeSky(false);
    start();
    const SceneRenderQueue& queue = renderer->getObjectQueue();
    RenderObject* record = skybox->getRenderInstance();
    EXPECT_EQ(techniquesOf(queue.getOpaque(), record), std::vector<std::string>{"skybox"});
    for (const RenderEntryList* list :
         {&queue.getAlphaColor(), &queue.getAlphaLight(), &queue.getAlphaDepth(), &queue.getAlphaNormals(),
          &queue.getSpecular(), &queue.getDepthList(), &queue.getGlowList(), &queue.getGodRaysList()})
        EXPECT_TRUE(list->empty());

    const Vector3 directions[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (size_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        look(directions[f]);
        const std::vector<uint32_t> picture = frame();
        EXPECT_TRUE(near(centre(picture), kFaces[f]));
        // The corners of the view lie on the faces around it.
        EXPECT_FALSE(near(corner(picture), kFaces[f], 20));
    }
    for (uint32_t p : read(RenderNimbrel::kAccDepth))
        ASSERT_EQ(p & 0x00FFFFFF, 0u) << std::hex << p << ": the sky has no depth";
    for (uint32_t p : read(RenderNimbrel::kAccNormalsXYShadow))
        ASSERT_EQ(p & 0xFF, 0xFFu) << std::hex << p << ": the sky lies in no shadow";
    EXPECT_FALSE(log.contains("render passes")) << log.lines().front();
    EXPECT_TRUE(messages.messages().empty()) << messages.messages().front().text;
}

// A box in front: inside its outline its pixels are exactly what they are
// without a sky (the outline itself softens: the shadow blur now finds
// unshadowed sky beside it), and every other pixel is the sky's own.
TEST_F(SkyGL, TheSkyFillsOnlyThePixelsNoSurfaceCovers)
{
    makeBox();
    start();
    const std::vector<uint32_t> bare = frame();
    const std::vector<uint32_t> boxDepth = read(RenderNimbrel::kAccDepth); // 0 where nothing was drawn
    const uint32_t background = corner(bare);                              // the ambient light where nothing is drawn
    ASSERT_NE(centre(boxDepth) & 0x00FFFFFF, 0u) << "the box covers the centre";

    makeSky(true);
    renderer->addRenderObject(dome->getRenderInstance());
    renderer->addRenderObject(skybox->getRenderInstance());
    for (int i = 0; i < 10 && renderer->uploadPending() != 0; ++i)
        runTasks();
    ASSERT_EQ(renderer->uploadPending(), 0u);
    const std::vector<uint32_t> withSky = frame();
    boxRecord.setVisible(false);
    const std::vector<uint32_t> skyAlone = frame();

    constexpr int kBlur = 5; // pixels the shadow blur reaches
    auto isBox = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < int(kW) && y < int(kH) &&
               (boxDepth[size_t(y) * kW + size_t(x)] & 0x00FFFFFF) != 0;
    };
    size_t inside = 0, sky = 0;
    for (int y = 0; y < int(kH); ++y)
        for (int x = 0; x < int(kW); ++x) {
            const size_t i = size_t(y) * kW + size_t(x);
            bool interior = true, beside = false;
            for (int dy = -kBlur; dy <= kBlur; ++dy)
                for (int dx = -kBlur; dx <= kBlur; ++dx) {
                    interior = interior && isBox(x + dx, y + dy);
                    beside = beside || isBox(x + dx, y + dy);
                }
            if (interior) {
                ++inside;
                ASSERT_EQ(withSky[i], bare[i]) << x << ", " << y << ": the sky lies behind the box";
            } else if (!beside) {
                ++sky;
                ASSERT_EQ(withSky[i], skyAlone[i]) << x << ", " << y;
                ASSERT_NE(skyAlone[i] & 0x00FFFFFF, background & 0x00FFFFFF) << x << ", " << y;
            }
        }
    EXPECT_GT(inside, size_t(20));
    EXPECT_GT(sky, size_t(kW * kH / 2));
    EXPECT_TRUE(near(centre(skyAlone), over(kFaces[5], {255, 255, 255}, kDomeAlpha)));
}

// The dome is transparent: its clouds blend over the skybox in the colour
// pass and it draws nothing in the other three.
TEST_F(SkyGL, TheCloudDomeBlendsItsCloudsOverTheSkybox)
{
    makeSky(true);
    start();
    const SceneRenderQueue& queue = renderer->getObjectQueue();
    RenderObject* record = dome->getRenderInstance();
    EXPECT_TRUE(techniquesOf(queue.getOpaque(), record).empty());
    EXPECT_EQ(techniquesOf(queue.getAlphaColor(), record), std::vector<std::string>{"AlphaColorskybox"});
    EXPECT_EQ(techniquesOf(queue.getAlphaLight(), record), std::vector<std::string>{"AlphaLightskybox"});
    EXPECT_EQ(techniquesOf(queue.getAlphaDepth(), record), std::vector<std::string>{"AlphaDepthskybox"});
    EXPECT_EQ(techniquesOf(queue.getAlphaNormals(), record), std::vector<std::string>{"AlphaNormalsskybox"});

    look(Vector3(0, 1, 0));
    const std::vector<uint32_t> clouded = frame();
    EXPECT_TRUE(near(centre(clouded), over(kFaces[2], {255, 255, 255}, kDomeAlpha)));
    for (uint32_t p : read(RenderNimbrel::kAccDepth))
        ASSERT_EQ(p & 0x00FFFFFF, 0u) << std::hex << p;
    // Its first value fades it like any record's.
    record->setAlpha(0.0f);
    EXPECT_TRUE(near(centre(frame()), kFaces[2]));
    EXPECT_FALSE(log.contains("render passes")) << log.lines().front();
}

// A pane of glass in front of the sky (a level's transparent surface,
// drawn before the domes): the clouds stay behind it wherever it left its
// depth, and show beside it.
TEST_F(SkyGL, TheCloudsStayBehindATransparentSurface)
{
    makeBox();
    boxRecord.setAlpha(0.8f);
    makeSky(true);
    start();
    const std::vector<uint32_t> clouded = frame();
    const std::vector<uint32_t> paneDepth = read(RenderNimbrel::kAccDepth);
    dome->getRenderInstance()->setAlpha(0.0f);
    const std::vector<uint32_t> clear = frame();
    size_t pane = 0, beside = 0;
    for (size_t i = 0; i < clouded.size(); ++i) {
        if (paneDepth[i] & 0x00FFFFFF) {
            ++pane;
            ASSERT_EQ(clouded[i], clear[i]) << "pixel " << i << ": clouds in front of the pane";
        } else {
            beside += clouded[i] != clear[i];
        }
    }
    EXPECT_GT(pane, size_t(100));
    EXPECT_GT(beside, clouded.size() / 2);
}

// The skybox's map turns with its piece; the sun's glow stays where the
// sun is, whatever the turn.
TEST_F(SkyGL, TheMapTurnsWithThePieceAndTheSunGlowsWhereTheSunIs)
{
    makeSky(false);
    start();
    skybox->rotate(1.2f, 0.0f, 0.0f);
    // The local direction seen along world +X: back through the turn.
    const Matrix& m = *skybox->getRenderInstance()->getWorldMatrix();
    const Vector3 local = vec3Normalize(Vector3(m.m[0][0], m.m[1][0], m.m[2][0])); // +X times the transposed turn
    ASSERT_NE(faceOf(local), 0u) << "the turn moves +X onto another face";
    look(Vector3(1, 0, 0));
    const uint32_t without = centre(frame());
    EXPECT_TRUE(near(without, kFaces[faceOf(local)]));

    renderer->setSunDirection(Vector3(-1, 0, 0)); // from a sun towards +X
    const Rgb lit = rgbOf(centre(frame()));
    const Rgb before = rgbOf(without);
    EXPECT_GT(lit.r + lit.g + lit.b, before.r + before.g + before.b + 60) << "looking at the sun";
    look(Vector3(-1, 0, 0));
    const uint32_t away = centre(frame());
    renderer->setSunDirection(Vector3(0, 0, 0));
    EXPECT_EQ(centre(frame()), away) << "no glow away from the sun";
}
