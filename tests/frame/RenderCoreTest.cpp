// The renderer's common part on the recording device: the upload step (its
// order, its events, the hold-back by the section nodes, requests that can
// never be served), the post chain over the two screen targets and the
// render-list draw loops (runs per variant and pass, culling, the order of
// the per-entry work).

#include "BatchFixture.h"

#include "render/device/FontTTF.h"
#include "render/device/RenderToTexture.h"
#include "render/device/ScreenTargets.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/Render.h"
#include "render/frame/ShaderRequest.h"
#include "render/lights/Light.h"

#include <filesystem>
#include <cstring>
#include <map>
#include <fstream>

using namespace batchtest;

namespace {

// Runs a 64 by 64 renderer against stub sections, nodes, events and effects, then reads the
// outcome from their counters and from the calls the device recorded. The fixture owns the
// renderer and builds what a test needs on demand: variants of a small effect file, list entries,
// and counters hooked to upload events. The upload tests queue work, call the upload step and
// check what left each list. The post-chain and draw tests clear the recorded calls first, so that
// the counts cover one step. State such as the lists, the clock and the active effects carries
// over between calls within a test, so the order of the statements matters.
class NoSection : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return {}; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return corner; }
    const Vector3& getBoundsMax() const override { return corner; }
    // The getters hand out references, so these values have to live as long as the section does.
    LightMap lights;
    Vector3 corner;
};

// A node that reports a fixed number of waiting objects.
class WaitingNode : public NodeSceneRender {
public:
    // The count is fixed here, so a later change of nextWaiting affects new nodes and not this
    // one.
    WaitingNode(const InterfaceRenderSection& section, int waiting) : NodeSceneRender(section), waiting(waiting) { }
    int processPending(ContextRender*) override
    {
        // Shows how many upload calls reached this node, which the hold-back test compares node by
        // node.
        ++calls;
        return waiting;
    }
    bool buildObjectPasses(RenderObject*, ContextRender*) override { return true; }
    bool buildLowPasses(RenderObject*, ContextRender*) override { return true; }
    void rebuildBatches(ContextRender*) override { }
    int processBatches(ContextRender*) override { return 0; }
    int waiting;
    int calls = 0;
};

// A renderer whose nodes are stubs, so a test sets the number of waiting objects without building
// a scene.
class TestRender : public Render {
public:
    TestRender() : Render(64, 64) { }
    NodeSceneRender* newNodeSceneRender(const InterfaceRenderSection& section) override
    {
        // nodes_ takes ownership and the caller gets a borrowed pointer. It stays valid when the
        // list grows, because the node itself does not move.
        nodes_.push_back(std::make_unique<WaitingNode>(section, nextWaiting));
        return nodes_.back().get();
    }
    void addRenderObject(RenderObject*) override { }
    void removeRenderObject(RenderObject*) override { }
    int nextWaiting = 0;
};

// Adds to a counter that belongs to someone else: the renderer owns the event, so the counter must
// still exist whenever the event can fire.
class CountEvent : public Event {
public:
    explicit CountEvent(int& n) : n_(n) { }
    void execute() override { ++n_; }

private:
    int& n_;
};

// Counts what the post chain asks of it.
class RecordingEffect : public Effect {
public:
    explicit RecordingEffect(Render* render) : Effect(render) { }
    void render(ContextRender*, float a, const Matrix& vp, RenderToTexture* source, float w, float h) override
    {
        // The sources pile up, one for each call, while the values below keep just the last call.
        // A test can therefore follow an effect over several frames.
        sources.push_back(source);
        alpha = a;
        viewProjection = vp;
        width = w;
        height = h;
    }
    std::vector<RenderToTexture*> sources;
    // The -1 differs from the alphas the tests expect, so an effect that was not rendered cannot
    // pass for a faded one.
    float alpha = -1, width = 0, height = 0;
    Matrix viewProjection;
};

