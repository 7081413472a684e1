/*
 * Creates, updates and removes bots, each a controller paired with a world object. Prototypes are
 * registered by name, and a spawn clones both halves of one. Spawn requests and deletions wait in
 * queues that update empties before it runs the controllers, deletions first. The manager owns the
 * controllers, while the objects belong to the world or, when it does not take them, to
 * homelessBots. A bot's botId is its position in bots and changes when an earlier bot is removed.
 */
#include "gameplay/ai/AIManager.h"

#include "engine/util/ProcessService.h"

#include "gameplay/ai/BotWorld.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/objects/WorldObject.h"
#include "platform/core/Log.h"

#include <algorithm>

AIManager* AIManager::getInstance() { return &ProcessService<AIManager>::get(); }

AIManager::AIManager() = default;

AIManager::~AIManager() { clear(); }

void AIManager::addBotPrototype(const std::string& name, WorldObject* object, std::unique_ptr<Controller> controller)
{
    // The first registration of a name wins; a later one changes nothing.
    if (prototypes.count(name))
        return; // the controller goes with the unique_ptr
    Prototype& p = prototypes[name];
    // A plain pointer that is not owned here. spawnBot clones from it, so the object has to live
    // as long as the prototype does.
    p.object = object;
    p.controller = std::move(controller);
}

void AIManager::addBotSpawn(const std::string& botName, std::unique_ptr<WorldObject> spawnObject,
                            const std::string& prototypeName, int group, const std::string& sectionName)
{
    SpawnRequest r;
    r.group = group;
    r.sectionName = sectionName;
    r.prototypeName = prototypeName;
    r.botName = botName;
    r.spawnObject = std::move(spawnObject);
    spawnRequests.push_back(std::move(r));
}

bool AIManager::isPrototypeObject(const WorldObject* object) const
{
    return object && std::any_of(prototypes.begin(), prototypes.end(),
                                 [object](const auto& p) { return p.second.object == object; });
}

WorldObject* AIManager::spawnBot(const std::string& prototypeName, const std::string& botName, WorldObject* player,
                                 const Vector3& position, int group, bool skipInit)
{
    auto it = prototypes.find(prototypeName);
    if (it == prototypes.end() || !it->second.object || !it->second.controller)
        return nullptr;
    // Both clones stay in unique_ptrs until the bot is complete, so a failure on the way frees
    // them and leaves bots unchanged.
    std::unique_ptr<Controller> controller = it->second.controller->clone();
    if (!controller)
        return nullptr;
    std::unique_ptr<WorldObject> object = it->second.object->clone();
    if (!object)
        return nullptr;

    const int index = static_cast<int>(bots.size());
    object->number = index;
    object->setPosition(position);
    controller->group = group;
    // The links are set before init because controllers read them there; AIDefender, for one,
    // takes its initial pose from entity.
    controller->worldObject = object.get();
    controller->entity = object->getEntity();
    if (!skipInit) {
        // A late spawn misses the world's set-up of its objects after
        // loading: the object is set up here, before its controller.
        object->init();
        controller->init();
    }
    controller->setTargetEntity(player ? player->getEntity() : nullptr);
    controller->botId = static_cast<int>(bots.size());
    // A plain back pointer, since bots owns the controller. deleteQueued clears it before the
    // controller is destroyed.
    object->controller = controller.get();
    object->name = botName;
    bots.push_back(std::move(controller));
    // From here on the caller owns the object and has to find it a home, as spawnPendingBots does.
    return object.release();
}

void AIManager::spawnPendingBots(bool skipInit)
{
    while (!spawnRequests.empty()) {
        // The request is moved out and removed before the spawn, so requests added meanwhile
        // cannot disturb it and are handled by the same loop. Taking from the back means the last
        // one queued spawns first.
        SpawnRequest request = std::move(spawnRequests.back());
        spawnRequests.pop_back();
        WorldObject* player = world_ ? world_->getPlayerObject() : nullptr;
        Vector3 position = request.spawnObject ? request.spawnObject->getPosition() : Vector3();
        // This is just a message; the bot is still spawned at that position.
        if (world_ && !request.sectionName.empty() && !world_->isInSection(request.sectionName, position))
            debugLog(".\\data\\levels\\%s.xml: the spawn object %s at (%g %g %g) is not inside its section's box; "
                     "the section does not take its bot\n",
                     request.sectionName.c_str(), request.botName.c_str(), double(position.x), double(position.y),
                     double(position.z));
        if (WorldObject* bot =
                spawnBot(request.prototypeName, request.botName, player, position, request.group, skipInit)) {
            // An object the world does not accept is kept in homelessBots, so that it still has an
            // owner to free it.
            if (!world_ || !world_->addIslandObject(request.prototypeName, bot, request.group))
                homelessBots.emplace_back(bot);
        }
        // The spot's marker is replaced by the bot, unless a prototype
        // still clones from it.
        if (isPrototypeObject(request.spawnObject.get()))
            keptObjects.push_back(std::move(request.spawnObject));
    }
}

