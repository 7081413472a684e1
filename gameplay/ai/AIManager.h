#pragma once
// The bot registry: actors spawned from registered prototypes (an object and
// a controller) at the level's spawn points, numbered by their place in the
// bot list, grouped, switched on and off, shown and hidden, and deleted on
// request at the start of the next update. Owns the bot controllers, the
// prototype controllers and the spawn-point objects; the spawned objects go
// to the world's sections. One process-wide object; main thread only.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BotWorld;
class Controller;
class WorldObject;

// Shared notes of the bots; nothing reads or writes them yet.
class SharedBlackBoard {
public:
    virtual ~SharedBlackBoard() = default;
    std::map<int32_t, int32_t> entries;
};

class AIManager {
public:
    static AIManager* getInstance();
    AIManager();
    virtual ~AIManager();

    // The world that takes spawned bots and gives the player's object.
    void setWorld(BotWorld* world) { world_ = world; }
    BotWorld* getWorld() const { return world_; }

    // Keeps the first prototype of a name; a later controller is deleted and
    // the object stays with the caller. The object is not owned: it must
    // live as long as the prototype (a spawn-point object named as a
    // prototype's object is kept until clear).
    void addBotPrototype(const std::string& name, WorldObject* object, std::unique_ptr<Controller> controller);
    // Queues a spawn request (the level reader's are of group 0); takes the
    // spawn-point object. A request of a level section names it: a spawn
    // point outside that section's box is reported when it is served.
    void addBotSpawn(const std::string& botName, std::unique_ptr<WorldObject> spawnObject,
                     const std::string& prototypeName, int group = 0, const std::string& sectionName = {});

    // Serves every queued request, last queued first; each spawn point's
    // object is then deleted, unless a prototype clones from it.
    void spawnPendingBots(bool skipInit);
    void initBots();
    // Deletions, then late spawns (with init), then every active bot.
    void update(float dt);

    Controller* getBot(int botId) const;
    // The object of the prototype of that name, or null.
    WorldObject* getPrototypeObject(const std::string& name) const
    {
        auto it = prototypes.find(name);
        return it == prototypes.end() ? nullptr : it->second.object;
    }
    size_t spawnRequestCount() const { return spawnRequests.size(); }
    Controller* getBotByName(const std::string& name) const;
    size_t botCount() const { return bots.size(); }

    void setActiveBot(int botId, bool on);
    void setActiveBotsGroup(int group, bool on);
    void setActiveAllBots(bool on);
    void setVisibleBot(int botId, bool on);
    void setVisibleBotsGroup(int group, bool on);
    void setVisibleAllBots(bool on);
    // Queue the bots' objects for deletion at the next update; an object
    // already queued is not queued again.
    void queueDeletion(Controller* bot);
    void deleteBot(int botId);
    void deleteBotsGroup(int group);
    void deleteAllBots();
    size_t pendingDeletionCount() const { return pendingDeletions.size(); }

    // Deletes the bot and prototype controllers, the spawn-point objects and
    // the bot objects no section took; forgets every request.
    void clear();

    SharedBlackBoard blackBoard;

private:
    struct Prototype {
        WorldObject* object = nullptr; // not owned
        std::unique_ptr<Controller> controller;
    };
    struct SpawnRequest {
        int group = 0;
        std::string prototypeName;
        std::string botName;
        std::string sectionName; // the level section that placed it; empty for code's requests
        std::unique_ptr<WorldObject> spawnObject;
    };

    WorldObject* spawnBot(const std::string& prototypeName, const std::string& botName, WorldObject* player,
                          const Vector3& position, int group, bool skipInit);
    bool isPrototypeObject(const WorldObject* object) const;
    void queueObject(WorldObject* object);
    void deleteQueued(WorldObject* object);

    std::vector<std::unique_ptr<Controller>> bots; // a bot's botId is its index
    std::vector<SpawnRequest> spawnRequests;
    std::map<std::string, Prototype> prototypes;
    std::vector<WorldObject*> pendingDeletions;
    // Spawn-point objects that are also prototype objects, kept for the
    // prototypes' sake until clear.
    std::vector<std::unique_ptr<WorldObject>> keptObjects;
    // Spawned objects that no section took.
    std::vector<std::unique_ptr<WorldObject>> homelessBots;
    BotWorld* world_ = nullptr;
};
