/*
 * Chooses the passes of section objects and merges placed objects into static batches, one set for
 * the main passes and one for shadow depth. The base node calls the pass builders for each pending
 * record, then asks for batches once nothing is pending; the batch records then go through the
 * same builders, from two waiting lists of their own. Those lists hold plain pointers into the
 * batches, so a batch must leave its waiting list before it is destroyed. Records added or removed
 * later are matched against the batches first, then against the object lists.
 */
#include "render/frame/NodeSceneRenderNimbrel.h"

#include "render/device/Material.h"
#include "render/frame/PassEffects.h"
#include "render/frame/RenderObject.h"
#include "render/frame/RenderPermutation.h"
#include "resources/LoadManager.h"

#include <algorithm>

namespace {

// The effect and technique of every LOD's geometry, and the effects of the
// last LOD's transparent passes (their techniques are the effect's prefix
// followed by "defaultShader").
constexpr const char* kLodEffect = "defaultShader";
constexpr const char* kLodTechnique = "defaultShader";

// One transparent pass of the last LOD: the effect to look up, its technique, and the pass index
// handed to the LOD builder.
struct LodAlphaPass {
    const char* effect;
    const char* technique;
    int pass;
};
constexpr LodAlphaPass kLodAlphaPasses[] = {
    {"AlphaColordef", "AlphaColordefaultShader", kPassAlphaColor},
    {"AlphaLightdef", "AlphaLightdefaultShader", kPassAlphaLight},
    {"AlphaDepthdef", "AlphaDepthdefaultShader", kPassAlphaDepth},
    {"AlphaNormalsdef", "AlphaNormalsdefaultShader", kPassAlphaNormals},
};

// Looked up at every call, said once when a record needs it and it is not
// cached: the pass is then left out, not waited for.
Shader* effectNamed(const char* name) { return LoadManager::getInstance().findShader(name); }

// Reports a null effect and hands the pointer back unchanged, so it can wrap an argument. It is
// called only where a record really wants the pass, which keeps unused effects from being
// reported.
Shader* needed(Shader* effect, const char* name)
{
    if (!effect)
        reportMissingEffect(name);
    return effect;
}

// The member initialisers do the lookup, so every new instance sees the effects cached at that
// moment.
struct FixedEffects {
    Shader* depth = effectNamed(passeffects::kDepthEffect);
    Shader* glowGodRays = effectNamed(passeffects::kGlowGodRaysEffect);
};

} // namespace

NodeSceneRenderNimbrel::NodeSceneRenderNimbrel(const InterfaceRenderSection& section) : NodeSceneRender(section) { }

NodeSceneRenderNimbrel::~NodeSceneRenderNimbrel() = default;

// ---- passes ---------------------------------------------------------------------

bool NodeSceneRenderNimbrel::buildObjectPasses(RenderObject* record, ContextRender* context)
{
    const FixedEffects fixed;
    return buildPasses(fixed.glowGodRays, record, context, fixed.depth);
}

bool NodeSceneRenderNimbrel::buildLowPasses(RenderObject* record, ContextRender* context)
{
    // Low-detail objects get no shadow define, unlike the opaque pass of a full object.
    return record->buildOpaquePass(context, nullptr);
}

