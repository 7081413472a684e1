#include "app/Services.h"

#include "engine/config/ConfigValues.h"
#include "engine/input/InputManager.h"
#include "engine/loading/TaskQueue.h"
#include "engine/loading/ThreadsManager.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/ChannelHandle.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/ProcessService.h"
#include "engine/util/ScriptHandle.h"
#include "gameplay/ai/AIManager.h"
#include "gameplay/ai/Controller.h"
#include "gameplay/camera/CameraManager.h"
#include "gameplay/objects/DebugController.h"
#include "gameplay/objects/EntityRegistry.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "gameplay/objects/ProjectileManager.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/triggers/TriggerManager.h"
#include "gameplay/triggers/WayPointManager.h"
#include "logic/facade/LogicManager.h"
#include "logic/scripting/ScriptingManager.h"
#include "logic/story/PlotManager.h"
#include "logic/story/TutorialManager.h"
#include "particles/ParticleManager.h"
#include "particles/ParticleRenderManager.h"
#include "platform/core/Log.h"
#include "render/frame/Frustum.h"
#include "render/menu/MenuManager.h"
#include "resources/LoadManager.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/SplineManager.h"
#include "scene/world/CinematicManager.h"

// One service of the list: made at once or on first use, taken down by the
// owner.
class Services::Slot {
public:
    explicit Slot(const char* name) : name_(name) { }
    virtual ~Slot() = default;
    virtual void make() = 0;
    virtual bool isMade() const = 0;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

namespace {

template <class T> class ServiceSlot final : public Services::Slot {
public:
    explicit ServiceSlot(const char* name) : Slot(name)
    {
        if (ProcessService<T>::madeOnFirstUse())
            debugLog("ERROR Services -> %s was made on first use before its owner", name);
        ProcessService<T>::setMaker(&ServiceSlot::makeFor, this);
    }
    // While the service goes, it is still its own getInstance(); then none.
    ~ServiceSlot() override
    {
        ProcessService<T>::setMaker(nullptr, nullptr);
        service_.reset();
        ProcessService<T>::set(nullptr);
    }

    void make() override
    {
        if (service_)
            return;
        service_ = std::make_unique<T>();
        ProcessService<T>::set(service_.get());
    }
    bool isMade() const override { return service_ != nullptr; }

private:
    static void makeFor(void* slot) { static_cast<ServiceSlot*>(slot)->make(); }

    std::unique_ptr<T> service_;
};

} // namespace

template <class T> void Services::add(const char* name, When when)
{
    slots_.push_back(std::make_unique<ServiceSlot<T>>(name));
    if (when == When::AtOnce)
        slots_.back()->make();
}

Services::Services()
{
    // The list, each service after what it uses (and so taken down before
    // it). The handle tables come before every object that has a handle;
    // the loader's queues and thread before the cache whose tasks they
    // carry; the script host before the facade that runs code on it; the
    // services that world objects call on their way out before the
    // registries that hold objects (bots, prototypes, the default object).
    add<ConfigValues>("configuration", When::AtOnce);
    add<ScriptHandled<InterfaceWorldObject>::Table>("object handles", When::AtOnce);
    add<ScriptHandled<Controller>::Table>("controller handles", When::AtOnce);
    add<channelregistry::Table>("sound channel handles", When::AtOnce);
    add<ScriptingManager>("script host", When::AtOnce);
    add<PendingTasks>("pending load tasks", When::AtOnce);
    add<FinishedTasks>("finished load tasks", When::AtOnce);
    add<ThreadsManager>("loader thread", When::AtOnce);
    add<LoadManager>("resource cache", When::AtOnce);
    add<InputManager>("input", When::AtOnce);
    add<SoundManager>("sound", When::OnFirstUse);
    add<PhysicsManager>("physics", When::AtOnce);
    add<EntityRegistry>("entity registry", When::AtOnce);
    add<Frustum>("view frustum", When::AtOnce);
    add<ParticleRenderManager>("particle batches", When::AtOnce);
    add<ParticleManager>("particles", When::AtOnce);
    add<LogicManager>("script facade", When::AtOnce);
    add<MenuManager>("menus", When::AtOnce);
    add<CameraManager>("cameras", When::AtOnce);
    add<TriggerManager>("triggers", When::AtOnce);
    add<WayPointManager>("waypoints", When::AtOnce);
    add<ProjectileManager>("projectiles", When::AtOnce);
    add<AnimationManager>("animations", When::AtOnce);
    add<SplineManager>("splines", When::AtOnce);
    add<CinematicManager>("cinematics", When::AtOnce);
    add<PlotManager>("plots", When::AtOnce);
    add<TutorialManager>("tutorials", When::AtOnce);
    add<DebugController>("debug controller", When::AtOnce);
    add<AIManager>("bots", When::AtOnce);
    add<PrototypeManager>("prototypes", When::AtOnce);
    add<DefaultWorldObject>("default world object", When::AtOnce);
    getDefaultWorldObject();
}

Services::~Services()
{
    while (!slots_.empty())
        slots_.pop_back();
}

std::vector<Services::Entry> Services::entries() const
{
    std::vector<Entry> result;
    for (const auto& slot : slots_)
        result.push_back({slot->name(), slot->isMade()});
    return result;
}
