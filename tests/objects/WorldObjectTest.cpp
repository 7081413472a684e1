/*
 * Checks how a world object keeps its entity, physics body, render record, animation, sound and
 * emitters in step, and how it lets go of them. Most cases build an object locally, attach parts
 * through its setters, drive it with a setter or an update, and compare the results with numbers
 * worked out by hand. The managers are process-wide singletons, so state one test leaves behind
 * can reach the next; the fixture resets physics and particles, and other tests clean up what they
 * add themselves. Bodies outlive their objects until a physics step deletes them, which is why
 * logs and sinks must live longer than the objects. The later tests cover the player's facing,
 * prototypes, the default object and the script door.
 */
#include "TrackedBody.h"
#include "gameplay/objects/EntityRegistry.h"
#include "FakeEmitter.h"

#include "engine/config/ConfigValues.h"
#include "engine/physics/PhysicsManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundModes.h"
#include "platform/sound/AudioFileWriter.h"
#include "engine/physics/PhysicsOwner.h"

#include <btBulletDynamicsCommon.h>
#include "gameplay/objects/Player.h"
#include "render/frame/RenderRecordSink.h"
#include "gameplay/objects/WorldObject.h"
#include "gameplay/triggers/PrototypeManager.h"
#include "gameplay/objects/ScriptDoor.h"
#include "logic/facade/LogicManager.h"
#include "particles/ParticleManager.h"
#include "render/device/Mesh.h"
#include "render/frame/RenderObject.h"
#include "scene/animation/AnimationManager.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"

#include <cal3d/coremodel.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Absolute tolerance per component, which suits the small coordinates used here; at large
// positions float rounding alone would exceed it.
constexpr float kEps = 1e-5f;
constexpr float kHalfPi = kPi * 0.5f;

