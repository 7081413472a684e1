/*
 * Builds a current world whose objects, girl and world calls all write to one shared text log, so
 * a test can compare what a facade call did, and in which order, with a list of strings. SetUp
 * creates the girl, hands her to the world, adds the two sections and then makes the world
 * current; tests fill the sections through place() and addTrigger(). The log belongs to the
 * fixture and the others hold references to it, so the world and the girl are released before it.
 * Triggers live in a global manager, which is emptied both before and after each test.
 */
#pragma once
// A small current world for the facade tests of objects, triggers and
// sections: two sections in map order with labelled objects, a light and
// the girl; the world's checkpoint and interest-point calls are recorded.
#include "FacadeFixture.h"

#include "engine/physics/RigidObject.h"
#include "engine/physics/ShapeAttributes.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/TriggerManager.h"
#include "render/lights/Light.h"
#include "scene/world/CurrentWorld.h"
#include "scene/world/MultiSceneNimbrel.h"
#include "scene/world/SceneNimbrel.h"

#include <memory>
#include <string>
#include <vector>

// A world object whose type text is its label, recording what is done to it
// as "what:label".
class ProbeObject : public WorldObject {
public:
    // The log is kept by reference and must outlive the object.
    ProbeObject(std::vector<std::string>& log, std::string label) : log_(log), label_(std::move(label)) { }
    // The pointer leads into label_, so it is valid only as long as the object lives.
    const char* getWorldObjectType() const override { return label_.c_str(); }
    void activate() override { log_.push_back("activate:" + label_); }
    // Logs first and then calls the base class, so the enabled state really changes.
    // setPhysicsEnable() works the same way, while activate() and reset() only log.
    void setEnable(bool on) override
    {
        log_.push_back((on ? "enable:" : "disable:") + label_);
        WorldObject::setEnable(on);
    }
    void setPhysicsEnable(bool on) override
    {
        log_.push_back((on ? "physicsOn:" : "physicsOff:") + label_);
        WorldObject::setPhysicsEnable(on);
    }
    void reset() override { log_.push_back("reset:" + label_); }

    // A small static sphere of its own in the physics world.
    void giveBody()
    {
        auto sphere = std::make_unique<SphereShapeAttributes>();
        sphere->radius = 0.5f;
        // The body takes over the shape and the object takes over the body, so the caller has
        // nothing to release.
        setPhysicObject(std::make_unique<RigidObject>(label_, Vector3(), std::move(sphere), 0.0f, 1, -1, true));
    }

private:
    std::vector<std::string>& log_;
    std::string label_;
};

class LabelledLight : public Light {
public:
    const char* getWorldObjectType() const override { return "light"; }
};

// Runs without a renderer. Its overrides log instead of calling the base class, so no checkpoint
// or interest point really changes. A forced checkpoint "a" is logged as "checkpoint:a:forced".
class RecordingWorld : public MultiSceneNimbrel {
public:
    explicit RecordingWorld(std::vector<std::string>& log) : MultiSceneNimbrel(nullptr), log_(log) { }
    void setCheckpoint(const std::string& name, bool force) override
    {
        log_.push_back("checkpoint:" + name + (force ? ":forced" : ""));
    }
    void showNextInterestPoint(int count) override { log_.push_back("showNext:" + std::to_string(count)); }
    void hideInterestPoint(const std::string& name) override { log_.push_back("hide:" + name); }

private:
    std::vector<std::string>& log_;
};

class SmallWorldTest : public FacadeTest {
protected:
    static constexpr const char* kD = "Nimbrels_D_asteroidesBalistas";
    static constexpr const char* kI = "Nimbrels_I_islaPinguino";

    void SetUp() override
    {
        FacadeTest::SetUp();
        TriggerManager::getInstance().clear();
        // The world gets only a plain pointer to the girl, so the fixture has to keep her alive
        // for as long as the world is current.
        girl_ = std::make_unique<ProbeObject>(log, "girl");
        auto world = std::make_unique<RecordingWorld>(log);
        world->setPlayer(girl_.get());
        d_ = addSection(*world, kD);
        i_ = addSection(*world, kI);
        setCurrentMultiScene(std::move(world));
    }

    void TearDown() override
    {
        TriggerManager::getInstance().clear();
        // The world goes before the girl it points to.
        setCurrentMultiScene(nullptr);
        girl_.reset();
        FacadeTest::TearDown();
    }

    static Scene* addSection(MultiScene& world, const std::string& name)
    {
        auto section = std::make_unique<SceneNimbrel>(name, false);
        // Taken before the move, which leaves the smart pointer empty.
        Scene* raw = section.get();
        world.addScene(std::move(section));
        return raw;
    }

    // The object under the section's prefixed name, owned by the section.
    ProbeObject* place(Scene* section, const std::string& name, const std::string& label)
    {
        auto* object = new ProbeObject(log, label);
        // The name must be set before addObject(), which uses it as the key. In the first section
        // "door" becomes "Nimbrels_D_asteroidesBalistas_door", so the same short name can be used
        // in both sections.
        object->setName(section->getName() + "_" + name);
        section->addObject(object->getName(), object, false);
        return object;
    }

    // The position goes only into the matrix; the two vectors stay at 1 and -1 on each axis. The
    // returned trigger belongs to the manager and must not be used after its clear().
    static Trigger* addTrigger(const std::string& name, const std::string& father = "ERROR",
                               const std::string& target = "ERROR", const Vector3& at = Vector3())
    {
        return TriggerManager::getInstance().addTrigger(
            Trigger(Vector3(1, 1, 1), Vector3(-1, -1, -1), name, matrixTranslation(at), father, target, true));
    }

    std::vector<std::string> log;
    // Plain pointers to sections the world owns, usable only while that world exists.
    Scene* d_ = nullptr;
    Scene* i_ = nullptr;
    std::unique_ptr<ProbeObject> girl_;
};
