// Takes pictures of everything the game draws on top of the world: the
// logos and the loading screen, the main menu and every page it reaches, the
// pause menu and its pages, the intro's white fade and subtitles, the glide
// tutorial, the API tour's white flash, title card and story line, and the
// pause menu in low and high render quality. The real game runs in this
// process on the demo data (GL offscreen, no sound), driven pass by pass on
// a fake clock like the golden views; keys go through the input layer's
// test feed.
//
//   shoot_screens <game folder copy> <output folder> [width height]
//
// SHOOT_ONLY=game leaves out the main menu's pages. The game folder must be
// a writable copy of build/game (its caches and configuration are written).
// Each picture is "<output>/<nn>_<name>.tga"; the lines on stdout say what
// state the game was in and whether the cursor showed.

#include "app/Game.h"
#include "app/LoadReaders.h"
#include "app/Services.h"
#include "app/Window.h"
#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "logic/story/TutorialManager.h"
#include "platform/core/Clock.h"
#include "platform/gpu/ImageWriter.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"
#include "platform/window/Video.h"
#include "render/device/ContextRender.h"
#include "render/frame/RenderNimbrel.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kStepMs = 16;
constexpr float kStep = 1.0f / 60.0f;
constexpr uint32_t kEnter = 0x0D, kEscape = 0x1B, kDown = 0x28, kUp = 0x26, kRight = 0x27;

class Shooter {
public:
    Shooter(fs::path out, uint32_t width, uint32_t height) : out_(std::move(out)), width_(width), height_(height)
    {
        platform::setClock(&clock_);
    }
    ~Shooter()
    {
        if (game_) {
            MenuManager::getInstance().setGame(nullptr);
            MenuManager::getInstance().setScriptDoor(nullptr);
            readers_.reset();
            game_.reset();
            setGame(nullptr);
        }
        platform::setClock(nullptr);
    }

    bool start()
    {
        ConfigValues& config = ConfigValues::getInstance();
        std::string error;
        if (!config.loadAndCheck(".\\data\\config.xml", error)) {
            std::fprintf(stderr, "config: %s\n", error.c_str());
            return false;
        }
        ThreadsManager::getInstance().createThreads();
        ThreadsManager::getInstance().startThreads();
        game_ = std::make_unique<Game>();
        setGame(game_.get());
        MenuManager::getInstance().setGame(game_.get());
        MenuManager::getInstance().setScriptDoor(game_->getMenuScriptDoor());
        auto window = std::make_unique<Window>(width_, height_);
        if (!window->create(&error) || !game_->init(std::move(window), &error)) {
            std::fprintf(stderr, "window: %s\n", error.c_str());
            return false;
        }
        readers_ = std::make_unique<LoadReaders>();
        game_->load(*readers_);
        return true;
    }

    void pass(bool draw = true)
    {
        clock_.advance(kStepMs);
        game_->update(kStep);
        if (draw)
            game_->render();
    }
    void passes(int n, int drawEvery = 4)
    {
        for (int i = 1; i <= n; ++i)
            pass(i % drawEvery == 0 || i == n);
    }
    void press(uint32_t key)
    {
        platform::inputSystem().keyEvent(key, true);
        pass();
        platform::inputSystem().keyEvent(key, false);
        pass();
    }

    MultiSceneNimbrel* world() const { return static_cast<MultiSceneNimbrel*>(getCurrentMultiScene()); }
    RenderNimbrel* renderer() const { return static_cast<RenderNimbrel*>(game_->getRender()); }
    std::string state() const { return renderer() ? std::string(renderer()->getStateName()) : std::string("none"); }

