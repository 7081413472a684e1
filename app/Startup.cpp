#include "app/Startup.h"

#include "app/DisplaySize.h"
#include "app/Game.h"
#include "app/Replay.h"
#include "app/Window.h"
#include "engine/config/ConfigValues.h"
#include "engine/loading/ThreadsManager.h"
#include "gameplay/ai/Controller.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/core/MessageSink.h"
#include "platform/window/Cursor.h"
#include "render/menu/MenuManager.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {
constexpr const char* kConfigPath = ".\\data\\config.xml";
constexpr int kExitRefused = 1;

// The data is read relative to the working directory, which must be the game
// folder; said when the configuration is missing and the game was started
// from elsewhere.
std::string gameFolderHint()
{
    const std::string here = platform::workingFolder();
    const std::string home = platform::executableFolder();
    if (home.empty() || here == home)
        return {};
    return "; the game reads its data from the working directory " + here + ", which must be its game folder " + home;
}
// Puts a replay's clock in place for the scope of the run (it moves only by
// loop passes; presents do not wait on a clock that is not the system's),
// and keeps the cursor the script's alone.
class ReplayInstall {
public:
    explicit ReplayInstall(Replay* replay) : on_(replay != nullptr)
    {
        if (!on_)
            return;
        platform::setClock(&replay->clock());
        platform::setCursorVirtual(true);
    }
    ~ReplayInstall()
    {
        if (!on_)
            return;
        platform::setClock(nullptr);
        platform::setCursorVirtual(false);
    }
    ReplayInstall(const ReplayInstall&) = delete;
    ReplayInstall& operator=(const ReplayInstall&) = delete;

private:
    bool on_;
};
} // namespace

int runGame(const StartupHooks& hooks)
{
    ConfigValues& config = ConfigValues::getInstance();
    std::string error;
    if (!config.loadAndCheck(kConfigPath, error)) {
        if (config.fileMissing())
            error += gameFolderHint();
        // Always one line on stderr, naming file, section, key and type; a
        // desktop shows it in a box too (headless, the box is that line).
        if (!platform::isHeadless())
            std::fprintf(stderr, "%s\n", error.c_str());
        platform::showMessage(error, "error");
        return kExitRefused;
    }
    const std::string notKept = config.notKeptMessage();
    if (!notKept.empty())
        platform::tellUser(notKept);

    std::string replayError;
    std::unique_ptr<Replay> replay = Replay::fromEnvironment(replayError);
    if (!replayError.empty()) {
        if (!platform::isHeadless())
            std::fprintf(stderr, "%s\n", replayError.c_str());
        platform::showMessage(replayError, "error");
        return kExitRefused;
    }
    const ReplayInstall installed(replay.get());
    if (replay && hooks.onReplay)
        hooks.onReplay(*replay);

    const int width = config.getInt("system", "width");
    const int height = config.getInt("system", "height");

    const int monitors = hooks.countMonitors ? hooks.countMonitors() : countMonitors();
    if (monitors != 1) {
        platform::showMessage("Dual monitor is not supported", "error");
        return kExitRefused;
    }

    const DisplaySize size =
        chooseDisplaySize(static_cast<uint32_t>(width < 0 ? 0 : width), static_cast<uint32_t>(height < 0 ? 0 : height));
    debugLog("display %ux%u", size.width, size.height);

    ThreadsManager::getInstance().createThreads();
    ThreadsManager::getInstance().startThreads();

    auto game = std::make_unique<Game>();
    setGame(game.get());
    MenuManager::getInstance().setGame(game.get());
    MenuManager::getInstance().setScriptDoor(game->getMenuScriptDoor());

    auto window = std::make_unique<Window>(size.width, size.height);
    int status = 0;
    std::string reason;
    if (replay) {
        replay->setGame(game.get());
        game->setReplay(replay.get());
    }
    if (!window->create(&reason) || !game->init(std::move(window), &reason)) {
        platform::showMessage("Could not create the graphics device: " + reason, "error");
        status = kExitRefused;
    } else {
        if (replay && game->getWindow())
            replay->setScreenSize(static_cast<int>(game->getWindow()->getWidth()),
                                  static_cast<int>(game->getWindow()->getHeight()));
        game->run();
        // The girl's tuned values go into the store once, just before it is
        // written.
        if (MultiScene* world = getCurrentMultiScene())
            if (auto* girl = dynamic_cast<Controller*>(world->getPlayerController()))
                girl->saveConfig();
        // A read-only configuration is the user's choice; any other save
        // that fails is a failure of the run.
        if (!config.save() && config.lastSave() == platform::WriteStatus::Failed)
            status = kExitRefused;
    }

    MenuManager::getInstance().setGame(nullptr);
    MenuManager::getInstance().setScriptDoor(nullptr);
    game.reset();
    setGame(nullptr);
    return status;
}
