// The demo's generated animation sets, read as the game reads them: every
// animation the girl, the golem, the cannons, the ballistas and the animated
// props ask for exists with the kind its code plays it as, every bone the
// code looks up is there, and the sets stand up and move as the game needs.

#include "AnimationFixture.h"

#include "scene/animation/AnimationManager.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/SkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"

#include <cal3d/bone.h>
#include <cal3d/model.h>
#include <cal3d/corebone.h>
#include <cal3d/coremesh.h>
#include <cal3d/coresubmesh.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/skeleton.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using animtest::FakeCache;
using animtest::FakeTarget;

namespace {

// The two values match the type field of a record, so the tables below compare with it directly.
constexpr int C = 0; // cycle
constexpr int A = 1; // action

// One row of a set's table: the name to look up and the kind its record must hold. The first row
// of each table has to be a cycle with id 0, since an instance starts with the set's first
// animation as a full-weight cycle.
struct Expected {
    const char* name;
    int kind;
};

// The girl's 62 animations, in the order her controller looks them up.
const Expected kGirl[] = {
    {"idleChica", C},
    {"chicaVar1", A},
    {"chicaVar2", A},
    {"idleStop", A},
    {"idleStopLeft", A},
    {"chicaWalk", C},
    {"run", C},
    {"sprint", C},
    {"superJumpLeft", A},
    {"superJumpRight", A},
    {"JumpIdle", A},
    {"runJumpLeft", A},
    {"runJumpRight", A},
    {"jumpCicle", C},
    {"jumpToGlide", A},
    {"jumpToFalling", A},
    {"jumpAirShock", A},
    {"IdleAirShockFall", C},
    {"airShockCoolDown", A},
    {"glide", C},
    {"glideLeft", C},
    {"glideRight", C},
    {"glideXVelocity", C},
    {"glideXVelocityColeta", C},
    {"glideColeta", C},
    {"glideTowerDown", C},
    {"glideTowerUp", C},
    {"stopGlideFalling", A},
    {"airHit", A},
    {"floorImpactBackflip", A},
    {"airDizzyRight", A},
    {"airDizzyLeft", A},
    {"airshock", A},
    {"chicaTowerImpact", A},
    {"chicaSpinTower", A},
    {"falling", C},
    {"fallingToIdle", A},
    {"fallingToRun", A},
    {"fallingToGliding", A},
    {"fallingBad", C},
    {"fallingBadToFalling", A},
    {"fallingImpactRecovery", A},
    {"cannonShot", C},
    {"cannonShotToGlide", A},
    {"landing", A},
    {"landingSomersault", A},
    {"runBreakleft", A},
    {"runBreakRight", A},
    {"breakTurn", A},
    {"turn90Left", A},
    {"turn90Right", A},
    {"turn180Right", A},
    {"idleChicaBridge", C},
    {"turn90LeftBridge", A},
    {"turn90RightBridge", A},
    {"turn180RightBridge", A},
    {"idleStopBridge", A},
    {"chicaWalkBridge", C},
    {"chicaIntro", A},
    {"chicaPlaneoIntro", A},
    {"chicaGolemDespertar", A},
    {"chicaHyperJump", A},
};
// The tests fix the first row and the number of rows, but not the order of the rest. An animation
// added to the set needs a row here, or the check on the last id fails.
const Expected kGolem[] = {
    {"GolemEstatua", C},
    {"idle", C},
    {"idleGolem", C},
    {"golemIdleProtection", C},
    {"golemLaunchIdle", C},
    {"golemIdleBridge", C},
    {"golemWalk", C},
    {"golemWalkBridge", C},
    {"GolemAwakening", A},
    {"GolemTurn180", A},
    {"golemTurnLeft", A},
    {"golemTurnRight", A},
    {"golemReady", A},
    {"golemIdleToWalk", A},
    {"golemIdleBridgeToWalkBridge", A},
    {"protectionToIdle", A},
    {"idleToProtection", A},
    {"golemTurnBridge1", A},
    {"golemTurnBridge2", A},
    {"golemGirlLaunch", A},
    {"golemIdleToIdleBridge", A},
};
const Expected kCanon[] = {{"canonReposo", C}, {"canonDeAgujeroDisparo", A}};
// The second name begins with "canon" although it belongs to this set. Names are compared as
// written, and they must differ from those of the other sets because the records share one map.
const Expected kBallesta[] = {{"ballestaReposo", C}, {"canonBaseGiratoriaDisparo", A}};
const Expected kBandera[] = {{"bandera", C}};
const Expected kArbol[] = {{"arbol", C}};

// The set name serves as folder name, mesh file name and cache key at once. The count travels
// beside the pointer because a pointer does not carry the length of its table, and the bone list
// may be empty.
struct SetCase {
    const char* set;
    const Expected* anims;
    size_t count;
    std::vector<const char*> bones;
};

// The fixture loads what is listed here and the first test checks it, so a row added to this table
// is covered without further code. The counts add up to 62 + 21 + 2 + 2 + 1 + 1 = 89 animations.
const SetCase kSets[] = {
    {"chica",
     kGirl,
     std::size(kGirl),
     {"chicaHuesoRoot", "torsoMedio", "torsoAlto", "cuello", "cabeza", "manoplaIzq3", "manoplaDer3"}},
    {"golem",
     kGolem,
     std::size(kGolem),
     {"Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand", "Bip01 L UpperArm", "Bip01 L Forearm", "Bip01 L Hand",
      "Bip01 R Foot", "Bip01 L Foot"}},
    {"canon", kCanon, std::size(kCanon), {"huesoEje", "huesoBaseAgujero", "huesoPuntaAbajo", "huesoPuntaArriba"}},
    {"ballesta", kBallesta, std::size(kBallesta), {"huesoEje", "huesoBase", "huesoPuntaAbajo", "huesoPuntaArriba"}},
    {"bandera", kBandera, std::size(kBandera), {}},
    {"arbol", kArbol, std::size(kArbol), {}},
};

// The sets are loaded once for the whole suite, and the tests share the cache, the records and the
// instances. Playing something on a shared instance would carry over into later tests, which is
// why the strike below is played on an instance of its own.
class DemoSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tests read a copy, because loading a set writes a .mesh file into the set's folder
        // and the game's data must stay as it is.
        folder = new fs::path(fs::temp_directory_path() / ("demo_anims_" + std::to_string(::getpid())));
        fs::remove_all(*folder);
        fs::copy(fs::path(NIMBRELS_GAME_DIR) / "data" / "anims", *folder, fs::copy_options::recursive);
        // Mesh caches that came along with the copy are deleted, so finding one later proves that
        // this run wrote it. A missing file is no error: fs::remove then just returns false.
        for (const SetCase& c : kSets)
            fs::remove(*folder / c.set / (std::string(c.set) + ".mesh"));
        cache = new FakeCache;
        records = new AnimationManager;
        targets = new std::map<std::string, FakeTarget>;
        for (const SetCase& c : kSets) {
            XMLImporterAnimations reader(*cache, records);
            reader.basePath = folder->string() + "/";
            // The map creates the target on first access. Its elements never move when others are
            // added, so the pointer stays good while later sets load.
            reader.targetObject = &(*targets)[c.set];
            // A failed ASSERT returns from this function, which leaves the sets after it unloaded.
            ASSERT_TRUE(reader.parseFile(reader.setFile(c.set))) << c.set;
        }
    }
    static void TearDownTestSuite()
    {
        delete targets; // instances before their types
        delete cache;
        delete records;
        fs::remove_all(*folder);
        delete folder;
    }
    // A name that was never loaded gets an empty target from the map and so yields null, which
    // callers must not dereference.
    static InstanceSkeletalAnimation* instance(const char* set) { return (*targets)[set].instance.get(); }

    // Plain pointers let TearDownTestSuite choose the order of destruction, which static objects
    // would leave to the end of the program.
    static fs::path* folder;
    static FakeCache* cache;
    static AnimationManager* records;
    static std::map<std::string, FakeTarget>* targets;
};
fs::path* DemoSetsTest::folder = nullptr;
FakeCache* DemoSetsTest::cache = nullptr;
AnimationManager* DemoSetsTest::records = nullptr;
std::map<std::string, FakeTarget>* DemoSetsTest::targets = nullptr;

