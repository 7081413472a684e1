// The game's renderer on the recording device with a scripted loading
// screen: the start-up states one per frame (the clears and presents they
// make, the world's flag byte), what it builds from the section "render"
// (requests, live configuration values, targets), the queues it feeds, the
// cameras its step aims, and the quality switch.

#include "FrameFixture.h"

#include "engine/config/ConfigValues.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/RenderToTexture.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/RenderActor.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderRecordSink.h"
#include "render/lights/Light.h"
#include "tests/support/RenderConfig.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

using namespace frametest;

namespace {

// A loading screen whose own uploads and phases the test decides.
class ScriptedLoading : public RenderLoading {
public:
    ScriptedLoading() : RenderLoading(64, 64, nullptr) { }
    void init(ContextRender* context) override
    {
        // Counted before the base class does its own work, so the test can check that setting up
        // the renderer starts the screen exactly once.
        ++inits;
        RenderLoading::init(context);
    }
    // While this is not zero the renderer stays in "loading" and calls none of the draw methods
    // below; it only clears and presents.
    unsigned uploadPending() override { return pending; }
    bool drawLogos() override { return draw("logos"); }
    bool drawLoading() override { return draw("loading"); }
    bool drawFadeOut() override { return draw("fadeOut"); }

    // Each phase leaves its name in the log and copies endPhase into phaseDone. With endPhase true
    // a phase therefore ends on its first draw; with false the renderer finds it unfinished every
    // time and stays in its state.
    bool draw(const char* what)
    {
        drawn.push_back(what);
        phaseDone = endPhase;
        return true;
    }
    unsigned pending = 0;
    bool endPhase = true;
    int inits = 0;
    std::vector<std::string> drawn;
};

// An actor whose record and position the tests write directly. The record stays null unless a test
// sets one, so a test about positions alone needs no render object.
class Actor : public RenderActor {
public:
    RenderObject* getRenderInstance() const override { return record; }
    Vector3 getPosition() const override { return position; }
    RenderObject* record = nullptr;
    Vector3 position;
};

class RenderNimbrelTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The value store is a singleton shared by all tests. It is emptied and filled with the
        // section "render" before make() runs, because the renderer takes its settings from there
        // while it is being built.
        ConfigValues::getInstance().clear();
        testsupport::setRenderConfig();
        device = static_cast<gpu::NullDevice*>(context.getDevice());
    }
    void TearDown() override
    {
        // The renderer goes first, while the screen targets, the configuration values it follows
        // and the fixture's context still exist. The base fixture is torn down last for the same
        // reason.
        render.reset();
        releaseScreenTargets();
        ConfigValues::getInstance().clear();
        FrameTest::TearDown();
    }
    // The renderer with the effects it asks for (unless `withEffects` is
    // false) and a scripted loading screen, set up on the device.
    void make(bool withEffects = true)
    {
        // The effects are listed before the renderer exists, so that its requests find them.
        if (withEffects) {
            addEffect("lastPass", "lastPass", {"lastPassTechnique"});
            // One effect with two techniques: the renderer asks for it twice and ends up with two
            // different shaders, one for the final mix and one for the shadow mix.
            addEffect("finalMix", "finalMix", {"finalMixTech", "shadowsMixTech"});
            addEffect("accLight", "accLight", {"stencilAccLightTechnique"});
        }
        auto screen = std::make_unique<ScriptedLoading>();
        // The plain pointer is taken before the move. It is good only as long as the renderer,
        // which then owns the screen, is alive, so no test may use it after render.reset().
        loading = screen.get();
        // Width and height differ, so a swap of the two would show in the target sizes and in the
        // window globals.
        render = std::make_unique<RenderNimbrel>(64, 48, std::move(screen));
        render->init(&context);
    }
    // One frame; the state it ends in.
    std::string frame()
    {
        // The state is read after the frame, so a frame that completes its state already reports
        // the next one.
        render->render();
        return std::string(render->getStateName());
    }

    gpu::NullDevice* device = nullptr;
    std::unique_ptr<RenderNimbrel> render;
    ScriptedLoading* loading = nullptr;
};

