/*
 * Plays a script's commands into the game's input step by step, and records the result in log
 * lines and pictures. beforeStep does the main work: it waits for the main menu, counts the step,
 * plays the commands that are due, places the cursor and logs positions. counting_ says that a run
 * is under way, finished_ that the script has no more to do; endRun clears the first to play again
 * or sets the second to stop. setScreenSize has to come before the first counted step, or the
 * cursor is held around 0, 0.
 */
#include "app/Replay.h"

#include "platform/core/FileSystem.h"
#include "platform/gpu/ImageWriter.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Cursor.h"
#include "render/menu/MenuActions.h"
#include "render/menu/MenuManager.h"
#include "render/menu/MenuMode.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiScene.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/camera/Camera.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/player/PlayerController.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <vector>

namespace {
constexpr int kBotIdSlack = 16; // ids of deleted bots leave gaps
} // namespace

// The draw interval and the pictures are looked at only when a script is set, and a bad value in
// either gives null as well.
std::unique_ptr<Replay> Replay::fromEnvironment(std::string& error)
{
    error.clear();
    const char* path = std::getenv(kScriptVariable);
    if (!path || !*path)
        return nullptr;
    std::vector<char> bytes;
    std::string why;
    if (!platform::readWholeFile(path, bytes, &why)) {
        error = std::string(kScriptVariable) + ": the input script cannot be read: " + why;
        return nullptr;
    }
    ReplayScript script;
    if (!parseReplayScript(std::string_view(bytes.data(), bytes.size()), script, why)) {
        error = std::string(kScriptVariable) + ": " + path + ", " + why;
        return nullptr;
    }
    auto replay = std::make_unique<Replay>(std::move(script), path);
    if (const char* every = std::getenv(kDrawEveryVariable); every && *every) {
        uint32_t steps = 0;
        const char* end = every + std::strlen(every);
        auto [ptr, ec] = std::from_chars(every, end, steps);
        // The whole text has to be the number: "30x" stops the parse before the end, "-5" does not
        // parse as unsigned, and "0" is refused by its value.
        if (ec != std::errc() || ptr != end || steps == 0) {
            error = std::string(kDrawEveryVariable) + ": \"" + every + "\" is not a whole number of steps above 0";
            return nullptr;
        }
        replay->setDrawEvery(steps);
    }
    if (const char* shots = std::getenv(kShotsVariable); shots && *shots) {
        // The folder is everything before the last ':', so it may hold one.
        const std::string_view text(shots);
        const size_t colon = text.rfind(':');
        uint32_t steps = 0;
        // "a:b:60" gives the folder "a:b" and 60 steps; ":60" has no folder and "a:" has no
        // number, so both are refused.
        bool good = colon != std::string_view::npos && colon > 0;
        if (good) {
            const char* first = shots + colon + 1;
            const char* end = shots + text.size();
            auto [ptr, ec] = std::from_chars(first, end, steps);
            good = ec == std::errc() && ptr == end && first != end && steps > 0;
        }
        if (!good) {
            error = std::string(kShotsVariable) + ": \"" + shots + "\" is not <folder>:<steps above 0>";
            return nullptr;
        }
        replay->setShots(std::string(text.substr(0, colon)), steps);
    }
    return replay;
}

Replay::Replay(ReplayScript script, std::string name) : script_(std::move(script)), name_(std::move(name)) { }

void Replay::setShots(std::string folder, uint32_t steps)
{
    shotFolder_ = std::move(folder);
    shotEvery_ = steps;
    // Step 0 must differ from the last saved step, or its picture would be skipped.
    lastShot_ = UINT32_MAX;
    if (shotEvery_) {
        std::error_code failed;
        std::filesystem::create_directories(shotFolder_, failed);
        if (failed)
            debugLog("replay: the folder of the pictures %s cannot be made: %s", shotFolder_.c_str(),
                     failed.message().c_str());
    }
}

void Replay::saveShot(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height)
{
    // Marked before the checks, so a frame that cannot be saved is not asked for again in the same
    // step.
    lastShot_ = step_;
    if (argb.size() != size_t(width) * height || argb.empty())
        return;
    // The frame as the player sees it: opaque.
    const std::vector<uint8_t> tga = gpu::encodeTga(gpu::argbToRgba(argb, true), width, height);
    char name[32];
    std::snprintf(name, sizeof(name), "/step%06u.tga", step_);
    const std::string path = shotFolder_ + name;
    std::string why;
    if (!platform::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(tga.data()), tga.size()), &why))
        debugLog("replay: the picture of step %u is not saved: %s", step_, why.c_str());
}

void Replay::setScreenSize(int width, int height)
{
    centreX_ = width / 2;
    centreY_ = height / 2;
}

