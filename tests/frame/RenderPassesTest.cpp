// The pass builders and their effect permutations on the null device: which
// slots get entries in which pass, with which variant and defines.

#include "FrameFixture.h"

#include "render/frame/RenderPermutation.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

using namespace frametest;

namespace {

using Defines = std::vector<std::string>;

// Runs the pass builders of a single RenderObject directly, with no queue between, and reads back
// the entries each one leaves in the record's per-pass lists. A builder returns false only while
// something it needs is still loading; a slot or record it cannot draw is left out and the call
// still returns true. Each rebuild starts its list over, so a test may call the same builder
// several times on one record. The effects are found by name in the shared LoadManager, which the
// set-up fills before each test.
class RenderPasses : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        addDemoEffects();
    }
    Shader* effect(const char* name) { return LoadManager::getInstance().findShader(name); }
    // Keeps only the subset numbers, in list order, so one comparison shows which slots got an
    // entry, how many and in what order. A whole-mesh entry shows as -1.
    static std::vector<int32_t> subsets(const RenderEntryList& list)
    {
        std::vector<int32_t> out;
        for (const RenderEntry& e : list)
            out.push_back(e.subset);
        return out;
    }
};

TEST_F(RenderPasses, GoldenDefinesOfASkinnedInstancedLightmappedRecord)
{
    InstanceSkeletalAnimation skeleton(nullptr);
    TestTexture lightmap, normalMap;
    // One subset and two texture-coordinate sets; the second number comes back as NUM_TEX_COORD=2.
    TestMesh mesh(1, 2);
    Material* material = makeMaterial();
    RenderObject r;
    r.setSkinning(&skeleton);
    r.setInstanced();
    r.setLightmap(&lightmap);
    r.setNormalMap(&normalMap);
    // The list starts with one define so that the result shows the record appending behind what
    // the caller passed, not replacing it.
    ShaderDefineList list = permutation::single(permutation::kUseShadows);
    r.appendPermutationDefines(list, material, &mesh, true, true, true);
    std::vector<std::string> names;
    for (const ShaderDefine& d : list)
        names.push_back(d.name + "=" + d.value);
    // The comparison is ordered: moving one append in the builder fails here even when the set of
    // defines stays the same.
    EXPECT_EQ(names, (Defines{"USE_SHADOWS=1", "USE_ALPHA=1", "USE_INSTANCE=1", "USE_SKINNING=1", "HAS_NORMALS=1",
                              "DIFFUSEMAP_0_MAP=1", "DIFFUSEMAP_0_CHANNEL=0", "NUM_TEX_COORD=2", "LIGHTMAP_0_MAP=1",
                              "NORMALMAP_0_MAP=1"}));

    // Without a material: none of the material's, the coordinate or the map defines.
    list.clear();
    // The lightmap and normal map are still set on the record, but without a material their
    // defines are dropped too.
    r.appendPermutationDefines(list, nullptr, &mesh, false, true, true);
    // Stops the test here on a shorter list, because the next line reads index 2.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "HAS_NORMALS");
    // Skinning and the normal map only when asked for; no sets, no count.
    list.clear();
    TestMesh bare(1, 0);
    // With all three flags off, the instancing, diffuse and lightmap defines remain: they follow
    // from the record and its material, not from a flag. The zero coordinate sets remove
    // NUM_TEX_COORD but not the diffuse map's channel.
    r.appendPermutationDefines(list, material, &bare, false, false, false);
    names.clear();
    for (const ShaderDefine& d : list)
        names.push_back(d.name);
    EXPECT_EQ(names,
              (Defines{"USE_INSTANCE", "HAS_NORMALS", "DIFFUSEMAP_0_MAP", "DIFFUSEMAP_0_CHANNEL", "LIGHTMAP_0_MAP"}));
}