void expectVec(const Vector3& a, const Vector3& b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

// Both inputs must have unit length. The dot product is then the cosine of half the angle between
// them, so a tolerance of 1e-5 lets through a difference of about 0.009 radians, roughly half a
// degree.
void expectQuat(const Quaternion& a, const Quaternion& b, const std::string& what)
{
    // q and -q are the same rotation.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, kEps) << what;
}

// Records what reaches the renderer's queues.
struct RecordingSink : RenderRecordSink {
    // Installs itself for its own lifetime and leaves no sink behind, so two of them cannot be
    // nested. Declare it before the objects it watches, so that it is destroyed after them.
    RecordingSink() { RenderRecordSink::set(this); }
    ~RecordingSink() override { RenderRecordSink::set(nullptr); }
    // The pointers are kept for comparing addresses only; the record may already be deleted when a
    // test looks at the list.
    void removeRenderObject(RenderObject* r) override { removed.push_back(r); }
    std::vector<RenderObject*> removed;
};

// An instance whose update plays a root motion of a fixed step.
struct RootMotionInstance : InstanceSkeletalAnimation {
    // There is no skeleton behind this instance, which works because the update below replaces the
    // base one and does not call it.
    RootMotionInstance() : InstanceSkeletalAnimation(nullptr) { }
    void update(float dt) override
    {
        ++updates;
        lastDt = dt;
        // Without root motion the root stays where the object put it, which lets the init test
        // compare it exactly.
        if (hasRootMotion())
            setRootPosition(getRootPosition() + step);
    }
    // Added once per update whatever the time step, so the expected distance does not depend on
    // dt.
    Vector3 step{0, 0, 1};
    int updates = 0;
    // Starts at a value no test passes as a time step, so an update with 0 can be told from no
    // update at all.
    float lastDt = -1;
};

// A one-bone skeleton type with the clone's start cycle "idle" registered.
struct IdleSet {
    IdleSet() : type("idleSet")
    {
        type.getCoreModel().setCoreSkeleton(buildCoreSkeleton({{"root", -1, {}, {}}}).get());
        // The id handed out by this core model is what links the entry registered below to its
        // animation, so the animation has to be added first.
        int id = type.getCoreModel().addCoreAnimation(
            buildCoreAnimation(1.0f, {{0, {{0.0f, {}, {}}, {1.0f, {}, {}}}}}).get());
        AnimationManager::getInstance().addAnimation(
            "idle", std::make_unique<SkeletalAnimationInfo>("idle", id, 0, 1.0f, 0.2f, 30));
        idle = AnimationManager::getInstance().findAnimation("idle");
    }
    // Empties the whole shared manager, not just "idle", so a test cannot keep other animations
    // registered past this object's life.
    ~IdleSet() { AnimationManager::getInstance().clear(); }
    SkeletalAnimation type;
    SkeletalAnimationInfo* idle = nullptr;
};

// Opens the release steps to the tests.
class ReleasableObject : public WorldObject {
public:
    using WorldObject::WorldObject;
    // Runs the release while the object still exists, so a test can inspect it between that moment
    // and its destruction.
    void releaseNow() { releaseParts(); }
};

// Every test's bodies are queued for deletion when their objects die; the
// fixture runs the physics step that deletes them while the log is alive.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sound manager reads its volumes when it is first made.
        ConfigValues& config = ConfigValues::getInstance();
        config.setValue("system", "volume", std::make_unique<Value>(10));
        config.setValue("system", "volumeEffects", std::make_unique<Value>(10));
        PhysicsManager::getInstance().reset();
        ParticleManager::getInstance()->clear();
        // The template reports to a log that is a member of the fixture, so the manager is cleared
        // again in TearDown, before that member is destroyed.
        ParticleManager::getInstance()->addEmitterTemplate(new FakeEmitter(&emitterLog), "smoke");
    }
    void TearDown() override
    {
        // Has to happen here and not later: the queued bodies write to the fixture's log when they
        // are deleted.
        flushPhysics();
        ParticleManager::getInstance()->clear();
    }
    static void flushPhysics()
    {
        // Switched on first, so the step does not depend on the state a test left the manager in.
        PhysicsManager::getInstance().enable();
        PhysicsManager::getInstance().update(1.0f / 60.0f);
    }
    BodyLog log;
    FakeEmitterLog emitterLog;
};

// Reads the transform from Bullet's own collision object, so a test sees what the simulation sees
// and not a value cached by the wrapper. Both quaternion types are filled in x, y, z, w order.
Quaternion bodyRotation(const PhysicObject& body)
{
    btQuaternion q = body.getCollisionObject()->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
}

bool registered(int id) { return EntityRegistry::getInstance().getEntity(id, WorldObject::kEntityKind) != nullptr; }