// Walks through "loading", "uploadInit", "postInit" and "render", holding each of the first two
// back once: "loading" through the screen's own pending uploads, "uploadInit" through a texture
// that has not arrived.
TEST_F(RenderNimbrelTest, TheStatesAdvanceOnePerFrameOnceEverythingIsReady)
{
    make();
    runTasks(); // the light-volume mesh's file
    // Created as not yet loaded; it keeps the upload step waiting until arrive() is called.
    TestTexture late(false);
    render->addTexture(&late);
    // The renderer is given the address of this byte and writes 1 to it when the upload step ends.
    // It has to be still 0 after a frame that only waited.
    uint8_t uploadDone = 0;
    render->setUploadDoneNotice(&uploadDone);
    EXPECT_EQ(render->getStateName(), "loading");
    EXPECT_EQ(loading->inits, 1);

    // The loading screen's own pictures first: only the cleared screen.
    loading->pending = 1;
    // Drops what the set-up recorded, so that the counts below belong to one frame.
    device->clearCalls();
    EXPECT_EQ(frame(), "loading");
    EXPECT_TRUE(loading->drawn.empty());
    EXPECT_EQ(device->count(gpu::NullOp::Present), 1u);
    // In a recorded clear, a holds the flags, b the colour and z the depth value.
    const auto clears = device->callsOf(gpu::NullOp::Clear);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].a, gpu::kClearTarget | gpu::kClearZBuffer) << "the stencil is left alone";
    EXPECT_EQ(clears[0].b, RenderNimbrel::kStartClearColor);
    EXPECT_EQ(clears[0].z, 1.0f);

    loading->pending = 0;
    EXPECT_EQ(frame(), "uploadInit");
    EXPECT_FALSE(loading->phaseDone) << "cleared on the change";
    // Two frames have run by now, but the clock reads a single step of a sixtieth of a second.
    EXPECT_FLOAT_EQ(loading->getClock(), 1.0f / 60.0f);

    // A texture is still being read: the upload step waits.
    EXPECT_EQ(frame(), "uploadInit");
    EXPECT_EQ(uploadDone, 0);
    late.arrive();
    // The same frame that finds the texture arrived also finishes the step: it draws "loading" a
    // second time, sets the notice and moves on.
    EXPECT_EQ(frame(), "postInit");
    EXPECT_EQ(uploadDone, 1);
    EXPECT_TRUE(render->isUploadDone());
    EXPECT_EQ(frame(), "render");
    // The fade-out's draw set this flag on the frame before. The change to "render" leaves it
    // standing, unlike the change to "uploadInit" checked above.
    EXPECT_TRUE(loading->phaseDone) << "not cleared on entering the frame";
    EXPECT_EQ(frame(), "render");
    // Six frames and four draws: none while uploads were pending, "logos" in "loading", "loading"
    // twice because the upload step waited one frame, "fadeOut" in "postInit", and none in
    // "render".
    EXPECT_EQ(loading->drawn, (std::vector<std::string>{"logos", "loading", "loading", "fadeOut"}));

    // Every request was served.
    EXPECT_NE(render->getLastPassShader(), nullptr);
    EXPECT_NE(render->getFinalMixShader(), nullptr);
    EXPECT_NE(render->getShadowsMixShader(), nullptr);
    EXPECT_NE(render->getFinalMixShader(), render->getShadowsMixShader());
    EXPECT_NE(render->getLightVolumeShader(), nullptr);
    ASSERT_NE(render->getLightVolumeMesh(), nullptr);
    EXPECT_EQ(render->getLightVolumeMesh()->getPath(), ".\\data\\meshes\\lightSphere.mesh");
}