// False means some builder is still waiting; the caller then keeps the record and runs every
// builder again at a later step, after its readiness check.
bool NodeSceneRenderNimbrel::buildPasses(Shader* glowEffect, RenderObject* record, ContextRender* context,
                                         Shader* depthEffect)
{
    const ShaderDefineList shadows = permutation::single(permutation::kUseShadows);
    // Every builder runs, so that one still waiting does not hold up the
    // uploads of the others.
    bool ok = true;
    if (record->isVisibleMesh()) {
        // The call stands left of "ok" in each of these lines; the other way round, the first
        // false would short-circuit the rest.
        ok = record->buildOpaquePass(context, &shadows) && ok;
        ok = record->buildSpecularPass(passeffects::kSpecularPrefix, context, &shadows) && ok;
        if (record->isTransparent()) {
            ok = record->buildAlphaPass(passeffects::kAlphaColorPrefix, context, nullptr, kPassAlphaColor) && ok;
            ok = record->buildAlphaPass(passeffects::kAlphaLightPrefix, context, nullptr, kPassAlphaLight) && ok;
            ok = record->buildAlphaPass(passeffects::kAlphaDepthPrefix, context, nullptr, kPassAlphaDepth) && ok;
            // Of the four transparent passes only the normals one takes the shadow define.
            ok = record->buildAlphaPass(passeffects::kAlphaNormalsPrefix, context, &shadows, kPassAlphaNormals) && ok;
        }
        ok = buildBatchDepthPass(record, depthEffect, context) && ok;
    }
    // LOD passes do not depend on the visible-mesh test above. With three LODs, indices 0 to 2
    // each get an opaque pass and index 2 also gets the four transparent ones, seven calls in all.
    if (record->getLodCount() > 0) {
        Shader* lodEffect = needed(effectNamed(kLodEffect), kLodEffect);
        const int last = static_cast<int>(record->getLodCount()) - 1;
        for (int i = 0; i <= last; ++i)
            ok = record->buildLodPass(lodEffect, kLodTechnique, nullptr, i, kPassOpaque, context) && ok;
        const ShaderDefineList transLod = permutation::single(permutation::kUseTransLod);
        for (const LodAlphaPass& alpha : kLodAlphaPasses)
            ok = record->buildLodPass(needed(effectNamed(alpha.effect), alpha.effect), alpha.technique, &transLod, last,
                                      alpha.pass, context) &&
                 ok;
    }
    // A glow flag or a reflection channel is enough to ask for the shared technique.
    const bool sharedGlow = record->getGlow() || record->hasMaterialChannel(kChannelReflection);
    if (record->getGlowShader() || sharedGlow)
        needed(glowEffect, passeffects::kGlowGodRaysEffect);
    // The node draws an object's own glow technique with the shared glow
    // effect; the shared glow, when asked for too, replaces it.
    if (record->getGlowShader())
        ok = record->buildShaderPass(record->getGlowTechnique(), context, glowEffect, kPassModeAll, kPassGlow, true) &&
             ok;
    // Must come after the object's own technique, since the later build is the one that stays in
    // the glow pass.
    if (sharedGlow)
        ok = record->buildShaderPass(passeffects::kGlowGodRaysTechnique, context, glowEffect, kPassModeAll, kPassGlow,
                                     true) &&
             ok;
    return ok;
}

bool NodeSceneRenderNimbrel::buildBatchDepthPass(RenderObject* record, Shader* depthEffect, ContextRender* context)
{
    // True here means there is nothing to wait for. The same answer for a missing effect below
    // keeps the record from waiting forever and holding up the section's batches.
    if (!record->isVisibleMesh() || !record->getCastShadow())
        return true;
    if (!needed(depthEffect, passeffects::kDepthEffect))
        return true;
    // Transparent records build the depth pass in the all-materials mode, the others in the opaque
    // mode.
    return record->isTransparent() ? record->buildShaderPass(passeffects::kDepthTechnique, context, depthEffect,
                                                             kPassModeAll, kPassShadowDepth, true)
                                   : record->buildShaderPass(passeffects::kDepthTechnique, context, depthEffect,
                                                             kPassModeOpaque, kPassShadowDepth, false);
}

// ---- batches --------------------------------------------------------------------

void NodeSceneRenderNimbrel::rebuildBatches(ContextRender* context)
{
    // The copy must be taken before the first call, which removes batched members from the placed
    // list; the shadow batches are formed from the full set.
    std::vector<RenderObject*> all = objects_;
    const size_t placed = objects_.size();
    StaticBatch::buildBatches(context, objects_, batches_, true);
    StaticBatch::buildBatches(context, all, shadowBatches_, false);
    // Both waiting lists are refilled from scratch, so no pointer to an earlier batch record stays
    // in them. The batches are held by unique_ptr, so growth of the batch list does not move them.
    pendingBatchRecords_.clear();
    for (const auto& batch : batches_)
        pendingBatchRecords_.push_back(&batch->getRecord());
    pendingShadowBatchRecords_.clear();
    for (const auto& batch : shadowBatches_)
        pendingShadowBatchRecords_.push_back(&batch->getRecord());
    // A smaller list means members went into batches: ten placed with six taken leaves four.
    if (objects_.size() != placed)
        changed_ = true;
}