void Replay::beforeStep(bool active)
{
    // Cleared first, so that afterStep does not call its observer for a step that is not counted.
    stepCounted_ = false;
    if (finished_ || !active)
        return;
    if (!counting_) {
        if (MenuManager::getInstance().topMenu() != kMainMenuId)
            return;
        counting_ = true;
        step_ = 0;
        next_ = 0;
        debugLog("replay: the main menu is open; run %u of %s starts at step 0", runs_ + 1, name_.c_str());
    } else {
        ++step_;
    }
    stepCounted_ = true;
    if (onStepBegin_)
        onStepBegin_();
    // A step may have several commands: with steps 0, 5, 5 the last two both play at step 5.
    // play() can end the run, so both flags are tested again before each command, and nothing
    // after a "quit" is played.
    while (counting_ && !finished_ && next_ < script_.commands.size() && script_.commands[next_].step <= step_)
        play(script_.commands[next_++]);
    // counting_ is false here when a "quit" has sent the game back to the menu, so a looped script
    // is not taken as ended. An empty script ends here at step 0.
    if (!finished_ && counting_ && next_ == script_.commands.size()) {
        // A script without "quit": the player takes over from here.
        releaseKeys();
        finished_ = true;
        debugLog("replay: the script has ended at step %u; the input is the player's", step_);
        return;
    }
    if (counting_ && !finished_)
        holdCursor();
    if (step_ % kPositionEverySteps == 0)
        tracePositions();
}

void Replay::afterStep()
{
    if (stepCounted_ && onStepEnd_)
        onStepEnd_();
}

void Replay::play(const ReplayCommand& command)
{
    switch (command.kind) {
    case ReplayCommand::Kind::Key: setKey(command.key, command.down); break;
    case ReplayCommand::Kind::Look:
        lookX_ = command.dx;
        lookY_ = command.dy;
        break;
    case ReplayCommand::Kind::Quit: endRun(); break;
    }
}

// Passes on changes only: a second "down" for a held key sends no event, and codes past the table
// are dropped. releaseKeys relies on this when it runs over the whole table.
void Replay::setKey(uint32_t code, bool down)
{
    if (code >= std::size(held_) || held_[code] == down)
        return;
    held_[code] = down;
    platform::inputSystem().keyEvent(code, down);
}

void Replay::releaseKeys()
{
    for (uint32_t code = 0; code < std::size(held_); ++code)
        setKey(code, false);
    lookX_ = lookY_ = 0;
}

// Keys are let go first, so that the next run does not start with one held. runs_ is raised before
// the callback, which therefore gets 1 after the first run.
void Replay::endRun()
{
    releaseKeys();
    ++runs_;
    tracePositions();
    debugLog("replay: run %u ended at step %u", runs_, step_);
    if (onRunEnd_ && onRunEnd_(runs_)) {
        // Back to the main menu as the pause menu's "Main menu" goes there;
        // the script plays again from its opening.
        counting_ = false;
        ActionGoTo(true, kMainMenuId).execute();
        return;
    }
    finished_ = true;
    if (game_)
        game_->requestQuit();
}

// Sets an absolute place, so the offset does not add up: with a centre of 640, 360 and a look of
// 5, -3 the cursor goes to 645, 357 on each step.
void Replay::holdCursor() { platform::moveVirtualCursor(centreX_ + lookX_, centreY_ + lookY_); }

void Replay::tracePositions() const
{
    auto* world = dynamic_cast<MultiSceneNimbrel*>(getCurrentMultiScene());
    if (!world || !world->getPlayer())
        return;
    const Vector3 girl = world->getPlayer()->getPosition();
    const Camera* view = CameraManager::getInstance().getCamera();
    const Vector3 camera = view ? view->getPosition() : Vector3();
    debugLog("replay step %u: girl at %.2f %.2f %.2f (%s), camera at %.2f %.2f %.2f", step_, girl.x, girl.y, girl.z,
             world->getPlayerControllerObject().getStateName().c_str(), camera.x, camera.y, camera.z);
    // The bots too (the golem the girl follows); their ids start at 0.
    const AIManager* bots = AIManager::getInstance();
    const int count = static_cast<int>(bots->botCount());
    // Ids are tried until the bots are all found or the slack runs out: with 3 bots, ids 0 to 18
    // at most.
    for (int id = 0, found = 0; found < count && id < count + kBotIdSlack; ++id) {
        const Controller* bot = bots->getBot(id);
        if (!bot)
            continue;
        ++found;
        if (!bot->worldObject)
            continue;
        const Vector3 at = bot->worldObject->getPosition();
        debugLog("replay step %u: bot %s at %.2f %.2f %.2f", step_, bot->worldObject->getName().c_str(), at.x, at.y,
                 at.z);
    }
}
