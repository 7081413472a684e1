#include "render/frame/SceneRenderQueue.h"

#include "resources/LoadManager.h"
#include "render/device/Material.h"
#include "render/frame/PassEffects.h"
#include "render/frame/RenderObject.h"
#include "render/frame/RenderPermutation.h"

#include <algorithm>

namespace {

// The transparent passes in the order they are built.
struct AlphaPass {
    const char* prefix;
    bool shadows; // with USE_SHADOWS
    int pass;
};
constexpr AlphaPass kAlphaPasses[] = {
    {passeffects::kAlphaColorPrefix, false, kPassAlphaColor},
    {passeffects::kAlphaLightPrefix, false, kPassAlphaLight},
    {passeffects::kAlphaNormalsPrefix, true, kPassAlphaNormals},
    {passeffects::kAlphaDepthPrefix, false, kPassAlphaDepth},
};

// The passes whose entries go into the queue's own six lists.
constexpr int kQueuePasses[] = {kPassOpaque,     kPassSpecular,   kPassAlphaColor,
                                kPassAlphaLight, kPassAlphaDepth, kPassAlphaNormals};

// The fixed effects, looked up at every call: a pass whose effect is not
// cached is left out of the record (said once), not waited for.
struct FixedEffects {
    Shader* depth = LoadManager::getInstance().findShader(passeffects::kDepthEffect);
    Shader* glowGodRays = LoadManager::getInstance().findShader(passeffects::kGlowGodRaysEffect);
};

Shader* needed(Shader* effect, const char* name)
{
    if (!effect)
        reportMissingEffect(name);
    return effect;
}

} // namespace

void SceneRenderQueue::addRenderObject(RenderObject* record) { pending_.push_back(record); }

void SceneRenderQueue::removeRenderObject(RenderObject* record)
{
    RenderQueue::removeRenderObject(record);
    removeRenderEntries(depthList_, record);
    removeRenderEntries(glowList_, record);
    removeRenderEntries(godRaysList_, record);
    pending_.erase(std::remove(pending_.begin(), pending_.end(), record), pending_.end());
    record->clearPassLists();
}

// Builds the record's passes and copies them into the lists; false, with
// nothing placed, while a builder is not possible yet.
bool SceneRenderQueue::place(RenderObject& record, ContextRender* context)
{
    if (!record.isVisibleMesh()) {
        record.clearPassLists();
        return true; // placed with no entries
    }
    const FixedEffects fixed;
    const ShaderDefineList shadows = permutation::single(permutation::kUseShadows);
    record.clearPassLists();
    RenderEntryList glow;
    // Every builder runs, so that one still waiting does not hold up the
    // uploads of the others.
    bool ok = record.buildOpaquePass(context, &shadows);
    ok = record.buildSpecularPass(passeffects::kSpecularPrefix, context, nullptr) && ok;
    for (const AlphaPass& alpha : kAlphaPasses)
        ok = record.buildAlphaPass(alpha.prefix, context, alpha.shadows ? &shadows : nullptr, alpha.pass) && ok;
    if (record.getCastShadow()) {
        if (Shader* depth = needed(fixed.depth, passeffects::kDepthEffect)) {
            ok = (record.isTransparent() ? record.buildShaderPass(passeffects::kDepthTechnique, context, depth,
                                                                  kPassModeAll, kPassShadowDepth, true)
                                         : record.buildShaderPass(passeffects::kDepthTechnique, context, depth,
                                                                  kPassModeOpaque, kPassShadowDepth, false)) &&
                 ok;
        }
    }
    if (Shader* own = record.getGlowShader()) {
        ok = record.buildShaderPass(record.getGlowTechnique(), context, own, kPassModeAll, kPassGlow, true) && ok;
        record.appendPassList(kPassGlow, glow);
    }
    if (record.getGlow() || record.hasMaterialChannel(kChannelReflection)) {
        if (Shader* shared = needed(fixed.glowGodRays, passeffects::kGlowGodRaysEffect)) {
            ok = record.buildShaderPass(passeffects::kGlowGodRaysTechnique, context, shared, kPassModeAll, kPassGlow,
                                        true) &&
                 ok;
            record.appendPassList(kPassGlow, glow);
        }
    }
    if (record.getGodRays()) {
        if (Shader* shared = needed(fixed.glowGodRays, passeffects::kGlowGodRaysEffect))
            ok = record.buildShaderPass(passeffects::kGlowGodRaysTechnique, context, shared, kPassModeAll, kPassGodRays,
                                        true) &&
                 ok;
    }
    if (!ok)
        return false; // rebuilt from scratch on the next try

    for (int pass : kQueuePasses)
        record.appendPassList(pass, *getListOfPass(pass));
    record.setGlowPassList(glow);
    record.appendPassList(kPassGlow, glowList_);
    record.appendPassList(kPassGodRays, godRaysList_);
    record.appendPassList(kPassShadowDepth, depthList_);
    record.clearPassLists();
    return true;
}

int SceneRenderQueue::processPending(ContextRender* context)
{
    if (pending_.empty())
        return 0;
    size_t kept = 0;
    bool placedAny = false;
    for (size_t i = 0; i < pending_.size(); ++i) {
        RenderObject* record = pending_[i];
        if (record->isReady(context) && place(*record, context)) {
            placedAny = true;
            continue;
        }
        pending_[kept++] = record;
    }
    pending_.resize(kept);
    if (placedAny && pending_.empty()) {
        sort();
        sortRenderEntries(depthList_);
        sortRenderEntries(glowList_);
        sortRenderEntries(godRaysList_);
    }
    return static_cast<int>(pending_.size());
}