// Techniques by pass count over one effect file that uses "model" and the
// float "intensitySun".
std::string multiPassSource()
{
    // Both techniques use the same two shaders, so the number of passes is the one difference
    // between them. The fragment shader outputs intensitySun, which keeps the uniform in use and
    // lets a test read it back.
    return R"FX(
float4x4 viewProjection;
float4x4 model;
float intensitySun;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * model * vec4(p, 1); } }
fragment fs { out vec4 c : COLOR0; void main() { c = vec4(intensitySun); } }
technique onePass { pass { vertex = vs; fragment = fs; } }
technique twoPasses { pass { vertex = vs; fragment = fs; } pass { vertex = vs; fragment = fs; } }
)FX";
}

class RenderCoreTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        // The base set-up goes first because init works on the context that comes from the base
        // fixture.
        render.init(&context);
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse: the screen targets go while the base fixture is still up.
        releaseScreenTargets();
        BatchTest::TearDown();
    }

    // The variant of a technique of the multi-pass effect.
    InstanceShader* variant(const std::string& technique)
    {
        // The effect file is written and loaded on the first call; later calls in the same test
        // reuse multi_.
        if (!multi_) {
            const std::string path = (folder() / "multi.fx").string();
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the load below can read it.
            std::ofstream(path) << multiPassSource();
            multi_ = LoadManager::getInstance().getShader(nullptr, "multi", path);
            // Both techniques are registered before the tasks run, so either can be asked for
            // afterwards.
            for (const char* t : {"onePass", "twoPasses"})
                multi_->addUseMap(techniqueUseName(t));
            runTasks();
        }
        // Starts as null so that a lookup that yields nothing returns null, which the tests assert
        // against.
        InstanceShader* out = nullptr;
        multi_->getInstanceShader(&context, out, technique);
        return out;
    }
    // Fills an entry as the draw loops expect it. One test hides an object after its entry was
    // made and still expects it to be culled, so the entry must not freeze the visibility at this
    // point.
    RenderEntry entryOf(RenderObject* record, InstanceShader* v, int subset = 0)
    {
        RenderEntry e;
        e.renderObject = record;
        e.mesh = record->getMesh();
        e.material = nullptr;
        e.variant = v;
        e.subset = subset;
        e.visibleFlag = record->getVisibleFlag();
        return e;
    }
    // How often the event was sent by one upload call.
    int sent(const char* event)
    {
        // Elements of a std::map do not move when others are added, so the reference given to the
        // event stays good for later events.
        int& fired = fired_[event];
        // The counter is hooked up once per event name; a second one would count every firing
        // twice.
        if (!render.hasEvents(event))
            render.addEvent(event, std::make_unique<CountEvent>(fired));
        // Taking the difference leaves out firings from earlier calls. With 1 before and 2 after,
        // the result is 1.
        const int before = fired;
        render.uploadPending();
        return fired - before;
    }

    TestRender render;
    Shader* multi_ = nullptr;
    std::map<std::string, int> fired_;
};

TEST_F(RenderCoreTest, AnEmptyUploadSendsUploadCompleadOnEveryCall)
{
    // A listener cannot take this event as a sign that something was uploaded, since it comes with
    // empty lists too.
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(sent(Render::kUploadsDone), 1) << "call " << call;
    EXPECT_EQ(sent(Render::kTexturesDone), 0) << "an empty list never sends its own event";
}

