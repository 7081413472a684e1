// The pass builders of RenderObject: from the record's slots to draw
// entries, one per subset and pass, each with its compiled variant.

#include "platform/core/Log.h"
#include "render/device/InstanceShader.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/frame/PassEffects.h"
#include "render/frame/RenderObject.h"
#include "render/frame/RenderPermutation.h"

#include <cassert>
#include <string>

namespace {

// The two failures are kept apart because the builders treat them differently: NotYet ends the
// whole build with false, so the caller tries again, while Absent gives no entry but still lets
// the pass count as done.
enum class Variant { Made, NotYet, Absent };

// The variant of the effect for the technique and defines. NotYet while
// the effect is still loading; Absent when none can be made (said once per
// effect and technique; the lookup never changes its answer in a run).
Variant requestVariant(ContextRender* context, Shader* effect, const std::string& technique,
                       const ShaderDefineList& defines, InstanceShader*& out)
{
    out = nullptr;
    // The effect is dereferenced at once, so every caller rules out a null effect before it gets
    // here.
    if (!effect->isLoaded())
        return Variant::NotYet;
    // A false answer is taken as "later"; a true answer that leaves `out` null is the lasting
    // failure handled below.
    if (!effect->getInstanceShaderWithDefines(context, defines, out, technique))
        return Variant::NotYet;
    if (!out) {
        // The key holds the effect path and the technique but not the defines, so a second set of
        // defines failing for the same pair adds no line to the log.
        if (firstReportOf("variant:" + effect->getPath() + ":" + technique))
            debugLog("ERROR render passes -> effect %s has no variant of technique %s: nothing drawn with it\n",
                     effect->getName().c_str(), technique.c_str());
        return Variant::Absent;
    }
    return Variant::Made;
}

// A variant whose technique does not build on this device is said once.
bool techniqueBuilds(InstanceShader* variant)
{
    // The variant must not be null; buildShaderPass asks this only after requestVariant has
    // answered Made.
    if (variant->isTechniqueValid())
        return true;
    if (firstReportOf("invalid:" + variant->getShader()->getPath() + ":" + variant->getTechnique()))
        debugLog("ERROR render passes -> technique %s of %s does not build on this device\n",
                 variant->getTechnique().c_str(), variant->getShader()->getName().c_str());
    return false;
}

// Returns a copy, so each slot can append its own defines without the caller's list growing from
// slot to slot. Null gives an empty list.
ShaderDefineList startDefines(const ShaderDefineList* extra) { return extra ? *extra : ShaderDefineList{}; }

} // namespace

void RenderObject::appendPermutationDefines(ShaderDefineList& defines, const Material* material, const Mesh* mesh,
                                            bool alpha, bool normalMap, bool skinning) const
{
    using namespace permutation;
    if (alpha)
        defines.push_back({kUseAlpha, kOn});
    if (instanced_)
        defines.push_back({kUseInstance, kOn});
    // Both the caller and the record must agree. buildLodPass passes false, so a lower-detail mesh
    // is requested without skinning even when the record has a skeleton.
    if (skinning && skinning_)
        defines.push_back({kUseSkinning, kOn});
    defines.push_back({kHasNormals, kOn});
    // Without a material the list ends here: an instanced, skinned record gets the instance,
    // skinning and normals defines, but no texture coordinate count, lightmap or normal map, even
    // if it has those textures. The whole-record entry of buildShaderPass takes this way out.
    if (!material)
        return;
    material->appendDefines(defines);
    // The count comes from the mesh passed in, not from the main mesh, so a LOD mesh is described
    // by its own header.
    if (mesh && mesh->getHeader().uvSetCount != 0)
        defines.push_back({kNumTexCoord, std::to_string(mesh->getHeader().uvSetCount)});
    // The lightmap has no switch for the caller, unlike the normal map, so LOD variants get this
    // define too.
    if (lightmap_)
        defines.push_back({kLightmap, kOn});
    if (normalMap && normalMap_)
        defines.push_back({kNormalMap, kOn});
}

