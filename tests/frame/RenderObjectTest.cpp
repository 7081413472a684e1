// The render record: its LOD chain, material slots and fallbacks, copies,
// bounding sphere and readiness.

#include "FrameFixture.h"

#include "render/device/Texture.h"

#include <cmath>

using namespace frametest;

namespace {

TEST(RenderObjectLods, SelectLodWalksTheAscendingChain)
{
    RenderObject r;
    // Both outputs start with values the call must not leave behind, so a selectLod that returned
    // without writing them would be noticed.
    int index = 7;
    bool empty = true;
    r.selectLod(50, index, empty);
    EXPECT_EQ(index, -1) << "no chain: the main mesh";
    EXPECT_FALSE(empty);

    TestMesh far;
    // An entry applies from its squared distance on, the limit included: 399 still picks entry 0
    // and 400 picks entry 1. Below 100 the index is -1, which stands for the main mesh.
    r.addLod(nullptr, &far, 100);
    r.addLod(nullptr, nullptr, 400); // nothing drawn from 400 on
    struct Case {
        float squaredDistance;
        int index;
        bool empty;
    } cases[] = {{50, -1, false}, {100, 0, false}, {399, 0, false}, {400, 1, true}, {10000, 1, true}};
    for (const Case& c : cases) {
        r.selectLod(c.squaredDistance, index, empty);
        EXPECT_EQ(index, c.index) << c.squaredDistance;
        EXPECT_EQ(empty, c.empty) << c.squaredDistance;
    }
}

TEST(RenderObjectLods, SetLodGrowsWithNeutralEntries)
{
    RenderObject r;
    TestMesh mesh;
    // Setting entry 3 of an empty chain makes four entries. Entries 0 to 2 are fillers without a
    // mesh and with the squared distance 1.
    r.setLod(3, nullptr, &mesh, 900);
    ASSERT_EQ(r.getLodCount(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.getLods()[i].isEmpty());
        EXPECT_EQ(r.getLods()[i].squaredDistance, 1.0f);
    }
    EXPECT_EQ(r.getLods()[3].mesh, &mesh);
    EXPECT_FALSE(r.getLods()[3].isEmpty()) << "a mesh-only entry draws";
    // A filler is overwritten in place; the entries behind it and the length of the chain stay.
    r.setLod(1, nullptr, &mesh, 4);
    EXPECT_EQ(r.getLodCount(), 4u) << "setting inside the chain does not grow it";
    EXPECT_EQ(r.getLods()[1].squaredDistance, 4.0f);
}

TEST(RenderObjectDefaults, AFreshRecordHasTheDocumentedValues)
{
    RenderObject r;
    // A negative alpha means that no override is set. Once a value such as 0.5 is given, the
    // record counts as transparent whatever its materials say.
    EXPECT_EQ(r.getAlpha(), -1.0f);
    EXPECT_EQ(r.getDistance(), 0.0f) << "the sort key is defined from the start";
    EXPECT_TRUE(r.isVisible());
    EXPECT_TRUE(r.isVisibleMesh());
    EXPECT_TRUE(r.getLodShown());
    EXPECT_FALSE(r.getCastShadow() || r.getGlow() || r.getGodRays() || r.getPassesBuilt() || r.isInstanced());
    EXPECT_EQ(r.getLodType(), 0);
    // There is no sphere until a mesh has been uploaded or a box is given, so callers have to
    // expect null.
    EXPECT_EQ(r.getBoundingSphere(), nullptr);
    EXPECT_FALSE(r.isTransparent());
    r.setAlpha(0.5f);
    EXPECT_TRUE(r.isTransparent()) << "an alpha override makes the record transparent without an opacity channel";
}

class RenderObjectSlots : public FrameTest { };

// The effect is chosen in three steps: the name given in the call, else the one the material
// carries, else the default name. The three slots below take one case each.
TEST_F(RenderObjectSlots, SetMaterialFallsBackToTheMaterialThenTheDefaultName)
{
    Shader* fallback = addEffect("defaultShader", "def", {"defaultShader"});
    Shader* own = addEffect("rockShader", "rock", {"rockTech"});
    Material plain("", "");
    Material rock("rockShader", "rockTech");
    RenderObject r;
    r.setMaterial("defaultShader", "", &plain, 0, "");
    // Slot 2 is set before slot 1, so the slots grow past a gap that the next call then fills.
    r.setMaterial("defaultShader", "", &rock, 2, "");
    // The name given here wins over the material's own "rockShader", and the given technique over
    // "rockTech".
    r.setMaterial("defaultShader", "defaultShader", &rock, 1, "given");
    ASSERT_EQ(r.getMaterialSlotCount(), 3u);
    Material* m = nullptr;
    Shader* s = nullptr;
    std::string technique;
    r.getMaterialSlot(0, m, s, technique);
    EXPECT_EQ(m, &plain);
    EXPECT_EQ(s, fallback);
    EXPECT_EQ(technique, "defaultShader") << "the default name serves as the technique too";
    r.getMaterialSlot(2, m, s, technique);
    EXPECT_EQ(s, own);
    EXPECT_EQ(technique, "rockTech");
    r.getMaterialSlot(1, m, s, technique);
    EXPECT_EQ(s, fallback);
    EXPECT_EQ(technique, "given");
    // A slot beyond the end must reset all three outputs. They still hold the values of slot 1
    // here, so leaving them untouched would pass off the wrong effect as slot 9's.
    r.getMaterialSlot(9, m, s, technique);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(technique, "");
}

TEST_F(RenderObjectSlots, MainMaterialAndSlotsGrowAsNeeded)
{
    Shader* effect = addEffect("defaultShader", "def", {"defaultShader"});
    Material a("", ""), b("", "");
    RenderObject r;
    // Setting slot 2 of a record without slots creates 0 and 1 as well, with no material and an
    // empty technique.
    r.setMaterialSlot(2, &b, effect, "t");
    ASSERT_EQ(r.getMaterialSlotCount(), 3u);
    EXPECT_EQ(r.getMaterialSlots()[0].material, nullptr);
    EXPECT_EQ(r.getMaterialSlots()[0].technique, "");
    // The main material is slot 0: it is replaced in place and the slots behind it stay. A record
    // without slots gets exactly one.
    r.setMainMaterial(&a, "defaultShader", "main");
    EXPECT_EQ(r.getMaterialSlotCount(), 3u);
    EXPECT_EQ(r.getMaterialSlots()[0].material, &a);
    EXPECT_EQ(r.getMaterialSlots()[0].shader, effect);
    RenderObject fresh;
    fresh.setMainMaterial(&a, "defaultShader", "main");
    EXPECT_EQ(fresh.getMaterialSlotCount(), 1u);
}

TEST_F(RenderObjectSlots, AnEffectNameThatFindsNothingIsReportedOnce)
{
    platform::LogCapture log;
    Material m("", "");
    RenderObject r;
    // Two lookups of the same missing name, once through the main material and once through an
    // explicit name, leave a single line in the log. Both slots are created with a null effect.
    r.setMainMaterial(&m, "noSuchEffectForSlots", "t");
    r.setMaterial("defaultShader", "noSuchEffectForSlots", &m, 1, "t");
    EXPECT_EQ(r.getMaterialSlots()[0].shader, nullptr);
    EXPECT_EQ(r.getMaterialSlotCount(), 2u) << "the slot exists, without an effect";
    EXPECT_EQ(log.count("noSuchEffectForSlots"), 1u);
}

TEST_F(RenderObjectSlots, ChannelsAndTransparencyComeFromEverySlot)
{
    Material plain("", "");
    Material glass("", "");
    // One slot with an opacity channel is enough to make the whole record transparent, even though
    // slot 0 has none and no alpha override is set.
    glass.setProperty(kChannelOpacity, MaterialProperty("opacity", 0.5f));
    glass.setProperty(kChannelReflection, MaterialProperty("reflection", 1));
    RenderObject r;
    r.setMaterialSlot(0, &plain, nullptr, "");
    EXPECT_FALSE(r.isTransparent());
    EXPECT_FALSE(r.hasMaterialChannel(kChannelReflection));
    r.setMaterialSlot(1, &glass, nullptr, "");
    EXPECT_TRUE(r.isTransparent());
    EXPECT_TRUE(r.hasMaterialChannel(kChannelReflection));
    EXPECT_FALSE(r.hasMaterialChannel(kChannelSpecularLevel));
}

TEST(RenderObjectParameters, RemovalNeedsTypeValueAndNameToMatch)
{
    float delta = 0, other = 0;
    RenderObject r;
    // The same parameter is added twice on purpose. The next three removals each differ from it in
    // one field only, the name, the address or the type, and must remove nothing; the exact one
    // then takes a single copy.
    r.addShaderParameter({kShaderParamFloat, &delta, "delta"});
    r.addShaderParameter({kShaderParamFloat, &delta, "delta"});
    r.removeShaderParameter({kShaderParamFloat, &delta, "deltaX"});
    r.removeShaderParameter({kShaderParamFloat, &other, "delta"});
    r.removeShaderParameter({kShaderParamVector3, &delta, "delta"});
    EXPECT_EQ(r.getShaderParameters().size(), 2u) << "a parameter that differs in anything stays";
    r.removeShaderParameter({kShaderParamFloat, &delta, "delta"});
    EXPECT_EQ(r.getShaderParameters().size(), 1u) << "only the first match goes";
}

class RenderObjectGeometry : public FrameTest { };

TEST_F(RenderObjectGeometry, TheSphereIsMadeOnUploadFromTheWorldScale)
{
    // The box has its centre at (1, 1, 1). The last argument leaves the mesh not yet loaded, so
    // the first isReady() has nothing to upload.
    TestMesh mesh(1, 1, {{0, 0, 0}, {2, 2, 2}}, false);
    Matrix world = matrixScaling(2, 2, 2) * matrixTranslation(10, 0, 0);
    RenderObject r;
    r.setMesh(&mesh);
    r.setWorldMatrix(&world);
    EXPECT_FALSE(r.isReady(&context));
    EXPECT_EQ(r.getBoundingSphere(), nullptr) << "no sphere before the mesh uploads";
    mesh.arrive();
    // isReady() does work as well as answer: it uploads what has arrived and makes the sphere on
    // the way.
    EXPECT_TRUE(r.isReady(&context));
    EXPECT_TRUE(mesh.isUploaded());
    ASSERT_NE(r.getBoundingSphere(), nullptr);
    // The sphere carries the matrix's scale but not its translation. The centre (1, 1, 1) doubles
    // to (2, 2, 2), and the box, now 4 wide, has a half diagonal of the square root of 12, about
    // 3.46. The world sphere then adds the 10 along x, giving 12.
    EXPECT_EQ(r.getBoundingSphere()->center, Vector3(2, 2, 2));
    EXPECT_NEAR(r.getBoundingSphere()->radius, std::sqrt(12.0f), 1e-5f);
    BoundingSphere world_sphere;
    ASSERT_TRUE(r.getWorldSphere(world_sphere));
    EXPECT_NEAR(world_sphere.center.x, 12, 1e-5f);
    EXPECT_NEAR(world_sphere.center.y, 2, 1e-5f);
}

TEST_F(RenderObjectGeometry, TheWorldSphereTurnsWithTheRecord)
{
    // A box off the origin along +x, turned a quarter about +y: its centre
    // goes to -z, where the drawn mesh is.
    TestMesh mesh(1, 1, {{2, -1, -1}, {4, 1, 1}});
    Matrix world = matrixRotationY(kPi / 2) * matrixTranslation(0, 5, 0);
    RenderObject r;
    r.setMesh(&mesh);
    r.setWorldMatrix(&world);
    ASSERT_TRUE(r.isReady(&context));
    BoundingSphere s;
    ASSERT_TRUE(r.getWorldSphere(s));
    // The expected centre is computed with the same transform a vertex goes through: (3, 0, 0)
    // turns to (0, 0, -3) and moves to (0, 5, -3). Adding only the translation would leave it at
    // (3, 5, 0).
    const Vector3 drawn = vec3TransformCoord({3, 0, 0}, world);
    EXPECT_NEAR(s.center.x, drawn.x, 1e-5f);
    EXPECT_NEAR(s.center.y, drawn.y, 1e-5f);
    EXPECT_NEAR(s.center.z, drawn.z, 1e-5f);
    EXPECT_NEAR(std::fabs(s.center.z), 3, 1e-5f);

    // Scaled and turned: the centre is where the scaled mesh's centre is drawn.
    Matrix scaled = matrixScaling(2, 3, 1) * world;
    // The scale is applied before the turn, so the centre first goes to (6, 0, 0) and then to z =
    // -6. The uneven scale would expose a centre scaled along the turned axes.
    RenderObject big;
    big.setMesh(&mesh);
    big.setWorldMatrix(&scaled);
    ASSERT_TRUE(big.isReady(&context));
    ASSERT_TRUE(big.getWorldSphere(s));
    const Vector3 drawnScaled = vec3TransformCoord({3, 0, 0}, scaled);
    EXPECT_NEAR(s.center.x, drawnScaled.x, 1e-4f);
    EXPECT_NEAR(s.center.z, drawnScaled.z, 1e-4f);
}

// The world sphere is asked for many times a frame and kept between the
// asks: it still follows every change of what it is made from.
TEST_F(RenderObjectGeometry, TheWorldSphereFollowsItsMatrixAndItsSphere)
{
    Matrix world = matrixTranslation(1, 2, 3);
    RenderObject r;
    r.setWorldMatrix(&world);
    r.updateBoundingSphere({{-1, -1, -1}, {1, 1, 1}});
    BoundingSphere s;
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(1, 2, 3));
    // The record holds the address of the matrix, not a copy. That address is the same as before,
    // so a kept sphere has to be checked against the matrix's contents; comparing pointers alone
    // would still return (1, 2, 3).
    world = matrixTranslation(4, 5, 6); // the owner moved, same matrix
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(4, 5, 6));
    Matrix other = matrixTranslation(-7, 0, 0); // another matrix
    r.setWorldMatrix(&other);
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(-7, 0, 0));
    // The box has its centre at (2, 3, 2) and half sizes 1, 2 and 1. Moved by -7 along x the
    // centre is (-5, 3, 2).
    r.updateBoundingSphere({{1, 1, 1}, {3, 5, 3}}); // a new sphere
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(-5, 3, 2));
    EXPECT_NEAR(s.radius, std::sqrt(1.0f + 4.0f + 1.0f), 1e-5f);
    // A copy has a sphere of its own, made for its own matrix.
    RenderObject copy(r);
    Matrix copied = matrixTranslation(0, 10, 0);
    copy.setWorldMatrix(&copied);
    ASSERT_TRUE(copy.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(2, 13, 2));
    // Asked again after the copy, to show that the two records do not share the kept result.
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(-5, 3, 2));
}

