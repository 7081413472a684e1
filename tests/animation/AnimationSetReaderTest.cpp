/*
 * Runs the animation set importer on a small set written to a temporary folder, then checks what
 * it leaves in the skeleton cache, the animation records and the target object. The fixture saves
 * a skeleton, two animations, a mesh and the XML that names them, and hands out importers that
 * share its cache and records. Other tests parse XML with unusable names from memory, and check
 * that a second record under a taken name is turned away.
 */
#include "AnimationFixture.h"

#include "scene/animation/AnimationTarget.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"

#include <cal3d/bone.h>
#include <cal3d/skeleton.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace animtest;
namespace fs = std::filesystem;

namespace {

class SetReaderTest : public ::testing::Test {
protected:
    SetReaderTest()
    {
        // The process id and the test name keep the folders of different runs and tests apart. A
        // folder left over from an earlier process with the same id is removed before the new one
        // is made.
        base = fs::temp_directory_path() / ("anim_sets_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "probe");
        // Authored Z up: the tip one unit above the root.
        auto skeleton = buildCoreSkeleton(twoBones());
        EXPECT_TRUE(saveCoreSkeleton((base / "probe" / "probe.csf").string(), skeleton.get()));
        for (auto [file, length] : {std::pair{"probeAct.caf", 0.5f}, std::pair{"probeIdle.caf", 1.0f}}) {
            CalCoreAnimationPtr animation = rootSlide(length, 0, 0);
            EXPECT_TRUE(saveCoreAnimation((base / "probe" / file).string(), animation.get()));
            releaseCoreTracks(animation.get());
        }
        // Two vertices hang fully on bone 0 and the third, at (0, 0, 1), fully on bone 1, so the
        // mesh has a vertex that must follow the tip.
        CoreSubmeshSpec s;
        s.vertices = {{{0, 0, 0}, {0, -1, 0}, {{0, 1.0f}}, {{0, 0}}},
                      {{1, 0, 0}, {0, -1, 0}, {{0, 1.0f}}, {{1, 0}}},
                      {{0, 0, 1}, {0, -1, 0}, {{1, 1.0f}}, {{0, 1}}}};
        s.faces = {{0, 1, 2}};
        EXPECT_TRUE(saveCoreMesh((base / "probe" / "probe.cmf").string(), buildCoreMesh({s}).get()));
        // Order matters: probeAct comes first, so it gets id 0 and is the one the new instance
        // starts with. The bare anim element at the end shows what missing attributes are read as.
        write("probe.xml", "<animations name=\"probe\">\n"
                           "  <anim name=\"probeAct\" type=\"1\" blendIn=\"0.1\" blendOut=\"0.2\" fps=\"25\"/>\n"
                           "  <anim name=\"probeIdle\" type=\"0\" blendIn=\"1\" blendOut=\"0.3\" fps=\"30\"/>\n"
                           "  <anim/>\n"
                           "</animations>\n");
    }
    ~SetReaderTest() override { fs::remove_all(base); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before an importer opens the file.
    void write(const std::string& name, const std::string& text) { std::ofstream(base / name) << text; }
    std::unique_ptr<XMLImporterAnimations> reader()
    {
        auto r = std::make_unique<XMLImporterAnimations>(cache, &records);
        // The closing slash belongs to the base path: the set folder is appended to it directly,
        // as the expected mesh path below shows.
        r->basePath = base.string() + "/";
        return r;
    }

    fs::path base;
    FakeCache cache;
    AnimationManager records;
};

TEST_F(SetReaderTest, ReadsTheSetRegistersItsAnimationsAndMakesTheInstance)
{
    // As a local, the target and the instance it owns are destroyed before the fixture's cache,
    // which owns the type the instance points to.
    FakeTarget target;
    LoaderCounter* section = reinterpret_cast<LoaderCounter*>(&target); // only passed through
    auto r = reader();
    r->targetObject = &target;
    r->targetSection = section;
    ASSERT_TRUE(r->parseFile((base / "probe.xml").string()));
    EXPECT_EQ(r->targetObject, nullptr) << "the target is cleared";

    SkeletalAnimation* type = cache.getSkeletalAnimation("probe");
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->isReady());
    // Ids count from 0, so the two loaded files end at 1. The bare element gets a record but no
    // core animation.
    EXPECT_EQ(type->getLastAnimationId(), 1);
    SkeletalAnimationInfo* act = records.findAnimation("probeAct");
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->id, 0);
    EXPECT_EQ(act->type, 1);
    EXPECT_FLOAT_EQ(act->blendIn, 0.1f);
    EXPECT_FLOAT_EQ(act->blendOut, 0.2f);
    EXPECT_EQ(act->fps, 25);
    EXPECT_FALSE(act->active);
    // An anim without a name is filed under "ERROR", and its missing numbers read as -100.
    SkeletalAnimationInfo* bare = records.findAnimation("ERROR");
    ASSERT_NE(bare, nullptr) << "an anim without attributes";
    EXPECT_LT(bare->id, 0) << "its file does not load";
    EXPECT_EQ(bare->type, -100);
    EXPECT_EQ(bare->blendIn, -100.0f);
    EXPECT_EQ(bare->fps, -100);

