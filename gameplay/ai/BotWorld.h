#pragma once
// What the bot registry needs of the game world: the player's object that
// bots follow, and the island lists of the sections that take spawned bots
// and give them back for deletion. The game world implements it and
// registers itself with AIManager::setWorld. Main thread only.

#include <string>

class WorldObject;

class BotWorld {
public:
    virtual ~BotWorld() = default;

    virtual WorldObject* getPlayerObject() = 0;
    // Takes ownership and answers true when a section took the object.
    virtual bool addIslandObject(const std::string& name, WorldObject* object, int group) = 0;
    // Removes and deletes the object when a section holds it as a bot.
    virtual bool removeIslandObject(WorldObject* object) = 0;
};