TEST_F(RenderObjectGeometry, DistanceBoxAndExplicitSphere)
{
    Matrix world = matrixTranslation(3, 4, 0);
    RenderObject r;
    Box box;
    // Without a mesh there is no box to report, which the caller learns from false or from an
    // empty optional.
    EXPECT_FALSE(r.getMeshBox(box));
    EXPECT_FALSE(r.getMeshBounds().has_value());
    BoundingSphere s;
    EXPECT_FALSE(r.getWorldSphere(s));
    r.setWorldMatrix(&world);
    // The distance runs from the given point to the matrix's translation: (3, 4, 0) is 5 away from
    // the origin. It needs neither a mesh nor a sphere.
    r.updateDistance({0, 0, 0});
    EXPECT_FLOAT_EQ(r.getDistance(), 5.0f);
    // A sphere can also be made from a box given by hand, so a record without a mesh can still
    // have a world sphere.
    r.updateBoundingSphere({{-1, -1, -1}, {1, 1, 1}});
    ASSERT_TRUE(r.getWorldSphere(s));
    EXPECT_EQ(s.center, Vector3(3, 4, 0));
    TestMesh mesh(1, 1, {{1, 2, 3}, {4, 5, 6}});
    r.setMesh(&mesh);
    ASSERT_TRUE(r.getMeshBounds().has_value());
    EXPECT_EQ(r.getMeshBounds()->max, Vector3(4, 5, 6));
}

