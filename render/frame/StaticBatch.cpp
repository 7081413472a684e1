/*
 * Merges records that share mesh, material slots and look into one instanced draw. Forming a batch
 * groups the records by key, clones the source mesh's streams and adds an instance stream built
 * over instances_. Each frame one of the update methods packs the matrices and alphas of the
 * accepted members into instances_, settles the bounds around them and, if asked, hands the count
 * to the mesh to draw. Adding or removing a member sets dirty_, and the next update resizes
 * instances_ and renews the streams before it writes. Members are held by plain pointer, so a
 * record must leave its batch before it is deleted.
 */
#include "render/frame/StaticBatch.h"

#include "platform/core/Log.h"
#include "render/device/InterfaceTexture.h"
#include "render/device/Material.h"
#include "render/device/Shader.h"
#include "render/frame/Frustum.h"
#include "render/frame/PassEffects.h"
#include "resources/LoadManager.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace {

// The vertex elements of the instance stream: the matrix rows as
// texture coordinates 4 to 7, the alpha as 8.
std::vector<gpu::VertexElement> instanceElements()
{
    // The offsets must match the layout of StaticInstance as writeInstance fills it: four rows of
    // 16 bytes, then the alpha at byte 64. Row 2, for example, lies at offset 32 and becomes
    // texture coordinate 6.
    std::vector<gpu::VertexElement> elements;
    for (uint8_t row = 0; row < 4; ++row) {
        gpu::VertexElement e;
        e.offset = static_cast<uint16_t>(16 * row);
        e.type = gpu::decltype_::kFloat4;
        e.usage = gpu::usage::kTexCoord;
        e.usageIndex = static_cast<uint8_t>(4 + row);
        elements.push_back(e);
    }
    gpu::VertexElement alpha;
    alpha.offset = 64;
    alpha.type = gpu::decltype_::kFloat1;
    alpha.usage = gpu::usage::kTexCoord;
    alpha.usageIndex = 8;
    elements.push_back(alpha);
    return elements;
}

const Matrix& worldOf(const RenderObject& record)
{
    // Used for a record without a matrix; static, so that the returned reference stays valid after
    // the call.
    static const Matrix kIdentity;
    const Matrix* m = record.getWorldMatrix();
    return m ? *m : kIdentity;
}

Vector3 transformPoint(const Vector3& p, const Matrix& m)
{
    // The point is a row vector with w taken as 1, so the translation comes from row 3 of the
    // matrix.
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// The limits start inverted, so the first corner replaces both of them. A box that never grew
// keeps min above max, which isEmptyBox recognises; testing x is enough because growByMember sets
// the three axes together.
Box emptyBox() { return {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}}; }

bool isEmptyBox(const Box& b) { return b.min.x > b.max.x; }

// Grows the world box by the eight corners of the member's box moved by its
// world matrix (a rotated member reaches past its two moved corners).
void growByMember(Box& world, const Box& local, const Matrix& m)
{
    // Bits 0, 1 and 2 of the corner number choose max or min on x, y and z: corner 5 (binary 101)
    // is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                        (corner & 4) ? local.max.z : local.min.z);
        const Vector3 q = transformPoint(p, m);
        world.min = {std::min(world.min.x, q.x), std::min(world.min.y, q.y), std::min(world.min.z, q.z)};
        world.max = {std::max(world.max.x, q.x), std::max(world.max.y, q.y), std::max(world.max.z, q.z)};
    }
}

// What the batch record takes from its first member and draws every member
// with, besides mesh and slots: members must agree on all of it, or some
// would be drawn with another's normal map, shadow, glow or visibility.
auto lookOf(const RenderObject& r)
{
    const Vector4& glow = r.getGlowColor();
    // make_tuple copies the values, so a key holds no reference into the record. The colour is
    // compared exactly, and any difference keeps two records apart.
    return std::make_tuple(r.getNormalMap(), r.isVisibleMesh(), r.getCastShadow(), r.getGlow(), r.getLodType(), glow.x,
                           glow.y, glow.z, glow.w);
}

// The slots by identity: a material missing from the cache has no name of
// its own, so names alone could put different materials together.
std::vector<const void*> slotIdentities(const RenderObject& r)
{
    std::vector<const void*> out;
    for (const MaterialSlot& slot : r.getMaterialSlots()) {
        out.push_back(slot.material);
        out.push_back(slot.shader);
    }
    return out;
}