// With offset (0, -1, 0) and setPosition (0, 5, 0) the entity lands at 5 - 1 = 4 in all three
// rows. What differs is the source getPosition reads: the body's 5 when there is a body and
// physics is on, otherwise the entity's 4. In the second row the body is not moved and stays at
// the origin.
TEST_F(ObjectTest, TransformTable)
{
    struct Case {
        const char* name;
        bool withBody;
        bool physicsOn;
        Vector3 expectedPosition; // getPosition after setPosition (0, 5, 0)
        Vector3 expectedEntity;   // entity position
        // Ignored in the row without a body.
        Vector3 expectedBody;     // body position (when there is one)
    } cases[] = {
        {"body, physics on", true, true, {0, 5, 0}, {0, 4, 0}, {0, 5, 0}},
        {"body, physics off", true, false, {0, 4, 0}, {0, 4, 0}, {0, 0, 0}},
        {"no body", false, true, {0, 4, 0}, {0, 4, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        WorldObject o("prop");
        TrackedBody* body = nullptr;
        if (c.withBody) {
            // The object owns the body from the next line on; the raw pointer is kept for looking
            // at it and is valid only while the object lives.
            body = new TrackedBody(&log);
            o.setPhysicObject(std::unique_ptr<PhysicObject>(body));
        }
        o.physicsEnabled = c.physicsOn;
        // Set before the position, because placing the entity uses the offset.
        o.setCenterOffset({0, -1, 0});
        o.setPosition({0, 5, 0});
        expectVec(o.getPosition(), c.expectedPosition, c.name);
        expectVec(o.getEntity()->position, c.expectedEntity, c.name);
        // The world matrix has to follow the position within the same call, without waiting for an
        // update.
        expectVec(o.getEntity()->world.translation(), c.expectedEntity, std::string(c.name) + " matrix");
        if (body)
            expectVec(body->getPosition(), c.expectedBody, std::string(c.name) + " body");
    }
}

// Switching physics off moves nothing. It only changes which of the two stored positions is read,
// and the entity already stood at 5 - 1 = 4.
TEST_F(ObjectTest, SwitchingPhysicsOffReadsTheEntityPosition)
{
    WorldObject o;
    o.setPhysicObject(std::make_unique<TrackedBody>(&log));
    o.setCenterOffset({0, -1, 0});
    o.setPosition({0, 5, 0});
    expectVec(o.getPosition(), {0, 5, 0}, "physics on");
    o.setPhysicsEnable(false);
    expectVec(o.getPosition(), {0, 4, 0}, "physics off");
}

TEST_F(ObjectTest, ThePhysicsLayerSetsTheCentreOffset)
{
    WorldObject o;
    // Calls through the interface, so the test covers the override the physics side reaches and
    // not a setter of the object itself.
    InterfacePhysicsOwner& owner = o;
    owner.setPhysicsCenterOffset({0, -0.8f, 0});
    expectVec(o.getCenterOffset(), {0, -0.8f, 0}, "offset");
}

// The two ways of turning an object differ: setRotation gives the body the rotation combined with
// the offset, while setMatrix gives it the rotation alone. The entity's own rotation leaves the
// offset out.
TEST_F(ObjectTest, RotationOffsetReachesTheBodyOnlyThroughSetRotation)
{
    WorldObject o;
    auto* body = new TrackedBody(&log);
    o.setPhysicObject(std::unique_ptr<PhysicObject>(body));
    // A quarter turn about X does not commute with the turn about Y below, so swapping the factors
    // of the product would fail the check.
    Quaternion offset = quaternionRotationAxis({1, 0, 0}, kHalfPi);
    Quaternion q = quaternionRotationAxis({0, 1, 0}, 0.7f);
    o.setRotationOffset(offset);

    o.setRotation(q);
    expectQuat(bodyRotation(*body), quaternionMultiply(q, offset), "setRotation: q then offset");
    expectQuat(o.getRotation(), q, "the entity keeps the bare rotation");

    // Rotation first, translation second, so the translation part stays (1, 2, 3) and is not
    // itself rotated.
    o.setMatrix(matrixRotationQuaternion(q) * matrixTranslation(1, 2, 3));
    expectQuat(bodyRotation(*body), q, "setMatrix: bare rotation");
    expectVec(body->getPosition(), {1, 2, 3}, "setMatrix places the body");
}

// An update on a disabled object neither applies nor clears the gathered movement. The two deltas
// (1, 0, 0) and (0, 0, 2) add up to (1, 0, 2), which the first enabled update applies in one go
// and then resets to zero.
TEST_F(ObjectTest, DisabledUpdateKeepsTheGatheredDelta)
{
    WorldObject o;
    o.setEnable(false);
    o.addMoveDelta({1, 0, 0});
    o.update(0.016f);
    o.addMoveDelta({0, 0, 2});
    o.update(0.016f);
    expectVec(o.getEntity()->position, {0, 0, 0}, "frozen while disabled");
    expectVec(o.getMoveDelta(), {1, 0, 2}, "delta survives");
    o.setEnable(true);
    o.update(0.016f);
    expectVec(o.getEntity()->position, {1, 0, 2}, "moved in full");
    expectVec(o.getMoveDelta(), {0, 0, 0}, "cleared after the move");
}

// The body goes from (0, 5, 0) to (1, 5, 0), and the entity is placed from it: 5 - 1 = 4. Leaving
// the offset out would give a height of 5, applying it twice would give 3.
TEST_F(ObjectTest, MoveWithABodyFollowsTheBody)
{
    WorldObject o;
    o.setPhysicObject(std::make_unique<TrackedBody>(&log));
    o.setCenterOffset({0, -1, 0});
    o.setPosition({0, 5, 0});
    o.move({1, 0, 0});
    expectVec(o.getEntity()->position, {1, 4, 0}, "entity = body + offset");
}

TEST_F(ObjectTest, RootMotionDrivesTheObject)
{
    WorldObject o;
    auto* body = new TrackedBody(&log);
    o.setPhysicObject(std::unique_ptr<PhysicObject>(body));
    auto instance = std::make_unique<RootMotionInstance>();
    // Taken before the move below, which empties the unique_ptr.
    RootMotionInstance* anim = instance.get();
    o.setAnimationInstance(std::move(instance));
    // The turn also shows that the root's step is used as it is: the entity ends at (0, 0, 1), not
    // at that step rotated by 0.5 radians.
    o.setRotation(quaternionRotationAxis({0, 1, 0}, 0.5f));
    anim->setRootMotion(true);

    o.addMoveDelta({5, 0, 0}); // replaced by the root motion
    o.update(0.25f);
    EXPECT_EQ(anim->updates, 1);
    EXPECT_FLOAT_EQ(anim->lastDt, 0.25f);
    expectVec(o.getEntity()->position, {0, 0, 1}, "entity follows the root");
    expectVec(body->getPosition(), {0, 0, 1}, "body moved by the same delta");
    expectVec(anim->getRootPosition(), {0, 0, 1}, "root written back");
    expectQuat(o.getRotation(), quaternionRotationAxis({0, 1, 0}, 0.5f), "rotation round-trips through w negation");
    // Negating w alone turns a rotation into its inverse. Here w is cos(0.25), about 0.969, and
    // the instance must hold -0.969; reading it back without negating again would turn the object
    // the other way.
    Quaternion root = anim->getRootRotation();
    Quaternion expected = quaternionRotationAxis({0, 1, 0}, 0.5f);
    EXPECT_NEAR(root.w, -expected.w, kEps) << "the instance holds w negated";
}

// The folder is put in front of the name only when the object is enabled and the name is not the
// "ERROR" marker for no sound. A sound that is not in the list leaves an empty handle and is no
// failure.
TEST_F(ObjectTest, InitPrefixesTheSoundAndPosesTheSkeleton)
{
    struct Case {
        const char* name;
        const char* sound;
        bool enabled;
        const char* expected;
    } cases[] = {
        {"no sound", "ERROR", true, "ERROR"},
        {"a sound", "viento.wav", true, ".\\data\\sounds\\viento.wav"},
        {"disabled keeps the bare name", "viento.wav", false, "viento.wav"},
    };
    for (const Case& c : cases) {
        WorldObject o;
        o.setSoundName(c.sound);
        o.setEnable(c.enabled);
        o.init();
        EXPECT_EQ(o.getSoundName(), c.expected) << c.name;
        EXPECT_TRUE(o.getSound().isNone()) << c.name << ": the sound list has no such sound";
    }

    WorldObject animated;
    auto instance = std::make_unique<RootMotionInstance>();
    RootMotionInstance* anim = instance.get();
    animated.setAnimationInstance(std::move(instance));
    // Placed before init, because init copies the entity's position to the animation's root. Root
    // motion is not switched on, so no step is added to it.
    animated.setPosition({1, 2, 3});
    animated.init();
    EXPECT_EQ(anim->updates, 1);
    EXPECT_EQ(anim->lastDt, 0.0f) << "posed at time 0";
    expectVec(anim->getRootPosition(), {1, 2, 3}, "root at the entity");
}

TEST_F(ObjectTest, ARemovedObjectStopsItsSound)
{
    // A looping 3D sound in the sound list, as ".\data\sounds\" + name
    // from the tests' working folder.
    std::filesystem::create_directories("data/sounds");
    // 4800 samples at 48000 Hz last a tenth of a second, so it takes the loop mode to keep the
    // channel playing until the checks.
    std::vector<float> pcm(4800, 0.25f);
    ASSERT_TRUE(platform::writeAudioFile("data/sounds/objects_hum.wav", platform::AudioFileFormat::Wav16, 48000, 1,
                                         pcm.data(), pcm.size(), nullptr));
    SoundManager& sounds = SoundManager::getInstance();
    // Must match, character for character, the name init builds from its prefix and the bare sound
    // name; the sound list is searched with that string.
    const std::string name = ".\\data\\sounds\\objects_hum.wav";
    // Looks the sound up first, so repeating the test in one process does not load it twice. Where
    // it cannot be loaded, the test is skipped, not failed.
    if (!sounds.findSound(name) &&
        !sounds.loadSound(name, soundmode::kDimension3D, soundmode::kPlayLoop, 1.0f, 100.0f, 0))
        GTEST_SKIP() << "no sound output here";

    // Declared outside the block so that it outlives the object.
    ChannelHandle channel;
    {
        WorldObject o;
        o.setSoundName("objects_hum.wav");
        o.init();
        channel = o.getSound();
        // Both checks are needed: without a playing channel here, the null result after the block
        // would prove nothing.
        ASSERT_FALSE(channel.isNone());
        ASSERT_NE(channel.get(), nullptr);
        o.update(0.016f); // follows the object
    }
    EXPECT_EQ(channel.get(), nullptr) << "the channel went with the object";
    std::filesystem::remove("data/sounds/objects_hum.wav");
}

TEST_F(ObjectTest, ClonePlacesCopiesAndRegisters)
{
    // Declared before the objects, so it is still installed when they are destroyed.
    RecordingSink sink;
    WorldObject src("barrel");
    src.name = "isla1_barril";
    src.setPhysicObject(std::make_unique<TrackedBody>(&log));
    src.setRenderInstance(std::make_unique<RenderObject>());
    src.getRenderInstance()->setCastShadow(true);
    IdleSet set;
    src.setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(&set.type));
    // Offset before position again: the entity then stands at (2, 4, 0), and the copy must stand
    // there too.
    src.setCenterOffset({0, -1, 0});
    src.setPosition({2, 5, 0});
    src.setRotation(quaternionRotationAxis({0, 1, 0}, 1.0f));
    // This and the following settings differ from what a fresh copy holds, so a field copied by
    // mistake shows up in the checks at the end.
    src.soundName = "viento.wav";
    src.staticObject = false;
    src.number = 7;
    src.setEnable(false);

    // clone returns a raw pointer that the caller has to own.
    std::unique_ptr<WorldObject> copy(src.clone());
    EXPECT_NE(copy->getId(), src.getId());
    EXPECT_TRUE(registered(copy->getId()));
    EXPECT_EQ(copy->name, "isla1_barril_clone");
    EXPECT_EQ(copy->type, "barrel");
    expectVec(copy->getEntity()->position, src.getEntity()->position, "stands where the source stands");
    expectVec(copy->getCenterOffset(), {0, -1, 0}, "offset");
    expectQuat(copy->getRotation(), src.getRotation(), "rotation");

    ASSERT_NE(copy->getRenderInstance(), nullptr);
    EXPECT_NE(copy->getRenderInstance(), src.getRenderInstance());
    EXPECT_TRUE(copy->getRenderInstance()->getCastShadow());
    // The record points into the object it belongs to. Pointers still aimed at the source would
    // draw the copy at the source's place and dangle once the source is gone.
    EXPECT_EQ(copy->getRenderInstance()->getWorldMatrix(), &copy->getEntity()->world);
    EXPECT_EQ(copy->getRenderInstance()->getOffset(), &copy->getCenterOffset());

    ASSERT_NE(copy->getPhysicObject(), nullptr);
    EXPECT_NE(copy->getPhysicObject(), src.getPhysicObject());
    EXPECT_TRUE(copy->getPhysicObject()->isInWorld()) << "the copy joins the world at once";
    // The cast selects the interface part of the object, whose address can differ from the
    // object's own when a class has several bases.
    EXPECT_EQ(copy->getPhysicObject()->getUserObject(), static_cast<InterfacePhysicsOwner*>(copy.get()));

    ASSERT_NE(copy->getAnimationInstance(), nullptr);
    EXPECT_EQ(copy->getAnimationInstance()->getSkeleton(), &set.type);
    EXPECT_TRUE(copy->getAnimationInstance()->isCycleActive(set.idle)) << "the clone starts on \"idle\"";
    // The copy's record must take its skinning from the copy's own animation, or both would show
    // the source's pose.
    EXPECT_EQ(copy->getRenderInstance()->getSkinning(), copy->getAnimationInstance());

    // Not copied.
    EXPECT_EQ(copy->soundName, "ERROR");
    EXPECT_TRUE(copy->staticObject);
    EXPECT_EQ(copy->number, -100);
    EXPECT_TRUE(copy->isEnable());
    EXPECT_EQ(copy->controller, nullptr);
}

// The source entity stands at 3 - 1 = 2. Passing that position through setPosition on the copy
// would subtract the offset again and give 1.
TEST_F(ObjectTest, CloneWithoutBodyStaysOnTheSource)
{
    WorldObject src;
    src.setCenterOffset({0, -1, 0});
    src.setPosition({3, 3, 3});
    std::unique_ptr<WorldObject> copy(src.clone());
    expectVec(copy->getEntity()->position, {3, 2, 3}, "no drift by the offset");
}

TEST_F(ObjectTest, ReleaseStepsRunOnceAndInOrder)
{
    RecordingSink sink;
    BodyLog& bodyLog = log;
    auto o = std::make_unique<ReleasableObject>("prop");
    auto* body = new TrackedBody(&bodyLog);
    o->setPhysicObject(std::unique_ptr<PhysicObject>(body));
    o->setRenderInstance(std::make_unique<RenderObject>());
    // Keeps the address for the comparison below; it must not be dereferenced after the release.
    RenderObject* record = o->getRenderInstance();
    o->newParticleEmitter("smoke", 1, false);
    o->newParticleEmitter("smoke", 1, false);
    const int id = o->getId();
    ASSERT_TRUE(registered(id));
    LogicManager& logic = LogicManager::getInstance();
    // Two commands on one track, the first tied to the object and the second to nobody. The long
    // delay keeps both waiting, so only the release can remove one.
    logic.delayCommand("objectsTest", "print('never')", 1000.0f, o.get());
    logic.delayCommand("objectsTest", "print('stays')", 1000.0f, nullptr);

    o->releaseNow();
    EXPECT_TRUE(o->isDestroyed());
    EXPECT_FALSE(registered(id));
    ASSERT_NE(logic.getSequencer(), nullptr);
    EXPECT_EQ(logic.getSequencer()->track("objectsTest")->commands.size(), 1u) << "its own command is dropped";
    EXPECT_TRUE(logic.getSequencer()->track("objectsTest")->commands[0].caller.isNull());
    // The logic manager is shared, so the remaining command would otherwise still be waiting in
    // later tests.
    logic.clearTrack("objectsTest");
    EXPECT_EQ(sink.removed, std::vector<RenderObject*>{record}) << "the renderer lets go before the delete";
    EXPECT_EQ(emitterLog.destroyed, 2) << "each emitter removed once";
    // The body can still be read here, because the release only queues it and the deletion waits
    // for the next physics step.
    EXPECT_EQ(body->getUserObject(), nullptr) << "contacts can no longer name the object";
    EXPECT_EQ(PhysicsManager::getInstance().pendingRemovalCount(), 1u);

    // Unchanged counts after this line show that the destructor does not repeat the steps
    // releaseNow has already run.
    o.reset(); // the destructor finds the steps done
    EXPECT_EQ(sink.removed.size(), 1u);
    EXPECT_EQ(emitterLog.destroyed, 2);
    EXPECT_EQ(PhysicsManager::getInstance().pendingRemovalCount(), 1u) << "the body is queued once";

    flushPhysics();
    EXPECT_EQ(bodyLog.destroyed, 1);
}

// A box that differs on every axis and is not centred in height, so mixed-up axes or corners
// cannot pass.
struct BoxMesh : Mesh {
    BoxMesh()
    {
        const float lo[3] = {-1, 0, -2}, hi[3] = {1, 3, 2};
        MeshHeader header;
        for (int i = 0; i < 3; ++i) {
            header.boxMin[i] = lo[i];
            header.boxMax[i] = hi[i];
        }
        setHeader(header);
    }
};

// Covers both ways of having no box, a missing render record and a record without a mesh; each
// gives null, so callers have to check.
TEST_F(ObjectTest, BoundingBoxIsTheMeshBox)
{
    WorldObject o;
    EXPECT_EQ(o.getBoundingBox(), nullptr) << "no record";
    o.setRenderInstance(std::make_unique<RenderObject>());
    EXPECT_EQ(o.getBoundingBox(), nullptr) << "no mesh";
    BoxMesh mesh;
    o.getRenderInstance()->setMesh(&mesh);
    o.setPosition({10, 10, 10}); // the box stays in the mesh's own coordinates
    const Box* box = o.getBoundingBox();
    ASSERT_NE(box, nullptr);
    expectVec(box->min, {-1, 0, -2}, "min");
    expectVec(box->max, {1, 3, 2}, "max");
}

TEST_F(ObjectTest, IdsAreNeverReused)
{
    // Kept outside the block, so the first object is gone, and its id free, before the second is
    // made.
    int first;
    {
        WorldObject a;
        first = a.getId();
    }
    WorldObject b;
    EXPECT_GT(b.getId(), first);
}

// A fresh player faces (0, 0, 1). The direction is flattened and normalised: (0, 5, -2) becomes
// (0, 0, -2) and then (0, 0, -1). A zero direction removes the pitch but keeps the heading, while
// a purely vertical one changes nothing.
TEST(Player, AlignFrontTable)
{
    struct Case {
        const char* name;
        Quaternion start;
        Vector3 dir;
        Vector3 expectedFront;
    } cases[] = {
        {"turns to a horizontal direction", Quaternion(), {1, 0, 0}, {1, 0, 0}},
        {"only the horizontal part counts", Quaternion(), {0, 5, -2}, {0, 0, -1}},
        {"zero levels a pitched front", quaternionRotationAxis({1, 0, 0}, 0.4f), {0, 0, 0}, {0, 0, 1}},
        {"parallel leaves it unchanged", Quaternion(), {0, 0, 3}, {0, 0, 1}},
        {"opposite turns half round", Quaternion(), {0, 0, -1}, {0, 0, -1}},
        {"vertical leaves it unchanged",
         quaternionRotationAxis({0, 1, 0}, 0.3f),
         {0, 1, 0},
         {std::sin(0.3f), 0, std::cos(0.3f)}},
    };
    for (const Case& c : cases) {
        Player p;
        p.setRotation(c.start);
        p.alignFront(c.dir);
        Vector3 front = p.getEntity()->front;
        // Normalising a zero vector, or the zero cross product of parallel vectors, gives NaN;
        // this check names that cause directly.
        EXPECT_FALSE(std::isnan(front.x) || std::isnan(front.y) || std::isnan(front.z)) << c.name;
        expectVec(front, c.expectedFront, c.name);
    }
}

// A null return means the prototype was stored. When the name is taken, the stored object stays
// and the new one is handed back, so ownership is not lost.
TEST(PrototypeManager, FirstEntryWinsAndClonesAreNew)
{
    PrototypeManager* pm = PrototypeManager::getInstance();
    // The manager is shared, so an entry left from elsewhere under the same name would make the
    // first add be refused.
    pm->clear();
    auto first = std::make_unique<WorldObject>("projectile");
    first->name = "flecha";
    WorldObject* stored = first.get();
    EXPECT_EQ(pm->addPrototype("flecha", std::move(first)), nullptr);
    auto second = std::make_unique<WorldObject>("other");
    std::unique_ptr<WorldObject> back = pm->addPrototype("flecha", std::move(second));
    ASSERT_NE(back, nullptr) << "a refused object goes back to the caller";
    EXPECT_EQ(pm->getPrototype("flecha"), stored);

    std::unique_ptr<WorldObject> a = pm->clonePrototype("flecha");
    std::unique_ptr<WorldObject> b = pm->clonePrototype("flecha");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->type, "projectile");
    EXPECT_EQ(pm->clonePrototype("absent"), nullptr);
    pm->clear();
    EXPECT_EQ(pm->size(), 0u);
}

