/*
 * Exercises a golem and its chains from start to reset and checks the visible results: shader
 * looks, part poses, physics bodies, copies and fading. Where other world objects take part, they
 * are registered by name in the fixture's lookup before init, which is when names become pointers.
 * Time then advances in fixed steps of 1/60 s, so durations are counted in updates. Membership of
 * the physics world is checked after a further physics step.
 */
#include "GolemFixture.h"

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include "engine/physics/KinematicObject.h"
#include "gameplay/ai/AIDefender.h"
#include "gameplay/objects/Handcuff.h"
#include "gameplay/objects/Entity.h"

namespace {

// Reads the first material slot alone, so the object needs a render instance with at least one
// slot.
const std::string& techniqueOf(const WorldObject& o) { return o.getRenderInstance()->getMaterialSlots()[0].technique; }

int deltaEntries(const RenderObject& record)
{
    int n = 0;
    // The comparison adds 1 or 0 for each entry, so a parameter listed twice gives 2 instead of
    // passing as present.
    for (const ShaderParameter& p : record.getShaderParameters())
        n += p.name == "delta";
    return n;
}

} // namespace

TEST_F(GolemTest, TheAwakeLookComesAtThe858thUpdateAndDeltaIsListedOnce)
{
    Golem golem;
    golem.setRenderInstance(std::make_unique<RenderObject>());
    golem.staticObject = false;
    golem.activate();
    EXPECT_TRUE(golem.isTransforming());
    EXPECT_EQ(techniqueOf(golem), "transfShaderTechnique");
    EXPECT_EQ(golem.getRenderInstance()->getGlowTechnique(), "transfShaderGlowTechnique");
    // 857 steps of 1/60 s are about 14.28 s and must leave the change still running; the single
    // update after the loop ends it.
    for (int i = 0; i < 857; ++i)
        golem.update(kStep);
    EXPECT_TRUE(golem.isTransforming());
    golem.update(kStep);
    EXPECT_FALSE(golem.isTransforming());
    EXPECT_EQ(techniqueOf(golem), "toonTechnique");
    EXPECT_EQ(golem.getRenderInstance()->getGlowTechnique(), "transfShader");

    // The shader reads the progress itself, and a second awakening does not list it twice.
    ASSERT_EQ(deltaEntries(*golem.getRenderInstance()), 1);
    for (const ShaderParameter& p : golem.getRenderInstance()->getShaderParameters()) {
        if (p.name == "delta") {
            // The parameter holds an address, not a number, so the value is read through it and
            // must equal the golem's current progress exactly.
            EXPECT_EQ(*static_cast<const float*>(p.value), golem.getTransformationProgress());
        }
    }
    golem.reset();
    EXPECT_EQ(techniqueOf(golem), "defaultShader");
    EXPECT_EQ(golem.getTransformationProgress(), 0.0f);
    golem.activate();
    EXPECT_EQ(deltaEntries(*golem.getRenderInstance()), 1);
}

TEST_F(GolemTest, BodyPartsFollowTheBonesOnceTheGolemWalks)
{
    // Declared before the golem so that it is destroyed after it: the animation instance is built
    // on a raw pointer to this type.
    std::unique_ptr<SkeletalAnimation> type = golemSkeleton();
    std::vector<WorldObject*> parts;
    // Filled in the order of kPartNames, which lets parts[i] be compared with body part i below.
    for (const char* name : Golem::kPartNames)
        parts.push_back(object(name, false));

    Golem golem;
    golem.staticObject = false;
    golem.setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(type.get()));
    golem.setPosition(Vector3(10, 2, 3));
    AIDefender ai;
    ai.worldObject = &golem;
    ai.entity = golem.getEntity();
    golem.setController(&ai);
    golem.init();
    ai.init();
    for (int i = 0; i < Golem::kPartCount; ++i)
        EXPECT_EQ(golem.getBodyPart(i), parts[i]) << Golem::kPartNames[i];

    golem.update(kStep); // a statue: the parts stay
    EXPECT_EQ(parts[0]->getPosition(), Vector3());

    // Its walk has no body to weigh, so only a body's golem follows; give it one.
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = 0.5f;
    capsule->height = 1.0f;
    PhysicsManager::getInstance().createKinematicObject(&golem, Vector3(10, 2, 3), Quaternion(), std::move(capsule), 8,
                                                        -1, true);
    golem.setPhysicsEnable(true);
    EXPECT_TRUE(golem.arePartsFollowing());
    golem.update(kStep);
    for (int i = 0; i < Golem::kPartCount; ++i) {
        const Vector3 p = parts[i]->getPosition();
        // Bone i sits i + 1 units along x from the root, so with the entity at x = 10 the first
        // part belongs at 11 and the second at 12. The entity's position is read after the update,
        // because the golem may have moved during it.
        EXPECT_NEAR(p.x, golem.getEntity()->position.x + float(i + 1), 1e-4f) << Golem::kPartNames[i];
        EXPECT_NEAR(p.y, golem.getEntity()->position.y, 1e-4f) << Golem::kPartNames[i];
        // Bone 0 is the root, so part i follows bone i + 1.
        const Quaternion bone = golem.getAnimationInstance()->getBoneRotationAbsolute(i + 1);
        const Quaternion q = parts[i]->getRotation();
        EXPECT_NEAR(q.z, bone.z, 1e-5f);
        // Equal z with opposite w is the inverse turn about Z, because negating a whole quaternion
        // leaves its rotation unchanged. The part therefore carries the inverse of the bone's
        // absolute rotation.
        EXPECT_NEAR(q.w, -bone.w, 1e-5f);
        // The smallest bone turn is 0.1 radians, giving a z of sin(0.05), about 0.05, well above
        // this limit.
        EXPECT_GT(std::fabs(q.z), 0.01f); // a real turn was copied
    }
    golem.setPhysicObject(nullptr);
}