bool sameSlots(const RenderObject& a, const RenderObject& b)
{
    // Compares slot by slot the same material, effect and technique that a GroupKey holds, without
    // building its strings; slot order matters.
    const std::vector<MaterialSlot>& sa = a.getMaterialSlots();
    const std::vector<MaterialSlot>& sb = b.getMaterialSlots();
    if (sa.size() != sb.size())
        return false;
    for (size_t i = 0; i < sa.size(); ++i)
        if (sa[i].material != sb[i].material || sa[i].shader != sb[i].shader || sa[i].technique != sb[i].technique)
            return false;
    return true;
}

// The records a batch may take: mesh, slots and look equal; same alpha
// class (none or some) when grouping, the same alpha when joining.
struct GroupKey {
    // Compared first, by address, so the order in which groups come out of the map can differ from
    // run to run.
    const Mesh* mesh;
    std::string names; // per slot the material's and the effect's cached names and the technique; the alpha class
    std::vector<const void*> identities;
    decltype(lookOf(std::declval<const RenderObject&>())) look;

    bool operator<(const GroupKey& o) const
    {
        return std::tie(mesh, names, identities, look) < std::tie(o.mesh, o.names, o.identities, o.look);
    }
};

GroupKey keyOf(const RenderObject& r)
{
    const LoadManager& cache = LoadManager::getInstance();
    GroupKey key{r.getMesh(), {}, slotIdentities(r), lookOf(r)};
    for (const MaterialSlot& slot : r.getMaterialSlots()) {
        key.names += cache.getMaterialName(slot.material);
        // The separator keeps neighbouring names apart: without it "ab" followed by "c" would give
        // the same key as "a" followed by "bc".
        key.names += '\x1f';
        key.names += slot.technique;
        key.names += '\x1f';
        key.names += cache.getShaderName(slot.shader);
        key.names += '\x1f';
    }
    // Different alpha values may share a group because writeInstance stores each member's own.
    // Records with and without alpha must not mix, as the batch record takes its alpha from the
    // first member.
    key.names += r.getAlpha() == RenderObject::kNoAlpha ? "NoAlpha" : "alpha";
    return key;
}

} // namespace

// ---- instance meshes ------------------------------------------------------------

StaticBatch::InstanceMesh::InstanceMesh(const std::string& name, const MeshHeader& header, const Mesh& geometry)
{
    setName(name);
    setHeader(header);
    // The subsets are copied into a table of this mesh's own, and setSubsets receives the table's
    // address, so table_ must not change size afterwards.
    table_.reserve(geometry.getSubsetCount());
    for (uint32_t i = 0; i < geometry.getSubsetCount(); ++i)
        table_.push_back(geometry.getSubset(i));
    setSubsets(table_.data(), uint32_t(table_.size()));
}

std::unique_ptr<ArrayBuffer> StaticBatch::makeInstanceStream(uint32_t count) const
{
    // The device reads the records, never writes them.
    void* bytes = const_cast<StaticInstance*>(instances_.data());
    // The stream is given the address of the records, so instances_ must already hold at least
    // count of them, and a later reallocation calls for a new stream.
    auto stream = std::make_unique<ArrayBufferGeneric>(bytes, kInstanceBytes, count, kArrayKindVertex, 0);
    stream->elements = instanceElements();
    // The stream advances by one record per instance, while the geometry stream made in
    // makeInstanceMesh carries the number of repeats.
    stream->frequency = gpu::kStreamInstanceData | 1;
    return stream;
}

std::unique_ptr<StaticBatch::InstanceMesh> StaticBatch::makeInstanceMesh(const std::string& name, const Mesh& geometry,
                                                                         uint32_t count, ContextRender* context) const
{
    // Takes the header as it stands, so header_ must already hold the batch's box when this is
    // called.
    auto mesh = std::make_unique<InstanceMesh>(name, header_, geometry);
    // The geometry is shared: the clones view the source mesh's bytes.
    if (ArrayBuffer* vertices = geometry.getVertexStream(Mesh::kVertexStream)) {
        std::unique_ptr<ArrayBuffer> shared = vertices->clone();
        shared->frequency = gpu::kStreamIndexedData | count;
        mesh->addVertexStream(Mesh::kVertexStream, std::move(shared));
    }
    if (ArrayBuffer* indices = geometry.getIndexStream())
        mesh->setIndexStream(indices->clone());
    mesh->setInstanceBuffer(makeInstanceStream(count));
    mesh->setLoaded();
    mesh->upload(context);
    return mesh;
}