// One record may feed both passes: each builder picks slots by the transparency of their own
// material, so slot 0 goes to the opaque list and slot 1 to the alpha list, and neither is drawn
// twice.
TEST_F(RenderPasses, ATransparentSecondSlotSplitsBetweenOpaqueAndAlpha)
{
    Material* plain = makeMaterial();
    Material* glass = makeMaterial({kChannelOpacity});
    auto r = makeProp(plain, 2);
    r->setMaterial(RenderObject::kDefaultShaderName, "", glass, 1, "");
    ASSERT_TRUE(r->isReady(&context));
    ASSERT_TRUE(r->buildOpaquePass(&context, nullptr));
    ASSERT_TRUE(r->buildAlphaPass("AlphaColor", &context, nullptr, kPassAlphaColor));
    EXPECT_EQ(subsets(r->getPassList(kPassOpaque)), (std::vector<int32_t>{0}));
    EXPECT_EQ(subsets(r->getPassList(kPassAlphaColor)), (std::vector<int32_t>{1}));
    const RenderEntry& alpha = r->getPassList(kPassAlphaColor)[0];
    EXPECT_EQ(alpha.material, glass);
    // The pass prefix is joined to the effect's own name and, separately, to the technique:
    // "AlphaColor" + "def" finds the effect, "AlphaColor" + "defaultShader" the technique inside
    // it.
    EXPECT_EQ(alpha.variant->getShader(), effect("AlphaColordef"));
    EXPECT_EQ(alpha.variant->getTechnique(), "AlphaColordefaultShader");
    EXPECT_EQ(alpha.renderObject, r.get());
    EXPECT_EQ(alpha.visibleFlag, r->getVisibleFlag());
    EXPECT_EQ(alpha.mesh, r->getMesh());
    EXPECT_EQ(definesOf(alpha)[0], "USE_ALPHA");
    // Building again replaces, never duplicates.
    ASSERT_TRUE(r->buildOpaquePass(&context, nullptr));
    EXPECT_EQ(r->getPassList(kPassOpaque).size(), 1u);
}

// Slots pair with mesh subsets by index, so a differing count stops every per-slot builder. They
// still return true, since waiting would not cure the mismatch and a false would keep the record
// pending.
TEST_F(RenderPasses, SlotsThatDoNotMatchTheSubsetsBuildNothing)
{
    platform::LogCapture log;
    Material* m = makeMaterial({kChannelSpecularLevel});
    auto r = makeProp(m, 2);
    r->setMaterial(RenderObject::kDefaultShaderName, "", m, 2, ""); // three slots, two subsets
    EXPECT_TRUE(r->buildOpaquePass(&context, nullptr));
    EXPECT_TRUE(r->buildSpecularPass("specular_", &context, nullptr));
    // The same prefix serves all the alpha passes here; the pass number alone picks the list that
    // is filled.
    for (int pass = kPassAlphaColor; pass <= kPassAlphaNormals; ++pass)
        EXPECT_TRUE(r->buildAlphaPass("AlphaColor", &context, nullptr, pass));
    // The last argument, true, asks for one entry per slot, which is the form that depends on the
    // counts matching.
    EXPECT_TRUE(
        r->buildShaderPass("depthGlobalTechnique", &context, effect("depth"), kPassModeAll, kPassShadowDepth, true));
    for (int pass = kPassOpaque; pass <= kPassShadowDepth; ++pass)
        EXPECT_TRUE(r->getPassList(pass).empty()) << pass;
    // Several builders met the same mismatch above, yet the log holds one line.
    EXPECT_EQ(log.count("2 subsets but its record 3 material slots"), 1u) << "said once";
}

