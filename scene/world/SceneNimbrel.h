#pragma once
// The game's map section: on top of the generic section it keeps the bots
// spawned into it (by group number), the ambient-emitter records of its
// level file and the emitters made from them once loading is done, and the
// static "slippery" bodies built from its objects' collision sets, which it
// takes in and out of the physics world with the section. Owned by the
// world. Main thread only.

#include "engine/physics/PhysicsOwner.h"
#include "particles/EmitterInfo.h"
#include "scene/world/Scene.h"

class SceneNimbrel : public Scene, public InterfacePhysicsBodyKeeper {
public:
    // The emitter templates of the ambient kinds.
    static constexpr const char* kCloudsTemplate = "nubesCercanas";
    static constexpr const char* kFireflyTemplate = "fFly";
    static constexpr const char* kButterflyTemplate = "butterFly";
    // Record types; a flock is any type whose text contains kFlockMark.
    static constexpr const char* kVegetationType = "vegetation";
    static constexpr const char* kCloudsType = "clouds";
    static constexpr const char* kFireflyType = "firefly";
    static constexpr const char* kButterflyType = "butterfly";
    static constexpr const char* kFlockMark = "pajaros";
    // A cloud record of this radius keeps the template's size (k = radius / this).
    static constexpr float kCloudUnitRadius = 20.0f;

    struct TemplateTotal {
        std::string type;
        int count = 0; // particles over every record of the template
    };

    SceneNimbrel(std::string name, bool noContains);
    // Drops the emitter groups (the particle registry owns the emitters),
    // deletes the bots and hands the slippery bodies back for deletion.
    ~SceneNimbrel() override;

    // ---- section slots ----
    // The generic steps, then the bots' init.
    void initAfterLoad() override;
    // Stores the flag and sets every grouped emitter active or not.
    void setEmittersActive(bool on) override;
    // The generic look-up, then the first bot of that instance name.
    InterfaceWorldObject* findObject(const std::string& name) const override;
    // The name is not used; the section owns the bot.
    void addIslandObject(const std::string& name, WorldObject* object, int group) override;
    bool removeIslandObject(WorldObject* object) override;
    void resetObjects() override;
    // On every call: the bots' physics, the slippery bodies in or out of the
    // physics world (velocities reset), then the generic switch.
    void setActive(bool active) override;
    void addPhysicObject(std::unique_ptr<PhysicObject> body) override;

    // ---- InterfacePhysicsBodyKeeper ----
    void keepPhysicBody(std::unique_ptr<PhysicObject> body) override;

    // A copy is kept; its particles count towards its template's total.
    void addEmitterInfo(const EmitterInfo& record);
    // Once, after every section's initAfterLoad: one vegetation emitter per
    // vegetation template (sized to its total) into which its records
    // scatter, then one started emitter per cloud, firefly, butterfly and
    // flock record; the records and totals are then dropped.
    virtual void createEmitters();

    const std::map<int, std::list<std::unique_ptr<WorldObject>>>& getBots() const { return bots_; }
    const std::vector<EmitterInfo>& getEmitterRecords() const { return records_; }
    const std::map<std::string, TemplateTotal>& getTemplateTotals() const { return totals_; }
    const std::vector<std::unique_ptr<PhysicObject>>& getSlipperyBodies() const { return slipperyBodies_; }

private:
    // Makes, places and sizes the emitter of one non-vegetation record; null
    // for a type without emitters or a template the registry lacks.
    InterfaceParticleEmitter* createRecordEmitter(const EmitterInfo& record);
    // In ascending group order, then list order.
    template <class Visit> void forEachBot(Visit&& visit) const
    {
        for (const auto& [group, list] : bots_) {
            for (const auto& bot : list)
                visit(*bot);
        }
    }

    std::map<int, std::list<std::unique_ptr<WorldObject>>> bots_; // by group number
    std::vector<EmitterInfo> records_;
    std::map<std::string, TemplateTotal> totals_; // by template name
    std::vector<std::unique_ptr<PhysicObject>> slipperyBodies_;
};