// ---- forming --------------------------------------------------------------------

StaticBatch::StaticBatch() = default;
StaticBatch::~StaticBatch() = default;

bool StaticBatch::canBatch(const RenderObject& record)
{
    // An instance carries just a matrix and an alpha, which leaves no room for a lightmap or
    // skinning of its own. Both geometry streams are required because instancing repeats indexed
    // vertices. build uses the mesh unchecked and relies on this test.
    const Mesh* mesh = record.getMesh();
    return !record.getLightmap() && !record.getSkinning() && mesh && mesh->getVertexStream(Mesh::kVertexStream) &&
           mesh->getIndexStream();
}

void StaticBatch::buildBatches(ContextRender* context, std::vector<RenderObject*>& records,
                               std::vector<std::unique_ptr<StaticBatch>>& batches, bool withLods)
{
    // Collects the records that stay single: first the ones that cannot be batched, then the
    // groups that are too small, in key order. The caller's list is replaced by it at the end, so
    // the original order is not kept and batched records are gone from it.
    std::vector<RenderObject*> kept;
    std::map<GroupKey, std::vector<RenderObject*>> groups;
    for (RenderObject* record : records) {
        if (!canBatch(*record))
            kept.push_back(record);
        else
            groups[keyOf(*record)].push_back(record);
    }
    for (auto& [key, group] : groups) {
        if (group.size() < kMinimumMembers) {
            kept.insert(kept.end(), group.begin(), group.end());
            continue;
        }
        auto batch = std::make_unique<StaticBatch>();
        batch->build(group, context, withLods);
        batches.push_back(std::move(batch));
    }
    records = std::move(kept);
}

void StaticBatch::build(const std::vector<RenderObject*>& records, ContextRender* context, bool withLods)
{
    if (records.empty())
        return;
    // The records must already agree on mesh, slots and look, as the grouping in buildBatches
    // ensures: from here on the first one speaks for all of them.
    members_ = records;
    const RenderObject& first = *members_.front();
    const Mesh& source = *first.getMesh();

    Box relative;
    Vector3 centre;
    computeBounds(relative, centre);
    // The batch's matrix is a pure translation to the centre of its members, and its box is
    // relative to that centre. The record is given the address of matrix_, and settleBounds later
    // changes the matrix in place without setting it again, so a batch must stay where it is in
    // memory.
    matrix_ = matrixTranslation(centre);
    record_.setWorldMatrix(&matrix_);
    record_.updateBoundingSphere(relative);

    record_.setAlpha(first.getAlpha());
    record_.setGlowColor(first.getGlowColor());
    record_.setGlow(first.getGlow());
    record_.setVisibleMesh(first.isVisibleMesh());
    record_.setCastShadow(first.getCastShadow());
    record_.setLodType(first.getLodType());
    record_.setNormalMap(first.getNormalMap());
    record_.setInstanced();
    record_.setPassesBuilt(false);
    const std::vector<MaterialSlot>& slots = first.getMaterialSlots();
    for (size_t i = 0; i < slots.size(); ++i)
        record_.setMaterialSlot(unsigned(i), slots[i].material, slots[i].shader, slots[i].technique);
    if (slots.size() != source.getSubsetCount() && firstReportOf("batchslots:" + source.getPath()))
        debugLog("ERROR static batch -> mesh %s has %u subsets but its props %zu material slots: the batch is not "
                 "drawn\n",
                 source.getName().c_str(), source.getSubsetCount(), slots.size());

    // The header is completed before the instance mesh is made, since makeInstanceMesh copies it.
    // The source's own box covers a single member and is replaced by the box around them all.
    header_ = source.getHeader();
    for (int axis = 0; axis < 3; ++axis) {
        header_.boxMin[axis] = relative.min[axis];
        header_.boxMax[axis] = relative.max[axis];
    }
    // Sized before the mesh is made, because the instance stream takes the address of these
    // records.
    instances_.assign(members_.size(), StaticInstance{});
    instanceMesh_ = makeInstanceMesh(kMeshPrefix + source.getName(), source, uint32_t(members_.size()), context);
    record_.setMesh(instanceMesh_.get());
    // Comes last: the LOD meshes are built from the same header_ and instances_ as the main one.
    if (withLods)
        members_.front()->buildBatchLods(*this, context, uint32_t(members_.size()));
}