int NodeSceneRenderNimbrel::buildWaiting(std::vector<RenderObject*>& waiting, ContextRender* context, bool depthOnly,
                                         Shader* glowEffect, Shader* depthEffect)
{
    size_t kept = 0;
    for (size_t i = 0; i < waiting.size(); ++i) {
        RenderObject* record = waiting[i];
        // A record already built drops out of the waiting list without another build.
        if (record->getPassesBuilt())
            continue;
        // Readiness uploads the instance meshes a closed context could not.
        const bool built =
            record->isReady(context) && (depthOnly ? buildBatchDepthPass(record, depthEffect, context)
                                                   : buildPasses(glowEffect, record, context, depthEffect));
        if (built) {
            record->setPassesBuilt(true);
            continue;
        }
        waiting[kept++] = record;
    }
    // Marks the node changed only when a record left the list, not on every step spent waiting.
    if (kept != waiting.size())
        changed_ = true;
    waiting.resize(kept);
    return static_cast<int>(kept);
}

int NodeSceneRenderNimbrel::processBatches(ContextRender* context)
{
    // One lookup serves all the batch records of this step.
    const FixedEffects fixed;
    const int main = buildWaiting(pendingBatchRecords_, context, false, fixed.glowGodRays, fixed.depth);
    const int shadow = buildWaiting(pendingShadowBatchRecords_, context, true, fixed.glowGodRays, fixed.depth);
    return main + shadow;
}

// ---- membership -----------------------------------------------------------------

StaticBatch* NodeSceneRenderNimbrel::join(BatchList& list, RenderObject* record)
{
    // The first batch that accepts the record wins, and trying to join already makes it a member.
    for (const auto& batch : list)
        if (record->tryJoinBatch(*batch))
            return batch.get();
    return nullptr;
}

bool NodeSceneRenderNimbrel::holds(const RenderObject* record) const
{
    // Batched members have left the placed list, so without this search a second add would enter
    // them again and a removal would ignore them.
    auto inBatch = [record](const BatchList& list) {
        return std::any_of(list.begin(), list.end(), [record](const auto& batch) {
            const std::vector<RenderObject*>& members = batch->getMembers();
            return std::find(members.begin(), members.end(), record) != members.end();
        });
    };
    return NodeSceneRender::holds(record) || inBatch(batches_) || inBatch(shadowBatches_);
}

void NodeSceneRenderNimbrel::addRenderObject(RenderObject* record, bool lowDetail)
{
    if (!record || holds(record))
        return;
    // Low-detail records skip the batches, which are formed from the placed full objects alone.
    if (!lowDetail) {
        if (StaticBatch* joined = join(batches_, record)) {
            if (join(shadowBatches_, record))
                return;
            // Drawn by the batch and on its own would draw it twice.
            joined->removeMember(record);
        }
    }
    // By now the record is in no batch, so the base's own check lets it through to the pending
    // list.
    NodeSceneRender::addRenderObject(record, lowDetail);
}

bool NodeSceneRenderNimbrel::leaveBatch(BatchList& list, std::vector<RenderObject*>& pendingRecords,
                                        RenderObject* record)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        StaticBatch& batch = **it;
        // Removal doubles as the membership test: false means this batch did not hold the record.
        if (!batch.removeMember(record))
            continue;
        if (batch.getMembers().empty()) {
            RenderObject& own = batch.getRecord();
            own.clearPassLists();
            own.setPassesBuilt(false);
            // The pointer has to go before the erase below destroys the batch and its record with
            // it.
            eraseFirstRecord(pendingRecords, &own);
            list.erase(it);
        }
        // Returning at once matters after an erase, because the iterator is no longer valid.
        return true;
    }
    return false;
}

void NodeSceneRenderNimbrel::removeRenderObject(RenderObject* record)
{
    if (!record || !holds(record))
        return;
    record->clearPassLists();
    record->setPassesBuilt(false);
    // Both results are stored before they are tested, so leaving the main batch cannot
    // short-circuit leaving the shadow batch.
    const bool inMain = leaveBatch(batches_, pendingBatchRecords_, record);
    const bool inShadow = leaveBatch(shadowBatches_, pendingShadowBatchRecords_, record);
    if (!inMain && !inShadow)
        eraseFromLists(record);
    changed_ = true;
}
