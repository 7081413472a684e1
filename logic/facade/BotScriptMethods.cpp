/*
 * Publishes free functions as script methods of LogicManager, through which scripts find, switch,
 * show and delete bots and direct where they look. The LogicManager argument goes unused: the
 * calls act on the one AIManager instance and share its state. Numeric ids and groups pass through
 * toIndex first, and a number it rejects makes the call do nothing or return null. The two look
 * functions go through actorInstance, which also accepts the girl.
 */
#include "logic/facade/BotScriptMethods.h"

#include "gameplay/ai/AIManager.h"
#include "gameplay/ai/BotWorld.h"
#include "gameplay/ai/Controller.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptBinder.h"
#include "gameplay/objects/WorldObject.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// A script number as a bot id or group, truncated toward zero; false for a
// number no int holds (NaN, infinities, out of range), which names no bot.
bool toIndex(double number, int& out)
{
    // Truncation comes before the range test, so 2147483647.5 still passes as 2147483647, while
    // 2147483648 fails. Likewise 2.9 gives 2 and -0.9 gives 0.
    double t = std::trunc(number);
    // NaN fails every ordered comparison, so testing for the accepted range and negating the
    // result rejects it too. Casting a double that no int can hold would be undefined behaviour.
    if (!(t >= static_cast<double>(std::numeric_limits<int>::min()) &&
          t <= static_cast<double>(std::numeric_limits<int>::max())))
        return false;
    out = static_cast<int>(t);
    return true;
}

AIManager& bots() { return *AIManager::getInstance(); }

Controller* getBot(LogicManager&, double id)
{
    // Left unset when toIndex fails, and then not read.
    int i;
    return toIndex(id, i) ? bots().getBot(i) : nullptr;
}

Controller* getBotByName(LogicManager&, const std::string& name) { return bots().getBotByName(name); }

void setActiveBot(LogicManager&, double id, bool on)
{
    if (int i; toIndex(id, i))
        bots().setActiveBot(i, on);
}

void setActiveBotsGroup(LogicManager&, double group, bool on)
{
    if (int g; toIndex(group, g))
        bots().setActiveBotsGroup(g, on);
}

void setActiveAllBots(LogicManager&, bool on) { bots().setActiveAllBots(on); }

void setVisibleBot(LogicManager&, double id, bool visible)
{
    if (int i; toIndex(id, i))
        bots().setVisibleBot(i, visible);
}

void setVisibleBotsGroup(LogicManager&, double group, bool visible)
{
    if (int g; toIndex(group, g))
        bots().setVisibleBotsGroup(g, visible);
}

void setVisibleAllBots(LogicManager&, bool visible) { bots().setVisibleAllBots(visible); }

void deleteBot(LogicManager&, double id)
{
    if (int i; toIndex(id, i))
        bots().deleteBot(i);
}

void deleteBotsGroup(LogicManager&, double group)
{
    if (int g; toIndex(group, g))
        bots().deleteBotsGroup(g);
}

void deleteAllBots(LogicManager&) { bots().deleteAllBots(); }

// The animated instance of the actor an id names: exactly -1 is the girl,
// any other id (truncated) a bot; null when there is none.
InstanceSkeletalAnimation* actorInstance(double id)
{
    constexpr double kPlayerId = -1.0;
    WorldObject* actor = nullptr;
    // The raw number is compared before truncation: -1.0 selects the girl, but -1.5 truncates to
    // -1 and is looked up as a bot id.
    if (id == kPlayerId) {
        BotWorld* world = bots().getWorld();
        actor = world ? world->getPlayerObject() : nullptr;
    } else if (int i; toIndex(id, i)) {
        Controller* bot = bots().getBot(i);
        actor = bot ? bot->worldObject : nullptr;
    }
    return actor ? actor->getAnimationInstance() : nullptr;
}

void lookAt(LogicManager&, double id, float x, float y, float z)
{
    if (InstanceSkeletalAnimation* instance = actorInstance(id))
        instance->lookAt(Vector3(x, y, z));
}

void stopLookAt(LogicManager&, double id)
{
    if (InstanceSkeletalAnimation* instance = actorInstance(id))
        instance->stopLookAt();
}

} // namespace

// Binds each function under the name scripts use. Those strings are the script interface, so
// changing one breaks the scripts that call it, while renaming the C++ function does not.
void registerBotScriptMethods(ScriptBinder& binder)
{
    binder.addClass<LogicManager>("LogicManager", "", ScriptPolicy::NoCopy)
        .method<&getBot>("getBot")
        .method<&getBotByName>("getBotByName")
        .method<&setActiveBot>("setActiveBot")
        .method<&setActiveBotsGroup>("setActiveBotsGroup")
        .method<&setActiveAllBots>("setActiveAllBots")
        .method<&setVisibleBot>("setVisibleBot")
        .method<&setVisibleBotsGroup>("setVisibleBotsGroup")
        .method<&setVisibleAllBots>("setVisibleAllBots")
        .method<&deleteBot>("deleteBot")
        .method<&deleteBotsGroup>("deleteBotsGroup")
        .method<&deleteAllBots>("deleteAllBots")
        .method<&lookAt>("lookAt")
        .method<&stopLookAt>("stopLookAt");
}
