#pragma once
// Fakes shared by the bot tests: a bot controller that journals what is done
// to it, and the sections' island lists as a world that owns what it takes.

#include "gameplay/ai/BotWorld.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/objects/WorldObject.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Everything the bots do, in order, as "what name".
inline std::vector<std::string>* journal = nullptr;

class FakeBot : public Controller {
public:
    explicit FakeBot(std::string kind_) : kind(std::move(kind_)) { }
    ~FakeBot() override { note("delete"); }
    std::unique_ptr<Controller> clone() const override { return std::make_unique<FakeBot>(kind); }
    void init() override { note("init"); }
    void update(float) override { note("update"); }

    void note(const char* what)
    {
        if (journal)
            journal->push_back(std::string(what) + " " + (worldObject ? worldObject->name : kind));
    }
    std::string kind;
};

// The sections' island lists, owning what they take.
class FakeWorld : public BotWorld {
public:
    WorldObject* getPlayerObject() override { return &player; }
    bool addIslandObject(const std::string& name, WorldObject* object, int group) override
    {
        keys.push_back(name + "/" + std::to_string(group));
        island.emplace_back(object);
        return true;
    }
    bool removeIslandObject(WorldObject* object) override
    {
        auto it = std::find_if(island.begin(), island.end(), [object](auto& o) { return o.get() == object; });
        if (it == island.end())
            return false;
        island.erase(it);
        ++removed;
        return true;
    }
    WorldObject player{"player"};
    std::vector<std::unique_ptr<WorldObject>> island;
    std::vector<std::string> keys;
    int removed = 0;
};

// A world object that journals its set-up; its clones are of its kind.
class JournalObject : public WorldObject {
public:
    JournalObject() : WorldObject("journal") { }
    void init() override
    {
        WorldObject::init();
        if (journal)
            journal->push_back("object init");
    }
    std::unique_ptr<WorldObject> clone() override
    {
        auto copy = std::make_unique<JournalObject>();
        cloneInto(*copy);
        return copy;
    }
};