// The reference points into `passLists_` and holds only until that vector grows or is cleared, so
// a builder prepares one pass and fills it before any other is prepared. Asking for pass 4 when
// two lists exist makes five, with 2 to 4 empty.
RenderEntryList& RenderObject::preparePass(int pass)
{
    assert(pass >= 0 && "pass numbers start at 0");
    if (passLists_.size() <= size_t(pass))
        passLists_.resize(size_t(pass) + 1);
    RenderEntryList& list = passLists_[size_t(pass)];
    // Emptied before the builder's own checks, so a build that stops early leaves an empty list,
    // not the entries of an earlier build.
    list.clear();
    return list;
}

// Needs a main mesh; the builders test for one first. The counts must be equal: spare slots are
// refused just as missing ones are.
bool RenderObject::slotsMatchSubsets() const
{
    const uint32_t subsets = mesh_->getSubsetCount();
    if (subsets == materialSlots_.size())
        return true;
    // The slot count is part of the key, so the same mesh is reported again when another record
    // gives it a different wrong count.
    std::string what = "subsets:" + mesh_->getPath() + ":" + std::to_string(materialSlots_.size());
    if (firstReportOf(what))
        debugLog("ERROR render passes -> mesh %s has %u subsets but its record %zu material slots: not drawn\n",
                 mesh_->getName().c_str(), subsets, materialSlots_.size());
    return false;
}

// A mesh with a single subset gives -1, the value also used for entries that cover a whole mesh.
// With three subsets, slot 2 gives 2.
int32_t RenderObject::subsetOfSlot(size_t slot) const
{
    return mesh_->getSubsetCount() == 1 ? -1 : static_cast<int32_t>(slot);
}

RenderEntry RenderObject::makeEntry(Material* material, Mesh* mesh, InstanceShader* variant, int32_t subset)
{
    // The entry holds the address of `visible_`, not its value, so hiding the record reaches
    // entries already copied into queues without a rebuild.
    return {material, this, mesh, variant, subset, &visible_};
}

bool RenderObject::buildOpaquePass(ContextRender* context, const ShaderDefineList* extra)
{
    RenderEntryList& list = preparePass(kPassOpaque);
    if (!mesh_ || !slotsMatchSubsets())
        return true;
    // The slot index is kept as the subset number even when slots are skipped: with three subsets
    // and a transparent slot 1, the list holds entries for subsets 0 and 2.
    for (size_t i = 0; i < materialSlots_.size(); ++i) {
        const MaterialSlot& slot = materialSlots_[i];
        // A slot whose effect name found nothing was reported when it was set.
        if (isSlotTransparent(slot) || !slot.shader)
            continue;
        ShaderDefineList defines = startDefines(extra);
        appendPermutationDefines(defines, slot.material, mesh_, false, true, true);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, slot.shader, slot.technique, defines, variant);
        // Entries of earlier slots stay in the list for now; the next call empties it and starts
        // again at slot 0.
        if (got == Variant::NotYet)
            return false;
        if (got == Variant::Made)
            list.push_back(makeEntry(slot.material, mesh_, variant, subsetOfSlot(i)));
    }
    return true;
}

bool RenderObject::buildSpecularPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra)
{
    return buildPrefixedPass(prefix, context, extra, kPassSpecular, true);
}

// The pass number comes from the caller, so the same transparent slots can be built into several
// passes, each with its own prefix.
bool RenderObject::buildAlphaPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra,
                                  int pass)
{
    return buildPrefixedPass(prefix, context, extra, pass, false);
}