// Slots are handled in order and the builder returns at the first one whose effect is not loaded.
// The false means "call again later", and the list is then incomplete.
TEST_F(RenderPasses, AnEffectStillLoadingStopsTheBuilderWithWhatCameBefore)
{
    // The last argument, false, holds the effect's loading back until finishHeldTasks() runs.
    Shader* later = addEffect("laterShader", "later", {"laterTech"}, false);
    Material* m = makeMaterial();
    auto r = makeProp(m, 2);
    r->setMaterialSlot(1, m, later, "laterTech");
    EXPECT_FALSE(r->buildOpaquePass(&context, nullptr));
    EXPECT_EQ(subsets(r->getPassList(kPassOpaque)), (std::vector<int32_t>{0}));
    finishHeldTasks();
    EXPECT_TRUE(r->buildOpaquePass(&context, nullptr));
    // The second call gives {0, 1} and not {0, 0, 1}: the entry left by the stopped call is
    // dropped before building.
    EXPECT_EQ(subsets(r->getPassList(kPassOpaque)), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(r->getPassList(kPassOpaque)[1].variant->getShader(), later);
}

TEST_F(RenderPasses, WholeRecordModes)
{
    Material* m = makeMaterial();
    auto r = makeProp(m, 2);
    // An override of 1.0 still makes the record transparent. What counts is that an override is
    // set, not its value; only kNoAlpha takes it away.
    r->setAlpha(1.0f);
    Shader* depth = effect("depth");
    // The last argument, false, asks for a single entry covering the whole record instead of one
    // per slot.
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, depth, kPassModeOpaque, kPassShadowDepth, false));
    EXPECT_TRUE(r->getPassList(kPassShadowDepth).empty()) << "mode 0 leaves a transparent record out";
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, depth, kPassModeAll, kPassShadowDepth, false));
    ASSERT_EQ(r->getPassList(kPassShadowDepth).size(), 1u);
    const RenderEntry& e = r->getPassList(kPassShadowDepth)[0];
    EXPECT_EQ(e.material, nullptr);
    // Subset -1 stands for the whole mesh. With no material in the entry, only defines from the
    // record and its mesh can follow.
    EXPECT_EQ(e.subset, -1);
    EXPECT_EQ(definesOf(e), (Defines{"USE_ALPHA", "HAS_NORMALS"}));
    EXPECT_TRUE(e.variant->isEffectCreated());
    // An unknown mode still empties the list, so the entry from the call before does not survive
    // it.
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, depth, 2, kPassShadowDepth, false));
    EXPECT_TRUE(r->getPassList(kPassShadowDepth).empty()) << "other modes build nothing";
    // Per slot, mode 0 takes the opaque slots only.
    r->setAlpha(RenderObject::kNoAlpha);
    r->setMaterial(RenderObject::kDefaultShaderName, "", makeMaterial({kChannelOpacity}), 1, "");
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, depth, kPassModeOpaque, kPassShadowDepth, true));
    // Slot 0 keeps its opaque material and slot 1 is now transparent, so the same mode that
    // dropped the whole record above drops just one slot.
    EXPECT_EQ(subsets(r->getPassList(kPassShadowDepth)), (std::vector<int32_t>{0}));
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, depth, kPassModeAll, kPassShadowDepth, true));
    EXPECT_EQ(subsets(r->getPassList(kPassShadowDepth)), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(definesOf(r->getPassList(kPassShadowDepth)[1])[0], "USE_ALPHA");
    // A none effect adds nothing and holds nothing up.
    EXPECT_TRUE(r->buildShaderPass("depthGlobalTechnique", &context, nullptr, kPassModeAll, kPassShadowDepth, true));
    EXPECT_TRUE(r->getPassList(kPassShadowDepth).empty());
}

