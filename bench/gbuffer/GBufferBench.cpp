// bench_gbuffer: the geometry and shadow passes of the deferred frame. 2,000
// records (no two alike, so none is batched) in 20 sections around the
// camera, with 50 lights, every record casting a shadow. Our side is the
// renderer's frame up to the end of its geometry-buffer pass: the upload
// step, the visible sets gathered and their lists built and sorted, the
// five matrices, the player map and the three cascades (casters sorted by
// their boxes), the geometry buffer and its transparent passes; the
// lighting passes that follow in the same frame run untimed. The baseline
// issues the same device calls (checked, call by call kind and parameter
// name, before timing) from lists taken from our side once: every map and
// target begun, cleared and drawn, each entry set and drawn by a loop with
// every parameter handle resolved beforehand. CPU time of the submitting
// thread per frame; 15 rounds in turns after a warm one, each timed frame
// of either side following the same untimed work (the lighting passes);
// the ratio is the median of the rounds' ratios, on the recording device
// (goal: at most 1.3), and on GL at 160x90 without a goal.
//
// Usage: bench_gbuffer [frames [null]]   (default 100; "null": the recording
// device alone, for profiling). GL runs with
// SDL_VIDEODRIVER=offscreen.

#include "engine/config/ConfigValues.h"
#include "engine/loading/InterfaceTask.h"
#include "platform/core/FileSystem.h"
#include "platform/gpu/NullDevice.h"
#include "render/device/ContextRender.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/RenderToTexture.h"
#include "render/device/Shader.h"
#include "render/device/ShaderVariantKey.h"
#include "render/frame/CameraView.h"
#include "render/frame/InterfaceRenderSection.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/RenderNimbrel.h"
#include "render/frame/RenderObject.h"
#include "render/lights/Light.h"
#include "resources/LoadManager.h"
#include "tests/support/BoxMesh.h"
#include "tests/support/QuickLoading.h"
#include "tests/support/RenderConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSections = 20;
constexpr int kPerSection = 100;
// With 50 meshes and 40 materials there are 2,000 different pairs, as many as there are records,
// which is what keeps any two records from being alike. Changing one of these counts can bring
// repeats back.
constexpr int kMeshes = 50;
constexpr int kMaterials = 40;
constexpr int kLightsPerSection = 50 / kSections + 1; // 50 lights over the sections, rounded up
constexpr int kRounds = 15;
constexpr float kRing = 120.0f; // sections stand on a ring this far from the camera

using testsupport::BoxMesh;

// Counts CPU time of the calling thread alone: sleeping, waiting and work done by other threads, a
// driver's for instance, do not show in it.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string numbered(const char* prefix, int n)
{
    std::string out(prefix);
    out.append(std::to_string(n));
    return out;
}

// Every effect the section nodes ask for, with one technique each.
std::string effectSource(const std::string& technique)
{
    // One source serves every effect; the technique's name is the part that differs. zfar is
    // multiplied by 0.0, so it is named in the shader without moving a vertex, and the four
    // outputs match the four targets that byHand binds together.
    std::string s = R"FX(
float4x4 viewProjection;
float4x4 model;
float4x4 view;
float zfar;
float alpha;
float diffuseAmount_0;
float intensitySun;
vertex vs { in vec3 p : POSITION; void main() { gl_Position = viewProjection * model * vec4(p * (1.0 + zfar * 0.0), 1); } }
fragment fs {
    out vec4 c0 : COLOR0; out vec4 c1 : COLOR1; out vec4 c2 : COLOR2; out vec4 c3 : COLOR3;
    void main() { c0 = vec4(alpha); c1 = vec4(diffuseAmount_0); c2 = vec4(intensitySun); c3 = vec4(1); }
}
)FX";
    s.append("technique ").append(technique).append(" { pass { vertex = vs; fragment = fs; } }\n");
    return s;
}

