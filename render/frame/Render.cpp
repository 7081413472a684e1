/*
 * Carries out the main-thread half of loading, keeps the effects and menu pages, runs the post
 * chain and draws render lists. Callers queue objects; each uploadPending call then retries what
 * waits, drops what is done and returns how much is left. init has to come first, since the
 * uploads and the post chain use the context it stores. update advances the clock that stamps an
 * effect on activation and against which its expiry and fade are judged. The public draw calls are
 * thin fronts for drawList, which relies on the process-wide frustum and bone palette.
 */
#include "render/frame/Render.h"

#include "engine/util/MathHelpers.h"
#include "platform/core/Log.h"
#include "platform/gpu/FontFaces.h"
#include "render/device/ContextRender.h"
#include "render/device/FontTTF.h"
#include "render/device/InstanceShader.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/RenderToTexture.h"
#include "render/device/ScreenTargets.h"
#include "render/device/Shader.h"
#include "render/frame/CameraView.h"
#include "render/frame/Effect.h"
#include "render/frame/Frustum.h"
#include "render/frame/MenuPage.h"
#include "render/frame/NodeSceneRender.h"
#include "render/frame/ParticleBatches.h"
#include "render/frame/RenderObject.h"
#include "render/frame/ShaderRequest.h"
#include "resources/LoadManager.h"
#include "scene/animation/BonePalette.h"
#include "scene/animation/InstanceSkeletalAnimation.h"

#include <algorithm>

namespace {

// The one palette of the process: every skinned draw writes its bones here
// and sends it whole.
BonePalette bonePalette;

// Removes the done items (keeping the order of the rest); true when at
// least one left.
template <class T, class Done> bool removeDone(std::vector<T>& list, Done done)
{
    // remove_if applies the predicate exactly once per item, so callers can do the upload itself
    // inside it. The size comparison lets them tell a list emptied by this step from one that was
    // empty before.
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), done), list.end());
    return list.size() != before;
}

} // namespace

BonePalette& Render::getBonePalette() { return bonePalette; }

Render::Render(uint32_t widthWindow, uint32_t heightWindow) : InterfaceRender(widthWindow, heightWindow) { }

Render::~Render()
{
    // The pages and the effects may still look at the renderer while they go.
    currentMenu = nullptr;
    // Pages go while the effects, nodes and context still exist; currentMenu is cleared beforehand
    // because it points into this map.
    menus.clear();
    // Holds plain pointers into the effects freed next, so it is emptied first and an effect being
    // destroyed can not be found here.
    activeEffects.clear();
    effects.clear();
    godRaysEffect_.reset();
    fogEffect_.reset();
    nodes_.clear();
    context_ = nullptr;
}

void Render::init(ContextRender* context)
{
    InterfaceRender::init(context);
    // The targets take the window size given to the constructor; a later change of window size is
    // not followed here.
    createScreenTargets(context, width_, height_);
}

// ---- the clock and the timed effects ----

void Render::update(float dt)
{
    clock += dt;
    if (activeEffects.empty())
        return;
    // Noted first, ended after the walk; an end action may switch effects.
    ended_.clear();
    for (Effect* effect : activeEffects) {
        // The comparison is strict: an effect whose end is 10.0 stays at clock 10.0 and ends on
        // the first update past it. A negative duration never times out, so such an effect stays
        // until it is deactivated.
        if (effect->getDuration() >= 0.0f && clock > effect->getEnd())
            ended_.push_back(effect);
    }
    // Every onEnd runs while the ended effects are still listed, so an action that tries to
    // reactivate its own effect is refused by activateEffect. Walking ended_ instead of
    // activeEffects keeps the loop valid when an action adds or removes active effects.
    for (Effect* effect : ended_)
        effect->onEnd();
    // Harmless for an effect that an end action has already taken out, because deactivateEffect
    // ignores what it does not find.
    for (Effect* effect : ended_)
        deactivateEffect(effect);
}

// ---- the upload step ----

void Render::addShaderRequest(std::unique_ptr<ShaderRequest> request)
{
    if (request)
        shaderRequests_.push_back(std::move(request));
}

void Render::addTexture(InterfaceTexture* texture)
{
    // The list does not own the texture, which must stay alive until the upload step drops it.
    // Duplicates are not filtered: a texture queued twice counts twice as pending.
    if (texture)
        pendingTextures_.push_back(texture);
}