// Three ways for a slot to have nothing to draw: an unknown effect, a technique with no variant,
// and no effect under the prefixed name. Each skips its own slot only, and the builder returns
// true so that loading is not held up.
TEST_F(RenderPasses, ASlotWithoutAnEffectOrAVariantIsSkipped)
{
    platform::LogCapture log;
    Material* m = makeMaterial({kChannelOpacity});
    auto r = makeProp(m, 3);
    r->setMaterial("defaultShader", "effectNobodyWrote", m, 1, "");
    r->setMaterial("defaultShader", "", m, 2, "techniqueWithoutUse");
    // Already logged by setMaterial, before any builder has run.
    EXPECT_EQ(log.count("effectNobodyWrote"), 1u);
    // Built twice, because a message written on each build would only show as a repeat on the
    // second round.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(r->buildAlphaPass("AlphaLight", &context, nullptr, kPassAlphaLight));
        EXPECT_EQ(subsets(r->getPassList(kPassAlphaLight)), (std::vector<int32_t>{0}));
    }
    EXPECT_EQ(log.count("effectNobodyWrote"), 1u) << "reported once";
    EXPECT_EQ(log.count("of technique AlphaLighttechniqueWithoutUse"), 1u) << "a technique no variant is made of, once";
    // A prefixed effect nobody wrote: the slot has no transparent pass.
    Shader* lonely = addEffect("lonely", "lonely", {"lonelyTech"});
    // Takes the place of the slot with the unusable technique. The effect itself exists; what is
    // not found is "AlphaDepth" + "lonely".
    r->setMaterialSlot(2, m, lonely, "lonelyTech");
    EXPECT_TRUE(r->buildAlphaPass("AlphaDepth", &context, nullptr, kPassAlphaDepth));
    // Slot 1 still has no effect and slot 2 has no depth counterpart, which leaves slot 0.
    EXPECT_EQ(subsets(r->getPassList(kPassAlphaDepth)), (std::vector<int32_t>{0}));
    EXPECT_EQ(log.count("AlphaDepthlonely"), 1u);
}

