/*
 * Builds the game from its data files, runs the loop over it and takes it apart again. load
 * creates the renderer, builds the world on top of it and later hands that world over as the
 * current one; runLoop then lets MainLoop drive this object. Window events set the active and
 * minimised flags, and update passes the active one on to runStep. An optional replay is called
 * around each step and asked about frames and pictures, while an optional observer follows the
 * load.
 */
#include "app/Game.h"

#include "scene/world/CurrentWorld.h"
#include "app/GameMenuScript.h"
#include "app/GameStep.h"
#include "app/GameWorldParts.h"
#include "app/LoadReaders.h"
#include "app/Replay.h"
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
#include "platform/gpu/Device.h"
#include "render/device/ContextRender.h"
#include "render/effects/XMLImporterFonts.h"
#include "resources/XMLImporterShaders.h"
#include "resources/XMLImporterTextures.h"
#include "particles/XMLImporterParticlesEmitter.h"
#include "particles/XMLImporterParticlesType.h"
#include "scene/import/XMLImporterMap.h"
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
// A plain pointer that owns nothing. Neither the constructor nor the destructor of Game touches
// it, so whoever creates or deletes the game has to call setGame, and getGame gives null before
// that.
Game* gGame = nullptr;
constexpr const char* kShadersFile = ".\\data\\shaders\\shaders.xml";
constexpr const char* kScriptsFolder = ".\\data\\scripts\\";
constexpr const char* kSoundsFile = ".\\data\\sounds\\sounds.xml";
constexpr const char* kMaterialsLodFile = ".\\data\\materials_lod.xml";
constexpr const char* kMaterialsFile = ".\\data\\materials.xml";
} // namespace

Game* getGame() { return gGame; }

void setGame(Game* game) { gGame = game; }

Game::Game() : menuScript_(std::make_unique<GameMenuScript>()), stepParts_(makeGameStepParts()) { }

Game::~Game()
{
    // This body runs before the members are destroyed and before App's destructor, so the window,
    // the context and the renderer are all still there while the managers let go of their
    // contents.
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
    // The world was built with a pointer to this renderer, so the renderer goes only after
    // setCurrentMultiScene(nullptr) has given the world up.
    renderer_.reset();
}

Render* Game::getRender() const { return renderer_.get(); }

MenuScriptDoor* Game::getMenuScriptDoor() const { return menuScript_.get(); }

