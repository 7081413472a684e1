// The order of the game's load sequence on the demo data, seen two ways:
// the recording of the files its readers are given and of the steps it says
// it has done, and, at every step, what the real managers, the renderer and
// the world show of each step (a step's mark must be there from its own
// step on and nowhere before). The game runs on the null device in the
// assembled game folder, with a window record of 1280x720 that opens no
// native window.

#include "app/Game.h"
#include "app/LoadObserver.h"
#include "app/LoadReaders.h"
#include "app/Window.h"
#include "engine/config/ConfigValues.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/DebugController.h"
#include "logic/scripting/ScriptingManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"
#include "particles/ParticleManager.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"
#include "render/device/ContextRender.h"
#include "render/device/RenderToTexture.h"
#include "render/frame/RenderNimbrel.h"
#include "resources/LoadManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

// The game on the null device, in a window record that is never opened.
class HeadlessGame : public Game {
public:
    HeadlessGame()
    {
        window_ = std::make_unique<Window>(kWidth, kHeight);
        context_ = std::make_unique<ContextRender>();
        std::string error;
        EXPECT_TRUE(
            context_->createDevice(gpu::DeviceWindow{nullptr, kWidth, kHeight, false}, gpu::Backend::Null, &error))
            << error;
    }
};

// What the tests can see of the game while it loads.
struct Seen {
    Game& game;
    LoadReaders& readers;
    RenderNimbrel* render() const { return static_cast<RenderNimbrel*>(game.getRender()); }
};
using Mark = std::function<bool(const Seen&)>;

bool scriptDefines(const char* function)
{
    lua_State* state = ScriptingManager::getInstance().luaState();
    if (!state)
        return false;
    lua_getglobal(state, function);
    const bool defined = lua_isfunction(state, -1);
    lua_pop(state, 1);
    return defined;
}

// One step of the sequence: its number in the game's order, the step the
// game reports, the files its readers are given (exactly as passed), and
// what shows it has happened (none: nothing outside the game shows it). A
// step not built yet is marked so: it must not be reported. The renderer
// makes its targets inside the screen-effects step, after the god rays and
// before the anti-aliasing pass, so 17 is done before 16.
struct Step {
    int number;
    LoadStep step;
    const char* name;
    std::vector<std::string> files;
    Mark mark;
    bool built = true;
};