// The specular pass looks at the specular level channel and not at transparency, so slot 2 is
// taken although it is also glass. Slot 0 has no such channel and is left out.
TEST_F(RenderPasses, SpecularTakesTheSpecularLevelSlots)
{
    Material* shiny = makeMaterial({kChannelSpecularLevel});
    Material* shinyGlass = makeMaterial({kChannelSpecularLevel, kChannelOpacity});
    auto r = makeProp(makeMaterial(), 3);
    r->setMaterial("defaultShader", "", shiny, 1, "");
    r->setMaterial("defaultShader", "", shinyGlass, 2, "");
    const ShaderDefineList shadows = permutation::single(permutation::kUseShadows);
    ASSERT_TRUE(r->buildSpecularPass("specular_", &context, &shadows));
    const RenderEntryList& list = r->getPassList(kPassSpecular);
    EXPECT_EQ(subsets(list), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(list[0].variant->getTechnique(), "specular_defaultShader");
    // The caller's defines come first. Index 1 is then the first one the builder adds itself:
    // HAS_NORMALS for the opaque slot, USE_ALPHA for the glass one.
    EXPECT_EQ(definesOf(list[0])[0], "USE_SHADOWS");
    EXPECT_EQ(definesOf(list[0])[1], "HAS_NORMALS");
    EXPECT_EQ(definesOf(list[1])[1], "USE_ALPHA") << "the slot's transparency decides USE_ALPHA";
}

// The four LOD entries cover the cases in turn: a mesh alone, a mesh with its own material, a mesh
// with more subsets than the record has slots, and an empty entry.
TEST_F(RenderPasses, LodPassesPerEntry)
{
    Shader* def = effect("defaultShader");
    Material* slot0 = makeMaterial();
    Material* slot1 = makeMaterial({kChannelBump});
    Material* simple = makeMaterial();
    auto r = makeProp(slot0, 2);
    r->setMaterial("defaultShader", "", slot1, 1, "");
    // Each pair is subsets, then coordinate sets. The record has two slots, so the first mesh fits
    // them and the third has one subset too many.
    TestMesh twoSubsets(2, 1), oneSubset(1, 3), threeSubsets(3, 1);
    r->addLod(nullptr, &twoSubsets, 100);
    r->addLod(simple, &oneSubset, 400);
    r->addLod(nullptr, &threeSubsets, 900);
    r->addLod(nullptr, nullptr, 1600);

    // Mesh only: one entry per subset with the record's slot materials.
    ASSERT_TRUE(r->buildLodPass(def, "defaultShader", nullptr, 0, kPassOpaque, &context));
    // Indexed by level, then by pass. A build for a higher level lengthens the outer list, so each
    // such reference is read before the next build.
    const RenderEntryList& lod0 = r->getLodPassLists()[0][kPassOpaque];
    ASSERT_EQ(lod0.size(), 2u);
    EXPECT_EQ(lod0[0].material, slot0);
    EXPECT_EQ(lod0[1].material, slot1);
    EXPECT_EQ(lod0[1].subset, 1);
    // The entry points at the LOD's mesh, not at the record's own.
    EXPECT_EQ(lod0[1].mesh, &twoSubsets);
    // definesOf() writes a value only when it is not 1: channel 0 shows as "=0", while one
    // coordinate set shows as the bare name.
    EXPECT_EQ(definesOf(lod0[0]),
              (Defines{"HAS_NORMALS", "DIFFUSEMAP_0_MAP", "DIFFUSEMAP_0_CHANNEL=0", "NUM_TEX_COORD"})) // value 1
        << "no alpha, skinning or normal map on a LOD";
    // With a material: the whole LOD mesh, after the extra defines.
    const ShaderDefineList transLod = permutation::single(permutation::kUseTransLod);
    ASSERT_TRUE(r->buildLodPass(def, "defaultShader", &transLod, 1, kPassAlphaColor, &context));
    const RenderEntryList& lod1 = r->getLodPassLists()[1][kPassAlphaColor];
    ASSERT_EQ(lod1.size(), 1u);
    EXPECT_EQ(lod1[0].material, simple);
    EXPECT_EQ(lod1[0].subset, -1);
    EXPECT_EQ(definesOf(lod1[0]).front(), "USE_TRANS_LOD");
    // The 3 is counted from the LOD's mesh; it would be wrong to take it from the record's mesh.
    EXPECT_EQ(definesOf(lod1[0]).back(), "NUM_TEX_COORD=3");
    // More LOD subsets than slots: nothing; the empty entry: nothing; past
    // the end: the last entry.
    EXPECT_TRUE(r->buildLodPass(def, "defaultShader", nullptr, 2, kPassOpaque, &context));
    EXPECT_TRUE(r->getLodPassLists()[2][kPassOpaque].empty());
    EXPECT_TRUE(r->buildLodPass(def, "defaultShader", nullptr, 3, kPassOpaque, &context));
    EXPECT_TRUE(r->buildLodPass(def, "defaultShader", nullptr, 8, kPassOpaque, &context));
    // Level 8 borrows the last LOD entry, index 3, but its result is stored under 8, so the outer
    // list grows to 9.
    EXPECT_EQ(r->getLodPassLists().size(), 9u);
    EXPECT_TRUE(r->getLodPassLists()[8][kPassOpaque].empty());

    // appendLodPassList copies pass 0 only.
    RenderEntryList target;
    r->appendLodPassList(1, target);
    EXPECT_TRUE(target.empty()) << "LOD 1 holds only pass 1";
    r->appendLodPassList(0, target);
    EXPECT_EQ(target.size(), 2u);
    // Reading does not fall back to the last level as building does: level 20 is past the nine
    // lists and adds nothing.
    r->appendLodPassList(20, target);
    EXPECT_EQ(target.size(), 2u);

    // An effect still loading: false.
    Shader* later = addEffect("laterLod", "laterLod", {"defaultShader"}, false);
    EXPECT_FALSE(r->buildLodPass(later, "defaultShader", nullptr, 0, kPassOpaque, &context));
}

TEST_F(RenderPasses, ListHelpers)
{
    auto r = makeProp(makeMaterial());
    // Starts with one blank entry, so the sizes below show that appending keeps what the target
    // already holds.
    RenderEntryList target(1);
    r->appendPassList(kPassGodRays, target);
    EXPECT_EQ(target.size(), 1u) << "no such pass list: nothing";
    RenderEntryList glow(3);
    // Works on a record with no lists yet: the lists are made on the way, eight of them, not just
    // the glow one.
    r->setGlowPassList(glow);
    EXPECT_EQ(r->getPassLists().size(), 8u);
    r->appendPassList(kPassGlow, target);
    // One entry from the start plus three glow entries.
    EXPECT_EQ(target.size(), 4u);
    // Removes the lists themselves and not only their entries.
    r->clearPassLists();
    EXPECT_TRUE(r->getPassLists().empty());
}

} // namespace
