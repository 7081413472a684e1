#pragma once
// A skeleton type: one Cal3D core model (the skeleton, the animations of one
// animation set and one mesh), named after its set. Cached by name in the
// resource cache and shared by every object that uses the set. For drawing,
// the Cal3D mesh is converted once into the engine's ".mesh" layout (16-bit
// indices, four packed influences, tangents) and written beside the Cal3D
// files; `bonePalettes` maps each submesh's bone indices to Cal3D bone ids.
// Cal3D stays behind this floor: the core model is held, not shown in this
// header. Main thread only.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CalCoreModel;
class DataSaver;
class XMLImporterAnimations;

class SkeletalAnimation {
public:
    // Ids before anything has been loaded.
    static constexpr int kNoId = -100;
    // What the cache format and the renderer hold.
    static constexpr size_t kMaxVertices = 65536;  // 16-bit indices
    static constexpr size_t kMaxPaletteBones = 72; // the renderer's bone palette
    static constexpr size_t kMaxInfluences = 4;    // per vertex

    explicit SkeletalAnimation(const std::string& name);
    ~SkeletalAnimation();
    SkeletalAnimation(const SkeletalAnimation&) = delete;
    SkeletalAnimation& operator=(const SkeletalAnimation&) = delete;

    const std::string& getName() const { return name_; }
    // The Cal3D core model, named after the set.
    CalCoreModel& getCoreModel() const { return *coreModel_; }
    // The core skeleton's id of the bone name, -1 when there is none.
    int getBoneId(const std::string& boneName) const;

    // Paths are data addresses without extension (".\data\anims\N\N").
    bool loadSkeleton(const std::string& path);
    // Loads path + ".caf" under the name; the core-animation id, negative on
    // failure. A loaded id is also kept as the last animation id.
    int loadAnimation(const std::string& path, const std::string& name);
    // The core-animation id the set loaded under the name, -1 when none.
    int getAnimationId(const std::string& name) const;
    // Loads the Cal3D mesh path + ".cmf" (once per type) and makes sure its
    // cache path + ".mesh" is current: a cache whose header checks out
    // against the file and the mesh and that is not older than the ".cmf" is
    // taken; otherwise it is written anew, atomically. False when there is
    // no usable ".mesh": the mesh did not load, the cache format can not hold
    // it, or the cache could not be written.
    bool loadMesh(const std::string& path);
    // Per submesh the ascending bone ids of its (at most four strongest per
    // vertex) influences.
    void buildBonePalettes(int meshId);
    // Converts the Cal3D mesh into ".mesh" bytes on the saver; false, and
    // nothing written, when the saver is not open or the mesh is one the
    // format can not hold. Builds the palettes too.
    bool writeMeshCache(int meshId, DataSaver& saver);
    // The ".mesh" bytes of the Cal3D mesh, or false with the reason.
    bool encodeMeshCache(int meshId, std::vector<char>& out, std::string* reason = nullptr);
    // Makes the importer's target object's instance (started on cycle 0 at
    // full weight) and asks for its mesh; clears the target.
    void createInstance(XMLImporterAnimations& importer);

    int getMeshId() const { return meshId_; }
    int* getMeshIdAddress() { return &meshId_; }
    int getLastAnimationId() const { return lastAnimationId_; }
    const std::vector<std::vector<int>>& getBonePalettes() const { return bonePalettes_; }
    bool isReady() const { return ready_; }
    void setReady(bool on) { ready_ = on; }

    // Per-vertex tangents (x, y, z, handedness) from the first texture
    // coordinates of each triangle. A triangle whose texture coordinates
    // span no area adds nothing; a vertex left without direction gets a
    // fixed unit tangent perpendicular to its normal, w = 1.
    static void computeTangents(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                const std::vector<Vector2>& uvs, const std::vector<uint16_t>& indices,
                                std::vector<Vector4>& tangents);

private:
    std::string name_;
    std::unique_ptr<CalCoreModel> coreModel_;
    int meshId_ = kNoId;          // Cal3D core-mesh id of its mesh
    int lastAnimationId_ = kNoId; // core-animation id of the last animation loaded
    std::vector<std::vector<int>> bonePalettes_;
    bool ready_ = false; // set once an instance has been made from the type
    int meshState_ = 0;  // 0 not tried, 1 usable cache, -1 none
};