TEST_F(DemoSetsTest, EveryAnimationTheGameAsksForExistsWithItsKind)
{
    size_t total = 0;
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.set);
        SkeletalAnimation* type = cache->getSkeletalAnimation(c.set);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getLastAnimationId(), int(c.count) - 1) << "no other animations";
        // The sum is compared with the size of the shared record map at the end. Had two sets used
        // the same name, only the first record would have been kept, and the map would come out
        // smaller than 89.
        total += c.count;
        for (size_t i = 0; i < c.count; ++i) {
            const SkeletalAnimationInfo* r = records->findAnimation(c.anims[i].name);
            ASSERT_NE(r, nullptr) << c.anims[i].name;
            EXPECT_EQ(r->type, c.anims[i].kind) << c.anims[i].name;
            EXPECT_GE(r->id, 0) << c.anims[i].name << " loaded";
            // Finding a record does not tell which set it came from, as all sets share one map.
            // The core model of this set must therefore know the name under the same id.
            EXPECT_EQ(type->getCoreModel().getCoreAnimationId(c.anims[i].name), r->id)
                << c.anims[i].name << " is this set's";
            CalCoreAnimation* core = type->getCoreModel().getCoreAnimation(r->id);
            ASSERT_NE(core, nullptr);
            EXPECT_GT(core->getDuration(), 0.0f);
            // blendIn has two meanings: for a cycle it is the weight, for an action the fade-in in
            // seconds. The two fades of an action must fit into its duration, so an action of 1 s
            // could have 0.2 in and 0.3 out, but not 0.6 and 0.5.
            if (r->type == C) {
                EXPECT_EQ(r->blendIn, 1.0f) << "a cycle's blendIn is its weight";
            } else {
                EXPECT_GT(r->blendIn, 0.0f);
                EXPECT_LE(r->blendIn + r->blendOut, core->getDuration()) << c.anims[i].name;
            }
        }
        EXPECT_EQ(c.anims[0].kind, C) << "the start cycle comes first";
        EXPECT_EQ(records->findAnimation(c.anims[0].name)->id, 0);
        for (const char* bone : c.bones)
            EXPECT_GE(instance(c.set)->getBoneId(bone), 0) << bone;
        // Every set draws: its cache was written and its palettes fit.
        EXPECT_FALSE((*targets)[c.set].meshPath.empty());
        EXPECT_TRUE(fs::exists(*folder / c.set / (std::string(c.set) + ".mesh")));
        for (const auto& palette : type->getBonePalettes())
            EXPECT_LE(palette.size(), SkeletalAnimation::kMaxPaletteBones);
    }
    EXPECT_EQ(records->size(), total) << "names are distinct across the sets";
    EXPECT_EQ(cache->getSkeletalAnimation("chica")->getBonePalettes().size(), 2u) << "body and hair";
}