void RenderObject::buildBatchLods(StaticBatch& batch, ContextRender* context, uint32_t count) const
{
    // Slot i of lodMeshes_ belongs to LOD i of the batch record. A step without geometry leaves
    // its slot null, which setInstanceCount answers with false.
    for (size_t i = 0; i < lods_.size(); ++i) {
        const LodEntry& lod = lods_[i];
        if (batch.lodMeshes_.size() <= i)
            batch.lodMeshes_.resize(i + 1);
        // A material-only step draws the main geometry with its material.
        const Mesh* geometry = lod.mesh ? lod.mesh : mesh_;
        if (lod.isEmpty() || !geometry) {
            // An empty step is still entered with its distance, so that selectLod can report it as
            // empty from there on.
            batch.record_.setLod(unsigned(i), nullptr, nullptr, lod.squaredDistance);
            continue;
        }
        auto mesh =
            batch.makeInstanceMesh(StaticBatch::kLodMeshPrefix + geometry->getName(), *geometry, count, context);
        // The record takes the plain pointer before ownership moves into lodMeshes_, which has to
        // keep the mesh alive for as long as the record refers to it.
        batch.record_.setLod(unsigned(i), lod.material, mesh.get(), lod.squaredDistance);
        batch.lodMeshes_[i] = std::move(mesh);
    }
}

// ---- members --------------------------------------------------------------------

bool RenderObject::tryJoinBatch(StaticBatch& batch)
{
    // An emptied batch has no first member left to compare with, so nothing can join it.
    if (batch.members_.empty() || !StaticBatch::canBatch(*this))
        return false;
    const RenderObject& first = *batch.members_.front();
    // Stricter than grouping: alphas of 0.3 and 0.7 may be grouped by buildBatches, but a record
    // with 0.7 cannot join a batch whose first member has 0.3. A refused record is left unchanged.
    if (mesh_ != first.mesh_ || alpha_ != first.alpha_ || !sameSlots(*this, first) || lookOf(*this) != lookOf(first))
        return false;
    // Culled one by one: a record that never went through the readiness
    // test gets its sphere here.
    Box box;
    if (!boundingSphere_ && getMeshBox(box))
        updateBoundingSphere(box);
    batch.addMember(this);
    return true;
}

void StaticBatch::addMember(RenderObject* record)
{
    members_.push_back(record);
    Box relative;
    Vector3 centre;
    computeBounds(relative, centre);
    // computeBounds gives a box around the centre, while settleBounds expects world coordinates,
    // so the centre is added back. The bounds cover the newcomer at once; its place in the streams
    // waits for the next update.
    settleBounds({relative.min + centre, relative.max + centre});
    dirty_ = true;
}

bool StaticBatch::removeMember(RenderObject* record)
{
    auto it = std::find(members_.begin(), members_.end(), record);
    if (it == members_.end())
        return false;
    // Takes out the first occurrence and keeps the order of the rest. The bounds stay as they were
    // until an update writes at least one member.
    members_.erase(it);
    dirty_ = true;
    return true;
}

void StaticBatch::computeBounds(Box& relative, Vector3& centre) const
{
    // Covers all members, hidden ones included, unlike the bounds that writeMembers gathers. If
    // the members span x from 10 to 20, the centre is 15 and the relative box runs from -5 to 5.
    // When no member has a mesh box, both results are reset.
    Box world = emptyBox();
    Box local;
    for (const RenderObject* member : members_)
        if (member->getMeshBox(local))
            growByMember(world, local, worldOf(*member));
    if (isEmptyBox(world)) {
        relative = {};
        centre = {};
        return;
    }
    centre = (world.min + world.max) * 0.5f;
    relative = {world.min - centre, world.max - centre};
}