TEST_F(RenderObjectGeometry, CopiesOwnTheirSphereAndTheirEntries)
{
    addDemoEffects();
    Matrix world = matrixScaling(2, 2, 2);
    auto r = makeProp(makeMaterial());
    r->setWorldMatrix(&world);
    r->setCastShadow(true);
    r->setDistance(7);
    ASSERT_TRUE(r->isReady(&context));
    // Builds the entry that the copies are checked with. An entry points back at its record and at
    // that record's visible flag, so a plain copy of the list would go on drawing the source.
    ASSERT_TRUE(r->buildOpaquePass(&context, nullptr));
    ASSERT_EQ(r->getPassList(kPassOpaque).size(), 1u);

    RenderObject copy;
    copy = *r;
    ASSERT_NE(copy.getBoundingSphere(), nullptr);
    EXPECT_NE(copy.getBoundingSphere(), r->getBoundingSphere());
    EXPECT_EQ(copy.getBoundingSphere()->radius, r->getBoundingSphere()->radius);
    EXPECT_TRUE(copy.getCastShadow());
    EXPECT_EQ(copy.getDistance(), 7.0f);
    EXPECT_EQ(copy.getMaterialSlotCount(), 1u);
    const RenderEntry& e = copy.getPassList(kPassOpaque)[0];
    EXPECT_EQ(e.renderObject, &copy) << "the copy's entries draw the copy";
    EXPECT_EQ(e.visibleFlag, copy.getVisibleFlag());
    EXPECT_EQ(e.variant, r->getPassList(kPassOpaque)[0].variant);

    // A clone's sphere follows the scale of its matrix.
    Matrix other = matrixScaling(4, 4, 4);
    // Pointing the record at another matrix does not remake its own sphere, which keeps the radius
    // for scale 2. The clone makes its sphere for scale 4, hence twice the radius.
    r->setWorldMatrix(&other);
    std::unique_ptr<RenderObject> clone = r->clone();
    ASSERT_NE(clone->getBoundingSphere(), nullptr);
    EXPECT_NEAR(clone->getBoundingSphere()->radius, 2 * r->getBoundingSphere()->radius, 1e-5f);
    EXPECT_EQ(clone->getPassList(kPassOpaque)[0].renderObject, clone.get());
    // With the source gone, an entry that still pointed at it would be left dangling.
    r.reset(); // the copies never point back at the source
    EXPECT_EQ(copy.getPassList(kPassOpaque)[0].renderObject, &copy);
}