TEST(DefaultWorldObject, IsInvalidAndCanBeDeletedAndRemade)
{
    WorldObject* d = getDefaultWorldObject();
    EXPECT_EQ(d->type, "INVALID");
    EXPECT_EQ(getDefaultWorldObject(), d);
    // Saved before the delete, which leaves d dangling. Ids are compared afterwards because a new
    // object may get the old address.
    int id = d->getId();
    deleteDefaultWorldObject();
    EXPECT_FALSE(registered(id));
    EXPECT_NE(getDefaultWorldObject()->getId(), id);
}

} // namespace

// Gameplay reaches the scripts only through the door; an object that goes
// away is forgotten there once, and without a door nothing is asked.
TEST(EntityRegistry, ARemovedObjectIsForgottenThroughTheScriptDoorOnce)
{
    struct FakeDoor : ScriptDoor {
        void executeScript(std::string_view, InterfaceWorldObject*) override { }
        void callFunction(std::string_view, std::initializer_list<std::string_view>, InterfaceWorldObject*) override { }
        void forgetObject(InterfaceWorldObject* object) override
        {
            forgotten.push_back(reinterpret_cast<uintptr_t>(object));
        }
        std::vector<uintptr_t> forgotten; // addresses: the objects are gone when they are compared
    } door;
    // The door is a local object, so the previous one is remembered and put back before the test
    // returns.
    ScriptDoor* previous = ScriptDoor::get();
    ScriptDoor::set(&door);
    EntityRegistry& registry = EntityRegistry::getInstance();
    uintptr_t address = 0;
    {
        WorldObject o("prop");
        // Compared with an address taken through InterfaceWorldObject, so the two match only while
        // that base lies at the start of the object.
        address = reinterpret_cast<uintptr_t>(&o);
        EXPECT_EQ(registry.getEntity(o.getId(), EntityRegistry::kKindWorldObject), &o);
        EXPECT_EQ(registry.getEntity(o.getId(), EntityRegistry::kKindTrigger), nullptr) << "ids are per kind";
    }
    // An unknown id must not reach the door, so the list still holds just the one object.
    registry.removeEntity(123456789, EntityRegistry::kKindWorldObject); // unknown: nothing
    EXPECT_EQ(door.forgotten, std::vector<uintptr_t>{address});

    // With no door set, destroying an object must still work and must leave the old list
    // untouched.
    ScriptDoor::set(nullptr);
    {
        WorldObject unseen("prop");
    }
    EXPECT_EQ(door.forgotten.size(), 1u);
    // The checks above are all EXPECT, which carry on after a failure, so this line is reached; a
    // failed ASSERT would return with the door unrestored.
    ScriptDoor::set(previous);
}