void StaticBatch::settleBounds(const Box& world)
{
    // When no member was written there is nothing to fit, and the last bounds are kept.
    if (isEmptyBox(world))
        return;
    const Vector3 centre = (world.min + world.max) * 0.5f;
    const Box relative{world.min - centre, world.max - centre};
    matrix_ = matrixTranslation(centre);
    for (int axis = 0; axis < 3; ++axis) {
        header_.boxMin[axis] = relative.min[axis];
        header_.boxMax[axis] = relative.max[axis];
    }
    // The meshes answer every box query with the batch's box.
    if (instanceMesh_)
        instanceMesh_->setHeader(header_);
    // The LOD meshes share the batch's box; leaving them out would let a box query depend on which
    // LOD is asked.
    for (auto& mesh : lodMeshes_)
        if (mesh)
            mesh->setHeader(header_);
    record_.updateBoundingSphere(relative);
}

void StaticBatch::rebuildStreams(ContextRender* context)
{
    if (!dirty_)
        return;
    dirty_ = false;
    // Assigning a new size can move the storage, so the main mesh and the existing LOD meshes all
    // get new streams below. places_ goes by member index, which a removal shifts, and so it
    // starts afresh too.
    instances_.assign(members_.size(), StaticInstance{});
    places_.assign(members_.size(), MemberPlace{});
    const uint32_t count = uint32_t(members_.size());
    if (instanceMesh_)
        instanceMesh_->setInstanceStream(context, makeInstanceStream(count));
    for (auto& mesh : lodMeshes_)
        if (mesh)
            mesh->setInstanceStream(context, makeInstanceStream(count));
}

// ---- per frame ------------------------------------------------------------------

void StaticBatch::writeInstance(const RenderObject& member)
{
    // Written members are packed from the front: if members 0 and 2 of three are accepted, they
    // take records 0 and 1 and the draw covers two instances. The caller checks that a record is
    // left.
    StaticInstance& out = instances_[visibleCount_++];
    std::memcpy(out.matrix, worldOf(member).data(), sizeof out.matrix);
    // A negative alpha means the member has none and is written as fully opaque.
    out.alpha = member.getAlpha() < 0.0f ? 1.0f : member.getAlpha();
}

namespace {

constexpr size_t kPrefetchAhead = 6;

void prefetchMember(const RenderObject& member)
{
    // A prefetch is a hint that does not fault on a null address, so a member without a matrix
    // needs no test here.
    __builtin_prefetch(&member);
    __builtin_prefetch(member.getVisibleFlag());
    __builtin_prefetch(member.getWorldMatrix());
}

} // namespace

const StaticBatch::MemberPlace& StaticBatch::placeOf(size_t i, const Box& meshBox, bool hasBox)
{
    MemberPlace& place = places_[i];
    const RenderObject& member = *members_[i];
    const Matrix& world = worldOf(member);
    const BoundingSphere* sphere = member.getBoundingSphere();
    const BoundingSphere local = sphere ? *sphere : BoundingSphere{};
    // The cached world sphere and box are reused while the matrix and the local sphere are
    // unchanged, which spares a resting member the transform of eight corners. Comparing the
    // matrix by bytes can at worst cause a needless recomputation, as with 0 against -0. The mesh
    // box is not compared: a known place relies on it staying the same.
    if (place.known && place.hasSphere == (sphere != nullptr) &&
        std::memcmp(&place.matrix, &world, sizeof world) == 0 && place.localSphere.center == local.center &&
        place.localSphere.radius == local.radius)
        return place;
    place.matrix = world;
    place.localSphere = local;
    place.hasSphere = sphere != nullptr;
    if (sphere)
        member.getWorldSphere(place.worldSphere);
    // Without a mesh box this stays empty, and writeMembers then leaves it out of the bounds.
    place.worldBox = emptyBox();
    if (hasBox)
        growByMember(place.worldBox, meshBox, world);
    place.known = true;
    return place;
}