void AIManager::initBots()
{
    // Initialises the controllers alone, for bots spawned with skipInit. The size is read again on
    // each pass, so a bot added by an init is reached as well.
    for (size_t i = 0; i < bots.size(); ++i)
        bots[i]->init();
}

void AIManager::deleteQueued(WorldObject* object)
{
    auto it = std::find_if(bots.begin(), bots.end(), [object](const auto& b) { return b->worldObject == object; });
    if (it != bots.end()) {
        size_t index = static_cast<size_t>(it - bots.begin());
        object->controller = nullptr;
        bots.erase(it);
        // Ids close up behind the removed bot: with five bots, removing 2 turns 3 and 4 into 2 and
        // 3. An id kept from before a deletion may therefore name a different bot.
        for (size_t i = index; i < bots.size(); ++i)
            bots[i]->botId = static_cast<int>(i);
    }
    // The object goes after its controller, and through its one owner: homelessBots if it is
    // there, otherwise the world.
    auto homeless =
        std::find_if(homelessBots.begin(), homelessBots.end(), [object](const auto& o) { return o.get() == object; });
    if (homeless != homelessBots.end())
        homelessBots.erase(homeless);
    else if (world_)
        world_->removeIslandObject(object);
}

void AIManager::update(float dt)
{
    // Deleting first means that new bots get their ids after the renumbering. Bots spawned just
    // below are initialised at once and, if active, updated in this same pass.
    while (!pendingDeletions.empty()) {
        WorldObject* object = pendingDeletions.back();
        pendingDeletions.pop_back();
        deleteQueued(object);
    }
    spawnPendingBots(false);
    for (size_t i = 0; i < bots.size(); ++i)
        if (bots[i]->active)
            bots[i]->update(dt);
}

Controller* AIManager::getBot(int botId) const
{
    for (const auto& b : bots)
        if (b->botId == botId)
            return b.get();
    return nullptr;
}

Controller* AIManager::getBotByName(const std::string& name) const
{
    // With duplicate names the one earliest in bots is returned.
    for (const auto& b : bots)
        if (b->worldObject && b->worldObject->name == name)
            return b.get();
    return nullptr;
}

void AIManager::setActiveBot(int botId, bool on)
{
    if (Controller* b = getBot(botId))
        b->setActive(on);
}

void AIManager::setActiveBotsGroup(int group, bool on)
{
    for (auto& b : bots)
        if (b->group == group)
            b->setActive(on);
}

void AIManager::setActiveAllBots(bool on)
{
    for (auto& b : bots)
        b->setActive(on);
}

void AIManager::setVisibleBot(int botId, bool on)
{
    if (Controller* b = getBot(botId); b && b->worldObject)
        b->worldObject->setVisible(on);
}

void AIManager::setVisibleBotsGroup(int group, bool on)
{
    for (auto& b : bots)
        if (b->group == group && b->worldObject)
            b->worldObject->setVisible(on);
}

void AIManager::setVisibleAllBots(bool on)
{
    for (auto& b : bots)
        if (b->worldObject)
            b->worldObject->setVisible(on);
}

void AIManager::queueObject(WorldObject* object)
{
    // An object may be requested twice before the next update, for instance by id and by group. A
    // second entry would still point to it after the first had freed it.
    if (object && std::find(pendingDeletions.begin(), pendingDeletions.end(), object) == pendingDeletions.end())
        pendingDeletions.push_back(object);
}

void AIManager::queueDeletion(Controller* bot)
{
    if (bot)
        queueObject(bot->worldObject);
}

void AIManager::deleteBot(int botId) { queueDeletion(getBot(botId)); }

void AIManager::deleteBotsGroup(int group)
{
    // Queuing leaves bots unchanged, so the loop stays valid; the bots themselves remain until the
    // next update.
    for (auto& b : bots)
        if (b->group == group)
            queueObject(b->worldObject);
}

void AIManager::deleteAllBots()
{
    for (auto& b : bots)
        queueObject(b->worldObject);
}

void AIManager::clear()
{
    // The bots' objects may already be gone with their sections: they are
    // not touched here.
    bots.clear();
    // Prototypes are dropped before keptObjects, which may hold the objects they point to. Waiting
    // spawns and deletions are discarded, not carried out.
    prototypes.clear();
    spawnRequests.clear();
    pendingDeletions.clear();
    keptObjects.clear();
    homelessBots.clear();
}