TEST_F(GolemTest, TheFirstSwitchOnPlacesTheGolemAtItsPoseAndResetMakesAStatue)
{
    WorldObject* statue = object(Golem::kStatueCollision, true);
    std::vector<WorldObject*> parts;
    for (const char* name : Golem::kPartNames)
        parts.push_back(object(name, true));
    stepPhysics();

    Golem golem;
    golem.setPosition(Vector3(1, 0, 1));
    auto capsule = std::make_unique<CapsuleShapeAttributes>();
    capsule->radius = 0.5f;
    capsule->height = 1.0f;
    auto* body = PhysicsManager::getInstance().createKinematicObject(&golem, Vector3(1, 0, 1), Quaternion(),
                                                                     std::move(capsule), 8, -1, true);
    AIDefender ai;
    ai.worldObject = &golem;
    ai.entity = golem.getEntity();
    golem.setController(&ai);
    golem.init();
    ai.init(); // the initial pose: where it stands now

    golem.setPosition(Vector3(7, 0, 7)); // moved since (a cinematic, a checkpoint)
    golem.setPhysicsEnable(true);
    // The first switch-on discards the move to 7 and returns the golem to the pose that ai.init
    // recorded, so ai.init has to run after the first setPosition.
    EXPECT_NEAR(golem.getPosition().x, 1.0f, 1e-5f);
    EXPECT_GT(body->getCharacterController()->getGravity().length(), 0.0f); // its weight on
    golem.setPosition(Vector3(5, 0, 5));
    golem.setPhysicsEnable(false);
    EXPECT_EQ(body->getCharacterController()->getGravity().length(), 0.0f);
    golem.setPhysicsEnable(true); // parts already follow: no new placement
    EXPECT_NEAR(golem.getPosition().x, 5.0f, 1e-5f);

    // Standing ready to launch the girl: the parts leave the world, once.
    golem.setPartsPhysics(false);
    golem.setPartsPhysics(false);
    stepPhysics();
    for (WorldObject* part : parts)
        EXPECT_FALSE(part->getPhysicObject()->isInWorld());
    // Taken out by hand so that its return can only come from the reset below; the ASSERT confirms
    // it really left.
    statue->getPhysicObject()->enablePhysics(false);
    stepPhysics();
    ASSERT_FALSE(statue->getPhysicObject()->isInWorld());

    golem.reset();
    stepPhysics();
    EXPECT_FALSE(golem.arePartsFollowing());
    EXPECT_TRUE(golem.arePartsSolid());
    for (WorldObject* part : parts)
        EXPECT_TRUE(part->getPhysicObject()->isInWorld());
    EXPECT_TRUE(statue->getPhysicObject()->isInWorld());
    // Reset has cleared the following state, so the next switch-on counts as a first one again and
    // x goes from 9 back to 1, unlike the 5 that was kept above.
    golem.setPosition(Vector3(9, 0, 9));
    golem.setPhysicsEnable(true);
    EXPECT_NEAR(golem.getPosition().x, 1.0f, 1e-5f); // placed at the pose once more
    golem.setPhysicObject(nullptr);
}