void Render::addMesh(Mesh* mesh)
{
    if (mesh)
        pendingMeshes_.push_back(mesh);
}

void Render::addFont(FontTTF* font)
{
    if (font)
        pendingFonts_.push_back(font);
}

unsigned Render::uploadPending()
{
    // Particle types never hold the load back: what they answer is 0.
    unsigned pending = 0;
    if (ParticleBatches* batches = ParticleBatches::get())
        pending += unsigned(std::max(0, batches->buildPendingTypes(context_)));

    for (const auto& node : nodes_) {
        pending += unsigned(std::max(0, node->processPending(context_)));
        // Leaves early without reaching the lists below or the final event. If three nodes leave
        // 12, 9 and 5 objects, the sum is 21 after the second, so the third is not processed in
        // this call; a sum of exactly 20 goes on.
        if (pending > unsigned(kMaxPendingNodeObjects))
            return pending;
    }

    if (!shaderRequests_.empty())
        pending += uploadShaderRequests();

    if (!pendingTextures_.empty()) {
        ContextRender* context = context_;
        const bool served = removeDone(pendingTextures_, [context](InterfaceTexture* t) {
            // A texture that something else has uploaded just leaves the list. One not yet loaded,
            // or whose upload answers false, stays and is tried again in the next call.
            return t->isUploaded() || (t->isLoaded() && t->upload(context));
        });
        // Sent only by the call that removes the last item, so a list that stays empty does not
        // repeat it.
        if (served && pendingTextures_.empty())
            sendEvent(kTexturesDone);
        pending += unsigned(pendingTextures_.size());
    }

    if (!pendingMeshes_.empty()) {
        ContextRender* context = context_;
        const bool served =
            removeDone(pendingMeshes_, [context](Mesh* m) { return m->isLoaded() && m->upload(context); });
        if (served && pendingMeshes_.empty())
            sendEvent(kMeshesDone);
        pending += unsigned(pendingMeshes_.size());
    }

    if (!pendingFonts_.empty())
        pending += uploadFonts();

    // Unlike the per-list events, this one goes out on every call that finds nothing waiting, even
    // when nothing was ever queued, so listeners have to cope with repeats.
    if (pending == 0)
        sendEvent(kUploadsDone);
    return pending;
}

namespace {

std::string describeRecord(const RenderObject* record, const char* where)
{
    const Mesh* mesh = record ? record->getMesh() : nullptr;
    return std::string("the passes of ") + (mesh ? mesh->getPath() : std::string("a record without mesh")) + " (" +
           where + ")";
}

} // namespace

void Render::describePending(std::vector<std::string>& out) const
{
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const std::string where = "section node " + std::to_string(i);
        // The index in the text is the node's position in nodes_, and low-detail records get their
        // own suffix, as in "section node 2, low detail".
        for (const RenderObject* record : nodes_[i]->getPendingObjects())
            out.push_back(describeRecord(record, where.c_str()));
        for (const RenderObject* record : nodes_[i]->getPendingLowObjects())
            out.push_back(describeRecord(record, (where + ", low detail").c_str()));
    }
    for (const auto& request : shaderRequests_)
        out.push_back("a variant of effect " + request->shader + " technique " + request->technique);
    if (!pendingTextures_.empty())
        out.push_back(std::to_string(pendingTextures_.size()) + " texture upload(s)");
    for (const Mesh* mesh : pendingMeshes_)
        out.push_back("the upload of mesh " + mesh->getPath());
    for (const FontTTF* font : pendingFonts_)
        out.push_back("the installation of font " + font->getPath());
}

unsigned Render::uploadShaderRequests()
{
    // A variant the lookup does not give now is never given in this run (no
    // "USE_" entry, or it can not be made), and an effect shaders.xml does
    // not list never arrives: such a request is said once and dropped, so
    // the loading never waits for it.
    const LoadManager& cache = LoadManager::getInstance();
    ContextRender* context = context_;
    const bool served = removeDone(shaderRequests_, [&cache, context](const std::unique_ptr<ShaderRequest>& r) {
        Shader* shader = cache.findShader(r->shader);
        if (!shader) {
            debugLog("Render: effect \"%s\" is not listed; \"%s\" is never drawn\n", r->shader.c_str(),
                     r->technique.c_str());
            return true;
        }
        // Being listed but not yet loaded is the one case that keeps a request waiting; every
        // other path below ends it.
        if (!shader->isLoaded())
            return false;
        InstanceShader* variant = nullptr;
        shader->getInstanceShaderWithDefines(context, r->defines, variant, r->technique);
        if (!variant) {
            debugLog("Render: no variant of \"%s\" for technique \"%s\"; it is never drawn\n", r->shader.c_str(),
                     r->technique.c_str());
            return true;
        }
        // The slot is an address held by whoever made the request and has to be valid until the
        // request leaves the list. Without a slot the variant is still looked up, but stored
        // nowhere from here.
        if (r->slot)
            *r->slot = variant;
        return true;
    });
    if (served && shaderRequests_.empty())
        sendEvent(kShadersDone);
    return unsigned(shaderRequests_.size());
}