TEST_F(DemoSetsTest, TheGirlStandsUpLooksAroundAndStrikesForward)
{
    InstanceSkeletalAnimation* girl = instance("chica");
    girl->update(0.0f);
    CalBone* root = girl->getBone("chicaHuesoRoot");
    CalBone* head = girl->getBone("cabeza");
    ASSERT_TRUE(root && head);
    EXPECT_GT(head->getTranslationAbsolute().y, root->getTranslationAbsolute().y + 0.4f) << "Y up once loaded";
    EXPECT_EQ(girl->getCalModel().getSkeleton()->getBone(0), root) << "the root is the first bone";

    // The look-at bones face forward along their own Y.
    for (const char* bone : {"torsoMedio", "torsoAlto", "cuello", "cabeza"}) {
        CalVector y(0, 1, 0);
        // The rotation comes from the core skeleton and not from the posed one, so the result does
        // not depend on what the shared instance is playing.
        CalQuaternion r = girl->getCalModel()
                              .getCoreModel()
                              ->getCoreSkeleton()
                              ->getCoreBone(girl->getBoneId(bone))
                              ->getRotationAbsolute();
        y *= r;
        // For a unit vector, a z above 0.99 means the axis is within about 8 degrees of +Z.
        EXPECT_GT(y.z, 0.99f) << bone;
    }

    // The gliding strike carries her several metres forward under root motion.
    InstanceSkeletalAnimation striking(cache->getSkeletalAnimation("chica"));
    SkeletalAnimationInfo* airshock = records->findAnimation("airshock");
    striking.executeAction(airshock);
    striking.setRootMotion(true);
    // An action's first update only takes its start values, so root motion is gathered over the
    // other 54 steps, which cover 0.9 s.
    for (int i = 0; i < 55; ++i)
        striking.update(1.0f / 60.0f);
    // The distance is read from the root transform, because with root motion on the travel is
    // taken out of the pose and added there.
    Vector3 p = striking.getRootPosition();
    EXPECT_GT(p.z, 3.0f) << "forward is +Z";
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);

    // The cannon's muzzle bones sit ahead of its axle.
    InstanceSkeletalAnimation* canon = instance("canon");
    canon->update(0.0f);
    CalVector low = canon->getBone("huesoPuntaAbajo")->getTranslationAbsolute();
    CalVector high = canon->getBone("huesoPuntaArriba")->getTranslationAbsolute();
    EXPECT_GT(high.y, low.y);
    EXPECT_GT(low.z, canon->getBone("huesoEje")->getTranslationAbsolute().z + 1.0f);
}