class RenderObjectReadiness : public FrameTest { };

TEST_F(RenderObjectReadiness, WithoutAMeshReadyAtOnceAndTheListsStay)
{
    RenderObject r;
    // The two entries are there only to be counted. With no mesh there is nothing to wait for, and
    // the lists are not emptied as they are for a record with a mesh.
    RenderEntryList glow(2);
    r.setGlowPassList(glow);
    EXPECT_TRUE(r.isReady(&context));
    EXPECT_EQ(r.getPassList(kPassGlow).size(), 2u);
}

TEST_F(RenderObjectReadiness, EveryResourceMustHaveArrived)
{
    Shader* effect = addEffect("defaultShader", "def", {"defaultShader"});
    // The last argument holds the effect's loading back until finishHeldTasks(), so the effect can
    // be made to arrive after the textures.
    Shader* loading = addEffect("laterShader", "later", {"laterTech"}, false);
    TestTexture lightmap(false), diffuse(false), lodTexture(false);
    Material material("", "");
    MaterialProperty property;
    property.addTexture(&diffuse, 0, "diffuseTex_0");
    material.setProperty(kChannelDiffuse, property);
    Material lodMaterial("", "");
    MaterialProperty lodProperty;
    lodProperty.addTexture(&lodTexture, 0, "diffuseTex_0");
    lodMaterial.setProperty(kChannelDiffuse, lodProperty);
    TestMesh mesh, lodMesh(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false);

    RenderObject r;
    r.setMesh(&mesh);
    r.setLightmap(&lightmap);
    r.setMaterialSlot(0, &material, effect, "defaultShader");
    // A slot without a material still counts, because its effect has to be loaded.
    r.setMaterialSlot(1, nullptr, loading, "laterTech");
    r.addLod(&lodMaterial, &lodMesh, 100);
    // One entry, so the test can see at which point the record empties its lists.
    r.setGlowPassList(RenderEntryList(1));

    EXPECT_FALSE(r.isReady(&context));
    // The texture has not arrived, but its upload is tried although the lightmap before it was not
    // ready either. Stopping at the first missing resource would delay the others by further
    // calls.
    EXPECT_EQ(diffuse.uploads, 1) << "every step is tried, so that what has arrived uploads";
    lightmap.arrive();
    diffuse.arrive();
    EXPECT_FALSE(r.isReady(&context)) << "an effect still loading";
    EXPECT_TRUE(lightmap.isUploaded());
    EXPECT_TRUE(diffuse.isUploaded());
    EXPECT_EQ(r.getPassList(kPassGlow).size(), 1u) << "lists stay while not ready";
    finishHeldTasks();
    // The effect was the last thing the main part waited for. The lists are emptied now, although
    // the LOD material and mesh are still missing and the answer is still false.
    EXPECT_FALSE(r.isReady(&context)) << "the LOD material's texture";
    EXPECT_TRUE(r.getPassLists().empty()) << "the main part was ready: the lists are emptied for the builders";
    lodTexture.arrive();
    EXPECT_FALSE(r.isReady(&context)) << "the LOD mesh";
    lodMesh.arrive();
    EXPECT_TRUE(r.isReady(&context));
    // One try before the texture arrived and one after it. The three later calls add none, because
    // the finished channel is skipped.
    EXPECT_EQ(diffuse.uploads, 2) << "a material channel found ready is not looked at again";
}

TEST_F(RenderObjectReadiness, AFailedTextureCountsAsUploaded)
{
    // A texture whose file failed is loaded without data: it uploads to
    // nothing and the record goes on.
    Texture broken;
    // Marked as loaded without being given any data, the state a failed read leaves behind. If
    // this counted as not ready, one bad file would keep the record from ever being drawn.
    broken.setLoaded();
    TestMesh mesh;
    RenderObject r;
    r.setMesh(&mesh);
    r.setNormalMap(&broken);
    EXPECT_TRUE(r.isReady(&context));
    EXPECT_TRUE(broken.isUploaded());
}

} // namespace