TEST_F(RenderCoreTest, MoreThanTwentyObjectsWaitingInTheNodesHoldTheListsBack)
{
    NoSection section;
    TestTexture first, second;
    render.addTexture(&first);
    render.nextWaiting = 8;
    for (int i = 0; i < 2; ++i)
        render.newNodeSceneRender(section);
    // The result is the sum the nodes report, 8 + 8 = 16; the texture uploaded in the same call
    // adds nothing to it.
    EXPECT_EQ(render.uploadPending(), 16u);
    EXPECT_EQ(first.uploads, 1) << "16 waiting: the lists run";
    EXPECT_EQ(render.getPendingTextureCount(), 0u);

    // The third node brings the running sum from 16 to 24, past the limit of 20. It still has to
    // be asked, as 16 alone does not stop the walk.
    render.newNodeSceneRender(section);
    render.addTexture(&second);
    EXPECT_EQ(render.uploadPending(), 24u) << "returned after the third node";
    EXPECT_EQ(second.uploads, 0) << "the lists were not touched";
    EXPECT_EQ(render.getPendingTextureCount(), 1u);
    std::vector<int> calls;
    // The cast holds because newNodeSceneRender above puts nothing but WaitingNode objects into
    // the list.
    for (const auto& node : render.getNodes())
        calls.push_back(static_cast<WaitingNode&>(*node).calls);
    EXPECT_EQ(calls, (std::vector<int>{2, 2, 1}));
}

TEST_F(RenderCoreTest, EachListSendsItsEventOnlyInTheCallThatEmptiesIt)
{
    // The false makes the second texture start without its data, so it stays queued until
    // arrive().
    TestTexture first, second(false);
    render.addTexture(&first);
    render.addTexture(&second);
    EXPECT_EQ(sent(Render::kTexturesDone), 0) << "one of two uploaded";
    EXPECT_EQ(render.getPendingTextureCount(), 1u);
    second.arrive();
    EXPECT_EQ(sent(Render::kTexturesDone), 1);
    // The list is still empty here, so the event marks the change to empty and not the state.
    EXPECT_EQ(sent(Render::kTexturesDone), 0) << "not again";

    TestMesh late(1, 1, {{-1, -1, -1}, {1, 1, 1}}, false, "late");
    render.addMesh(&late);
    EXPECT_EQ(sent(Render::kMeshesDone), 0);
    EXPECT_EQ(render.getPendingMeshCount(), 1u);
    late.arrive(); // a mesh whose file failed arrives without data: it is done too
    EXPECT_EQ(sent(Render::kMeshesDone), 1);
    EXPECT_EQ(render.getPendingMeshCount(), 0u);
}

TEST_F(RenderCoreTest, RequestsAreServedWithAVariantOrDroppedOnceSaid)
{
    platform::LogCapture trace;
    // The false keeps the file unread until finishHeldTasks(), which leaves a request that can
    // neither be served nor be dropped yet.
    Shader* held = addEffect("held", "held", {"heldTechnique"}, false);
    ASSERT_FALSE(held->isLoaded());
    InstanceShader* served = nullptr;
    InstanceShader* waiting = nullptr;
    // A marker that is neither null nor a real variant and is never dereferenced. It tells a slot
    // left alone from one that was set to null.
    InstanceShader* unlisted = reinterpret_cast<InstanceShader*>(1);
    InstanceShader* noTechnique = reinterpret_cast<InstanceShader*>(1);
    // Each request keeps the address of its slot and may write to it in a later upload call, so
    // the slots must outlive the requests.
    render.addShaderRequest(std::make_unique<ShaderRequest>("depth", "depthGlobalTechnique", &served));
    render.addShaderRequest(std::make_unique<ShaderRequest>("held", "heldTechnique", &waiting));
    render.addShaderRequest(std::make_unique<ShaderRequest>("nowhere", "someTechnique", &unlisted));
    render.addShaderRequest(std::make_unique<ShaderRequest>("depth", "noSuchTechnique", &noTechnique));

    EXPECT_EQ(sent(Render::kShadersDone), 0);
    EXPECT_NE(served, nullptr);
    EXPECT_EQ(waiting, nullptr) << "its file is still being read";
    EXPECT_EQ(unlisted, reinterpret_cast<InstanceShader*>(1)) << "a dropped request leaves its slot alone";
    EXPECT_EQ(noTechnique, reinterpret_cast<InstanceShader*>(1));
    // Of four requests one was served and two were dropped, which leaves the one for the held
    // file. That one also keeps the event back.
    EXPECT_EQ(render.getShaderRequestCount(), 1u);
    EXPECT_EQ(trace.count("\"nowhere\""), 1u);
    EXPECT_EQ(trace.count("for technique \"noSuchTechnique\""), 1u);
    EXPECT_EQ(trace.count("technique noSuchTechnique has no useMap"), 1u) << "the effect says why, once";
    EXPECT_EQ(sent(Render::kShadersDone), 0);
    EXPECT_EQ(trace.count("\"nowhere\""), 1u) << "said once";

    finishHeldTasks();
    // Serving the last request empties the list, so the event comes now, although two requests
    // left it earlier without a variant.
    EXPECT_EQ(sent(Render::kShadersDone), 1);
    EXPECT_NE(waiting, nullptr);
    EXPECT_EQ(render.uploadPending(), 0u) << "nothing waits any more";
}

