/*
 * Checks the general bookkeeping of a section: names and update lists, removal at awkward moments,
 * bounds, look-up order, activity switches, emitter groups and the link to a render node. Fake
 * objects write what happens to them into one event log, so most tests drive the section and then
 * compare the log, where the order of entries matters as much as their presence. Objects added by
 * raw pointer belong to the section until they are removed without deletion. The log must
 * therefore outlive each section that writes to it.
 */
#include "WorldFakes.h"

#include "scene/world/SceneNimbrel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace worldtest;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A section of the game, whose abstract slots the generic tests do not use.
class SectionTest : public ::testing::Test {
protected:
    // Hands out a raw pointer that the test passes to addObject; from then on the section deletes
    // it, so the test must not.
    FakeObject* object(const std::string& label, bool isStatic = false) { return new FakeObject(log, label, isStatic); }

    EventLog log; // outlives the section, whose objects write to it when deleted
    SceneNimbrel section{"Nimbrels_D", false};
};

TEST_F(SectionTest, AnObjectUnderTwoNamesIsListedAndUpdatedOnce)
{
    FakeObject* mill = object("mill");
    section.addObject("D_mill", mill, false);
    // The last argument asks for a place at the front of the update list. Here the object is
    // listed already, so the call just adds a second name for it.
    section.addObject("D_millAlias", mill, true);
    EXPECT_EQ(section.getUpdatedObjects().size(), 1u);
    EXPECT_EQ(section.findObject("D_mill"), mill);
    EXPECT_EQ(section.findObject("D_millAlias"), mill);

    section.update(kDt);
    EXPECT_EQ(log.count("update:mill"), 1u);

    // Removal goes by object, not by name: both names vanish and the object is deleted once.
    // `mill` dangles from here on.
    section.removeObject(mill, true);
    EXPECT_EQ(section.findObject("D_mill"), nullptr);
    EXPECT_EQ(section.findObject("D_millAlias"), nullptr);
    EXPECT_TRUE(section.getUpdatedObjects().empty());
    EXPECT_EQ(log.count("deleted:mill"), 1u);
}

TEST_F(SectionTest, StaticObjectsAreInitialisedAndDeletedButNeverUpdated)
{
    FakeObject* rock = object("rock", true);
    FakeObject* flag = object("flag");
    section.addObject("D_rock", rock, false);
    section.addObject("D_flag", flag, false);
    section.addLight("D_lamp", std::make_unique<FakeLight>(log, "lamp"));
    EXPECT_EQ(section.getStaticObjects().size(), 1u);

    section.initAfterLoad();
    // Updated objects come first, then static ones, then lights, so flag precedes rock although
    // rock was added first.
    EXPECT_EQ(log.events, (std::vector<std::string>{"init:flag", "init:rock", "init:lamp"}));
    log.clear();
    section.update(kDt);
    EXPECT_EQ(log.events, (std::vector<std::string>{"update:flag", "update:lamp"}));

    log.clear();
    {
        // A separate section in its own scope lets the destructor's log be read; the fixture's
        // section would die after the test body.
        SceneNimbrel doomed("doomed", false);
        doomed.addObject("a", object("a"), false);
        doomed.addObject("b", object("b", true), false);
        doomed.addLight("l", std::make_unique<FakeLight>(log, "l"));
        doomed.addLowDetailObject("far", std::make_unique<FakeObject>(log, "far"));
    }
    // Updated objects, static objects, lights, then low-detail objects.
    EXPECT_EQ(log.events, (std::vector<std::string>{"deleted:a", "deleted:b", "deleted:l", "deleted:far"}));
}

TEST_F(SectionTest, ObjectsAddedAtTheFrontUpdateFirst)
{
    section.addObject("b", object("b"), false);
    // Added second, but the `true` places it ahead of b in the update list.
    section.addObject("a", object("a"), true);
    section.update(kDt);
    EXPECT_EQ(log.events, (std::vector<std::string>{"update:a", "update:b"}));
}

