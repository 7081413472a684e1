/*
 * Keeps what one drawable needs: its mesh, material slots, detail levels, draw entries and
 * bounding sphere. The slots and levels are filled first; isReady is then called until it returns
 * true, uploading what has arrived and making the sphere on the way. After that getWorldSphere,
 * updateDistance and selectLod answer the questions of culling and detail. The world matrix is
 * reached through a pointer and may change in place, so results derived from it are compared with
 * its contents before they are reused. Draw entries point back at their record, which is why
 * copying needs code of its own.
 */
#include "render/frame/RenderObject.h"

#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Mesh.h"
#include "render/device/Shader.h"
#include "render/frame/PassEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The scale of a row-vector matrix: the lengths of its three axis rows, x
// negative when the matrix mirrors. The identity's without a matrix.
Vector3 scaleOf(const Matrix* m)
{
    if (!m)
        return {1, 1, 1};
    const Vector3 r0 = m->row3(0), r1 = m->row3(1), r2 = m->row3(2);
    Vector3 s(vec3Length(r0), vec3Length(r1), vec3Length(r2));
    // The triple product is the determinant, negative for a mirroring matrix. Lengths alone lose
    // the sign, so it is put on x whichever axis was mirrored: diagonals (-2, 3, 4) and (2, -3, 4)
    // both give (-2, 3, 4).
    if (vec3Dot(r0, vec3Cross(r1, r2)) < 0.0f)
        s.x = -s.x;
    return s;
}

} // namespace

// The copied entries still point at the source record and its visible flag. Without rebinding, the
// copy would be drawn as the source and dangle once that is deleted.
RenderObject::RenderObject(const RenderObject& other) : RenderObjectFields(other) { rebindEntries(); }

RenderObject& RenderObject::operator=(const RenderObject& other)
{
    if (this != &other) {
        RenderObjectFields::operator=(other);
        rebindEntries();
    }
    return *this;
}

void RenderObject::rebindEntries()
{
    auto rebind = [this](PassLists& lists) {
        for (RenderEntryList& list : lists)
            for (RenderEntry& entry : list) {
                entry.renderObject = this;
                entry.visibleFlag = &visible_;
            }
    };
    rebind(passLists_);
    for (PassLists& lists : lodPassLists_)
        rebind(lists);
}

std::unique_ptr<RenderObject> RenderObject::clone() const
{
    auto copy = std::make_unique<RenderObject>(*this);
    Box box;
    // Only a record that already has a sphere gets a new one. Otherwise the copy also starts
    // without, and isReady makes it later.
    if (boundingSphere_ && getMeshBox(box))
        copy->boundingSphere_ = computeBoundingSphere(box, scaleOf(copy->worldMatrix_));
    return copy;
}

// ---- LOD chain ---------------------------------------------------------------

void RenderObject::addLod(Material* material, Mesh* mesh, float squaredDistance)
{
    // Levels are not sorted here, and selectLod expects rising distances, so the nearest level has
    // to be added first.
    lods_.push_back({material, mesh, squaredDistance});
}

void RenderObject::setLod(unsigned index, Material* material, Mesh* mesh, float squaredDistance)
{
    // Grows the list up to the index; skipped positions hold default entries until they are set.
    // Index 2 on an empty list makes three levels.
    if (lods_.size() <= index)
        lods_.resize(size_t(index) + 1);
    lods_[index] = {material, mesh, squaredDistance};
}

void RenderObject::selectLod(float squaredDistance, int& index, bool& empty) const
{
    index = -1;
    empty = false;
    // Index -1 means no level applies yet. With squared distances 100, 400 and 900, a value of 50
    // gives -1, 100 gives 0, 400 gives 1 and 2000 gives 2: a level starts exactly at its own
    // distance and the last has no end.
    if (lods_.empty() || squaredDistance < lods_.front().squaredDistance)
        return;
    size_t chosen = lods_.size() - 1;
    for (size_t i = 1; i < lods_.size(); ++i) {
        if (lods_[i].squaredDistance > squaredDistance) {
            chosen = i - 1;
            break;
        }
    }
    index = static_cast<int>(chosen);
    empty = lods_[chosen].isEmpty();
}

// ---- material slots ------------------------------------------------------------

void RenderObject::setMainMaterial(Material* material, const std::string& effectName, const std::string& technique)
{
    Shader* effect = findPassEffect(effectName);
    if (materialSlots_.empty())
        materialSlots_.emplace_back();
    materialSlots_[0] = {material, effect, technique};
}

void RenderObject::setMaterialSlot(unsigned index, Material* material, Shader* effect, const std::string& technique)
{
    if (materialSlots_.size() <= index)
        materialSlots_.resize(size_t(index) + 1);
    materialSlots_[index] = {material, effect, technique};
}

void RenderObject::setMaterial(const std::string& defaultName, const std::string& effectName, Material* material,
                               unsigned index, const std::string& technique)
{
    // The caller's name wins, then the material's own, then defaultName, which stands in for the
    // effect and the technique alike.
    auto fallback = [&](const std::string& given, const std::string& own) -> const std::string& {
        if (!given.empty())
            return given;
        if (!own.empty())
            return own;
        return defaultName;
    };
    static const std::string kNone;
    const std::string& effect = fallback(effectName, material ? material->getShaderName() : kNone);
    const std::string& tech = fallback(technique, material ? material->getTechniqueName() : kNone);
    setMaterialSlot(index, material, findPassEffect(effect), tech);
}