// Writes the visible members `take` accepts and settles the bounds around them.
template <class Take> bool StaticBatch::writeMembers(ContextRender* context, Take take)
{
    // Must come first: it gives instances_ one record per member before any is written.
    rebuildStreams(context);
    visibleCount_ = 0;
    // build does not size places_, so the first update of a new batch may reach this point without
    // them.
    if (places_.size() != members_.size())
        places_.assign(members_.size(), MemberPlace{});
    Box world = emptyBox();
    Box meshBox;
    // One box serves the whole batch because its members share the mesh.
    const bool hasBox = !members_.empty() && members_.front()->getMeshBox(meshBox);
    const size_t count = members_.size();
    for (size_t i = 0; i < count; ++i) {
        // The members lie apart in memory: ask for the next ones early.
        if (i + kPrefetchAhead < count)
            prefetchMember(*members_[i + kPrefetchAhead]);
        const RenderObject& member = *members_[i];
        // The visible flag is tested before the place is worked out, so hidden members cost
        // little; the second test keeps writeInstance within instances_.
        if (!member.isVisible() || visibleCount_ >= instances_.size())
            continue;
        const MemberPlace& place = placeOf(i, meshBox, hasBox);
        if (!take(member, place))
            continue;
        writeInstance(member);
        if (hasBox) {
            world.min = {std::min(world.min.x, place.worldBox.min.x), std::min(world.min.y, place.worldBox.min.y),
                         std::min(world.min.z, place.worldBox.min.z)};
            world.max = {std::max(world.max.x, place.worldBox.max.x), std::max(world.max.y, place.worldBox.max.y),
                         std::max(world.max.z, place.worldBox.max.z)};
        }
    }
    settleBounds(world);
    return visibleCount_ > 0;
}

void StaticBatch::update(ContextRender* context, bool fill)
{
    // Accepts the visible members without a frustum test; the fill uses the main mesh, which index
    // -1 stands for.
    writeMembers(context, [](const RenderObject&, const MemberPlace&) { return true; });
    if (fill)
        setInstanceCount(-1);
}

bool StaticBatch::inFrustum(const MemberPlace& place)
{
    // A member without a sphere cannot be tested and counts as in view, as does one that crosses
    // the frustum's edge.
    return !place.hasSphere || Frustum::getInstance().testSphere(place.worldSphere) != Frustum::kOutside;
}

bool StaticBatch::updateWithLod(ContextRender* context, const Vector3& cameraPosition, int& lodIndex, bool& allEmpty,
                                bool fill)
{
    // The batch is drawn at one LOD for all members, the finest that any written member asks for;
    // -1, the main mesh, is finer than LOD 0.
    int smallest = INT_MAX;
    bool anyDrawn = false;
    const bool written = writeMembers(context, [&](const RenderObject& member, const MemberPlace& place) {
        if (!inFrustum(place))
            return false;
        int index = -1;
        bool empty = false;
        // The distance runs from the camera to the origin of the member's matrix, not to the
        // centre of its sphere, and stays squared to match the LOD's stored distances.
        record_.selectLod(vec3LengthSq(cameraPosition - worldOf(member).translation()), index, empty);
        // A member in an empty step counts with the step before it: index 2 becomes 1, and 0
        // becomes -1. It is still written, so it is drawn if a nearer member keeps the batch
        // visible. Two members both in empty step 2 give lodIndex 1 with allEmpty set.
        if (empty)
            index = std::max(index - 1, -1);
        else
            anyDrawn = true;
        smallest = std::min(smallest, index);
        return true;
    });
    // With nothing written smallest is still INT_MAX, so -1 is returned in its place; allEmpty is
    // then true as well.
    lodIndex = written ? smallest : -1;
    allEmpty = !anyDrawn;
    if (fill && written)
        setInstanceCount(lodIndex);
    return written;
}

void StaticBatch::updateCulled(ContextRender* context, bool fill, bool& empty)
{
    // Culls by the frustum like updateWithLod, but stays with the main mesh whatever the distance.
    const bool written =
        writeMembers(context, [](const RenderObject&, const MemberPlace& place) { return inFrustum(place); });
    empty = !written;
    if (fill && written)
        setInstanceCount(-1);
}

bool StaticBatch::setInstanceCount(int lodIndex)
{
    MeshDoubleBufferInstance* mesh = lodIndex < 0                           ? instanceMesh_.get()
                                     : size_t(lodIndex) < lodMeshes_.size() ? lodMeshes_[size_t(lodIndex)].get()
                                                                            : nullptr;
    // Refuses a draw of no instances, an index past the LOD meshes and a step without a mesh. The
    // count comes from the last write, so an update must run first.
    if (visibleCount_ == 0 || !mesh)
        return false;
    mesh->fillInstances(visibleCount_, kInstanceBytes);
    return true;
}