    void shoot(const std::string& name)
    {
        std::vector<uint32_t> argb;
        uint32_t w = 0, h = 0;
        gpu::Device* device = game_->getContext()->getDevice();
        if (!device->readSurface(device->backBuffer(), argb, w, h)) {
            std::printf("%s: no picture\n", name.c_str());
            return;
        }
        char file[256];
        std::snprintf(file, sizeof file, "%02d_%s.tga", ++count_, name.c_str());
        const std::vector<uint8_t> tga = gpu::encodeTga(gpu::argbToRgba(argb), w, h);
        std::ofstream(out_ / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
        std::printf("%s: state %s, menu open %d, menu mode %d, cursor count %d\n", file, state().c_str(),
                    int(MenuManager::getInstance().isMenuOpen()), int(game_->isMenuMode()), platform::cursorCount());
        std::fflush(stdout);
    }

    // The loading screen's states, with pictures along the way, up to the
    // world's first drawn frame behind the main menu.
    bool load()
    {
        std::string last;
        int inState = 0;
        for (int i = 0; i < 20000; ++i) {
            pass();
            const std::string now = state();
            if (now != last) {
                std::printf("pass %d: state %s\n", i, now.c_str());
                last = now;
                inState = 0;
            }
            ++inState;
            if (now == "loading" && (inState == 30 || inState == 60 * 2 + 30 || inState == 60 * 18 + 30))
                shoot("logo_" + std::to_string(inState));
            if (now == "uploadInit" && (inState == 20 || inState == 90))
                shoot("loading_" + std::to_string(inState));
            if (now == "postInit" && inState == 1)
                shoot("loading_dots");
            if (now == "postInit" && inState == 2)
                shoot("fadeOut");
            if (world() && world()->isFinishedLoading() && now == "render")
                return true;
        }
        return false;
    }

private:
    fs::path out_;
    uint32_t width_, height_;
    platform::FakeClock clock_{1000};
    std::unique_ptr<Game> game_;
    std::unique_ptr<LoadReaders> readers_;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: shoot_screens <game folder copy> <output folder> [width height]\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    const uint32_t width = argc > 4 ? uint32_t(std::atoi(argv[3])) : 1280;
    const uint32_t height = argc > 4 ? uint32_t(std::atoi(argv[4])) : 720;
    // SHOOT_ONLY=game leaves out the main menu's pages.
    const char* only = std::getenv("SHOOT_ONLY");
    const std::string part = only ? only : "";
    fs::create_directories(out);
    fs::current_path(folder);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("NIMBRELS_AUDIO", "null", 1);
    {
        Services services;
        {
            Shooter s(out, width, height);
            if (!s.start() || !s.load()) {
                std::fprintf(stderr, "the demo did not load\n");
                return 1;
            }
            s.passes(30);
            s.shoot("mainMenu");
            if (part != "game") {
                s.press(kDown);
                s.passes(2);
                s.shoot("mainMenu_options_selected");
                s.press(kEnter);
                s.passes(4);
                s.shoot("options");
                for (int i = 0; i < 4; ++i)
                    s.press(kDown);
                s.passes(2);
                s.shoot("options_music_selected");
                s.press(kDown);
                s.press(kDown);
                s.press(kRight);
                s.passes(2);
                s.shoot("options_resolution_next");
                s.press(kUp);
                s.press(kUp);
                s.press(kUp);
                s.press(kEnter); // anti-aliasing on/off
                s.passes(2);
                s.shoot("options_fxaa_toggled");
                s.press(kEnter);
                for (int i = 0; i < 4; ++i)
                    s.press(kDown);
                s.passes(2);
                s.shoot("options_back_selected");
                s.press(kEnter);
                s.passes(4);
                s.shoot("mainMenu_back");
                s.press(kEscape); // over the main menu's pages Escape does nothing
                s.passes(2);
                s.press(kDown);
                s.press(kEnter);
                s.passes(4);
                s.shoot("credits");
                s.press(kEnter);
                s.passes(2);
                s.press(kDown);
                s.passes(2);
                s.shoot("mainMenu_exit_selected");
                s.press(kUp);
                s.press(kUp);
                s.press(kUp);
            }
            // New game: the white fade and the intro's subtitles.
            s.press(kEnter);
            s.shoot("newGame_0");
            for (int t : {60, 120, 240, 300, 300}) {
                s.passes(t);
                s.shoot("intro_" + std::to_string(t));
            }
            s.passes(600);
            s.shoot("intro_end");
            // The pause menu and its pages.
            s.press(kEscape);
            s.passes(4);
            s.shoot("pause");
            s.press(kDown);
            s.press(kEnter);
            s.passes(4);
            s.shoot("pause_options");
            s.press(kEscape);
            s.passes(4);
            s.shoot("pause_back");
            s.press(kEscape);
            s.passes(4);
            s.shoot("play");
            // The glide tutorial.
            TutorialManager::getInstance().pushTutorial("glide");
            for (int t : {30, 60, 120}) {
                s.passes(t);
                s.shoot("tutorial_glide_" + std::to_string(t));
            }
            TutorialManager::getInstance().popTutorial();
            s.passes(120);
            // The API tour's screen calls.
            ScriptingManager::getInstance().doString("onEntertTourAPI('Nimbrels_D_asteroidesBalistas_tourAPI')");
            for (int t : {20, 60, 100, 160}) {
                s.passes(t);
                s.shoot("tour_" + std::to_string(t));
            }
            s.passes(300);
            s.shoot("tour_credits");
            s.press(kEnter); // the credits page's "Back"
            s.passes(60);
            // The pause menu in low, then high render quality.
            ScriptingManager::getInstance().doString("lm:setHighQualityRender(false, 0)");
            s.press(kEscape);
            s.passes(4);
            s.shoot("pause_lowQuality");
            s.press(kEscape);
            ScriptingManager::getInstance().doString("lm:setHighQualityRender(true, 750)");
            s.passes(4);
            s.press(kEscape);
            s.passes(4);
            s.shoot("pause_highQuality");
            // "Options" is still the pause page's selection: one down is
            // "Main menu", which resets the world; then a second new game.
            s.press(kDown);
            s.press(kEnter);
            s.passes(30);
            s.shoot("pause_mainMenu");
            s.press(kEnter);
            s.passes(240);
            s.shoot("secondNewGame");
        }
        platform::shutdownVideo();
    }
    return 0;
}