void RenderObject::getMaterialSlot(unsigned index, Material*& material, Shader*& effect, std::string& technique) const
{
    // An index past the end yields a default slot, so all three outputs are overwritten and never
    // keep the caller's old values.
    const MaterialSlot slot = index < materialSlots_.size() ? materialSlots_[index] : MaterialSlot{};
    material = slot.material;
    effect = slot.shader;
    technique = slot.technique;
}

bool RenderObject::hasMaterialChannel(int channel) const
{
    return std::any_of(materialSlots_.begin(), materialSlots_.end(),
                       [channel](const MaterialSlot& s) { return s.material && s.material->hasProperty(channel); });
}

// Any alpha other than kNoAlpha counts, even 1. One slot with an opacity channel is enough for the
// whole record, whereas isSlotTransparent looks at the given slot alone.
bool RenderObject::isTransparent() const { return alpha_ != kNoAlpha || hasMaterialChannel(kChannelOpacity); }

bool RenderObject::isSlotTransparent(const MaterialSlot& slot) const
{
    return alpha_ != kNoAlpha || (slot.material && slot.material->hasProperty(kChannelOpacity));
}

void RenderObject::removeShaderParameter(const ShaderParameter& p)
{
    // Type, value and name must all match, and only the first match goes; a duplicate stays.
    auto it = std::find_if(shaderParameters_.begin(), shaderParameters_.end(), [&p](const ShaderParameter& q) {
        return q.type == p.type && q.value == p.value && q.name == p.name;
    });
    if (it != shaderParameters_.end())
        shaderParameters_.erase(it);
}

// ---- geometry ------------------------------------------------------------------

std::optional<Box> RenderObject::getMeshBounds() const
{
    Box box;
    if (!getMeshBox(box))
        return std::nullopt;
    return box;
}

bool RenderObject::getMeshBox(Box& out) const
{
    if (!mesh_)
        return false;
    const MeshHeader& h = mesh_->getHeader();
    out.min = {h.boxMin[0], h.boxMin[1], h.boxMin[2]};
    out.max = {h.boxMax[0], h.boxMax[1], h.boxMax[2]};
    return true;
}

bool RenderObject::getWorldSphere(BoundingSphere& out) const
{
    if (!boundingSphere_)
        return false;
    if (!worldMatrix_) {
        out.radius = boundingSphere_->radius;
        out.center = boundingSphere_->center;
        return true;
    }
    // The matrix can change behind an unchanged pointer, so the memo compares its bytes as well as
    // its address, and the sphere's bytes too. Any difference leads to a new computation.
    WorldSphereMemo& memo = worldSphere_;
    if (memo.valid && memo.matrix == worldMatrix_ && std::memcmp(&memo.at, worldMatrix_, sizeof(Matrix)) == 0 &&
        std::memcmp(&memo.made, &*boundingSphere_, sizeof(BoundingSphere)) == 0) {
        out = memo.world;
        return true;
    }
    // The centre was scaled when the sphere was made; only the rotation and
    // the translation are left to apply.
    const Vector3 scale = scaleOf(worldMatrix_);
    Vector3 center = worldMatrix_->translation();
    // Each row still contains the scale, so dividing by it keeps it from counting twice: a stored
    // 6 at scale 2 becomes 3, times a row of length 2, again 6. An axis of zero scale is skipped
    // to avoid dividing by zero.
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] != 0.0f)
            center += worldMatrix_->row3(axis) * (boundingSphere_->center[axis] / scale[axis]);
    // The radius is taken as it was made, so a changed scale shows only after
    // updateBoundingSphere.
    out.radius = boundingSphere_->radius;
    out.center = center;
    memo.matrix = worldMatrix_;
    memo.at = *worldMatrix_;
    memo.made = *boundingSphere_;
    memo.world = out;
    memo.valid = true;
    return true;
}

void RenderObject::updateDistance(const Vector3& cameraPosition)
{
    // Measured to the matrix's origin, not the sphere's centre, and not squared, unlike the
    // distances selectLod takes.
    const Vector3 at = worldMatrix_ ? worldMatrix_->translation() : Vector3();
    distance_ = vec3Length(cameraPosition - at);
}

void RenderObject::updateBoundingSphere(const Box& box)
{
    boundingSphere_ = computeBoundingSphere(box, scaleOf(worldMatrix_));
}

// ---- resources -----------------------------------------------------------------

bool RenderObject::isReady(ContextRender* context)
{
    if (!mesh_)
        return true;
    // Every step runs, so that whatever has arrived uploads now.
    bool ready = mesh_->upload(context);
    Box box;
    // Made only when none exists, so a sphere set earlier is kept, and as soon as the mesh is up,
    // even if textures are still missing.
    if (ready && !boundingSphere_ && getMeshBox(box))
        boundingSphere_ = computeBoundingSphere(box, scaleOf(worldMatrix_));
    for (InterfaceTexture* texture : {lightmap_, normalMap_}) {
        // A texture passes if it is already uploaded, or if it is loaded and its upload succeeds
        // now.
        if (texture && !texture->isUploaded() && !(texture->isLoaded() && texture->upload(context)))
            ready = false;
    }
    for (const MaterialSlot& slot : materialSlots_) {
        if (slot.material && !slot.material->isLoaded(context))
            ready = false;
        if (slot.shader && !slot.shader->isLoaded())
            ready = false;
    }
    if (!ready)
        return false;
    // Reached before the levels are checked, so the lists are emptied even when a level below
    // still makes the call return false.
    passLists_.clear();
    for (const LodEntry& lod : lods_) {
        // Unlike the steps above, the first level that is not ready ends the call, so later levels
        // get their turn only in later calls.
        if (lod.material && !lod.material->isLoaded(context))
            return false;
        if (lod.mesh && !lod.mesh->upload(context))
            return false;
    }
    return true;
}