TEST_F(RenderNimbrelTest, EffectsThatCanNotBeFoundNeverHoldTheStartUpBack)
{
    // The capture starts before make(), so that it also holds the lines written while the requests
    // are made.
    platform::LogCapture trace;
    make(false);
    runTasks();
    // Three frames lead from "loading" to "render"; the fourth is drawn in "render" itself, with
    // the missing shaders still null.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(render->getStateName(), "render");
    EXPECT_EQ(render->getLastPassShader(), nullptr);
    EXPECT_EQ(trace.count("\"finalMix\" is not listed"), 2u) << "one line per request";
    // An unknown state name is refused with false and the current state stays as it was.
    EXPECT_FALSE(render->changeState("nowhere"));
    EXPECT_EQ(render->getStateName(), "render");
}

TEST_F(RenderNimbrelTest, AScreenThatNeverEndsItsPhaseKeepsTheState)
{
    make();
    runTasks();
    // The phase is drawn every frame but never reports its end, and a frame count alone must not
    // move the state. One frame that does end it is enough.
    loading->endPhase = false;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame(), "loading");
    loading->endPhase = true;
    EXPECT_EQ(frame(), "uploadInit");
}

TEST_F(RenderNimbrelTest, TheSectionRenderIsKeptLiveAndTheStoreNeverMovesIt)
{
    make();
    ConfigValues& config = ConfigValues::getInstance();
    // Each global is a name and a pointer to its value. The list is checked in order because the
    // rest of the test picks entries by index: 0 is intensitySun, 7 lightColorSun, 9 worldTime, 11
    // accDepthTexture, 20 and 21 the window's width and height.
    const std::vector<ShaderParameter>& globals = render->getShaderGlobals();
    const std::vector<std::string_view> names = {"intensitySun",
                                                 "intensityMoon",
                                                 "intensityGeneral",
                                                 "invDirSunView",
                                                 "invDirMoonView",
                                                 "invDirSun",
                                                 "invDirMoon",
                                                 "lightColorSun",
                                                 "lightColorMoon",
                                                 "worldTime",
                                                 "ambientLight",
                                                 "accDepthTexture",
                                                 "depthTexturePlayer",
                                                 "depthTextureGlobal",
                                                 "depthFarTextureGlobal",
                                                 "depthMediumTextureGlobal",
                                                 "accDiffuseTexture",
                                                 "accLightTexture",
                                                 "accSpecularTexture",
                                                 "accNormalsXYShadowTexture",
                                                 "widthWindow",
                                                 "heightWindow",
                                                 "posPlayer",
                                                 "posGolem"};
    ASSERT_EQ(globals.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(globals[i].name, names[i]) << i;

    // The pointer is fetched once and read again after every change. A store that put a new object
    // in place of the old one would leave it, and the renderer, looking at the wrong memory.
    const float* sun = static_cast<const float*>(globals[0].value);
    EXPECT_EQ(*sun, 1.0f);
    // What the options menu does, and what a reread of the file does.
    config.setFloat("render", "intensitySun", 2.5f);
    EXPECT_EQ(*sun, 2.5f);
    // This hands over a whole new Value instead of a number. The address must still be the one
    // fetched before, with 0.75 behind it, so the store has to write into the value it already
    // holds.
    config.setValue("render", "intensitySun", std::make_unique<Value>(0.75f));
    EXPECT_EQ(static_cast<const float*>(globals[0].value), sun);
    EXPECT_EQ(*sun, 0.75f);
    const Vector3* colour = static_cast<const Vector3*>(globals[7].value);
    config.setVec3("render", "lightColorSun", Vector3(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(*colour, Vector3(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(render->getAmbientColor(), Vector3(0.3f, 0.3f, 0.35f)) << "the ambient colour is a copy";

    // The clock starts at zero, so one step of half a second leaves exactly 0.5 behind the
    // worldTime pointer.
    render->update(0.5f);
    EXPECT_EQ(*static_cast<const float*>(globals[9].value), 0.5f) << "the render clock";
    // For a texture global the pointer is the render target itself, whereas the number globals
    // point at a float or a vector.
    EXPECT_EQ(globals[11].value, static_cast<const void*>(render->getTarget(RenderNimbrel::kAccDepth)));
    EXPECT_EQ(*static_cast<const float*>(globals[20].value), 64.0f);
    EXPECT_EQ(*static_cast<const float*>(globals[21].value), 48.0f);
}

TEST_F(RenderNimbrelTest, InitMakesTheWindowTargetsTheShadowMapsAndTheGlowWeights)
{
    make();
    // Relies on the target values running from 0 to kTargetCount without gaps, as each number is
    // cast straight to a Target.
    for (int t = 0; t < RenderNimbrel::kTargetCount; ++t) {
        RenderToTexture* target = render->getTarget(RenderNimbrel::Target(t));
        EXPECT_TRUE(bool(target->getTexture())) << t;
        EXPECT_EQ(target->getWidth(), 64u);
        EXPECT_EQ(target->getHeight(), 48u);
        EXPECT_TRUE(target->getKeepMainDepth());
    }
    ASSERT_NE(screenTargetA(), nullptr);
    // The shared screen target differs from the window targets above: it does not keep the main
    // depth buffer.
    EXPECT_FALSE(screenTargetA()->getKeepMainDepth());
    EXPECT_EQ(render->getPlayerShadow().getWidth(), 512u);
    EXPECT_EQ(render->getPlayerShadow().getCamera(), render->getPlayerShadowCamera());
    // Addresses are compared, not contents. The shadow map keeps pointing at the queue's own depth
    // list, so records that enter the queue later reach the map without another call.
    EXPECT_EQ(render->getPlayerShadow().getRenderList(), &render->getPlayerQueue().getDepthList());
    // The field of view is kept in radians: 40 degrees is about 0.698.
    EXPECT_FLOAT_EQ(render->getPlayerShadowCamera()->getFov(), 40.0f * CameraView::kDegreesToRadians);
    EXPECT_EQ(render->getPlayerShadowCamera()->getFarPlane(), 25.0f);
    EXPECT_EQ(render->getCascades().getTarget(2)->getWidth(), 1024u);
    // The cascades draw two lists, the near set's casters and the golem's depth list. The order
    // counts in this comparison, and both lists have to stay at their addresses while the cascades
    // point at them.
    EXPECT_EQ(render->getCascades().getCasterLists(),
              (std::vector<const RenderEntryList*>{&render->getNearSet().shadowCasters,
                                                   &render->getGolemQueue().getDepthList()}));
    const float weights[] = {0.1f, 0.1f, 0.1f, 0.4f, 0.6f};
    for (int level = 0; level < GlowChain::kLevels; ++level)
        EXPECT_EQ(render->getGlow().getWeight(level), weights[level]);
}

TEST_F(RenderNimbrelTest, TheStepAimsTheShadowCamerasFromTheSun)
{
    make();
    // Both actors keep a null record, so only their positions take part here.
    Actor girl, golem;
    girl.position = Vector3(1, 2, 3);
    golem.position = Vector3(-4, 0, 2);
    render->setPlayer(&girl);
    render->setGolem(&golem);
    CameraView camera(75.0f, 64, 48, 0.1f, 3950.0f, {10, 0, 0}, {0, 0, 0}, {0, 1, 0});
    render->setCamera(&camera);
    // Until the world gives the sun's direction the shadow cameras stay.
    const Vector3 shadowEye = render->getPlayerShadowCamera()->getEye();
    const Vector3 cascadeEye = render->getCascades().getCamera(0).getEye();
    // A step without a sun direction still updates the player's position, but must leave the
    // shadow cameras alone, since there is no direction to place them along.
    render->update(1.0f / 60.0f);
    EXPECT_EQ(render->getPlayerShadowCamera()->getEye(), shadowEye);
    EXPECT_EQ(render->getCascades().getCamera(0).getEye(), cascadeEye);
    EXPECT_EQ(render->getPosPlayer(), girl.position);
    render->setSunDirection(Vector3(0, -1, 0));
    render->setMoonDirection(Vector3(1, 0, 0));
    // The renderer stores the way towards the light, the negation of the direction it is given:
    // (0, -1, 0) becomes (0, 1, 0).
    EXPECT_EQ(render->getInvDirSun(), Vector3(0, 1, 0));
    EXPECT_EQ(render->getInvDirMoon(), Vector3(-1, 0, 0));
    render->update(1.0f / 60.0f);
    EXPECT_EQ(render->getPosPlayer(), girl.position);
    EXPECT_EQ(render->getPosGolem(), golem.position);
    // The eye stands 3 units from the player towards the sun: (1, 2, 3) plus 3 times (0, 1, 0) is
    // (1, 5, 3).
    EXPECT_EQ(render->getPlayerShadowCamera()->getEye(), Vector3(1, 5, 3));
    EXPECT_EQ(render->getPlayerShadowCamera()->getTargetPoint(), girl.position);
    // The cascades follow the view camera's eye, not the player: from (10, 0, 0) they stand 300
    // towards the sun and look back at that eye. Built around the camera's target they would be at
    // x = 0.
    for (int i = 0; i < ShadowCascades::kCount; ++i) {
        EXPECT_EQ(render->getCascades().getCamera(i).getEye(), Vector3(10, 300, 0));
        EXPECT_EQ(render->getCascades().getCamera(i).getTargetPoint(), Vector3(10, 0, 0));
    }
}

TEST_F(RenderNimbrelTest, RecordsGoToTheirQueuesAndLeaveEveryOne)
{
    make();
    // The renderer makes itself the global record sink, through which other code can reach its
    // queues without knowing its type.
    EXPECT_EQ(RenderRecordSink::get(), render.get());
    // A null record is accepted in both directions and must not end up as an entry in a queue.
    render->addRenderObject(nullptr);
    render->removeRenderObject(nullptr);
    EXPECT_TRUE(render->getObjectQueue().getPending().empty());

    RenderObject prop, girlRecord, golemRecord;
    Actor girl, golem;
    girl.record = &girlRecord;
    golem.record = &golemRecord;
    // A plain record goes to the object queue alone. The records of the player and the golem each
    // go to a queue of their own and to the edge list as well, but not to the object queue.
    render->addRenderObject(&prop);
    render->setPlayer(&girl);
    render->setGolem(&golem);
    EXPECT_EQ(render->getObjectQueue().getPending(), (std::vector<RenderObject*>{&prop}));
    EXPECT_EQ(render->getPlayerQueue().getPending(), (std::vector<RenderObject*>{&girlRecord}));
    EXPECT_EQ(render->getGolemQueue().getPending(), (std::vector<RenderObject*>{&golemRecord}));
    EXPECT_EQ(render->getEdgeList().getPending(), (std::vector<RenderObject*>{&girlRecord, &golemRecord}));

    // Clearing the golem takes its record out of both places that held it, and leaves the player's
    // entry in the shared edge list.
    render->clearGolem(&golem);
    EXPECT_TRUE(render->getGolemQueue().getPending().empty());
    EXPECT_EQ(render->getEdgeList().getPending(), (std::vector<RenderObject*>{&girlRecord}));
    // The sink takes a record out of every queue that holds it.
    RenderRecordSink::get()->removeRenderObject(&girlRecord);
    // The records are locals of this test, so each must be out of the queues before the renderer
    // could draw them again.
    render->removeRenderObject(&prop);
    EXPECT_TRUE(render->getPlayerQueue().getPending().empty());
    EXPECT_TRUE(render->getEdgeList().getPending().empty());
    EXPECT_TRUE(render->getObjectQueue().getPending().empty());

    // Destroying the renderer must also withdraw it as the sink; otherwise get() would return a
    // pointer to a dead object.
    render.reset();
    EXPECT_EQ(RenderRecordSink::get(), nullptr);
}

TEST_F(RenderNimbrelTest, HighQualityOnThenOffLeavesTheNormalDistances)
{
    make();
    EXPECT_EQ(render->getSplitDistance(), RenderNimbrel::kNormalSplit);
    // The distance given here is handed to both the near and the far set, while the split distance
    // comes from the renderer's own constant.
    render->setHighQuality(true, 562500.0f);
    EXPECT_EQ(render->getSplitDistance(), RenderNimbrel::kHighQualitySplit);
    EXPECT_EQ(render->getNearSet().fullDetailDistance, 562500.0f);
    EXPECT_EQ(render->getFarSet().fullDetailDistance, 562500.0f);
    // When high quality is switched off the distance argument is ignored: both sets go back to 0,
    // not to 123.
    render->setHighQuality(false, 123.0f);
    // Written as a number here, so the test also fails if the constant kNormalSplit is changed.
    EXPECT_EQ(render->getSplitDistance(), 350.0f);
    EXPECT_EQ(render->getNearSet().fullDetailDistance, 0.0f);
    EXPECT_EQ(render->getFarSet().fullDetailDistance, 0.0f);
}

TEST_F(RenderNimbrelTest, TheWorldsResetEndsTheFadeAndThePicture)
{
    make();
    // The world may reset before any effect has been registered, so looking up the two names
    // without success has to be harmless.
    render->removeFadeEffects(); // neither registered: nothing
    class Plain : public Effect {
    public:
        using Effect::Effect;
    };
    auto color = std::make_unique<Plain>(render.get());
    auto texture = std::make_unique<Plain>(render.get());
    auto other = std::make_unique<Plain>(render.get());
    // Plain pointers are taken before the effects move into the renderer, which owns them from
    // then on; they serve to activate the effects and to compare the list.
    Effect* c = color.get();
    Effect* t = texture.get();
    Effect* o = other.get();
    render->addEffect("colorEffect", std::move(color));
    render->addEffect("texEffect", std::move(texture));
    render->addEffect("warningEffect", std::move(other));
    // All three are active, so what is left afterwards depends on the names they were registered
    // under: "colorEffect" and "texEffect" end, any other name stays.
    for (Effect* e : {c, t, o})
        render->activateEffect(e);
    render->removeFadeEffects();
    EXPECT_EQ(render->getActiveEffects(), (std::vector<Effect*>{o}));
}

TEST_F(RenderNimbrelTest, TheFrameDrawsTheShadowMapsThenFillsTheGeometryBuffer)
{
    make();
    runTasks();
    // One frame each for "loading", "uploadInit" and "postInit"; the next render() is the first
    // real frame and the one examined below.
    for (int i = 0; i < 3; ++i)
        frame();
    ASSERT_EQ(render->getStateName(), "render");
    CameraView camera(75.0f, 64, 48, 0.1f, 3950.0f, {0, 5, -10}, {0, 0, 0}, {0, 1, 0});
    render->setCamera(&camera);
    render->setSunDirection(Vector3(0, -1, 0));
    // The step has to come after the camera and the sun are set and before the frame, because it
    // is the step that aims the shadow cameras.
    render->update(1.0f / 60.0f);

    device->clearCalls();
    render->render();
    EXPECT_EQ(device->ruleViolations(), 0u);
    // The log of targets, clears, scenes and presents, by name.
    auto surfaceName = [&](uint32_t id) -> std::string {
        // The table is built anew on every call, so it compares with the surface ids the targets
        // have at that moment.
        const struct {
            RenderToTexture* target;
            const char* name;
        } known[] = {{&render->getPlayerShadow(), "player"},
                     {render->getCascades().getTarget(0), "cascade0"},
                     {render->getCascades().getTarget(1), "cascade1"},
                     {render->getCascades().getTarget(2), "cascade2"},
                     {render->getTarget(RenderNimbrel::kAccDepth), "depth"},
                     {render->getTarget(RenderNimbrel::kAccNormalsXYShadow), "normals"},
                     {render->getTarget(RenderNimbrel::kAccDiffuse), "diffuse"},
                     {render->getTarget(RenderNimbrel::kAccLight), "light"}};
        for (const auto& k : known)
            if (k.target->getSurface().id == id)
                return k.name;
        // Id 0 means that a slot is unbound. Surfaces the test does not follow come out as
        // "other", so they cannot be mistaken for one of the eight.
        return id == 0 ? "none" : "other";
    };
    std::vector<std::string> log;
    for (const gpu::NullCall& c : device->calls()) {
        switch (c.op) {
        // For this call the surface's id is in index. For SetRenderTarget below, index is the slot
        // and the surface is in id.
        case gpu::NullOp::BeginRenderToSurface: log.push_back("begin " + surfaceName(c.index)); break;
        case gpu::NullOp::EndRenderToSurface: log.push_back("end"); break;
        case gpu::NullOp::BeginScene: log.push_back("scene"); break;
        case gpu::NullOp::EndScene: log.push_back("end scene"); break;
        case gpu::NullOp::Present: log.push_back("present"); break;
        case gpu::NullOp::Clear: {
            char text[64];
            std::snprintf(text, sizeof text, "clear %08X flags %u", c.b, c.a);
            log.push_back(text);
            break;
        }
        case gpu::NullOp::SetRenderTarget:
            log.push_back("target " + std::to_string(c.index) + " " + surfaceName(c.id));
            break;
        // Draws and state changes are left out of the log, so entries that are neighbours here may
        // have many device calls between them.
        default: break;
        }
    }
    const std::string all = ::testing::PrintToString(log);
    // Finds the first match at or after the given position. A failed search gives npos, which must
    // not be passed back in as a start; the assertions after each search see to that.
    auto at = [&](const std::string& entry, size_t from = 0) {
        const auto it = std::find(log.begin() + long(from), log.end(), entry);
        return it == log.end() ? std::string::npos : size_t(it - log.begin());
    };
    const uint32_t everything = gpu::kClearTarget | gpu::kClearZBuffer | gpu::kClearStencil;
    char white[64];
    std::snprintf(white, sizeof white, "clear FFFFFFFF flags %u", everything);
    // The first clear after position i, up to the next end.
    auto clearAfter = [&](size_t from) -> std::string {
        // Starts behind the "begin" entry and stops at the next "end", so a clear that belongs to
        // a later target is not counted for this one.
        for (size_t k = from + 1; k < log.size() && log[k] != "end"; ++k)
            if (log[k].rfind("clear", 0) == 0)
                return log[k];
        return "none";
    };
    // The player's map, then the three cascades, each cleared white.
    size_t i = 0;
    // Each search starts from the last match, so the loop checks the order of the four maps as
    // well as their presence.
    for (const char* map : {"player", "cascade0", "cascade1", "cascade2"}) {
        i = at(std::string("begin ") + map, i);
        ASSERT_NE(i, std::string::npos) << map << all;
        EXPECT_EQ(clearAfter(i), white) << map;
    }
    // The geometry buffer: each target cleared through target 0, then all
    // four bound, drawn, and unbound from the last.
    const std::vector<std::string> gbuffer = {"scene",
                                              "target 0 depth",
                                              "clear 00000000 flags 3",
                                              "target 0 normals",
                                              "clear 00000000 flags 1",
                                              "target 0 diffuse",
                                              "clear 00000000 flags 1",
                                              "target 0 light",
                                              "clear FFFFFFFF flags 1",
                                              "target 0 depth",
                                              "target 1 normals",
                                              "target 2 diffuse",
                                              "target 3 light",
                                              "target 3 none",
                                              "target 2 none",
                                              "target 1 none"};
    // The entries must follow each other without a gap, so an additional clear or target change in
    // between makes this fail. The search starts at the last cascade, which places the geometry
    // buffer after the shadow maps.
    const auto found = std::search(log.begin() + long(i), log.end(), gbuffer.begin(), gbuffer.end());
    ASSERT_NE(found, log.end()) << all;
    const size_t endScene = at("end scene", size_t(found - log.begin()));
    ASSERT_NE(endScene, std::string::npos);
    // The transparent passes, one target each, never cleared.
    i = endScene;
    for (const char* target : {"depth", "normals", "diffuse", "light"}) {
        i = at(std::string("begin ") + target, i);
        ASSERT_NE(i, std::string::npos) << target << all;
        EXPECT_EQ(clearAfter(i), "none") << target;
    }
    EXPECT_EQ(log.back(), "present");
}

TEST(ShadowCascadesTest, SpheresAreSortedByTheBoxTheCascadeCameraSees)
{
    // Looking straight down from 300 above the origin: 15 wide, near 0.01, far 500.
    CameraView camera(15, 15, 0.01f, 500.0f, {0, 300, 0}, {0, 0, 0}, {0, 0, 1});
    using Side = ShadowCascades::Side;
    // The box reaches 7.5 to each side. A sphere of radius 1 at 6.5 just touches the edge and is
    // still inside; at 8.5 it touches from outside and counts as crossing. Depth is measured from
    // the eye at 300: y = -200 lies at 500, on the far plane, and y = -250 at 550, well past it.
    const struct {
        const char* name;
        Vector3 center;
        float radius;
        Side side;
    } cases[] = {
        {"at the centre", {0, 0, 0}, 1, Side::Inside},
        {"touching the edge from inside", {6.5f, 0, 0}, 1, Side::Inside},
        {"across the edge", {7.5f, 0, 0}, 1, Side::Crossing},
        {"touching the edge from outside", {8.5f, 0, 0}, 1, Side::Crossing},
        {"beside the box", {20, 0, 3}, 1, Side::Outside},
        {"below the far plane", {0, -250, 0}, 1, Side::Outside},
        {"across the far plane", {0, -200, 0}, 1, Side::Crossing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShadowCascades::classify(camera, 15.0f, c.center, c.radius), c.side) << c.name;
}

// The current menu page: its input runs in the renderer's update, and the
// frame draws it once the renderer is drawing frames.
TEST_F(RenderNimbrelTest, TheCurrentMenuPageIsDrivenAndDrawnEveryFrame)
{
    // Counts its calls and remembers the context it was drawn with, so that one step and one frame
    // can be matched to exactly one call each.
    struct CountingPage : MenuPage {
        void draw(ContextRender* c) override
        {
            ++draws;
            drawnWith = c;
        }
        void handleInput() override { ++inputs; }
        int draws = 0, inputs = 0;
        ContextRender* drawnWith = nullptr;
    };
    make();
    auto page = std::make_unique<CountingPage>();
    CountingPage* shown = page.get();
    render->addMenu(1, std::move(page));
    render->update(1.0f / 60.0f);
    frame();
    // Adding a page only stores it under its number. Until it is made the current one it gets
    // neither input nor a draw.
    EXPECT_EQ(shown->inputs, 0);
    EXPECT_EQ(shown->draws, 0);
    render->setCurrentMenu(1);
    // Goes directly to "render" without the start-up states, since the page is drawn only there.
    ASSERT_TRUE(render->changeState("render"));
    render->update(1.0f / 60.0f);
    frame();
    EXPECT_EQ(shown->inputs, 1);
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(shown->drawnWith, &context);
    // Clearing stops input and drawing at once, so the counts stay at 1 through another step and
    // frame.
    render->clearCurrentMenu();
    render->update(1.0f / 60.0f);
    frame();
    EXPECT_EQ(shown->inputs, 1);
    EXPECT_EQ(shown->draws, 1);
}

} // namespace
