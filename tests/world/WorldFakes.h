#pragma once
// Fakes for the section and world tests: world objects, lights and emitters
// that write what happens to them into one shared event log, and a renderer
// that keeps the nodes it makes and the records it is handed.

#include "gameplay/objects/WorldObject.h"
#include "particles/BirdsParticleEmitter.h"
#include "particles/ButterFlyParticleEmitter.h"
#include "particles/CloudsParticleEmitter.h"
#include "particles/FFlyParticleEmitter.h"
#include "particles/ParticleTypes.h"
#include "particles/VegetationParticleEmitter.h"
#include "render/frame/NodeSceneRenderNimbrel.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace worldtest {

// "what:name" lines in the order things happened.
struct EventLog {
    std::vector<std::string> events;
    void add(const std::string& what, const std::string& who) { events.push_back(what + ":" + who); }
    // Compares whole lines, so "update:a" does not count "update:ab".
    size_t count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(events.begin(), events.end(), line));
    }
    bool has(const std::string& line) const { return count(line) > 0; }
    void clear() { events.clear(); }
};

class FakeObject : public WorldObject {
public:
    // staticObject belongs to the base class, so it is set in the body; an initializer list can
    // not name it. The label is kept apart from the object's name: renaming the object later
    // leaves its log lines unchanged.
    FakeObject(EventLog& log, std::string label, bool isStatic = false) : log_(log), label_(std::move(label))
    {
        staticObject = isStatic;
        setName(label_);
    }
    // Shows when an owner really destroys the object. label_ is still alive here, since members
    // are destroyed after the destructor's body.
    ~FakeObject() override { log_.add("deleted", label_); }

    void update(float) override
    {
        // Logged before the hook runs, so lines the hook causes come after this object's own
        // "update". The hook is tested first because calling an empty std::function throws.
        log_.add("update", label_);
        if (onUpdate)
            onUpdate();
    }
    void init() override { log_.add("init", label_); }
    void reset() override { log_.add("reset", label_); }
    void setPhysicsEnable(bool on) override
    {
        // Logged before the base call, so whatever the base sets off comes later in the log. Each
        // call is logged, even one that asks for the state the object already has.
        log_.add(on ? "physicsOn" : "physicsOff", label_);
        WorldObject::setPhysicsEnable(on);
    }
    void setEnable(bool on) override
    {
        log_.add(on ? "enable" : "disable", label_);
        WorldObject::setEnable(on);
    }
    int getEntityType() override { return entityType; }
    // The pointer leads into the optional itself: it is good only until the test resets the box or
    // the object goes. Without a box the result is null.
    const Box* getBoundingBox() override { return box ? &*box : nullptr; }

    // Gives the object a render record of its own.
    RenderObject* withRecord()
    {
        // The object takes ownership of the record, so the caller gets a plain pointer back and
        // must not delete it.
        setRenderInstance(std::make_unique<RenderObject>());
        return getRenderInstance();
    }

    std::optional<Box> box;
    int entityType = 1;
    std::function<void()> onUpdate;

private:
    EventLog& log_;
    std::string label_;
};

// The overrides only log and do not call Light's own versions, so none of the base's work for
// these calls takes place.
class FakeLight : public Light {
public:
    FakeLight(EventLog& log, std::string label) : log_(log), label_(std::move(label)) { }
    ~FakeLight() override { log_.add("deleted", label_); }
    void update(float) override { log_.add("update", label_); }
    void init() override { log_.add("init", label_); }
    void startEmitters() override { log_.add("startEmitters", label_); }
    void stopEmitters() override { log_.add("stopEmitters", label_); }

private:
    EventLog& log_;
    std::string label_;
};

// What a fake emitter was told; shared by a template and its clones.
struct EmitterRecord {
    std::string kind;
    unsigned count = 0;
    Vector3 position;
    Vector3 direction;
    // A value of -1 means the setter was not called, which works as long as a test passes no
    // negative value of its own.
    float radius = -1;
    float sizeScale = -1;
    float speed = -1;
    int computed = 0;
    int starts = 0;
    int stops = 0;
    int instancesMade = 0;
    // The arguments of one scatter call; the vector below keeps the calls in order.
    struct Scatter {
        int count;
        Vector3 centre;
        float radius, scale;
        int imageId, lastImageId;
    };
    std::vector<Scatter> scatters;
};

// The emitter operations every fake kind shares; each clone records into a
// new record of the shared list.
template <class Kind> class Recording : public Kind {
public:
    Recording(std::vector<std::unique_ptr<EmitterRecord>>& records, std::string kind) : records_(records)
    {
        // Records are held through unique_ptr so that their addresses stay the same when the
        // vector grows. record_ relies on that: clones made later add to the same list while older
        // emitters go on writing to theirs.
        records_.push_back(std::make_unique<EmitterRecord>());
        record_ = records_.back().get();
        record_->kind = std::move(kind);
    }
    void update(float) override { }
    // Goes through cloneKind because only the concrete class can build its own type. A clone takes
    // over the kind name but none of the recorded values: its position, radius and counters start
    // from the defaults in a new record.
    std::unique_ptr<InterfaceParticleEmitter> clone() const override { return cloneKind(); }
    void setNumParticles(unsigned n) override { record_->count = n; }
    // Grants the whole request, so a request for 40 returns 40. It leaves the record's count
    // alone; only setNumParticles sets that.
    unsigned allocateParticles(unsigned n) override { return n; }
    void computeNumParticles() override { ++record_->computed; }
    void releaseParticles() override { }
    void start() override
    {
        ++record_->starts;
        // The "this->" is needed because the base depends on the template parameter, and a bare
        // name would not be looked up there. stop() only counts and leaves this flag as it is.
        this->active = true;
    }
    void stop() override { ++record_->stops; }
    void setPosition(const Vector3& p) override { record_->position = p; }
    // Reads back what setPosition recorded, so code that works from an emitter's present position
    // sees the value it set.
    Vector3 getPosition() const override { return record_->position; }
    void setDirection(const Vector3& d) override { record_->direction = d; }
    void setParticleType(InterfaceParticleType*, bool) override { }

    EmitterRecord& record() const { return *record_; }

protected:
    virtual std::unique_ptr<InterfaceParticleEmitter> cloneKind() const = 0;
    // The test's own list; cloning appends to it, so it has to be alive for as long as an emitter
    // may be cloned.
    std::vector<std::unique_ptr<EmitterRecord>>& records_;
    EmitterRecord* record_;
};