// A section filled directly by runOn. It holds plain pointers to its records, which runOn owns,
// but owns its lights. It offers no low-detail records, and its bounds are returned by reference,
// so the object must stay where it is while a node uses it.
class Section : public InterfaceRenderSection {
public:
    std::vector<RenderObject*> getRenderRecords() const override { return records; }
    std::vector<RenderObject*> getLowDetailRenderRecords() const override { return {}; }
    const LightMap& getLights() const override { return lights; }
    const Vector3& getBoundsMin() const override { return box.min; }
    const Vector3& getBoundsMax() const override { return box.max; }
    std::vector<RenderObject*> records;
    LightMap lights;
    Box box;
};

// The parameter handles of one shader variant, looked up once. Each global is paired with the
// renderer's own parameter, so draw reads its value at the moment of drawing and not a copy from
// set-up.
struct Handles {
    ShaderParameterHandle viewProjection, model, alpha, view, zfar;
    std::vector<std::pair<ShaderParameterHandle, const ShaderParameter*>> globals;
};

// Draws ready lists with as little bookkeeping as possible. Set globals first, then call resolve
// on each list, then draw; draw itself looks up no names.
struct Baseline {
    std::map<const InstanceShader*, Handles> handles;
    const std::vector<ShaderParameter>* globals = nullptr;

    // Looks the handles up the first time a variant is seen and returns the stored ones
    // afterwards. The references stay good as more variants are added, because a std::map does not
    // move its elements.
    const Handles& of(InstanceShader* v)
    {
        auto it = handles.find(v);
        if (it != handles.end())
            return it->second;
        Handles h{v->getParameter("viewProjection"), v->getParameter("model"), v->getParameter("alpha"),
                  v->getParameter("view"),           v->getParameter("zfar"),  {}};
        for (const ShaderParameter& p : *globals)
            h.globals.push_back({v->getParameter(p.name), &p});
        return handles.emplace(v, std::move(h)).first->second;
    }
    // Must have seen every list that is later given to draw, which takes the handles from the map
    // without checking that they are there.
    void resolve(const RenderEntryList& list)
    {
        for (const RenderEntry& e : list)
            of(e.variant);
    }
    // The device work of a list draw, by hand.
    void draw(const RenderEntryList& list, ContextRender& context, const CameraView& camera, bool gbuffer)
    {
        InstanceShader* current = nullptr;
        const Handles* h = nullptr;
        const Material* material = nullptr;
        Mesh* mesh = nullptr;
        for (const RenderEntry& e : list) {
            if (e.variant != current) {
                // The open variant is closed before the next one begins, so begin and end stay
                // paired.
                if (current) {
                    current->endPass();
                    current->end();
                }
                if (mesh)
                    mesh->resetStreamFrequencies(&context);
                // Forgetting the mesh and the material forces both to be set again. The material's
                // values were applied to the previous variant and would be absent from the new
                // one, even if the next entry has the same material.
                mesh = nullptr;
                material = nullptr;
                current = e.variant;
                h = &handles.find(current)->second;
                unsigned passes = 0;
                // Only pass 0 is drawn, which is enough here because each technique written by
                // effectSource has a single pass.
                current->begin(&passes);
                current->beginPass(0);
                // Camera values and globals hold for all entries of a variant, so they are set
                // once when it begins; the model matrix follows for each entry.
                current->setMatrix(h->viewProjection, camera.getViewProjection());
                if (gbuffer) {
                    current->setMatrix(h->view, camera.getView());
                    current->setFloat(h->zfar, camera.getFarPlane());
                    // The type says how to read the untyped value: one float, three floats or a
                    // texture. Globals of other types are passed over.
                    for (const auto& [handle, p] : h->globals) {
                        if (p->type == kShaderParamFloat)
                            current->setFloat(handle, *static_cast<const float*>(p->value));
                        else if (p->type == kShaderParamVector3)
                            current->setFloatArray(handle, static_cast<const float*>(p->value), 3);
                        else if (p->type == kShaderParamTexture)
                            current->setTexture(handle, static_cast<InterfaceTexture*>(const_cast<void*>(p->value)));
                    }
                }
            }
            current->setMatrix(h->model, *e.renderObject->getWorldMatrix());
            if (e.material != material) {
                if (e.material)
                    e.material->apply(current);
                material = e.material;
            }
            if (e.mesh != mesh) {
                // The previous mesh's stream frequencies are reset before another is bound, so its
                // instancing settings do not carry over to the next draw.
                if (mesh)
                    mesh->resetStreamFrequencies(&context);
                e.mesh->bind(&context);
                mesh = e.mesh;
            }
            // Sent for each entry although the value never changes: the baseline has to make the
            // calls the renderer makes, not the fewest that would draw the scene.
            if (gbuffer)
                current->setFloat(h->alpha, 1.0f);
            current->commitChanges();
            mesh->drawAll(&context);
        }
        // Closes the last variant. An empty list leaves both pointers null, and then nothing at
        // all is issued.
        if (current) {
            current->endPass();
            current->end();
        }
        if (mesh)
            mesh->resetStreamFrequencies(&context);
    }
};