// The swaying props stand on the ground in one piece: the boxes of their
// segments, in their bind pose, cover the pole from its foot to its top
// without a gap (each segment stands on its bone and reaches the next).
TEST_F(DemoSetsTest, TheFlagAndTheTreeRiseFromTheGroundInOnePiece)
{
    // Each run of 24 consecutive vertices is taken as one box, so the mesh must store its boxes
    // whole and one after the other. The remainder check below catches a stray vertex, but not
    // boxes whose vertices are mixed.
    constexpr int kBoxVertices = 24; // six faces of four corners
    const std::pair<const char*, float> poles[] = {{"bandera", 3.0f}, {"arbol", 5.0f}};
    for (const auto& [set, height] : poles) {
        SCOPED_TRACE(set);
        CalCoreModel& model = cache->getSkeletalAnimation(set)->getCoreModel();
        ASSERT_GT(model.getCoreMeshCount(), 0);
        // The height range of every box (the core mesh keeps its source frame, Z up).
        std::vector<std::pair<float, float>> boxes;
        for (int m = 0; m < model.getCoreMeshCount(); ++m) {
            CalCoreMesh* mesh = model.getCoreMesh(m);
            for (int sm = 0; sm < mesh->getCoreSubmeshCount(); ++sm) {
                const auto& vertices = mesh->getCoreSubmesh(sm)->getVectorVertex();
                ASSERT_EQ(vertices.size() % kBoxVertices, 0u);
                for (size_t first = 0; first < vertices.size(); first += kBoxVertices) {
                    // The range starts inside out, so the first vertex sets both ends.
                    std::pair<float, float> range{1e9f, -1e9f};
                    for (size_t v = first; v < first + kBoxVertices; ++v) {
                        range.first = std::min(range.first, vertices[v].position.z);
                        range.second = std::max(range.second, vertices[v].position.z);
                    }
                    boxes.push_back(range);
                }
            }
        }
        // Pairs compare by their first member, the lower end, so the sweep below meets the boxes
        // from the ground upward whatever their order in the mesh.
        std::sort(boxes.begin(), boxes.end());
        // Has to stop the test, as front() on an empty vector is undefined.
        ASSERT_FALSE(boxes.empty());
        EXPECT_LE(boxes.front().first, 0.0f) << "the foot is on the ground";
        float reached = boxes.front().second;
        // reached is the top of the stretch covered so far. Boxes 0 to 1, 0.9 to 2 and 2 to 3 pass
        // and end at 3, but a second box starting at 1.2 would fail, because 1.2 is above 1 +
        // 0.001. Taking the maximum keeps a short box inside a tall one from lowering the mark.
        for (const auto& [low, high] : boxes) {
            EXPECT_LE(low, reached + 1e-3f) << "a gap below " << low;
            reached = std::max(reached, high);
        }
        EXPECT_NEAR(reached, height, 1e-3f) << "the top";
    }
}

} // namespace