    ASSERT_NE(target.instance, nullptr);
    EXPECT_EQ(target.instance->getSkeleton(), type);
    // The path handed to the target has a backslash after the set name, so it is compared as text,
    // while the file itself is looked up through the native path below.
    EXPECT_EQ(target.meshPath, base.string() + "/probe\\probe.mesh");
    EXPECT_EQ(target.section, section);
    EXPECT_TRUE(fs::exists(base / "probe" / "probe.mesh")) << "the cache is written on first use";
    // The first anim (an action here) starts as a full-weight cycle.
    const GameMixer::Cycle* start = target.instance->getGameMixer().findCycle(0);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->targetWeight, 1.0f);

    // Loaded rotated about X: the tip stands above the root (Y up).
    target.instance->update(0.0f);
    CalBone* tip = target.instance->getBone("tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_NEAR(tip->getTranslationAbsolute().y, 1.0f, 1e-5f);
    EXPECT_NEAR(tip->getTranslationAbsolute().z, 0.0f, 1e-5f);
    // The skinned tip vertex follows its bone up; the cache box is in the same frame.
    CalVector v(0, 0, 1);
    // Cal3D skins in two steps, first the bone's transform matrix and then its bone-space
    // translation. The vertex (0, 0, 1) has to land at y = 1.
    v *= tip->getTransformMatrix();
    v += tip->getTranslationBoneSpace();
    EXPECT_NEAR(v.y, 1.0f, 1e-5f);

    // A second object of the set is made from the cached type.
    FakeTarget second;
    // createInstance delivers to the target its reader holds, and the first reader's target was
    // cleared by the parse, so the second object needs a reader of its own.
    auto again = reader();
    again->targetObject = &second;
    type->createInstance(*again);
    ASSERT_NE(second.instance, nullptr);
    EXPECT_NE(second.instance.get(), target.instance.get());
    EXPECT_EQ(second.instance->getSkeleton(), type);
    // Still the three records of the parse: making another instance registers nothing.
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(SetReaderTest, NamesThatCanNotStandInAPathAreRefused)
{
    struct Case {
        const char* name;
        const char* xml;
        size_t types;
        size_t records;
    };
    // How much is dropped depends on which name is bad. A bad set name takes its anims with it (0
    // and 0), a bad anim name costs only that anim (1 type, 1 record), and a missing set name
    // keeps the anim's record but adds no type.
    const Case cases[] = {
        {"set name climbs out", "<animations name=\"..\\probe\"><anim name=\"probeAct\" type=\"1\"/></animations>", 0,
         0},
        {"set name has a slash", "<animations name=\"a/b\"/>", 0, 0},
        {"anim name climbs out",
         "<animations name=\"probe\"><anim name=\"..\\..\\probeAct\" type=\"1\"/>"
         "<anim name=\"probeIdle\" type=\"0\"/></animations>",
         1, 1},
        {"anim outside a set", "<root><anim name=\"probeAct\"/></root>", 0, 0},
        {"a set without name is read but kept nowhere", "<animations><anim name=\"probeAct\"/></animations>", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cache and the records are new for each case, or the counts of one case would carry
        // into the next.
        FakeCache fresh;
        AnimationManager names;
        XMLImporterAnimations r(fresh, &names);
        r.basePath = base.string() + "/";
        FakeTarget target;
        r.targetObject = &target;
        r.parseBuffer(c.xml, c.name);
        EXPECT_EQ(fresh.types.size(), c.types);
        EXPECT_EQ(names.size(), c.records);
    }
}

TEST(AnimationManagerTest, FirstRecordOfANameStays)
{
    AnimationManager m;
    EXPECT_TRUE(m.addAnimation("run", std::make_unique<SkeletalAnimationInfo>("run", 3, 0, 1, 0.2f, 30)));
    // The refused record has id 7, so reading back 3 below proves that the first one was not
    // replaced.
    EXPECT_FALSE(m.addAnimation("run", std::make_unique<SkeletalAnimationInfo>("run", 7, 1, 1, 0.2f, 30)));
    ASSERT_NE(m.getAnimation("run"), nullptr);
    EXPECT_EQ(m.getAnimation("run")->id, 3);
    EXPECT_EQ(m.getAnimation("walk"), nullptr);
    m.clear();
    EXPECT_EQ(m.findAnimation("run"), nullptr);
}

} // namespace