template <class Kind> class RadiusEmitter : public Recording<Kind> {
public:
    using Recording<Kind>::Recording;
    void setRadius(float r) override { this->record_->radius = r; }

protected:
    std::unique_ptr<InterfaceParticleEmitter> cloneKind() const override
    {
        return std::make_unique<RadiusEmitter>(this->records_, this->record_->kind);
    }
};
using FakeFireflies = RadiusEmitter<FFlyParticleEmitter>;
using FakeButterflies = RadiusEmitter<ButterFlyParticleEmitter>;
using FakeBirds = RadiusEmitter<BirdsParticleEmitter>;

class FakeClouds : public Recording<CloudsParticleEmitter> {
public:
    FakeClouds(std::vector<std::unique_ptr<EmitterRecord>>& records, float speed, float speedError)
        : Recording(records, "clouds"), speedValue_(speed), speedError_(speedError)
    {
    }
    void setRadius(float r) override { record_->radius = r; }
    void setSizeScale(float s) override { record_->sizeScale = s; }
    float getSpeed() const override { return speedValue_; }
    float getSpeedError() const override { return speedError_; }
    // Only recorded: getSpeed keeps returning the constructor's value. Built with speed 2 and then
    // told 3, the fake reports 2 and its record holds 3, so a test can tell the input of a
    // calculation from its result.
    void setSpeed(float s) override { record_->speed = s; }

protected:
    std::unique_ptr<InterfaceParticleEmitter> cloneKind() const override
    {
        // The clone gets the constructor's speeds, not one recorded by setSpeed.
        return std::make_unique<FakeClouds>(records_, speedValue_, speedError_);
    }

private:
    float speedValue_;
    float speedError_;
};

class FakeVegetation : public Recording<VegetationParticleEmitter> {
public:
    using Recording::Recording;
    void createInstances() override { ++record_->instancesMade; }
    void scatter(int count, const Vector3& centre, float radius, float scale, int imageId, int lastImageId) override
    {
        record_->scatters.push_back({count, centre, radius, scale, imageId, lastImageId});
    }

protected:
    std::unique_ptr<InterfaceParticleEmitter> cloneKind() const override
    {
        return std::make_unique<FakeVegetation>(records_, record_->kind);
    }
};

// A vegetation type with an empty pool: the sections only look its name up.
class FakeParticleType : public VegetationParticleType {
public:
    FakeParticleType() : VegetationParticleType(emptyPool()) { }

private:
    // Static because it runs while the base class's argument is being worked out, before there is
    // an object to call a member on.
    static ParticleTypeSettings emptyPool()
    {
        ParticleTypeSettings settings;
        settings.numParticles = 0;
        return settings;
    }
};

// The game's renderer (made with the section "render" it reads) that
// keeps the nodes it makes (so they live as long as the sections use them),
// records the dynamic records it is handed and counts its steps and frames.
class RecordingRender : private testsupport::RenderConfig, public RenderNimbrel {
public:
    // Bases are built in the order they are declared, so RenderConfig is in place before
    // RenderNimbrel's constructor reads the section. Swapping the two bases would break that.
    RecordingRender() : RenderNimbrel(64, 64, std::make_unique<testsupport::QuickLoading>()) { }
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override
    {
        // The renderer owns the node and the section gets a plain pointer. It stays good when the
        // vector grows, since only the unique_ptr moves, and ends with the renderer.
        nodes.push_back(std::make_unique<NodeSceneRenderNimbrel>(section));
        return nodes.back().get();
    }
    void addRenderObject(RenderObject* record) override
    {
        // Plain pointers, not owned. A record stays in this list after it is removed, so an entry
        // may point to a deleted record: compare the addresses, don't follow them.
        added.push_back(record);
        RenderNimbrel::addRenderObject(record);
    }
    void removeRenderObject(RenderObject* record) override
    {
        removed.push_back(record);
        RenderNimbrel::removeRenderObject(record);
    }
    void update(float dt) override
    {
        // Counted before the hook, so the hook sees 1 during the first step. The real update comes
        // last and works with whatever the hook changed.
        ++steps;
        if (onUpdate)
            onUpdate();
        RenderNimbrel::update(dt);
    }
    void render() override
    {
        ++frames;
        RenderNimbrel::render();
    }

    std::vector<std::unique_ptr<NodeSceneRender>> nodes;
    std::vector<RenderObject*> added;
    std::vector<RenderObject*> removed;
    std::function<void()> onUpdate;
    int steps = 0;
    int frames = 0;
};

} // namespace worldtest