// The specular slots (those with a specular-level channel) or the
// transparent ones, each drawn with the effect named prefix + the slot
// effect's file name and the technique prefix + the slot's technique.
bool RenderObject::buildPrefixedPass(const std::string& prefix, ContextRender* context, const ShaderDefineList* extra,
                                     int pass, bool specular)
{
    RenderEntryList& list = preparePass(pass);
    if (!mesh_ || !slotsMatchSubsets())
        return true;
    for (size_t i = 0; i < materialSlots_.size(); ++i) {
        const MaterialSlot& slot = materialSlots_[i];
        const bool transparent = isSlotTransparent(slot);
        // The specular choice does not look at transparency, so a transparent slot with a specular
        // level is taken in both kinds of pass.
        const bool taken = specular ? slot.material && slot.material->hasProperty(kChannelSpecularLevel) : transparent;
        if (!taken || !slot.shader)
            continue;
        // A slot whose prefixed effect is not found drops out of this pass only; the other slots
        // are still built and the result stays true.
        Shader* effect = findPassEffect(prefix + slot.shader->getName());
        if (!effect)
            continue;
        ShaderDefineList defines = startDefines(extra);
        // A specular pass can mix both kinds of slot, so its alpha define follows the slot; in the
        // alpha pass every slot taken is transparent.
        appendPermutationDefines(defines, slot.material, mesh_, specular ? transparent : true, true, true);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, effect, prefix + slot.technique, defines, variant);
        if (got == Variant::NotYet)
            return false;
        if (got == Variant::Made)
            list.push_back(makeEntry(slot.material, mesh_, variant, subsetOfSlot(i)));
    }
    return true;
}

// The given effect replaces the slots' own, so a slot without an effect still gets an entry here,
// unlike in the opaque and prefixed passes.
bool RenderObject::buildShaderPass(const std::string& technique, ContextRender* context, Shader* effect, int mode,
                                   int pass, bool perSlot)
{
    RenderEntryList& list = preparePass(pass);
    // The caller has said which effect name found nothing.
    if (!effect || !mesh_)
        return true;
    if (!perSlot) {
        // Only the record's own override counts as transparency here.
        const bool transparent = alpha_ != kNoAlpha;
        // With an override of 0.5 the opaque mode adds nothing, while kPassModeAll adds an entry
        // with the alpha define. Without an override the opaque mode takes the record even if some
        // slot's material has opacity. A mode other than these two adds nothing.
        if (mode != kPassModeAll && !(mode == kPassModeOpaque && !transparent))
            return true;
        ShaderDefineList defines;
        appendPermutationDefines(defines, nullptr, mesh_, transparent, true, true);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, effect, technique, defines, variant);
        if (got == Variant::NotYet)
            return false;
        if (got == Variant::Absent || !techniqueBuilds(variant))
            return true;
        variant->ensureEffect(context);
        list.push_back(makeEntry(nullptr, mesh_, variant, -1));
        return true;
    }
    // Checked only on the per-slot path, since the whole-record entry above pairs no slot with a
    // subset.
    if (!slotsMatchSubsets())
        return true;
    for (size_t i = 0; i < materialSlots_.size(); ++i) {
        const MaterialSlot& slot = materialSlots_[i];
        const bool transparent = isSlotTransparent(slot);
        const bool taken = mode == kPassModeAll || (mode == kPassModeOpaque && !transparent);
        if (!taken)
            continue;
        ShaderDefineList defines;
        appendPermutationDefines(defines, slot.material, mesh_, transparent, true, true);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, effect, technique, defines, variant);
        if (got == Variant::NotYet)
            return false;
        // An absent variant skips just this slot. A technique that does not build ends the loop
        // instead, keeping the entries already added and answering true, so nobody retries.
        if (got == Variant::Absent)
            continue;
        // The later slots would fail the same way.
        if (!techniqueBuilds(variant))
            return true;
        variant->ensureEffect(context);
        list.push_back(makeEntry(slot.material, mesh_, variant, subsetOfSlot(i)));
    }
    return true;
}