TEST_F(SectionTest, QueuedRemovalsRunAtTheStartOfTheNextUpdate)
{
    FakeObject* crate = object("crate");
    FakeObject* watcher = object("watcher");
    section.addObject("D_watcher", watcher, false);
    section.addObject("D_crate", crate, false);
    // Asked for during a step, by another object.
    watcher->onUpdate = [&] {
        // The request succeeds because the name is known, but it is merely noted. The object stays
        // listed and findable until the next update begins.
        EXPECT_TRUE(section.queueRemoval("D_crate", true));
        section.queueObjectRemoval(crate, true); // twice: the second does nothing
        // Clearing the callback makes it run for one step, so the second update tests the pending
        // removal without a new request.
        watcher->onUpdate = nullptr;
    };
    section.update(kDt);
    EXPECT_EQ(log.count("update:crate"), 1u); // still there for the rest of this step
    EXPECT_EQ(section.findObject("D_crate"), crate);

    log.clear();
    section.update(kDt);
    // The deletion comes before the first update of the step, so crate is not updated again. Its
    // pointer must not be used after this call.
    EXPECT_EQ(log.events, (std::vector<std::string>{"deleted:crate", "update:watcher"}));
    EXPECT_EQ(section.findObject("D_crate"), nullptr);
    // A name that has already been removed is refused in the same way as one that was never there.
    EXPECT_FALSE(section.queueRemoval("D_crate", true));
    EXPECT_FALSE(section.queueRemoval("nobody", true));
}

// removeObject called from inside an object's update must not disturb the list being walked. The
// removal is put off to the end of the same update, whereas a queued one waits for the start of
// the next.
TEST_F(SectionTest, ADirectRemovalDuringTheWalkWaitsForItsEnd)
{
    FakeObject* first = object("first");
    FakeObject* second = object("second");
    section.addObject("first", first, false);
    section.addObject("second", second, false);
    first->onUpdate = [&] {
        section.removeObject(second, true);
        first->onUpdate = nullptr;
    };
    section.update(kDt);
    // second still gets its update for this step, and is deleted straight after the walk.
    EXPECT_EQ(log.events, (std::vector<std::string>{"update:first", "update:second", "deleted:second"}));
    EXPECT_EQ(section.getUpdatedObjects().size(), 1u);
}

TEST_F(SectionTest, RemovalWithoutDeletionHandsTheObjectBack)
{
    FakeObject* cart = object("cart");
    section.addObject("D_cart", cart, false);
    // With `false` the names and the list entry go but the object lives on, and the caller now
    // owns it. Its `listed` mark is cleared, which goes with its being accepted again below.
    section.removeObject(cart, false);
    EXPECT_FALSE(log.has("deleted:cart"));
    EXPECT_FALSE(cart->listed);
    // It may be listed again, here or elsewhere.
    section.addObject("D_cart", cart, false);
    EXPECT_EQ(section.getUpdatedObjects().size(), 1u);
    // A stack object again: asking for deletion of something the section does not hold must have
    // no effect.
    FakeObject stranger(log, "stranger");
    section.removeObject(&stranger, true); // not held: left alone
    EXPECT_FALSE(log.has("deleted:stranger"));
}