const std::vector<Step>& sequence()
{
    static const std::vector<Step> steps = {
        {1,
         LoadStep::Shaders,
         "shaders",
         {".\\data\\shaders\\shaders.xml"},
         [](const Seen&) { return LoadManager::getInstance().findShader("postEffects") != nullptr; }},
        {2, LoadStep::Renderer, "renderer", {}, [](const Seen& s) { return s.render() != nullptr; }},
        {3, LoadStep::World, "world, not yet current", {}, {}},
        {4,
         LoadStep::Fonts,
         "fonts",
         {".\\data\\fonts\\fonts.xml"},
         [](const Seen& s) { return s.readers.fonts != nullptr; }},
        {5,
         LoadStep::Menus,
         "menus, built when the fonts are in",
         {},
         [](const Seen& s) { return s.render() && s.render()->hasEvents("fontsToUploadComplead"); }},
        {6,
         LoadStep::ExtraTextures,
         "extra textures",
         {".\\data\\materials\\additional textures\\extraTextures.xml"},
         [](const Seen&) {
             return LoadManager::getInstance().findTexture(".\\data\\materials\\additional textures\\lensFlare1.dds") !=
                    nullptr;
         }},
        {7,
         LoadStep::Scripts,
         "scripts",
         {".\\data\\scripts\\"},
         [](const Seen&) { return scriptDefines("traceCheckpoint"); }},
        {8,
         LoadStep::Cursor,
         "cursor at the window centre",
         {},
         [](const Seen&) {
             int x = 0, y = 0;
             platform::getCursorPos(x, y);
             return x == int(kWidth / 2) && y == int(kHeight / 2);
         }},
        {9,
         LoadStep::Texts,
         "story texts",
         {".\\data\\texts.xml"},
         [](const Seen&) { return PlotManager::getInstance().getPlotlineCount() > 0; }},
        {10, LoadStep::Sounds, "sounds", {".\\data\\sounds\\sounds.xml"}, {}},
        {11,
         LoadStep::Splines,
         "splines",
         {".\\data\\spline.xml"},
         [](const Seen&) { return SplineManager::getInstance().size() > 0; }},
        {12,
         LoadStep::Materials,
         "materials, detail levels first",
         {".\\data\\materials_lod.xml", ".\\data\\materials.xml"},
         [](const Seen&) { return LoadManager::getInstance().getMaterial("islaCesped") != nullptr; }},
        {13,
         LoadStep::Map,
         "map",
         {".\\data\\map.xml"},
         [](const Seen&) { return !CameraManager::getInstance().getControllers().empty(); }},
        {14,
         LoadStep::DebugPlayer,
         "debug controller given the girl's controller",
         {},
         [](const Seen&) { return DebugController::getInstance()->getPlayerController() != nullptr; }},
        {15,
         LoadStep::CurrentWorld,
         "world current, cinematics read, sky made",
         {},
         [](const Seen&) {
             MultiScene* world = getCurrentMultiScene();
             return world && world->findObject("chica") && world->findObject("meshes_sol");
         }},
        {17,
         LoadStep::RendererInit,
         "renderer's targets made",
         {},
         [](const Seen& s) {
             return s.render() && s.render()->getTarget(RenderNimbrel::kAccDepth)->getWidth() == kWidth;
         }},
        {16,
         LoadStep::ScreenEffects,
         "screen effects",
         {},
         [](const Seen& s) { return s.render() && s.render()->getEffect("tutorialPlotShadow") != nullptr; }},
        {18,
         LoadStep::ParticleTypes,
         "particle types",
         {".\\data\\particles\\particleTypes.xml", ".\\data\\particles\\particleTypesTool.xml",
          ".\\data\\particles\\type_lights.xml", ".\\data\\particles\\type_fFly.xml",
          ".\\data\\particles\\type_butterFly.xml", ".\\data\\particles\\type_cannon.xml"},
         [](const Seen&) { return ParticleManager::getInstance()->typeCount() > 0; }},
        {19,
         LoadStep::EmitterTemplates,
         "emitter templates",
         {".\\data\\particles\\particleEmitter.xml", ".\\data\\particles\\particleTypesEmitter.xml",
          ".\\data\\particles\\emitter_luz1.xml", ".\\data\\particles\\emitter_luz2.xml",
          ".\\data\\particles\\emitter_luz3.xml", ".\\data\\particles\\emitter_luz4.xml",
          ".\\data\\particles\\emitter_luz5.xml", ".\\data\\particles\\emitter_luz6.xml",
          ".\\data\\particles\\emitter_luz7.xml", ".\\data\\particles\\emitter_luz8.xml",
          ".\\data\\particles\\emitter_fFly.xml", ".\\data\\particles\\emitter_butterFly.xml",
          ".\\data\\particles\\emitter_cannon.xml"},
         [](const Seen&) { return ParticleManager::getInstance()->templateCount() > 0; }},
        {20,
         LoadStep::Tutorials,
         "tutorials",
         {".\\data\\tutorials\\tutorial.xml"},
         [](const Seen&) { return TutorialManager::getInstance().getSequenceCount() > 0; }},
        {21,
         LoadStep::RenderNodes,
         "render nodes",
         {},
         [](const Seen& s) { return s.render() && !s.render()->getNodes().empty(); }},
        {22, LoadStep::KeyboardSize, "keyboard given the screen size", {}, {}},
        {23,
         LoadStep::DebugRenderer,
         "debug controller given the renderer",
         {},
         [](const Seen& s) { return s.render() && DebugController::getInstance()->getRender() == s.render(); }},
        {24,
         LoadStep::OrbitCamera,
         "orbit camera active, the renderer on its camera",
         {},
         [](const Seen& s) {
             return CameraManager::getInstance().getActiveName() == "controler_camera_orbit" && s.render() &&
                    s.render()->getCamera() != nullptr;
         }},
        {25, LoadStep::MainLoop, "main loop", {}, {}},
    };
    return steps;
}

