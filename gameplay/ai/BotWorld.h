#pragma once
// What the bot registry needs of the game world: the player's object that
// bots follow, and the island lists of the sections that take spawned bots
// and give them back for deletion. The game world implements it and
// registers itself with AIManager::setWorld. Main thread only.

#include <string>

class WorldObject;
struct Vector3;

class BotWorld {
public:
    virtual ~BotWorld() = default;

    virtual WorldObject* getPlayerObject() = 0;
    // Takes ownership and answers true when a section took the object.
    virtual bool addIslandObject(const std::string& name, WorldObject* object, int group) = 0;
    // Removes and deletes the object when a section holds it as a bot.
    virtual bool removeIslandObject(WorldObject* object) = 0;
    // True when the named section's box holds the point (a world without
    // sections of its own answers true).
    virtual bool isInSection(const std::string& section, const Vector3& point) const
    {
        (void)section;
        (void)point;
        return true;
    }
};