TEST_F(RenderCoreTest, FontsThatDidNotArriveOrThatTheRegistryRefusesLeaveTheList)
{
    platform::LogCapture trace;
    FontTTF missing("missing.ttf"), garbage("garbage.ttf"), waiting("waiting.ttf");
    missing.setLoaded(); // a failed read: loaded without bytes
    const std::string path = (folder() / "garbage.ttf").string();
    std::ofstream(path) << "not a font at all";
    auto bytes = std::make_unique<FileBuffer>(path);
    ASSERT_TRUE(bytes->load());
    // This font does have bytes, so it gets as far as the registry and is refused there, unlike
    // the one above that has none.
    garbage.setFileBuffer(std::move(bytes));
    garbage.setLoaded();
    for (FontTTF* f : {&missing, &garbage, &waiting})
        render.addFont(f);
    // Two of the three fonts leave the list in this call, but the third remains, so there is no
    // event.
    EXPECT_EQ(sent(Render::kFontsDone), 0);
    EXPECT_EQ(render.getPendingFontCount(), 1u) << "only the one still being read stays";
    EXPECT_FALSE(garbage.isInstalled());
    EXPECT_EQ(trace.count("garbage.ttf"), 1u);

    const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The system font is optional. Without it the last font arrives with no bytes and leaves the
    // list like the first one, so the event below is expected either way.
    if (std::filesystem::exists(dejaVu)) {
        auto real = std::make_unique<FileBuffer>(dejaVu);
        ASSERT_TRUE(real->load());
        waiting.setFileBuffer(std::move(real));
    }
    waiting.setLoaded();
    EXPECT_EQ(sent(Render::kFontsDone), 1);
    if (std::filesystem::exists(dejaVu)) {
        EXPECT_TRUE(waiting.isInstalled());
        EXPECT_TRUE(bool(waiting.getHandle()));
        // The font registry is shared by the whole process, so the face is taken out again to keep
        // it from reaching other tests.
        gpu::FontFaces::instance().removeMemoryFont(waiting.getHandle());
    }
}