TEST_F(GolemTest, TheCloneIsAGolemWithoutNameOrType)
{
    std::unique_ptr<SkeletalAnimation> type = golemSkeleton();
    Golem golem;
    golem.setName("island_golem");
    golem.setAnimationInstance(std::make_unique<InstanceSkeletalAnimation>(type.get()));
    golem.setPosition(Vector3(3, 4, 5));
    std::unique_ptr<WorldObject> copy = golem.clone();
    // A borrowed view of the object that copy owns; the ASSERT stops the test before a null result
    // would be dereferenced.
    auto* clone = dynamic_cast<Golem*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getType(), "INVALID");
    EXPECT_TRUE(clone->getName().empty());
    EXPECT_EQ(clone->getPosition(), Vector3(3, 4, 5));
    EXPECT_NE(clone->getAnimationInstance(), nullptr);
    // The copy needs an animation instance of its own, since each golem owns its instance through
    // a unique_ptr.
    EXPECT_NE(clone->getAnimationInstance(), golem.getAnimationInstance());
}

TEST_F(GolemTest, ChainsStandFor350UpdatesFadeAndVanishAt450)
{
    std::array<std::string, Handcuff::kPartCount> names;
    std::vector<WorldObject*> parts;
    for (int i = 0; i < Handcuff::kPartCount; ++i) {
        // These names lack the "island_" prefix under which the objects are registered, so init
        // must add it to find them. Index 7 gets a name with no object behind it.
        names[i] = i == 7 ? "ERROR" : "cadena0" + std::to_string(i + 1);
        if (i < 7) {
            parts.push_back(object("island_" + names[i], true));
            // Each part gets a different x, so a part restored to another's place would show; part
            // 2 starts at (2, 1, 0).
            parts.back()->setPosition(Vector3(float(i), 1, 0));
            parts.back()->getRenderInstance()->setAlpha(1.0f);
        }
    }
    stepPhysics();
    Handcuff chains("handcuff", names);
    chains.setName("island_golemHandcuff");
    EXPECT_FALSE(chains.isEnable());
    EXPECT_FALSE(chains.isStatic());
    chains.init();
    ASSERT_EQ(chains.getParts().size(), 7u); // the name that finds nothing is skipped
    EXPECT_TRUE(chains.getPartNames().empty());

    chains.update(kStep); // not activated: nothing
    EXPECT_EQ(chains.getFade(), Handcuff::kFadeStart);
    chains.activate();
    int lastOpaque = 0, vanished = 0;
    // lastOpaque keeps moving while the first part is fully opaque, and vanished records the first
    // update that hides it. The bound of 500 ends the loop if nothing vanishes, and vanished then
    // stays 0 and fails its check.
    for (int i = 1; i <= 500 && !vanished; ++i) {
        chains.update(kStep);
        if (parts[0]->getRenderInstance()->getAlpha() >= 1.0f)
            lastOpaque = i;
        if (!parts[0]->isVisible())
            vanished = i;
    }
    EXPECT_NEAR(lastOpaque, 350, 1);
    EXPECT_NEAR(vanished, 450, 1);
    EXPECT_FALSE(chains.isEnable());
    EXPECT_EQ(parts[0]->getRenderInstance()->getAlpha(), 0.0f);
    stepPhysics();
    for (WorldObject* part : parts)
        EXPECT_FALSE(part->getPhysicObject()->isInWorld());

    // Moved meanwhile (a cinematic shook them): reset puts the pictures back.
    parts[2]->getEntity()->setPosition(Vector3(50, 50, 50));
    chains.reset();
    stepPhysics();
    EXPECT_EQ(chains.getFade(), Handcuff::kFadeStart);
    EXPECT_FALSE(chains.isEnable());
    for (WorldObject* part : parts) {
        EXPECT_TRUE(part->isVisible());
        EXPECT_EQ(part->getRenderInstance()->getAlpha(), 1.0f);
        EXPECT_TRUE(part->getPhysicObject()->isInWorld());
    }
    EXPECT_EQ(parts[2]->getEntity()->position, Vector3(2, 1, 0));
    // After a reset the chains can run again from the start, so one update leaves them fully
    // opaque.
    chains.activate();
    chains.update(kStep);
    EXPECT_EQ(parts[0]->getRenderInstance()->getAlpha(), 1.0f);
}