unsigned Render::uploadFonts()
{
    // A font whose file did not arrive, or that the font registry refuses,
    // is said once and leaves the list: the loading screen always ends.
    const bool served = removeDone(pendingFonts_, [](FontTTF* font) { return font->upload() || font->isLoaded(); });
    if (served && pendingFonts_.empty())
        sendEvent(kFontsDone);
    return unsigned(pendingFonts_.size());
}

// ---- screen effects ----

bool Render::addEffect(const std::string& name, std::unique_ptr<Effect> effect)
{
    if (!effect)
        return false;
    // try_emplace does not move from its argument when the name is taken, so the refused effect is
    // still held by the parameter and dies with it.
    return effects.try_emplace(name, std::move(effect)).second;
}

Effect* Render::getEffect(const std::string& name) const
{
    auto it = effects.find(name);
    return it == effects.end() ? nullptr : it->second.get();
}

bool Render::isEffectActive(const Effect* effect) const
{
    return std::find(activeEffects.begin(), activeEffects.end(), effect) != activeEffects.end();
}

bool Render::activateEffect(Effect* effect)
{
    if (!effect || isEffectActive(effect))
        return false;
    // The start is stamped only on a real activation; activating an already active effect does not
    // restart its fade or its duration.
    effect->setStart(clock);
    activeEffects.push_back(effect);
    return true;
}

void Render::deactivateEffect(Effect* effect)
{
    auto it = std::find(activeEffects.begin(), activeEffects.end(), effect);
    if (it != activeEffects.end())
        activeEffects.erase(it);
}

void Render::deactivateEffectById(int id)
{
    // Removes the first active effect with this id; if several share it, the later ones stay
    // active.
    auto it =
        std::find_if(activeEffects.begin(), activeEffects.end(), [id](const Effect* e) { return e->getId() == id; });
    if (it != activeEffects.end())
        activeEffects.erase(it);
}

void Render::setGodRaysEffect(std::unique_ptr<Effect> effect) { godRaysEffect_ = std::move(effect); }

void Render::setFogEffect(std::unique_ptr<Effect> effect) { fogEffect_ = std::move(effect); }

// ---- menu pages ----

void Render::addMenu(int id, std::unique_ptr<MenuPage> page)
{
    // As with the effects, a page under a taken id stays in the parameter and is freed on return.
    if (page)
        menus.try_emplace(id, std::move(page));
}

void Render::setCurrentMenu(int id)
{
    if (MenuPage* page = getMenu(id))
        currentMenu = page;
}

MenuPage* Render::getMenu(int id) const
{
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : it->second.get();
}

// ---- the post chain ----