TEST_F(SectionTest, BoundsUseOnlyTheTwoTransformedCornersAndAreStrict)
{
    // A unit box turned 45 degrees about y: its corners land on the x axis,
    // so the section is flat in z although the turned box is not.
    FakeObject* turned = object("turned");
    turned->box = Box{{-1, 0, -1}, {1, 1, 1}};
    // At 45 degrees the corners (-1, -1) and (1, 1) in x and z swing onto the x axis at -1.414 and
    // 1.414. The box's other two corners would reach as far in z, but they are not looked at.
    turned->getEntity()->setRotation(quaternionRotationAxis({0, 1, 0}, 3.14159265f / 4));
    turned->getEntity()->setPosition({10, 0, 0});
    // Without a box an object adds nothing to the bounds; if its position counted, the maximum x
    // would be 500 and not about 11.41.
    FakeObject* noBox = object("noBox");
    noBox->getEntity()->setPosition({500, 500, 500});
    section.addObject("turned", turned, false);
    section.addObject("noBox", noBox, false);
    section.computeBounds();

    // The distance of a corner from the turning axis, sqrt(1 + 1), which the position at x = 10
    // then shifts: about 8.59 to 11.41.
    const float r = std::sqrt(2.0f);
    EXPECT_NEAR(section.getBoundsMin().x, 10 - r, 1e-5f);
    EXPECT_NEAR(section.getBoundsMax().x, 10 + r, 1e-5f);
    EXPECT_NEAR(section.getBoundsMin().z, 0.0f, 1e-5f);
    EXPECT_NEAR(section.getBoundsMax().z, 0.0f, 1e-5f);
    EXPECT_FALSE(section.contains({10, 0.5f, 0.5f})); // inside the turned box, outside the section

    SceneNimbrel square("square", false);
    FakeObject* block = new FakeObject(log, "block");
    block->box = Box{{0, 0, 0}, {2, 2, 2}};
    square.addObject("block", block, false);
    square.computeBounds();
    // A point on a face counts as outside: x = 0 lies on the minimum face and y = 2 on the maximum
    // one.
    struct Case {
        Vector3 point;
        bool inside;
    } cases[] = {{{1, 1, 1}, true}, {{0, 1, 1}, false}, {{1, 2, 1}, false}, {{1, 1, 2.5f}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(square.contains(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;

    // The second constructor argument makes this a sky section. It contains no point, not even the
    // centre of its own box, so it cannot be chosen as the place where something is.
    SceneNimbrel sky("sky", true);
    FakeObject* cloud = new FakeObject(log, "cloud");
    cloud->box = Box{{-100, -100, -100}, {100, 100, 100}};
    sky.addObject("cloud", cloud, false);
    sky.computeBounds();
    EXPECT_FALSE(sky.contains({0, 0, 0}));
    EXPECT_FALSE(sky.isContainer());

    // Computing bounds over no objects is allowed and leaves a section that does not contain the
    // origin.
    SceneNimbrel empty("empty", false);
    empty.computeBounds();
    EXPECT_FALSE(empty.contains({0, 0, 0}));
}

TEST_F(SectionTest, LookUpsGoObjectsLightsThenLowDetail)
{
    FakeObject* named = object("named");
    named->number = 7;
    FakeObject* other = object("other");
    other->number = 7;
    section.addObject("b_named", named, false);
    section.addObject("c_other", other, false);
    // A light may share a name with an object. Both are kept, but findObject returns the object
    // and so hides the light.
    section.addLight("b_named", std::make_unique<FakeLight>(log, "shadowedLight"));
    section.addLight("lamp", std::make_unique<FakeLight>(log, "lamp"));
    auto far = std::make_unique<FakeObject>(log, "far");
    // The plain pointer is taken before the unique_ptr is moved into the section, to compare with
    // later.
    FakeObject* farObject = far.get();
    section.addLowDetailObject("lamp", std::make_unique<FakeObject>(log, "shadowedFar"));
    section.addLowDetailObject("far", std::move(far));

    EXPECT_EQ(section.findObject("b_named"), named);
    EXPECT_EQ(section.findObject("lamp"), section.findLight("lamp"));
    EXPECT_EQ(section.findObject("far"), farObject);
    EXPECT_EQ(section.findObject("none"), nullptr);
    EXPECT_EQ(section.findLight("none"), nullptr);
    EXPECT_EQ(section.getObjectById(7), named); // first in name order
    EXPECT_EQ(section.getObjectById(8), nullptr);

    // A taken light or low-detail name keeps its first entry; the refused one goes.
    section.addLight("lamp", std::make_unique<FakeLight>(log, "lamp2"));
    section.addLowDetailObject("far", std::make_unique<FakeObject>(log, "far2"));
    EXPECT_TRUE(log.has("deleted:lamp2"));
    EXPECT_TRUE(log.has("deleted:far2"));
    EXPECT_EQ(section.findObject("far"), farObject);
}

// Physics switching walks the names while resetting walks the objects, so an object under two
// names is switched twice but reset once.
TEST_F(SectionTest, ActivitySwitchesPhysicsOnceAndResetsOncePerObject)
{
    FakeObject* door = object("door");
    section.addObject("door", door, false);
    section.addObject("doorAlias", door, false);
    section.setActive(false);
    // The flag is already false, so this call does nothing; the two entries counted below are one
    // for each name.
    section.setActive(false);
    EXPECT_EQ(log.count("physicsOff:door"), 2u); // once per name, one change of the flag
    EXPECT_FALSE(door->isPhysicsEnabled());
    section.setActive(true);
    EXPECT_EQ(log.count("physicsOn:door"), 2u);
    EXPECT_TRUE(section.isActive());

    section.resetObjects();
    EXPECT_EQ(log.count("reset:door"), 1u);

    FakeObject* current = object("current");
    current->entityType = 5;
    section.addObject("current", current, false);
    // The type acts as a filter: current has type 5 and is disabled, while door keeps its default
    // type and is left alone.
    section.enableObjectsOfType(5, false);
    EXPECT_TRUE(log.has("disable:current"));
    EXPECT_FALSE(log.has("disable:door"));

    // Being awake is separate from being active: the section was switched on above and still
    // reports that it is not awake.
    EXPECT_FALSE(section.isAwake());
    section.setAwake(true);
    EXPECT_TRUE(section.isAwake());
}

TEST_F(SectionTest, EmitterGroupsAndLightEmittersStartAndStop)
{
    // Declared before the emitters, because they write to records kept here. The emitters are
    // locals, so the section merely refers to them.
    std::vector<std::unique_ptr<EmitterRecord>> records;
    FakeFireflies a(records, "a"), b(records, "b");
    section.addEmitter("firefly", &a);
    section.addEmitter("firefly", &b);
    section.addLight("l1", std::make_unique<FakeLight>(log, "l1"));
    // Added after l1, yet the log below shows l0 first: the lights are walked in name order, not
    // in order of adding.
    section.addLight("l0", std::make_unique<FakeLight>(log, "l0"));

    section.startEmitterGroup("firefly");
    section.stopEmitterGroup("firefly");
    section.startEmitterGroup("clouds"); // a group the section lacks: nothing
    section.stopEmitterGroup("clouds");
    EXPECT_EQ(a.record().starts, 1);
    EXPECT_EQ(b.record().stops, 1);

    section.stopLightEmitters();
    section.startLightEmitters();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"stopEmitters:l0", "stopEmitters:l1", "startEmitters:l0", "startEmitters:l1"}));

    // The switch sets the section's own flag and also reaches the emitters in its groups.
    section.setEmittersActive(true);
    EXPECT_TRUE(section.areEmittersActive());
    EXPECT_TRUE(a.isActive() && b.isActive());
    section.setEmittersActive(false);
    EXPECT_FALSE(a.isActive() || b.isActive());
}

TEST_F(SectionTest, TheRenderNodeTakesRecordsOnceAndForwardsFlags)
{
    // Without a node every forward does nothing.
    section.setInLowQuality(false);
    section.enableRenderMode(1);
    FakeObject* early = object("early");
    RenderObject* earlyRecord = early->withRecord();
    section.addObject("early", early, false);
    FakeObject* ghost = object("ghost"); // no record ("no_mesh")
    section.addObject("ghost", ghost, false);
    section.addLowDetailObject("far", std::make_unique<FakeObject>(log, "far"));
    RenderObject* farRecord = static_cast<FakeObject*>(section.getLowDetailObjects().at("far").get())->withRecord();

    NodeSceneRenderNimbrel node(section);
    // Attaching a node hands over the records the section already holds: early goes to the normal
    // list and far to the low-detail one, while ghost has no record and is passed over.
    section.setRenderNode(&node);
    EXPECT_EQ(node.getPendingObjects(), (std::vector<RenderObject*>{earlyRecord}));
    EXPECT_EQ(node.getPendingLowObjects(), (std::vector<RenderObject*>{farRecord}));
    // The setInLowQuality(false) made before the node existed was not remembered, so the node
    // still has its own default.
    EXPECT_TRUE(node.isLowQuality());

    FakeObject* late = object("late");
    RenderObject* lateRecord = late->withRecord();
    section.addObject("late", late, false);
    // The second name must not queue the same record again; the list below holds late's record
    // once.
    section.addObject("lateAlias", late, false);
    EXPECT_EQ(node.getPendingObjects(), (std::vector<RenderObject*>{earlyRecord, lateRecord}));

    // Cleared so that the check below proves that the forwarded quality change marks the node as
    // changed.
    node.setChanged(false);
    section.setInLowQuality(false);
    EXPECT_FALSE(node.isLowQuality());
    EXPECT_TRUE(node.isChanged());
    section.enableRenderMode(NodeSceneRender::kRenderModeWoken);
    EXPECT_EQ(node.getRenderModeMask(), 7u);
    // Takes one bit out of the mask and leaves the others: 7 without 4 is 3.
    section.disableRenderMode(4);
    EXPECT_EQ(node.getRenderModeMask(), 3u);

    section.removeObject(late, true);
    EXPECT_EQ(node.getPendingObjects(), (std::vector<RenderObject*>{earlyRecord}));

    FakeObject* block = object("block");
    block->box = Box{{0, 0, 0}, {2, 4, 4}};
    section.addObject("block", block, false);
    section.computeBounds();
    section.initAfterLoad();
    // The sphere encloses the bounds. The box from (0, 0, 0) to (2, 4, 4) has its centre at (1, 2,
    // 2) and half-sizes 1, 2, 2, so the radius is sqrt(1 + 4 + 4) = 3.
    EXPECT_FLOAT_EQ(node.getSphere().x, 1.0f);
    EXPECT_FLOAT_EQ(node.getSphere().y, 2.0f);
    EXPECT_FLOAT_EQ(node.getSphere().w, 3.0f);
    // The local node is destroyed before the fixture's section, which therefore has to drop its
    // pointer here.
    section.setRenderNode(nullptr);
}

} // namespace