bool Game::handleEvent(const platform::Event& event)
{
    using platform::EventType;
    // While a script plays, the window's own input and focus do not count:
    // a replay runs the same on a desktop as headless.
    if (replay_ && replay_->isPlaying()) {
        // Only these five kinds are swallowed; quit, minimise and restore still reach the switch
        // below. Since focus changes are dropped too, active_ keeps the value it had when the
        // script began to play.
        switch (event.type) {
        case EventType::Input:
        case EventType::Text:
        case EventType::MouseWheel:
        case EventType::FocusLost:
        case EventType::FocusGained: return false;
        default: break;
        }
    }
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

void Game::stepDone(LoadStep step)
{
    if (loadObserver_)
        loadObserver_->stepDone(step);
}

// The observer hears of the path before the read starts, so a file that then fails is still
// recorded. load does not look at the result, so one unread file does not stop the steps after it.
bool Game::readFile(LoadStep step, CXMLParser& reader, const char* path)
{
    if (loadObserver_)
        loadObserver_->fileGiven(step, path);
    return readDataFile(reader, path);
}

void Game::load(LoadReaders& readers)
{
    LoadManager& cache = LoadManager::getInstance();
    // Without a window both sizes are 0 and the cursor and screen size calls below are skipped,
    // yet each stepDone call is still made, so an observer sees the same order of steps either
    // way.
    const uint32_t width = window_ ? window_->getWidth() : 0;
    const uint32_t height = window_ ? window_->getHeight() : 0;

    // Shader loads are not counted against any owner.
    readers.shaders = std::make_unique<XMLImporterShaders>(cache, nullptr);
    readFile(LoadStep::Shaders, *readers.shaders, kShadersFile);
    stepDone(LoadStep::Shaders);

    // The renderer has to exist before everything that is given its pointer: the world, the font
    // and texture readers and the upload event.
    renderer_ = std::make_unique<RenderNimbrel>(width, height);
    stepDone(LoadStep::Renderer);
    auto world = std::make_unique<MultiSceneNimbrel>(renderer_.get());
    world->setParts(makeGameWorldParts());
    stepDone(LoadStep::World);
    readers.fonts = std::make_unique<XMLImporterFonts>(cache, &loaderCounter_, renderer_.get());
    readFile(LoadStep::Fonts, *readers.fonts, XMLImporterFonts::kListPath);
    stepDone(LoadStep::Fonts);
    // The menu pages are read once the renderer has installed every font.
    renderer_->addEvent(FontsUploadCompleteEvent::kEventName,
                        std::make_unique<FontsUploadCompleteEvent>(renderer_.get(), width, height, context_.get()));
    stepDone(LoadStep::Menus);
    // The pictures of the screen effects, the loading screen, the menus and
    // the tutorials, handed to the renderer's uploads.
    readers.textures = std::make_unique<XMLImporterTextures>(cache, &loaderCounter_, renderer_.get());
    readFile(LoadStep::ExtraTextures, *readers.textures, XMLImporterTextures::kListPath);
    stepDone(LoadStep::ExtraTextures);

    if (loadObserver_)
        loadObserver_->fileGiven(LoadStep::Scripts, kScriptsFolder);
    ScriptingManager::getInstance().init(kScriptsFolder);
    stepDone(LoadStep::Scripts);
    if (window_)
        platform::setCursorPos(static_cast<int>(width / 2), static_cast<int>(height / 2));
    stepDone(LoadStep::Cursor);

    readers.texts = std::make_unique<XMLImporterPlots>();
    readFile(LoadStep::Texts, *readers.texts, XMLImporterPlots::kTextsFile);
    stepDone(LoadStep::Texts);
    readers.sounds = std::make_unique<XMLImporterSounds>(world.get());
    readFile(LoadStep::Sounds, *readers.sounds, kSoundsFile);
    stepDone(LoadStep::Sounds);
    readers.splines = std::make_unique<XMLImporterSplines>();
    readFile(LoadStep::Splines, *readers.splines, XMLImporterSplines::kSplineFile);
    stepDone(LoadStep::Splines);
    // The first definition of a name wins: the detail levels' file first.
    for (const char* materials : {kMaterialsLodFile, kMaterialsFile}) {
        // These files go to the cache by path and not through a reader, so the observer is told
        // here by hand. A file that fails is reported to the user and the loop goes on with the
        // next one.
        if (loadObserver_)
            loadObserver_->fileGiven(LoadStep::Materials, materials);
        if (!cache.loadMaterials(world.get(), materials))
            platform::tellUser(std::string("Data file ") + materials + " was not read");
    }
    stepDone(LoadStep::Materials);

    readers.map = std::make_unique<XMLImporterMap>(&cache);
    readers.map->setWorld(world.get());
    readers.map->setWindowSize(static_cast<int>(width), static_cast<int>(height));
    readFile(LoadStep::Map, *readers.map, XMLImporterMap::kMapFile);
    // The map reader holds the world only around its read; the pointer is taken back before
    // ownership of the world moves on below.
    readers.map->setWorld(nullptr);
    stepDone(LoadStep::Map);
    DebugController::getInstance()->setPlayerController(&world->getPlayerControllerObject());
    stepDone(LoadStep::DebugPlayer);

    // The raw pointer is taken before the move, because world is null afterwards. init runs once
    // the world is the current one, so code it calls can find it through getCurrentMultiScene.
    MultiSceneNimbrel* current = world.get();
    setCurrentMultiScene(std::move(world));
    current->init();
    stepDone(LoadStep::CurrentWorld);
    ScreenEffectsSetup effects;
    // A timed colour fade that ends by itself lets the pause menu open again.
    effects.onFadeEnd = [] { LogicManager::getInstance().setPlotActive(false); };
    effects.sun = current->findObject(screeneffects::kSunObject);
    if (!effects.sun)
        debugLog("Game: the world has no \"%s\"; no lens flare and no god rays\n", screeneffects::kSunObject);
    effects.aspectClass = window_ ? window_->getAspectRatioClass() : 0;
    effects.fxaa = ConfigValues::getInstance().getBool("render", "fxaa");
    // The render targets, once the fog effect is there to be given the depth.
    effects.beforeAntiAliasing = [this] {
        renderer_->init(getContext());
        stepDone(LoadStep::RendererInit);
    };
    // beforeAntiAliasing is called from inside this function, so RendererInit is reported before
    // ScreenEffects although its enum value is the higher one, 17 against 16.
    createScreenEffects(*renderer_, effects);
    stepDone(LoadStep::ScreenEffects);

    // The particle meshes count against the world: it finishes loading with them.
    readers.particleTypes = std::make_unique<XMLImporterParticlesType>(cache, *ParticleManager::getInstance());
    readers.particleTypes->setLoaderCounter(current);
    for (const char* types : XMLImporterParticlesType::kTypeFiles)
        readFile(LoadStep::ParticleTypes, *readers.particleTypes, types);
    stepDone(LoadStep::ParticleTypes);
    readers.particleEmitters = std::make_unique<XMLImporterParticlesEmitter>(*ParticleManager::getInstance());
    // The reader's own readFile is called here, not the game's helper of the same name, so the
    // observer call and the report of a failure are spelled out.
    for (const char* emitters : XMLImporterParticlesEmitter::kEmitterFiles) {
        if (loadObserver_)
            loadObserver_->fileGiven(LoadStep::EmitterTemplates, emitters);
        if (!readers.particleEmitters->readFile(emitters))
            reportUnreadFile(*readers.particleEmitters, emitters);
    }
    stepDone(LoadStep::EmitterTemplates);
    // After the extra textures: the sprite sheets are only looked up.
    readers.tutorials = std::make_unique<XMLImporterTutorials>();
    readFile(LoadStep::Tutorials, *readers.tutorials, XMLImporterTutorials::kTutorialFile);
    stepDone(LoadStep::Tutorials);

    current->createRenderNodes();
    stepDone(LoadStep::RenderNodes);
    if (window_) {
        InputManager::getInstance().setScreenSize(static_cast<int>(width), static_cast<int>(height));
        PlotManager::getInstance().setScreen(width, height);
    }
    stepDone(LoadStep::KeyboardSize);
    DebugController::getInstance()->setRender(renderer_.get());
    stepDone(LoadStep::DebugRenderer);
    CameraManager& cameras = CameraManager::getInstance();
    cameras.setRender(renderer_.get());
    // The controller is made active before the camera is asked for, so the renderer is given the
    // camera that belongs to this choice.
    cameras.setActiveController(MultiSceneNimbrel::kOrbitCamera);
    renderer_->setCamera(cameras.getCamera());
    stepDone(LoadStep::OrbitCamera);
}

void Game::run()
{
    // The readers live until the loop has ended and the window is gone.
    LoadReaders readers;
    load(readers);
    if (window_)
        window_->show();
    platform::SystemEventSource events;
    runLoop(events);
    if (window_)
        window_->unregister();
}

void Game::runLoop(platform::EventSource& events)
{
    // The hook is installed only if a replay is set by now, and on each pass it follows replay_
    // without testing it, so the replay must stay set until loop.run returns.
    MainLoop loop(events, *this);
    if (replay_)
        loop.setPassHook([this] { replay_->onPass(); });
    stepDone(LoadStep::MainLoop);
    // The elapsed time is an unsigned difference, so it stays right when the millisecond counter
    // wraps: a start of 4294967290 and an end of 10 give 16 ms.
    const uint32_t start = platform::timeGetTime();
    loop.run();
    debugLog(
        "main loop: %llu steps, %llu frames drawn, %llu presented in %u ms",
        static_cast<unsigned long long>(loop.getStepCount()), static_cast<unsigned long long>(loop.getFrameCount()),
        static_cast<unsigned long long>(context_ ? context_->getPresentCount() : 0), platform::timeGetTime() - start);
}

void Game::update(float dt)
{
    // The replay goes first so that the input it feeds is in place for the step's input update.
    // afterStep is called even when runStep stops early because the window is inactive.
    if (replay_)
        replay_->beforeStep(active_);
    runStep(*stepParts_, *this, active_, dt);
    if (replay_)
        replay_->afterStep();
}

bool Game::wantsFrame() const
{
    if (!replay_)
        return true;
    // The loading screen's phases, its fade-out after the main menu has
    // opened included, count drawn frames: they are all drawn.
    const bool startingUp = renderer_ && renderer_->getStateName() != "render";
    return replay_->wantsFrame(startingUp);
}

void Game::setStepParts(std::unique_ptr<StepParts> parts)
{
    // The old parts are destroyed by this assignment while runStep works on a reference to them,
    // so this must not be called from within a step.
    stepParts_ = parts ? std::move(parts) : makeGameStepParts();
}

void Game::render()
{
    if (MultiScene* world = getCurrentMultiScene())
        world->render();
    if (replay_ && replay_->wantsShot()) {
        // The frame just presented, read back for the replay's pictures.
        std::vector<uint32_t> argb;
        uint32_t width = 0, height = 0;
        gpu::Device* device = context_ ? context_->getDevice() : nullptr;
        // Each wanted picture gets one saveShot call, an empty one of 0 x 0 when there is no
        // device or the read fails. That holds without a current world too.
        if (device && device->readSurface(device->backBuffer(), argb, width, height))
            replay_->saveShot(argb, width, height);
        else
            replay_->saveShot({}, 0, 0);
    }
}