TEST_F(RenderCoreTest, ThePostChainAlternatesTheScreenTargets)
{
    ASSERT_NE(screenTargetA(), nullptr);
    // With nothing to apply, the scene's own target is the result. Each effect then swaps the two:
    // one effect ends on B, two end on A again.
    EXPECT_EQ(render.applyPostEffects(), screenTargetA()) << "no effect";
    auto first = std::make_unique<RecordingEffect>(&render);
    auto second = std::make_unique<RecordingEffect>(&render);
    RecordingEffect* a = first.get();
    RecordingEffect* b = second.get();
    a->setTimes(Effect::kEndless, 0, 0);
    // Four seconds long with a fade-in of one second, so 0.5 seconds after activation the alpha is
    // 0.5 / 1.0 = 0.5.
    b->setTimes(4.0f, 1.0f, 0.0f);
    ASSERT_TRUE(render.addEffect("a", std::move(first)));
    ASSERT_TRUE(render.addEffect("b", std::move(second)));
    render.activateEffect(a);
    EXPECT_EQ(render.applyPostEffects(), screenTargetB());
    EXPECT_EQ(a->sources, (std::vector<RenderToTexture*>{screenTargetA()}));

    render.activateEffect(b);
    render.update(0.5f); // half-way through b's fade-in
    // Drops the clear made by the earlier chain with one effect, so the count below covers this
    // chain alone.
    device->clearCalls();
    EXPECT_EQ(render.applyPostEffects(), screenTargetA());
    EXPECT_EQ(b->sources.back(), screenTargetB()) << "the second reads what the first wrote";
    EXPECT_FLOAT_EQ(a->alpha, 1.0f);
    EXPECT_FLOAT_EQ(b->alpha, 0.5f);
    EXPECT_FLOAT_EQ(b->width, 64.0f);
    // The unit square onto the screen with y down: (-1, 1) is the top left.
    const Vector4 topLeft = vec4Transform(Vector4(-1, 1, 0, 1), b->viewProjection);
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, -1.0f);
    const auto clears = device->callsOf(gpu::NullOp::Clear);
    ASSERT_EQ(clears.size(), 2u) << "one clear per effect";
    for (const gpu::NullCall& c : clears) {
        EXPECT_EQ(c.b, 0u);
        EXPECT_EQ(c.z, 1.0f);
        EXPECT_EQ(c.c, 0u);
    }
}

TEST_F(RenderCoreTest, EveryPassOfATechniqueDrawsTheWholeRunBeforeTheNextVariant)
{
    InstanceShader* two = variant("twoPasses");
    InstanceShader* one = variant("onePass");
    ASSERT_TRUE(two && one);
    RenderObject* a = rockAt(0);
    RenderObject* b = rockAt(4);
    RenderObject* c = rockAt(8);
    RenderObject* d = rockAt(12);
    // The first three entries share a variant and form one run; the last has its own and forms a
    // second.
    const RenderEntryList list = {entryOf(a, two), entryOf(b, two), entryOf(c, two), entryOf(d, one)};
    // From 50 units away a 90 degree view reaches about 50 units to each side at the origin.
    // Offsets up to 12 are inside it, the 5000 used further down is not.
    CameraView camera(90.0f, 64, 64, 0.1f, 1000.0f, {0, 0, 50}, {0, 0, 0}, {0, 1, 0});

    for (bool culled : {true, false}) {
        std::vector<RenderObject*> order;
        int runs = 0;
        const Render::EntryCallback perEntry = [&](InstanceShader*, const CameraView*, RenderObject* r, Mesh*,
                                                   Material*) { order.push_back(r); };
        const Render::VariantCallback perVariant = [&](InstanceShader*, const CameraView*, RenderObject*) { ++runs; };
        device->clearCalls();
        if (culled)
            render.drawRenderListCulled(list, &context, &camera, perEntry, perVariant, nullptr);
        else
            render.drawRenderList(list, &context, &camera, perEntry, perVariant, nullptr);
        // The two-pass run gives a, b, c twice and the one-pass run gives d once: 3 * 2 + 1 = 7
        // draws.
        EXPECT_EQ(order, (std::vector<RenderObject*>{a, b, c, a, b, c, d})) << "culled " << culled;
        // The variant callback comes once per run and not once per pass, otherwise this would be
        // 3.
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(draws().size(), 7u);
    }

    // Culled: a hidden entry and one outside the frustum are left out of
    // every pass; the uncut draw takes them all.
    b->setVisible(false);
    // The list was built before this move and is not rebuilt, so culling has to use the object's
    // current place.
    place(c, matrixTranslation(0, 5000, 0));
    std::vector<RenderObject*> order;
    const Render::EntryCallback perEntry = [&](InstanceShader*, const CameraView*, RenderObject* r, Mesh*, Material*) {
        order.push_back(r);
    };
    render.drawRenderListCulled(list, &context, &camera, perEntry, {}, nullptr);
    // With b and c left out, the first run shrinks to a in each of its two passes, followed by d.
    EXPECT_EQ(order, (std::vector<RenderObject*>{a, a, d}));
    order.clear();
    render.drawRenderList(list, &context, &camera, perEntry, {}, nullptr);
    EXPECT_EQ(order.size(), 7u);
    order.clear();
    device->clearCalls();
    // Shadow casters are culled as well: a twice and d once make 3 draws, where the uncut list
    // would give 7.
    render.drawShadowCasters(list, &context, &camera);
    EXPECT_EQ(draws().size(), 3u);
}