RenderToTexture* Render::applyPostEffects()
{
    // The unit square onto the screen, y pointing down.
    const Matrix viewProjection = matrixOrthoOffCenterRH(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
    // Each effect reads what the one before wrote, and the targets swap after every step. With one
    // active effect the result is in B; with two, the first writes B, the second writes A, and A
    // is returned. If a target is missing the chain stops and the current input, possibly null, is
    // returned.
    RenderToTexture* input = screenTargetA();
    RenderToTexture* output = screenTargetB();
    for (Effect* effect : activeEffects) {
        if (!input || !output)
            break;
        output->begin(context_);
        if (context_)
            context_->clear(0, 1.0f, 0, true, true, true);
        // The fade is given the time since activation: an effect activated at clock 12 gets 0.5
        // when the clock reads 12.5.
        const float alpha =
            fadeFactor(clock - effect->getStart(), effect->getDuration(), effect->getFadeIn(), effect->getFadeOut());
        effect->render(context_, alpha, viewProjection, input, float(width_), float(height_));
        output->end(context_);
        std::swap(input, output);
    }
    return input;
}

// ---- drawing render lists ----

void Render::makeTextureMatrix(const CameraView* camera, Matrix& out)
{
    // Written for row vectors, hence the offset in the last row and the multiplication on the
    // right. With w = 1, x becomes 0.5x + 0.5 and y becomes -0.5y + 0.5, so the clip corner (-1,
    // 1) lands on texture (0, 0) and (1, -1) on (1, 1).
    static constexpr Matrix kClipToTexture(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
    out = camera ? camera->getViewProjection() * kClipToTexture : kClipToTexture;
}

void Render::setFrustumFromCamera(const CameraView* camera)
{
    if (!camera)
        return;
    Frustum& frustum = Frustum::getInstance();
    // A camera without a usable lens still updates the view, while the frustum keeps the
    // projection loaded before.
    if (camera->getFov() > 0.0f && camera->getAspect() > 0.0f)
        frustum.setProjection(camera->getFov(), camera->getAspect(), camera->getNearPlane(), camera->getFarPlane());
    frustum.setView(camera->getEyePosition(), camera->getTargetPoint(), camera->getViewUp());
}

void Render::drawRenderListCulled(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                                  const EntryCallback& perEntry, const VariantCallback& perVariant,
                                  const std::vector<ShaderParameter>* shared)
{
    // An empty std::function throws when called, so it is turned into a null pointer here and
    // drawList tests just that. The pointers refer to the caller's objects and are used only
    // during the call.
    drawList(list, context, camera, perEntry ? &perEntry : nullptr, perVariant ? &perVariant : nullptr, shared,
             DrawMode::Culled);
}

void Render::drawRenderList(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                            const EntryCallback& perEntry, const VariantCallback& perVariant,
                            const std::vector<ShaderParameter>* shared)
{
    drawList(list, context, camera, perEntry ? &perEntry : nullptr, perVariant ? &perVariant : nullptr, shared,
             DrawMode::All);
}

void Render::drawShadowCasters(const RenderEntryList& list, ContextRender* context, const CameraView* camera)
{
    drawList(list, context, camera, nullptr, nullptr, nullptr, DrawMode::ShadowCasters);
}

void Render::drawList(const RenderEntryList& list, ContextRender* context, const CameraView* camera,
                      const EntryCallback* perEntry, const VariantCallback* perVariant,
                      const std::vector<ShaderParameter>* shared, DrawMode mode)
{
    const bool culled = mode != DrawMode::All;
    // Overwrites the process-wide frustum, which stays loaded after the draw. With a null camera
    // the previous frustum remains and the culling below tests against it.
    if (culled)
        setFrustumFromCamera(camera);
    const Frustum& frustum = Frustum::getInstance();

    InstanceShader* current = nullptr;
    bool begun = false; // the current technique began
    unsigned passes = 0;
    unsigned pass = 0;
    size_t runStart = 0;
    Mesh* currentMesh = nullptr;
    Material* currentMaterial = nullptr;
    ShaderParameterHandle modelHandle = kNoShaderParameter;
    ShaderParameterHandle bonesHandle = kNoShaderParameter;

    // The next pass of the current run, from its first entry; false when
    // the technique has no passes left.
    auto nextPass = [&](size_t& i) {
        // Rewinds to the start of the run instead of drawing each entry in all its passes. With
        // entries 0 to 2 and two passes, the order is 0, 1, 2 in pass 0 and 0, 1, 2 in pass 1, so
        // the pass state changes once per run, not per entry.
        if (!begun || pass + 1 >= passes)
            return false;
        current->endPass();
        current->beginPass(++pass);
        i = runStart;
        return true;
    };

    const size_t count = list.size();
    size_t i = 0;
    while (i < count) {
        const RenderEntry& entry = list[i];
        RenderObject* record = entry.renderObject;
        if (!entry.variant || !record) {
            // Skipping the last entry still has to offer the run its next pass; otherwise a list
            // ending in a skipped entry would lose all passes after the first.
            if (++i == count)
                nextPass(i);
            continue;
        }
        if (culled) {
            BoundingSphere sphere;
            // Runs before the variant check, so a run whose entries are all hidden never begins
            // its technique. A record that gives no sphere is not culled by the frustum. The test
            // is repeated in every pass.
            if (!entry.isVisible() ||
                (record->getWorldSphere(sphere) && frustum.testSphere(sphere) == Frustum::kOutside)) {
                if (++i == count)
                    nextPass(i);
                continue;
            }
        }
        if (entry.variant != current) {
            // A different variant marks the end of the run, but it may have passes left. Then i
            // jumps back to runStart and this entry is met again later; only after the last pass
            // is the old technique closed.
            if (nextPass(i))
                continue;
            if (begun) {
                current->endPass();
                current->end();
            }
            if (currentMesh)
                currentMesh->resetStreamFrequencies(context);
            // Forgotten so that the first entry of the new run binds its mesh and applies its
            // material again, even if both equal the previous ones: the material's values have to
            // reach the new variant.
            currentMesh = nullptr;
            currentMaterial = nullptr;
            current = entry.variant;
            pass = 0;
            // If the technique does not begin or has no passes, current still names the variant,
            // so its remaining entries are stepped over below without another attempt to begin it.
            begun = current->begin(&passes) && passes > 0;
            runStart = i;
            if (begun) {
                current->beginPass(0);
                // Looked up once per run, because these handles are used for every entry and
                // belong to this variant.
                modelHandle = current->getParameter("model");
                bonesHandle = current->getParameter("bones");
                if (camera)
                    current->setMatrix("viewProjection", camera->getViewProjection());
                if (perVariant)
                    (*perVariant)(current, camera, record);
                // Applied after the per-variant callback, so a shared parameter wins over a value
                // the callback set under the same name.
                if (shared)
                    applyShaderParameters(*shared, current);
            }
        }
        if (!begun) {
            ++i;
            continue;
        }

        // A record without a world matrix sets nothing, so the variant keeps the matrix it already
        // had.
        if (const Matrix* world = record->getWorldMatrix())
            current->setMatrix(modelHandle, *world);
        auto applyMaterial = [&] {
            if (entry.material != currentMaterial) {
                if (entry.material)
                    entry.material->apply(current);
                currentMaterial = entry.material;
            }
        };
        auto bindMesh = [&] {
            if (entry.mesh != currentMesh) {
                // The old mesh restores its stream frequencies before another is bound, since they
                // are device state that would carry over into the next draw.
                if (currentMesh)
                    currentMesh->resetStreamFrequencies(context);
                if (entry.mesh)
                    entry.mesh->bind(context);
                currentMesh = entry.mesh;
            }
        };
        auto objectParameters = [&] {
            if (!record->getShaderParameters().empty())
                applyShaderParameters(record->getShaderParameters(), current);
        };
        // The order decides both precedence and what the callback sees. Here the callback gets
        // this entry's mesh and material, and the record's own parameters come last and win. In
        // the other modes it gets those left by the previous drawn entry, null at the start of a
        // run, and a newly applied material can override the record's parameters.
        if (mode == DrawMode::Culled) {
            applyMaterial();
            bindMesh();
            if (perEntry)
                (*perEntry)(current, camera, record, currentMesh, currentMaterial);
            objectParameters();
        } else {
            if (perEntry)
                (*perEntry)(current, camera, record, currentMesh, currentMaterial);
            objectParameters();
            applyMaterial();
            bindMesh();
        }
        if (InstanceSkeletalAnimation* skinning = record->getSkinning()) {
            // A negative subset stands for the whole mesh, which takes the palette of subset 0.
            // The palette is shared, so it has to be filled and sent again for each skinned entry.
            skinning->computeBonePalette(entry.subset < 0 ? 0 : entry.subset, bonePalette);
            current->setFloatArray(bonesHandle, bonePalette.values, unsigned(BonePalette::kFloats));
        }
        // The values above are set inside a begun pass, so they have to be committed before the
        // draw call.
        current->commitChanges();

        if (currentMesh) {
            if (entry.subset < 0)
                currentMesh->drawAll(context);
            else
                currentMesh->drawSubset(uint32_t(entry.subset), context);
        }
        // The end of the list also ends a run: i goes back to runStart while passes are left, and
        // otherwise stays at count and the loop finishes.
        if (++i == count)
            nextPass(i);
    }
    // A run is normally closed by the next variant, so the last one is closed here.
    if (begun) {
        current->endPass();
        current->end();
    }
    if (currentMesh)
        currentMesh->resetStreamFrequencies(context);
}
