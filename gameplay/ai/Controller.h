#pragma once
// The driver of one actor (the girl, the golem, any bot): the world object
// it moves, the entity it follows, its bot group and bot id, and a queue of
// messages handled at its update. Bots are owned by AIManager; the girl's
// controller by the world. Scripts hold controllers through checked
// handles. Main thread only.

#include "gameplay/ai/InterfaceController.h"
#include "engine/util/ScriptHandle.h"

#include <deque>
#include <memory>
#include <string>

class Entity;
class InterfaceWorldObject;
class WorldObject;

// A message posted to a controller; subclasses carry their own payload.
struct ControllerMessage {
    virtual ~ControllerMessage() = default;
    int kind = 0;
};

class Controller : public InterfaceController, public ScriptHandled<Controller> {
public:
    static constexpr int kNoGroup = -100; // group of a controller that is no bot
    static constexpr int kNoBotId = -100; // bot id of a controller that is no bot

    Controller() = default;
    ~Controller() override = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Writes `active` (whether the bot registry updates it), not `enabled`.
    void setActive(bool on) override { active = on; }
    // Hands every queued message to handleMessage, oldest first.
    void update(float dt) override;

    virtual std::unique_ptr<Controller> clone() const { return nullptr; } // a new controller of the same kind
    virtual void init() { }
    virtual void handleMessage(ControllerMessage& /*message*/) { }
    virtual void setTargetEntity(Entity* target) { targetEntity = target; }
    virtual void playAnimation(const std::string& /*name*/, bool /*flag1*/, bool /*flag2*/) { }
    virtual void saveConfig() { }
    virtual void handleEvent(InterfaceWorldObject* /*object*/, int /*kind*/, bool /*flag*/) { }

    void postMessage(std::unique_ptr<ControllerMessage> message) { messages.push_back(std::move(message)); }
    bool isActive() const { return active; }

    WorldObject* lastCollisionEnter = nullptr; // other object of the latest contact begin
    WorldObject* lastCollisionExit = nullptr;  // other object of the latest contact end
    int group = kNoGroup;
    WorldObject* worldObject = nullptr; // the driven object, not owned
    Entity* entity = nullptr;           // that object's transform, not owned
    Entity* targetEntity = nullptr;     // the entity the actor follows, not owned
    int botId = kNoBotId;               // index in AIManager's bot list
    std::deque<std::unique_ptr<ControllerMessage>> messages;
    bool active = true;
};
