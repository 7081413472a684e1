#pragma once
// A group of static props that share mesh and materials, drawn with hardware
// instancing: the batch's instance mesh shares the geometry of the group's
// mesh and carries an instance stream with every member's world matrix and
// alpha, so one draw per subset draws every visible member. The batch's own
// render record stands for the whole group in the passes and in culling; it
// may also carry one instance mesh per level of detail, and then the batch
// is drawn at one level per frame, the finest any visible member needs.
//
// Made by a section's render node once its objects are placed, and kept
// there; the renderer refreshes the instance stream every frame before it
// draws the record's entries. The members are not owned and must stay put
// while they are members; the batch owns its meshes and its record.
// Main thread only.

#include "engine/util/MathHelpers.h"
#include "platform/math/Math3D.h"
#include "render/device/MeshDoubleBufferInstance.h"
#include "render/device/MeshHeader.h"
#include "render/frame/RenderObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ContextRender;

// One member's record in the instance stream: its world matrix row by row,
// then its alpha (1 for a member without an override).
struct StaticInstance {
    float matrix[16];
    float alpha;
};
static_assert(sizeof(StaticInstance) == 68, "instance records are 68 bytes");

class StaticBatch {
public:
    static constexpr uint32_t kInstanceBytes = sizeof(StaticInstance);
    // Groups smaller than this stay single records.
    static constexpr size_t kMinimumMembers = 4;
    // The instance meshes are named these followed by their source mesh's name.
    static constexpr const char* kMeshPrefix = "__";
    static constexpr const char* kLodMeshPrefix = "LOD__";

    // An instance mesh that keeps its own copy of its source mesh's subset
    // table, so it never points into a mesh it does not own.
    class InstanceMesh : public MeshDoubleBufferInstance {
    public:
        InstanceMesh(const std::string& name, const MeshHeader& header, const Mesh& geometry);

    private:
        std::vector<MeshSubset> table_;
    };

    StaticBatch();
    ~StaticBatch();
    StaticBatch(const StaticBatch&) = delete;
    StaticBatch& operator=(const StaticBatch&) = delete;

    // Forms batches of `kMinimumMembers` or more records that draw alike
    // (same mesh, same slots, same alpha class, same flags) and appends them
    // to `batches`; `records` keeps the rest: the records that are never
    // batched in their order, then the small groups, group by group.
    static void buildBatches(ContextRender* context, std::vector<RenderObject*>& records,
                             std::vector<std::unique_ptr<StaticBatch>>& batches, bool withLods);
    // False for a record drawn with a lightmap or a skeleton, and for one
    // without indexed geometry to share.
    static bool canBatch(const RenderObject& record);

    // Makes the batch from at least one record (the first one decides its
    // look): bounds, record, instance mesh (uploaded), and with `withLods`
    // one instance mesh per step of the first member's LOD chain.
    void build(const std::vector<RenderObject*>& records, ContextRender* context, bool withLods);
    // Takes the record's first occurrence out; false when it is no member.
    // The streams are rebuilt at the next update.
    bool removeMember(RenderObject* record);
    // The box around every member's box (all eight corners of each, moved
    // by its world matrix), relative to its centre.
    void computeBounds(Box& relative, Vector3& centre) const;
    // After members came or went: one zeroed instance record per member and
    // new instance streams over them on every instance mesh.
    void rebuildStreams(ContextRender* context);

    // Per frame: writes the instance records of the members drawn this
    // frame from the first on, and moves the batch's box, matrix and sphere
    // around them (kept as they were when none is written). With `fill` the
    // written records go to the instance mesh drawn.
    // Every member whose visible flag is set; the main instance mesh.
    void update(ContextRender* context, bool fill);
    // Visible members not outside the shared frustum. The batch is drawn at
    // the smallest LOD index any written member selects (a member beyond an
    // empty entry counts one less, never below -1, and as empty);
    // `allEmpty` when nothing is written or every written member is empty.
    // True when something was written.
    bool updateWithLod(ContextRender* context, const Vector3& cameraPosition, int& lodIndex, bool& allEmpty, bool fill);
    // Visible members not outside the shared frustum, at the main mesh;
    // `empty` when nothing is written.
    void updateCulled(ContextRender* context, bool fill, bool& empty);
    // Hands the written records to the instance mesh of the LOD (-1: the
    // main one); false when nothing is written or that LOD has no mesh.
    bool setInstanceCount(int lodIndex);

    RenderObject& getRecord() { return record_; }
    const RenderObject& getRecord() const { return record_; }
    const std::vector<RenderObject*>& getMembers() const { return members_; }
    MeshDoubleBufferInstance* getInstanceMesh() const { return instanceMesh_.get(); }
    // By LOD index; null for an empty entry.
    const std::vector<std::unique_ptr<InstanceMesh>>& getLodMeshes() const { return lodMeshes_; }
    const std::vector<StaticInstance>& getInstances() const { return instances_; }
    const MeshHeader& getHeader() const { return header_; }
    const Matrix& getMatrix() const { return matrix_; }
    uint32_t getVisibleCount() const { return visibleCount_; }
    bool isDirty() const { return dirty_; }

private:
    friend class RenderObject; // tryJoinBatch and buildBatchLods add members and LOD meshes

    // The record joins: appended, bounds moved, streams rebuilt next update.
    void addMember(RenderObject* record);
    // A new instance mesh over the geometry, with an instance stream over
    // `instances_` of `count` records; marked loaded and uploaded.
    std::unique_ptr<InstanceMesh> makeInstanceMesh(const std::string& name, const Mesh& geometry, uint32_t count,
                                                   ContextRender* context) const;
    std::unique_ptr<ArrayBuffer> makeInstanceStream(uint32_t count) const;
    // Writes the next instance record from the member.
    void writeInstance(const RenderObject& member);
    // The box, matrix, header and record sphere from world-space bounds.
    void settleBounds(const Box& world);
    // Where a member stands, as culling and bounds need it; kept while its
    // matrix and sphere stay as they were, since static props seldom move.
    struct MemberPlace {
        Matrix matrix;
        BoundingSphere localSphere;
        BoundingSphere worldSphere;
        Box worldBox;
        bool hasSphere = false;
        bool known = false;
    };
    const MemberPlace& placeOf(size_t member, const Box& meshBox, bool hasBox);
    static bool inFrustum(const MemberPlace& place);
    template <class Take> bool writeMembers(ContextRender* context, Take take);

    MeshHeader header_; // the first member's, with the batch's box relative to its centre
    std::unique_ptr<InstanceMesh> instanceMesh_;
    std::vector<StaticInstance> instances_; // one per member; the instance streams point here
    std::vector<RenderObject*> members_;    // in the order they joined
    std::vector<MemberPlace> places_;       // one per member, made by the updates
    std::vector<std::unique_ptr<InstanceMesh>> lodMeshes_;
    RenderObject record_; // instanced; its world matrix is `matrix_`
    Matrix matrix_;       // a translation to the batch centre
    uint32_t visibleCount_ = 0;
    bool dirty_ = false;
};