std::string fileEntry(const Step& step, const std::string& path) { return step.name + std::string(": ") + path; }
std::string doneEntry(const Step& step) { return std::to_string(step.number) + " " + step.name; }

const Step& stepOf(LoadStep step)
{
    for (const Step& s : sequence())
        if (s.step == step)
            return s;
    ADD_FAILURE() << "a step the table does not list: " << int(step);
    return sequence().front();
}

// Records what the game reports and, at each step, checks every step's mark
// against the position of that step.
class Recorder : public LoadObserver {
public:
    explicit Recorder(const Seen& seen) : seen_(seen) { }

    void fileGiven(LoadStep step, std::string_view path) override
    {
        entries.push_back(fileEntry(stepOf(step), std::string(path)));
    }
    void stepDone(LoadStep done) override
    {
        const Step& now = stepOf(done);
        entries.push_back(doneEntry(now));
        bool reached = true; // the steps up to `now` in the table's order
        for (const Step& s : sequence()) {
            if (s.mark) {
                EXPECT_EQ(s.mark(seen_), reached) << "at step " << doneEntry(now) << ", the mark of step "
                                                  << doneEntry(s) << (reached ? " is missing" : " is there too early");
            }
            if (&s == &now)
                reached = false;
        }
        if (done == LoadStep::RendererInit) {
            // Between rows 9 and 10 of the effect table.
            EXPECT_NE(seen_.render()->getGodRaysEffect(), nullptr);
            EXPECT_NE(seen_.render()->getFogEffect(), nullptr);
            EXPECT_EQ(seen_.render()->getEffect("xfaa"), nullptr);
            EXPECT_EQ(seen_.render()->getEffect("plot"), nullptr);
        }
    }

    std::vector<std::string> entries;

private:
    const Seen& seen_;
};

class LoadOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(fs::path(NIMBRELS_GAME_DIR) / "data" / "map.xml")) << "the game folder is assembled";
        previous_ = fs::current_path();
        fs::current_path(NIMBRELS_GAME_DIR);
        std::string error;
        ASSERT_TRUE(ConfigValues::getInstance().load((fs::path("data") / "config.xml").string(), &error)) << error;
        platform::resetCursor();
    }
    void TearDown() override
    {
        ConfigValues::getInstance().clear();
        platform::resetCursor();
        fs::current_path(previous_);
    }

    fs::path previous_;
};

TEST_F(LoadOrder, TheSequenceRunsItsTwentyFiveStepsInOrderOnTheDemoData)
{
    ASSERT_EQ(sequence().size(), size_t(kLoadStepCount));
    std::vector<std::string> expected;
    for (const Step& s : sequence()) {
        if (!s.built)
            continue;
        for (const std::string& path : s.files)
            expected.push_back(fileEntry(s, path));
        expected.push_back(doneEntry(s));
    }

    {
        HeadlessGame game;
        LoadReaders readers; // as the game's run holds them: they go before the game
        Seen seen{game, readers};
        Recorder recorder(seen);
        game.setLoadObserver(&recorder);
        game.load(readers);
        platform::ScriptedEventSource events;
        events.push(platform::EventType::Quit);
        game.runLoop(events);
        game.setLoadObserver(nullptr);

        EXPECT_EQ(recorder.entries, expected);
        // The readers outlive the sequence: the game's run keeps them until after the loop.
        EXPECT_TRUE(readers.shaders && readers.fonts && readers.textures && readers.texts && readers.sounds &&
                    readers.splines && readers.map && readers.particleTypes && readers.particleEmitters &&
                    readers.tutorials);
        const bool fxaa = ConfigValues::getInstance().getBool("render", "fxaa");
        EXPECT_EQ(game.getRender()->getEffect("xfaa") != nullptr, fxaa);
    }
}

} // namespace
