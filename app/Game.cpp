#include "app/Game.h"

#include "scene/world/CurrentWorld.h"
#include "app/GameMenuScript.h"
#include "app/GameStep.h"
#include "app/GameWorldParts.h"
#include "app/Window.h"
#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "resources/LoadManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "resources/XMLImporterSounds.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/DebugController.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/triggers/TriggerManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"
#include "logic/story/XMLImporterPlots.h"
#include "logic/story/XMLImporterTutorials.h"
#include "particles/ParticleManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/Cursor.h"
#include "render/device/ContextRender.h"
#include "render/effects/XMLImporterFonts.h"
#include "resources/XMLImporterShaders.h"
#include "resources/XMLImporterTextures.h"
#include "render/effects/ScreenEffects.h"
#include "render/frame/Render.h"
#include "render/frame/RenderNimbrel.h"
#include "render/menu/FontsUploadCompleteEvent.h"
#include "render/menu/MenuManager.h"
#include "scene/animation/AnimationManager.h"
#include "scene/world/CinematicManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/animation/XMLImporterSplines.h"
#include "scene/world/MultiSceneNimbrel.h"

namespace {
Game* gGame = nullptr;
constexpr const char* kShadersFile = ".\\data\\shaders\\shaders.xml";
constexpr const char* kScriptsFolder = ".\\data\\scripts\\";
constexpr const char* kSoundsFile = ".\\data\\sounds\\sounds.xml";
} // namespace

Game* getGame() { return gGame; }

void setGame(Game* game) { gGame = game; }

Game::Game() : menuScript_(std::make_unique<GameMenuScript>()), stepParts_(makeGameStepParts()) { }

Game::~Game()
{
    ParticleManager::getInstance()->clear();
    MenuManager::getInstance().clear();
    ScriptingManager::getInstance().release();
    LogicManager::getInstance().shutdown();
    TriggerManager::getInstance().clear();
    CameraManager::getInstance().clear();
    AIManager::getInstance()->clear();
    AnimationManager::getInstance().clear();
    SoundManager::getInstance().releaseAll();
    SplineManager::getInstance().clear();
    // The debug controller keeps links to the girl's controller (the
    // world's) and to the renderer: they go before their targets do.
    DebugController::getInstance()->setPlayerController(nullptr);
    setCurrentMultiScene(nullptr);
    PrototypeManager::getInstance()->clear();
    ProjectileManager::getInstance().clear();
    PhysicsManager::getInstance().clear();
    DebugController::getInstance()->setRender(nullptr);
    renderer_.reset();
}

Render* Game::getRender() const { return renderer_.get(); }

MenuScriptDoor* Game::getMenuScriptDoor() const { return menuScript_.get(); }

bool Game::handleEvent(const platform::Event& event)
{
    using platform::EventType;
    switch (event.type) {
    case EventType::Quit: return true;
    case EventType::Minimized: minimised_ = true; break;
    case EventType::Restored: minimised_ = false; break;
    case EventType::FocusGained: active_ = true; break;
    case EventType::FocusLost:
        active_ = false;
        InputManager::getInstance().handleEvent(event); // no key stays held
        break;
    case EventType::Text: onChar(event.character); break;
    case EventType::MouseWheel: InputManager::getInstance().setMouseWheel(event.wheel); break;
    case EventType::Input: InputManager::getInstance().handleEvent(event); break;
    default: break;
    }
    return false;
}

void Game::load()
{
    // Shader loads are not counted against any owner.
    XMLImporterShaders shaders(LoadManager::getInstance(), nullptr);
    shaders.parseFile(kShadersFile);

    renderer_ = std::make_unique<RenderNimbrel>(window_ ? window_->getWidth() : 0, window_ ? window_->getHeight() : 0);
    renderer_->init(getContext());
    auto world = std::make_unique<MultiSceneNimbrel>(renderer_.get());
    world->setParts(makeGameWorldParts());
    XMLImporterFonts fonts(LoadManager::getInstance(), &loaderCounter_, renderer_.get());
    fonts.parseFile(XMLImporterFonts::kListPath);
    // The menu pages are read once the renderer has installed every font.
    renderer_->addEvent(FontsUploadCompleteEvent::kEventName,
                        std::make_unique<FontsUploadCompleteEvent>(renderer_.get(), window_ ? window_->getWidth() : 0,
                                                                   window_ ? window_->getHeight() : 0, context_.get()));

    // The pictures of the screen effects, the loading screen, the menus and
    // the tutorials, handed to the renderer's uploads.
    XMLImporterTextures extraTextures(LoadManager::getInstance(), &loaderCounter_, renderer_.get());
    extraTextures.parseFile(XMLImporterTextures::kListPath);

    ScriptingManager::getInstance().init(kScriptsFolder);
    if (window_)
        platform::setCursorPos(static_cast<int>(window_->getWidth() / 2), static_cast<int>(window_->getHeight() / 2));

    XMLImporterPlots texts;
    texts.parseFile(XMLImporterPlots::kTextsFile);

    XMLImporterSounds sounds(world.get());
    sounds.parseFile(kSoundsFile);

    XMLImporterSplines splines;
    splines.parseFile(XMLImporterSplines::kSplineFile);

    MultiSceneNimbrel* current = world.get();
    setCurrentMultiScene(std::move(world));
    current->init();
    ScreenEffectsSetup effects;
    // A timed colour fade that ends by itself lets the pause menu open again.
    effects.onFadeEnd = [] { LogicManager::getInstance().setPlotActive(false); };
    effects.sun = getCurrentMultiScene()->findObject(screeneffects::kSunObject);
    if (!effects.sun)
        debugLog("Game: the world has no \"%s\"; no lens flare and no god rays\n", screeneffects::kSunObject);
    effects.aspectClass = window_ ? window_->getAspectRatioClass() : 0;
    effects.fxaa = ConfigValues::getInstance().getBool("render", "fxaa");
    createScreenEffects(*renderer_, effects);
    // After the extra textures: the sprite sheets are only looked up.
    XMLImporterTutorials tutorials;
    tutorials.parseFile(XMLImporterTutorials::kTutorialFile);
    if (window_) {
        InputManager::getInstance().setScreenSize(static_cast<int>(window_->getWidth()),
                                                  static_cast<int>(window_->getHeight()));
        PlotManager::getInstance().setScreen(window_->getWidth(), window_->getHeight());
    }
    DebugController::getInstance()->setRender(renderer_.get());
    CameraManager::getInstance().setRender(renderer_.get());
}

void Game::run()
{
    load();
    if (window_)
        window_->show();
    platform::SystemEventSource events;
    runLoop(events);
    if (window_)
        window_->unregister();
}

void Game::runLoop(platform::EventSource& events)
{
    MainLoop loop(events, *this);
    const uint32_t start = platform::timeGetTime();
    loop.run();
    debugLog(
        "main loop: %llu steps, %llu frames drawn, %llu presented in %u ms",
        static_cast<unsigned long long>(loop.getStepCount()), static_cast<unsigned long long>(loop.getFrameCount()),
        static_cast<unsigned long long>(context_ ? context_->getPresentCount() : 0), platform::timeGetTime() - start);
}

void Game::update(float dt) { runStep(*stepParts_, *this, active_, dt); }

void Game::setStepParts(std::unique_ptr<StepParts> parts)
{
    stepParts_ = parts ? std::move(parts) : makeGameStepParts();
}

void Game::render()
{
    if (MultiScene* world = getCurrentMultiScene())
        world->render();
}