// A frame function returns the thread CPU seconds it is timed for;
// `before` runs untimed ahead of each frame.
template <class Frame, class Before> double round(int frames, gpu::NullDevice* recorder, Frame frame, Before before)
{
    // Returns the average in milliseconds: 0.5 s summed over 100 frames gives 5. The frame
    // function does its own timing, so neither the untimed work nor clearing the record is
    // counted. Clearing after that work also means each timed frame starts with an empty record.
    // frames must be at least 1.
    double total = 0;
    for (int f = 0; f < frames; ++f) {
        before();
        if (recorder)
            recorder->clearCalls();
        total += frame();
    }
    return total / frames * 1000.0;
}

// Takes its vector by value because it sorts it, so the caller's order is kept. Of 15 values it
// returns the one at index 7; of an even count, the mean of the middle two. The vector must not be
// empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Builds the scene, lets the renderer draw it once, copies the lists it drew, and then times both
// sides in turns. The result turns false on failed set-up or, on the recording device, on
// differing calls; the measured ratio does not affect it.
bool runOn(gpu::Backend backend, const char* name, uint32_t width, uint32_t height, int frames, bool withGoal)
{
    ContextRender context;
    std::string error;
    if (!context.createDevice(gpu::DeviceWindow{nullptr, width, height, false}, backend, &error)) {
        std::printf("bench_gbuffer: no %s device (%s): skipped\n", name, error.c_str());
        // A missing GL device is a skip and counts as success, but the recording device must be
        // there.
        return backend != gpu::Backend::Null;
    }
    ContextRender::setCurrentContext(&context);
    // Null on GL, which is how the code below knows whether there are recorded calls to clear or
    // compare.
    auto* recorder = backend == gpu::Backend::Null ? static_cast<gpu::NullDevice*>(context.getDevice()) : nullptr;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        std::string("nimbrels_bench_gbuffer_").append(std::to_string(::getpid())).append(recorder ? "_null" : "_gl");
    std::filesystem::create_directories(dir);
    LoadManager& cache = LoadManager::getInstance();
    const struct {
        const char* name;
        const char* file;
        const char* technique;
    } effects[] = {{"defaultShader", "def", "defaultShader"},
                   {"AlphaColordef", "AlphaColordef", "AlphaColordefaultShader"},
                   {"AlphaLightdef", "AlphaLightdef", "AlphaLightdefaultShader"},
                   {"AlphaDepthdef", "AlphaDepthdef", "AlphaDepthdefaultShader"},
                   {"AlphaNormalsdef", "AlphaNormalsdef", "AlphaNormalsdefaultShader"},
                   {"specular_def", "specular_def", "specular_defaultShader"},
                   {"depth", "depth", "depthGlobalTechnique"},
                   {"godRaysGlow", "godRaysGlow", "glowGodRaysTechnique"},
                   {"eadge", "eadge", "eadgeTechnique"}};
    // Writes a small effect file for each row and registers it with the cache under the effect's
    // name. The use names are added in this loop, before the pending tasks are run after it.
    for (const auto& e : effects) {
        const std::string path = (dir / (std::string(e.file) + ".fx")).string();
        if (!platform::writeFileAtomic(path, effectSource(e.technique)))
            return false;
        Shader* shader = cache.getShader(nullptr, e.name, path);
        shader->addUseMap(techniqueUseName(e.technique));
        for (const char* map : {"USE_", "HAS_NORMALS", "NUM_TEX_COORD", "_MAP", "_CHANNEL"})
            shader->addUseMap(map);
    }
    while (auto task = cache.getPendingQueue().pop()) {
        task->run();
        task->finish();
    }

    testsupport::setRenderConfig();
    bool ok = true;
    {
        std::vector<std::unique_ptr<BoxMesh>> meshes;
        for (int m = 0; m < kMeshes; ++m)
            meshes.push_back(std::make_unique<BoxMesh>(numbered("mesh", m)));
        // Plain pointers, since the cache takes the materials over; they are good until
        // cache.clear() at the end.
        std::vector<Material*> materials;
        for (int m = 0; m < kMaterials; ++m) {
            auto material = std::make_unique<Material>("defaultShader", "defaultShader");
            // Each material gets its own diffuse value, from 0 to 0.78 in steps of 0.02, so no two
            // have the same content.
            material->setProperty(kChannelDiffuse, MaterialProperty("diffuse", 0.02f * float(m)));
            materials.push_back(cache.addMaterial(numbered("material", m), std::move(material)));
        }
        // Records are given the address of their matrix in here. A deque keeps its elements in
        // place when it grows at the end; a vector would move them and leave those addresses
        // dangling.
        std::deque<Matrix> places;
        std::vector<std::unique_ptr<RenderObject>> records;
        std::vector<std::unique_ptr<Section>> sections;
        auto renderer = std::make_unique<RenderNimbrel>(width, height, std::make_unique<testsupport::QuickLoading>());
        renderer->init(&context);
        // The camera stands above the middle of the ring, so sections lie in every direction and a
        // part of them falls outside its view.
        CameraView camera(75.0f, width, height, 0.1f, 3950.0f, {0, 40, 0}, {0, 0, 60}, {0, 1, 0});
        renderer->setCamera(&camera);
        renderer->setSunDirection(vec3Normalize(Vector3(0.3f, -1.0f, 0.2f)));
        int n = 0;
        for (int s = 0; s < kSections; ++s) {
            auto section = std::make_unique<Section>();
            // Spreads the sections evenly over a full turn: section 0 stands at (0, 0, 120) and
            // section 5, a quarter turn on, at (120, 0, 0).
            const float angle = 6.2831853f * float(s) / kSections;
            const Vector3 centre(kRing * std::sin(angle), 0, kRing * std::cos(angle));
            section->box = {centre - Vector3(30, 2, 30), centre + Vector3(30, 2, 30)};
            for (int i = 0; i < kPerSection; ++i, ++n) {
                // Ten by ten places, 6 apart, with offsets from -27 to 27, which keeps their
                // centres inside the section's box of 30 each way. Record 37 has column 7 and row
                // 3, so it stands at +15 in x and -9 in z.
                places.push_back(
                    matrixTranslation(centre.x + float(i % 10) * 6 - 27, 0, centre.z + float(i / 10) * 6 - 27));
                auto record = std::make_unique<RenderObject>();
                // The mesh changes with every record and the material after every 50. Record 123
                // gets mesh 23 and material 2.
                record->setMesh(meshes[size_t(n % kMeshes)].get());
                record->setWorldMatrix(&places.back());
                record->setMaterial(RenderObject::kDefaultShaderName, "", materials[size_t((n / kMeshes) % kMaterials)],
                                    0, "");
                record->setCastShadow(true);
                record->setLodType(kLodDistance);
                section->records.push_back(record.get());
                records.push_back(std::move(record));
            }
            // Three lights to a section until 50 are placed: sections 0 to 15 take 48, section 16
            // takes the last two and the remaining three have none. Names restart at light0 in
            // each section, as each has its own map.
            for (int l = 0; l < kLightsPerSection && s * kLightsPerSection + l < 50; ++l)
                section->lights[numbered("light", l)] =
                    std::make_unique<Light>(centre + Vector3(float(l), 5, 0), Vector3(1, 1, 1), 2, 10, 1);
            NodeSceneRender* node = renderer->newNodeSceneRender(*section);
            node->setLowQuality(false);
            // Moves the owning pointer only; the Section stays at the address the node was given.
            sections.push_back(std::move(section));
        }
        // Bounded to 20 steps. If something is still pending then, the start-up loop below goes
        // ahead anyway and its state check decides whether the benchmark can run.
        for (int step = 0; step < 20 && renderer->uploadPending() != 0; ++step) {
            while (auto task = cache.getPendingQueue().pop()) { // the light-volume mesh's file
                task->run();
                task->finish();
            }
        }
        for (const auto& node : renderer->getNodes())
            node->computeSphere();
        for (int i = 0; i < 8 && renderer->getStateName() != "render"; ++i)
            renderer->render(); // through the start-up states into the frame
        // Eight frames at most are spent on the start-up states. Timing any other state would
        // measure the wrong work, so the run fails here instead.
        if (renderer->getStateName() != "render") {
            std::printf("bench_gbuffer: the renderer did not reach its frame\n");
            ok = false;
        } else {
            // One complete frame is needed before the lists can be copied, since it is the frame
            // that gathers and sorts them.
            renderer->update(1.0f / 60.0f);
            renderer->render();
            // The lists our side drew, for the baseline.
            RenderNimbrel& r = *renderer;
            Baseline base;
            // Points at the renderer's own globals and has to be set before the first resolve,
            // which walks them.
            base.globals = &r.getShaderGlobals();
            std::array<RenderEntryList, ShadowCascades::kCount> cascadeLists;
            for (int i = 0; i < ShadowCascades::kCount; ++i) {
                // Copied by value, so later frames of the renderer can rebuild its lists without
                // disturbing the baseline's.
                cascadeLists[size_t(i)] = r.getCascades().getDrawn(i);
                base.resolve(cascadeLists[size_t(i)]);
            }
            const RenderEntryList farOpaque = r.getFarSet().queue.getOpaque();
            const RenderEntryList nearOpaque = r.getNearSet().queue.getOpaque();
            base.resolve(farOpaque);
            base.resolve(nearOpaque);
            size_t shadowEntries = 0;
            for (const auto& l : cascadeLists)
                shadowEntries += l.size();

            // Our frame is timed from its start to the end of the geometry
            // buffer's pass; the lighting passes after it run untimed.
            double geometryDone = 0;
            // Notes the thread's time when the renderer reports the end of its geometry pass; ours
            // subtracts its start from it.
            r.setPassObserver([&](const char* pass) {
                if (std::strcmp(pass, "geometry buffer") == 0)
                    geometryDone = threadSeconds();
            });
            auto ours = [&] {
                // Zeroed for each frame, so a frame that never reports the pass yields 0 and not a
                // difference with an older time.
                geometryDone = 0;
                const double start = threadSeconds();
                r.render();
                return geometryDone > 0 ? geometryDone - start : 0.0;
            };
            // Repeats the renderer's device work for the same span: the player's map, the
            // cascades, the four geometry targets, then their closing steps. Its set-up, such as
            // fetching targets, is timed as well. Adding or removing a call here shows up as a
            // difference in the comparison below.
            auto byHand = [&] {
                const double start = threadSeconds();
                // The player's map, cleared only (no girl); the three cascades.
                RenderToTexture& player = r.getPlayerShadow();
                player.begin(&context);
                context.clear(0xFFFFFFFF, 1.0f, 0, true, true, true);
                player.end(&context);
                for (int i = 0; i < ShadowCascades::kCount; ++i) {
                    RenderToTexture* map = r.getCascades().getTarget(i);
                    map->begin(&context);
                    context.clear(0xFFFFFFFF, 1.0f, 0, true, true, true);
                    base.draw(cascadeLists[size_t(i)], context, r.getCascades().getCamera(i), false);
                    map->end(&context);
                }
                RenderToTexture* depth = r.getTarget(RenderNimbrel::kAccDepth);
                RenderToTexture* normals = r.getTarget(RenderNimbrel::kAccNormalsXYShadow);
                RenderToTexture* diffuse = r.getTarget(RenderNimbrel::kAccDiffuse);
                RenderToTexture* light = r.getTarget(RenderNimbrel::kAccLight);
                context.beginScene();
                // The targets are cleared one after another in slot 0, because a clear takes one
                // colour and the light target needs 0xFFFFFFFF where the others need 0. The depth
                // buffer is cleared once, with the first.
                depth->setAsRenderTarget(&context, 0);
                context.clear(0, 1.0f, 0, true, true, false);
                for (RenderToTexture* t : {normals, diffuse, light}) {
                    t->setAsRenderTarget(&context, 0);
                    context.clear(t == light ? 0xFFFFFFFF : 0, 1.0f, 0, true, false, false);
                }
                // The slots follow the shader's outputs, COLOR0 to COLOR3, so this order decides
                // which output lands in which target.
                depth->setAsRenderTarget(&context, 0);
                normals->setAsRenderTarget(&context, 1);
                diffuse->setAsRenderTarget(&context, 2);
                light->setAsRenderTarget(&context, 3);
                base.draw(farOpaque, context, camera, true);
                base.draw(nearOpaque, context, camera, true);
                // Slots 3 to 1 are emptied before slot 0 goes back to the back buffer, so no
                // geometry target stays bound for writing.
                for (uint32_t index : {3u, 2u, 1u})
                    context.setRenderTarget(index, {});
                context.setBackBufferAsTarget();
                // The depth surface is read before the scene ends and set again after it, so the
                // same one is in place on both sides of endScene.
                const gpu::SurfaceHandle mainDepth = context.getDepthStencilSurface();
                context.endScene();
                context.setDepthStencilSurface(mainDepth);
                // Nothing is drawn inside these pairs. They are here for their device calls, which
                // the renderer makes too when it opens and closes the four targets.
                for (RenderToTexture* t : {depth, normals, diffuse, light}) {
                    t->begin(&context);
                    t->end(&context);
                }
                return threadSeconds() - start;
            };
            if (recorder) {
                // The two sides' device calls, counted by kind and parameter
                // name, must be the same.
                std::map<std::pair<int, std::string>, int> counts[2];
                // The length of the record when the geometry pass ends; the renderer's later calls
                // belong to the lighting and are left out of the count.
                size_t atGeometry = 0;
                r.setPassObserver([&](const char* pass) {
                    if (std::strcmp(pass, "geometry buffer") == 0)
                        atGeometry = recorder->calls().size();
                });
                recorder->clearCalls();
                r.render();
                // Counting by kind and name finds missing or extra calls, but not a different
                // order or different arguments.
                for (size_t i = 0; i < atGeometry; ++i)
                    counts[0][{int(recorder->calls()[i].op), recorder->calls()[i].name}]++;
                recorder->clearCalls();
                byHand();
                for (const gpu::NullCall& c : recorder->calls())
                    counts[1][{int(c.op), c.name}]++;
                if (counts[0] != counts[1]) {
                    std::printf("bench_gbuffer: the baseline's device calls differ from the renderer's:\n");
                    // Both sides are walked so that a call made by just one of them is found.
                    // Looking up a missing call adds a zero to the other map, not the one being
                    // walked, and one difference can be printed from both sides.
                    for (int side = 0; side < 2; ++side)
                        for (const auto& [call, n] : counts[side])
                            if (counts[1 - side][call] != n)
                                std::printf("  call %d \"%s\": %d by %s, %d by the other\n", call.first,
                                            call.second.c_str(), n, side ? "the baseline" : "the renderer",
                                            counts[1 - side][call]);
                    // The run is marked as failed, yet the timing still goes on and prints its
                    // numbers.
                    ok = false;
                }
                // The counting observer took the place of the timing one. Without putting that
                // back, geometryDone would stay 0 and ours would return 0 for every frame.
                r.setPassObserver([&](const char* pass) {
                    if (std::strcmp(pass, "geometry buffer") == 0)
                        geometryDone = threadSeconds();
                });
            }
            // Rounds in turns, the order swapped every other round, after a
            // warm round of each. Each timed frame of either side follows
            // the same untimed work, the renderer's lighting passes (ours
            // runs them after its timed part; the baseline's frames are
            // preceded by a whole frame of the renderer), so neither finds
            // the caches the other way.
            auto nothing = [] {};
            auto wholeFrame = [&] { r.render(); };
            std::vector<double> oursMs, baseMs, ratios;
            // Sixteen rounds, of which round 0 only warms up. Odd rounds start with the baseline
            // and even ones with the renderer, so neither side always profits from running second.
            for (int rnd = 0; rnd <= kRounds; ++rnd) {
                double ra = 0, rb = 0;
                if (rnd % 2) {
                    rb = round(frames, recorder, byHand, wholeFrame);
                    ra = round(frames, recorder, ours, nothing);
                } else {
                    ra = round(frames, recorder, ours, nothing);
                    rb = round(frames, recorder, byHand, wholeFrame);
                }
                if (rnd > 0) {
                    oursMs.push_back(ra);
                    baseMs.push_back(rb);
                    // Each ratio is taken within one round, whose halves run close together, so a
                    // slow spell of the machine tends to weigh on both. The median then ignores a
                    // few odd rounds.
                    ratios.push_back(ra / rb);
                }
            }
            std::printf("bench_gbuffer on %s %ux%u: %d records in %d sections, 50 lights; %zu opaque entries, "
                        "%zu cascade entries a frame; %d rounds of %d frames a side, in turns\n",
                        name, width, height, kSections * kPerSection, kSections, farOpaque.size() + nearOpaque.size(),
                        shadowEntries, kRounds, frames);
            std::printf("  the renderer's frame (sets, shadow maps, geometry buffer): %8.3f ms (median; best %.3f)\n",
                        median(oursMs), *std::min_element(oursMs.begin(), oursMs.end()));
            std::printf("  the same device calls from ready lists:                   %8.3f ms (median; best %.3f)\n",
                        median(baseMs), *std::min_element(baseMs.begin(), baseMs.end()));
            const double ratio = median(ratios);
            const double least = *std::min_element(ratios.begin(), ratios.end());
            const double greatest = *std::max_element(ratios.begin(), ratios.end());
            if (withGoal)
                std::printf("  ratio: %.3f (goal: at most 1.3), the median of the rounds' ratios (%.3f to %.3f)\n",
                            ratio, least, greatest);
            else
                std::printf("  ratio: %.3f, the median of the rounds' ratios (%.3f to %.3f)\n", ratio, least, greatest);
        }
        // Destroyed by hand while the camera, which was declared after it and would otherwise go
        // first, still exists, along with the sections and records.
        renderer.reset();
    }
    ConfigValues::getInstance().clear();
    // Comes after the block above, because the records in it point to the cache's materials, and
    // before the context ends with this function.
    cache.clear();
    std::error_code ignored;
    // With an error code, a folder that cannot be deleted is ignored and does not throw.
    std::filesystem::remove_all(dir, ignored);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // Looks at the second argument only, so a frame count has to come before the word.
    const bool nullOnly = argc > 2 && std::strcmp(argv[2], "null") == 0;
    bool ok = runOn(gpu::Backend::Null, "the recording device", 1280, 720, frames, true);
    // GL runs a fifth of the frames and at least one: 100 becomes 20. The call stands before the
    // && so that it also runs after a failure on the recording device.
    if (!nullOnly)
        ok = runOn(gpu::Backend::GL, "GL", 160, 90, std::max(1, frames / 5), false) && ok;
    return ok ? 0 : 1;
}