TEST_F(RenderCoreTest, SharedParametersAreReadAtEveryDraw)
{
    InstanceShader* one = variant("onePass");
    ASSERT_NE(one, nullptr);
    RenderObject* a = rockAt(0);
    const RenderEntryList list = {entryOf(a, one)};
    CameraView camera(90.0f, 64, 64, 0.1f, 1000.0f, {0, 0, 50}, {0, 0, 0}, {0, 1, 0});
    float intensity = 0.25f;
    // The parameter holds the address of intensity and not its value, so the variable must outlive
    // the list and a change to it needs no new list.
    const std::vector<ShaderParameter> shared = {{kShaderParamFloat, &intensity, "intensitySun"}};
    auto drawnValue = [&] {
        device->clearCalls();
        render.drawRenderList(list, &context, &camera, {}, {}, &shared);
        const auto d = draws();
        EXPECT_EQ(d.size(), 1u);
        // An EXPECT does not stop the lambda, and an ASSERT cannot be used where a value is
        // returned, so an empty draw list is handled here.
        const auto bytes = device->uniformValue(gpu::ProgramHandle{d.empty() ? 0 : d[0].id}, "intensitySun");
        // Stays at -1 if too few bytes come back, which fails both comparisons below.
        float v = -1;
        if (bytes.size() >= sizeof(float))
            std::memcpy(&v, bytes.data(), sizeof(float));
        return v;
    };
    EXPECT_EQ(drawnValue(), 0.25f);
    // Neither the list nor the parameters are rebuilt, so a value cached at the first draw would
    // show up as 0.25 again.
    intensity = 2.0f;
    EXPECT_EQ(drawnValue(), 2.0f);
}

TEST_F(RenderCoreTest, TheTextureMatrixMapsClipSpaceOntoTheTexture)
{
    // This form takes a box of 100 by 100 in place of an angle, so its edges lie at 50 to each
    // side of the centre.
    CameraView camera(100, 100, 1.0f, 11.0f, {0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    Matrix m;
    // Clip x goes to 0.5 + x / 2 and clip y to 0.5 - y / 2, as texture rows count downwards.
    Render::makeTextureMatrix(&camera, m);
    // The box corner (50, 50) is clip (1, 1): texture (1, 0); the centre (0.5, 0.5).
    const Vector4 corner = vec4Transform(Vector4(50, 50, 4, 1), m);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-6f);
    const Vector4 centre = vec4Transform(Vector4(0, 0, 4, 1), m);
    EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
}

TEST_F(RenderCoreTest, MenuPagesAreFoundByTheirId)
{
    class Page : public MenuPage {
    public:
        void draw(ContextRender*) override { }
        void handleInput() override { }
    };
    auto page = std::make_unique<Page>();
    // The plain pointer is taken before the move, since page is empty afterwards.
    MenuPage* raw = page.get();
    render.addMenu(1, std::move(page));
    render.setCurrentMenu(7);
    EXPECT_EQ(render.getCurrentMenu(), nullptr) << "an unknown id changes nothing";
    render.setCurrentMenu(1);
    EXPECT_EQ(render.getCurrentMenu(), raw);
    // Tried again with a page set: the earlier null could not tell an ignored id from one that
    // clears the current page.
    render.setCurrentMenu(9);
    EXPECT_EQ(render.getCurrentMenu(), raw);
    render.clearCurrentMenu();
    EXPECT_EQ(render.getCurrentMenu(), nullptr);
}

} // namespace