bool RenderObject::buildLodPass(Shader* effect, const std::string& technique, const ShaderDefineList* extra,
                                int lodIndex, int pass, ContextRender* context)
{
    assert(lodIndex >= 0 && pass >= 0);
    if (lodPassLists_.size() <= size_t(lodIndex))
        lodPassLists_.resize(size_t(lodIndex) + 1);
    PassLists& lists = lodPassLists_[size_t(lodIndex)];
    if (lists.size() <= size_t(pass))
        lists.resize(size_t(pass) + 1);
    RenderEntryList& list = lists[size_t(pass)];
    list.clear();

    // Past the end of the chain the last entry holds.
    LodEntry lod;
    // With a chain of two, index 5 uses entry 1. With no chain, `lod` stays empty and the pass is
    // done with an empty list.
    if (!lods_.empty())
        lod = size_t(lodIndex) < lods_.size() ? lods_[size_t(lodIndex)] : lods_.back();
    if (!effect || lod.isEmpty())
        return true;

    // The material covers the whole mesh here, so one entry with subset -1 is enough and the slots
    // are not consulted.
    if (lod.material) {
        // A material-only step draws the main mesh with that material.
        Mesh* mesh = lod.mesh ? lod.mesh : mesh_;
        if (!mesh)
            return true;
        ShaderDefineList defines = startDefines(extra);
        appendPermutationDefines(defines, lod.material, mesh, false, false, false);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, effect, technique, defines, variant);
        if (got == Variant::NotYet)
            return false;
        if (got == Variant::Made)
            list.push_back(makeEntry(lod.material, mesh, variant, -1));
        return true;
    }

    // A mesh-only step keeps the record's slot materials, subset by subset.
    const uint32_t subsets = lod.mesh->getSubsetCount();
    // Here only too few slots are refused, because the loop would read past their end. A LOD mesh
    // with two subsets on a record with three slots uses slots 0 and 1.
    if (subsets > materialSlots_.size()) {
        if (firstReportOf("lodsubsets:" + lod.mesh->getPath() + ":" + std::to_string(materialSlots_.size())))
            debugLog("ERROR render passes -> LOD mesh %s has %u subsets but its record %zu material slots: not drawn\n",
                     lod.mesh->getName().c_str(), subsets, materialSlots_.size());
        return true;
    }
    for (uint32_t i = 0; i < subsets; ++i) {
        Material* material = materialSlots_[i].material;
        ShaderDefineList defines = startDefines(extra);
        appendPermutationDefines(defines, material, lod.mesh, false, false, false);
        InstanceShader* variant = nullptr;
        Variant got = requestVariant(context, effect, technique, defines, variant);
        if (got == Variant::NotYet)
            return false;
        // The LOD mesh's own subset count decides on -1; subsetOfSlot would ask the main mesh,
        // which may have a different number.
        if (got == Variant::Made)
            list.push_back(makeEntry(material, lod.mesh, variant, subsets == 1 ? -1 : static_cast<int32_t>(i)));
    }
    return true;
}

// Adds copies behind what the target already holds. The target must not be this record's own list
// for the pass, since the insertion would then read from the vector it is growing.
void RenderObject::appendPassList(int pass, RenderEntryList& target) const
{
    const RenderEntryList& list = getPassList(pass);
    target.insert(target.end(), list.begin(), list.end());
}

void RenderObject::appendLodPassList(int lodIndex, RenderEntryList& target) const
{
    // An index that was never built adds nothing; unlike buildLodPass, there is no fallback to the
    // last step.
    if (lodIndex < 0 || size_t(lodIndex) >= lodPassLists_.size())
        return;
    const PassLists& lists = lodPassLists_[size_t(lodIndex)];
    // The opaque pass is index 0, so a list of any length has it, though it is empty when only a
    // higher pass was built.
    if (!lists.empty())
        target.insert(target.end(), lists[kPassOpaque].begin(), lists[kPassOpaque].end());
}

void RenderObject::setGlowPassList(const RenderEntryList& list)
{
    if (passLists_.size() <= size_t(kPassGlow))
        passLists_.resize(size_t(kPassGlow) + 1);
    // Replaces the former glow entries and copies the new ones unchanged, so they keep the record
    // and visibility pointers they came with.
    passLists_[kPassGlow] = list;
}

// The reference is for short use: it goes stale when the pass lists grow or are cleared. Negative
// and unbuilt pass numbers share one static empty list.
const RenderEntryList& RenderObject::getPassList(int pass) const
{
    static const RenderEntryList kEmpty;
    return pass >= 0 && size_t(pass) < passLists_.size() ? passLists_[size_t(pass)] : kEmpty;
}
