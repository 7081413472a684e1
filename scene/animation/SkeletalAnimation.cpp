/*
 * Loads a skeleton type's Cal3D files into one core model and converts its mesh into the engine's
 * own mesh file. The skeleton has to come first, since animations and mesh are refused without it.
 * createInstance then builds an object's instance and calls loadMesh, which encodes the mesh,
 * keeps or rewrites the cache file beside it and remembers the outcome for later instances.
 * Encoding also yields the bone palettes, which tie the bone indices in the vertices to the
 * matrices that instances supply when drawing.
 */
#include "scene/animation/SkeletalAnimation.h"

#include "engine/loading/FileDataSaver.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Log.h"
#include "render/device/MeshHeader.h"
#include "render/device/MeshWriter.h"
#include "scene/animation/AnimationTarget.h"
#include "scene/animation/CalCoreBuilder.h"
#include "scene/animation/GameMixer.h"
#include "scene/animation/InstanceSkeletalAnimation.h"
#include "scene/animation/XMLImporterAnimations.h"

#include <cal3d/coreanimation.h>
#include <cal3d/coremesh.h>
#include <cal3d/coremodel.h>
#include <cal3d/coreskeleton.h>
#include <cal3d/coresubmesh.h>
#include <cal3d/error.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using Submesh = CalCoreSubmesh;

// Cal3D keeps one global last error, so this must be read right after the call that failed.
std::string calError() { return CalError::getLastErrorDescription() + " " + CalError::getLastErrorText(); }

// The influences a vertex keeps: the four strongest (the earlier one of
// equal weights), in the mesh's order.
int keptInfluences(const Submesh::Vertex& v, Submesh::Influence out[SkeletalAnimation::kMaxInfluences])
{
    // Both submeshPalette and encodeMeshCache choose through this function. They must agree, or a
    // vertex could name a bone that its palette lacks.
    const auto& all = v.vectorInfluence;
    if (all.size() <= SkeletalAnimation::kMaxInfluences) {
        std::copy(all.begin(), all.end(), out);
        return int(all.size());
    }
    std::vector<size_t> order(all.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions, not influences, so that the mesh's order can be restored below. Weights
    // 0.1, 0.3, 0.2, 0.05, 0.35 sort to positions 4, 1, 2, 0, 3; the cut drops position 3 and the
    // second sort gives 0, 1, 2, 4. The kept weights no longer add up to 1, which weightBytes
    // makes good.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return all[a].weight > all[b].weight; });
    order.resize(SkeletalAnimation::kMaxInfluences);
    std::sort(order.begin(), order.end());
    for (size_t k = 0; k < order.size(); ++k)
        out[k] = all[order[k]];
    return int(order.size());
}

// The bones that the submesh's vertices really use after the cut to four influences. A bone named
// only by dropped influences takes no palette entry.
std::vector<int> submeshPalette(Submesh& submesh)
{
    std::vector<int> bones;
    Submesh::Influence kept[SkeletalAnimation::kMaxInfluences];
    for (const Submesh::Vertex& v : submesh.getVectorVertex()) {
        int n = keptInfluences(v, kept);
        for (int k = 0; k < n; ++k)
            bones.push_back(kept[k].boneId);
    }
    // Ascending and without duplicates: ids 7, 3, 7, 5 become 3, 5, 7. encodeMeshCache relies on
    // this order for its binary search.
    std::sort(bones.begin(), bones.end());
    bones.erase(std::unique(bones.begin(), bones.end()), bones.end());
    return bones;
}

// Equal sets (same length, same values) are written once.
bool allTexCoordSetsEqual(const std::vector<std::vector<Submesh::TextureCoordinate>>& sets)
{
    // Starts at the second set, so no sets or a single one count as equal. The comparison is
    // exact, without tolerance.
    for (size_t s = 1; s < sets.size(); ++s) {
        if (sets[s].size() != sets[0].size())
            return false;
        for (size_t i = 0; i < sets[0].size(); ++i)
            if (sets[s][i].u != sets[0][i].u || sets[s][i].v != sets[0][i].v)
                return false;
    }
    return true;
}

// Three equal sets count as 1, but if one of them differs all 3 are kept, and no sets give 0.
size_t usedTexCoordSets(Submesh& submesh)
{
    const auto& sets = submesh.getVectorVectorTextureCoordinate();
    return allTexCoordSetsEqual(sets) ? std::min<size_t>(sets.size(), 1) : sets.size();
}

// Four bytes as the D3DCOLOR vertex element delivers them: bytes 0, 1, 2, 3
// arrive as x, y, z, w.
uint32_t packColourBytes(const uint8_t b[4])
{
    // D3DCOLOR holds alpha in the top byte, then red, green and blue, and the shader receives red
    // first. Bytes {1, 2, 3, 4} become 0x04010203 and arrive as 1, 2, 3, 4.
    return (uint32_t(b[3]) << 24) | (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | uint32_t(b[2]);
}

// Weight bytes in 255ths that add up to exactly 255: the kept influences
// renormalised, truncated, and the remainder on the first one (all on the
// first when there is no weight at all).
void weightBytes(const Submesh::Influence* kept, int n, uint8_t out[4])
{
    // Negative weights count as 0 both here and in the loop below, so the shares still add up to
    // the whole.
    float sum = 0.0f;
    for (int k = 0; k < n; ++k)
        sum += kept[k].weight > 0.0f ? kept[k].weight : 0.0f;
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        int b = 0;
        if (k < n && sum > 0.0f && kept[k].weight > 0.0f)
            b = std::clamp(int(kept[k].weight / sum * 255.0f), 0, 255);
        out[k] = uint8_t(b);
        total += b;
    }
    // Truncation only rounds down, so the remainder is not negative. Weights 0.5, 0.25, 0.25 give
    // 127, 63, 63, together 253, and the first becomes 129. A vertex without influences gets 255
    // on its first slot, whose bone index is 0.
    out[0] = uint8_t(out[0] + (255 - total));
}

// Little-endian vertex fields.
class VertexBytes {
public:
    // Appends to the caller's vector through a reference, so that vector must outlive this object.
    explicit VertexBytes(std::vector<uint8_t>& out) : out_(out) { }
    void u32(uint32_t v)
    {
        // Shifts fix the byte order whatever the machine's own order is.
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        out_.insert(out_.end(), b, b + 4);
    }
    void f32(float f)
    {
        uint32_t bits;
        // Copies the bit pattern; reading the float through an integer pointer would be undefined
        // behaviour.
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }

private:
    std::vector<uint8_t>& out_;
};

// Returns false in every case, so a caller can report and leave in one statement. A null reason
// drops the text.
bool refuse(std::string* reason, std::string why)
{
    if (reason)
        *reason = std::move(why);
    return false;
}

// A cache file that is sound on its own and stands for the same mesh as
// the fresh encoding (the same counts, layout and box).
bool cacheMatches(const std::vector<char>& file, const std::vector<char>& fresh)
{
    // Both files are parsed, since the parse also fills the headers compared below. Vertex and
    // index contents are not compared; loadMesh looks at the file times first, and this check
    // catches a cache of another shape or layout.
    MeshFileLayout have, want;
    if (checkMeshFile(file.data(), file.size(), have) || checkMeshFile(fresh.data(), fresh.size(), want))
        return false;
    return file.size() == fresh.size() && std::memcmp(&have.header, &want.header, sizeof(MeshHeader)) == 0;
}

} // namespace

SkeletalAnimation::SkeletalAnimation(const std::string& name)
    : name_(name), coreModel_(std::make_unique<CalCoreModel>(name))
{
}

// Returns -1 both without a skeleton and for an unknown name.
int SkeletalAnimation::getBoneId(const std::string& boneName) const
{
    CalCoreSkeleton* skeleton = coreModel_->getCoreSkeleton();
    return skeleton ? skeleton->getCoreBoneId(boneName) : -1;
}

SkeletalAnimation::~SkeletalAnimation()
{
    // Animations only this type still holds go with it, their tracks first
    // (Cal3D leaves those behind).
    for (int id = 0; id < coreModel_->getCoreAnimationCount(); ++id)
        if (CalCoreAnimation* animation = coreModel_->getCoreAnimation(id); animation && animation->getRefCount() == 1)
            releaseCoreTracks(animation);
    // Comes after the tracks are released, since that needs the animations still in the model. A
    // slot can be empty, hence the check before each unload. Animations that others still hold
    // keep their tracks.
    if (lastAnimationId_ != kNoId)
        for (int id = 0; id <= lastAnimationId_ && id < coreModel_->getCoreAnimationCount(); ++id)
            if (coreModel_->getCoreAnimation(id))
                coreModel_->unloadCoreAnimation(id);
    if (meshId_ != kNoId && meshId_ >= 0 && meshId_ < coreModel_->getCoreMeshCount() &&
        coreModel_->getCoreMesh(meshId_))
        coreModel_->unloadCoreMesh(meshId_);
}

bool SkeletalAnimation::loadSkeleton(const std::string& path)
{
    std::string file = path + ".csf";
    if (coreModel_->loadCoreSkeleton(platform::nativePath(file)))
        return true;
    debugLog("%s: %s\n", platform::nativePath(file).c_str(), calError().c_str());
    return false;
}

int SkeletalAnimation::loadAnimation(const std::string& path, const std::string& name)
{
    std::string file = path + ".caf";
    // Without a skeleton Cal3D is not called, and -1 leads into the same failure path. The log
    // then uses its own text, because Cal3D's last error would belong to some earlier call.
    int id = coreModel_->getCoreSkeleton() ? coreModel_->loadCoreAnimation(platform::nativePath(file), name) : -1;
    if (id < 0) {
        debugLog("%s: %s\n", platform::nativePath(file).c_str(),
                 coreModel_->getCoreSkeleton() ? calError().c_str() : "the set has no skeleton");
        return id;
    }
    // The destructor unloads ids from 0 up to this one.
    lastAnimationId_ = id;
    return id;
}

int SkeletalAnimation::getAnimationId(const std::string& name) const { return coreModel_->getCoreAnimationId(name); }

// Makes the palettes from the mesh alone, without encoding it: one per submesh, in submesh order,
// which is how computeBonePalette indexes them. An invalid id leaves the list empty.
void SkeletalAnimation::buildBonePalettes(int meshId)
{
    bonePalettes_.clear();
    CalCoreMesh* mesh =
        meshId >= 0 && meshId < coreModel_->getCoreMeshCount() ? coreModel_->getCoreMesh(meshId) : nullptr;
    if (!mesh)
        return;
    for (CalCoreSubmesh* submesh : mesh->getVectorCoreSubmesh())
        bonePalettes_.push_back(submeshPalette(*submesh));
}

// Works in two passes: the first checks everything the format and the renderer limit, the second
// builds the vertices without checking again. On success it also replaces the type's bone
// palettes. The reason may be null.
bool SkeletalAnimation::encodeMeshCache(int meshId, std::vector<char>& out, std::string* reason)
{
    out.clear();
    CalCoreMesh* mesh =
        meshId >= 0 && meshId < coreModel_->getCoreMeshCount() ? coreModel_->getCoreMesh(meshId) : nullptr;
    if (!mesh)
        return refuse(reason, "no Cal3D mesh of that id");
    std::vector<CalCoreSubmesh*>& submeshes = mesh->getVectorCoreSubmesh();
    if (submeshes.empty())
        return refuse(reason, "the mesh has no submesh");
    // Without a skeleton the count is 0, so any influence at all is refused below.
    const int boneCount =
        coreModel_->getCoreSkeleton() ? int(coreModel_->getCoreSkeleton()->getVectorCoreBone().size()) : 0;

    // What the format can hold: checked whole before anything is built.
    size_t vertexTotal = 0;
    size_t faceTotal = 0;
    size_t uvSets = 0;
    std::vector<std::vector<int>> palettes;
    for (size_t s = 0; s < submeshes.size(); ++s) {
        CalCoreSubmesh& sub = *submeshes[s];
        const size_t vertices = sub.getVectorVertex().size();
        vertexTotal += vertices;
        faceTotal += sub.getVectorFace().size();
        const auto& sets = sub.getVectorVectorTextureCoordinate();
        if (sets.empty())
            return refuse(reason, "submesh " + std::to_string(s) + " has no texture coordinates");
        // The second pass reads each set by vertex number, so a shorter one would be read past its
        // end. Surplus entries do no harm and are ignored.
        for (const auto& set : sets)
            if (set.size() < vertices)
                return refuse(reason, "submesh " + std::to_string(s) + " has a short texture-coordinate set");
        size_t used = usedTexCoordSets(sub);
        // The whole file has a single stride, so the first submesh sets the number and the others
        // must match it.
        if (s == 0)
            uvSets = used;
        else if (used != uvSets)
            return refuse(reason, "its submeshes differ in their number of texture-coordinate sets");
        // Ids are relative to the submesh. One out of range would, once the base is added, point
        // into another submesh or wrap in 16 bits.
        for (const CalCoreSubmesh::Face& f : sub.getVectorFace())
            for (int c = 0; c < 3; ++c)
                if (f.vertexId[c] < 0 || size_t(f.vertexId[c]) >= vertices)
                    return refuse(reason, "submesh " + std::to_string(s) + " has a face past its vertices");
        for (const CalCoreSubmesh::Vertex& v : sub.getVectorVertex())
            for (const CalCoreSubmesh::Influence& inf : v.vectorInfluence)
                if (inf.boneId < 0 || inf.boneId >= boneCount)
                    return refuse(reason, "submesh " + std::to_string(s) + " names a bone the skeleton lacks");
        // Kept for the second pass, which looks up each vertex's bones in it.
        palettes.push_back(submeshPalette(sub));
        if (palettes.back().size() > kMaxPaletteBones)
            return refuse(reason, "submesh " + std::to_string(s) + " is skinned by " +
                                      std::to_string(palettes.back().size()) + " bones (the renderer holds " +
                                      std::to_string(kMaxPaletteBones) + ")");
    }
    // Indices count through the whole mesh, so the sum decides: two submeshes of 40000 vertices
    // each make 80000, more than 16 bits can number.
    if (vertexTotal > kMaxVertices)
        return refuse(reason, std::to_string(vertexTotal) + " vertices (16-bit indices address " +
                                  std::to_string(kMaxVertices) + ")");
    if (vertexTotal == 0 || faceTotal == 0)
        return refuse(reason, "the mesh has no triangles");

    // The vertex attributes, submesh after submesh.
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<std::array<uint32_t, 2>> skin; // packed bone indices, packed weights
    std::vector<uint16_t> indices;
    std::vector<MeshSubset> subsets;
    positions.reserve(vertexTotal);
    normals.reserve(vertexTotal);
    uvs.reserve(vertexTotal);
    skin.reserve(vertexTotal);
    indices.reserve(faceTotal * 3);
    // Starts inside out, so the first vertex sets both corners. The check above ensures there is
    // at least one vertex.
    Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (size_t s = 0; s < submeshes.size(); ++s) {
        CalCoreSubmesh& sub = *submeshes[s];
        MeshSubset subset;
        subset.firstIndex = uint32_t(indices.size());
        subset.triangleCount = uint32_t(sub.getVectorFace().size());
        subsets.push_back(subset);
        const std::vector<int>& palette = palettes[s];
        const auto& firstSet = sub.getVectorVectorTextureCoordinate()[0];
        // Vertices of earlier submeshes come first in the joined arrays, so this is added to each
        // face id. After a submesh of 100 vertices, id 5 of the next one becomes 105.
        const uint32_t base = uint32_t(positions.size());
        const auto& vertices = sub.getVectorVertex();
        for (size_t i = 0; i < vertices.size(); ++i) {
            const CalCoreSubmesh::Vertex& v = vertices[i];
            Vector3 p(v.position.x, v.position.y, v.position.z);
            positions.push_back(p);
            normals.emplace_back(v.normal.x, v.normal.y, v.normal.z);
            uvs.emplace_back(firstSet[i].u, firstSet[i].v);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            CalCoreSubmesh::Influence kept[kMaxInfluences];
            int n = keptInfluences(v, kept);
            // Unused slots keep index 0 with weight 0. For used ones the lower bound is an exact
            // hit, as the palette was made from the same kept influences: in {2, 5, 9}, bone 9
            // gets index 2.
            uint8_t bones[4] = {0, 0, 0, 0};
            for (int k = 0; k < n; ++k)
                bones[k] = uint8_t(std::lower_bound(palette.begin(), palette.end(), kept[k].boneId) - palette.begin());
            uint8_t weights[4];
            weightBytes(kept, n, weights);
            skin.push_back({packColourBytes(bones), packColourBytes(weights)});
        }
        for (const CalCoreSubmesh::Face& f : sub.getVectorFace())
            for (int c = 0; c < 3; ++c)
                indices.push_back(uint16_t(base + uint32_t(f.vertexId[c])));
    }
    std::vector<Vector4> tangents;
    // Runs on the joined arrays, which is why the indices had to be rebased first. It uses the
    // first texture-coordinate set only.
    computeTangents(positions, normals, uvs, indices, tangents);

    // The file: header, subsets, vertices, indices.
    MeshFileContent content;
    MeshHeader& h = content.header;
    // Position 12 bytes, normal 12, bone indices 4, weights 4 and tangent 16 make 48; each
    // texture-coordinate set adds 8. One set gives 56, two give 64. This must match the fields
    // written below.
    h.stride = 48 + 8 * uint32_t(uvSets);
    h.indexSize = 2;
    h.uvSetCount = uint32_t(uvSets);
    h.hasNormals = 1;
    h.hasTangents = 1;
    h.hasSkin = 1;
    // The box turned into the loaded frame (x, z, -y): the stored minimum's
    // third value is the larger one.
    const float boxMin[3] = {lo.x, lo.z, -lo.y}, boxMax[3] = {hi.x, hi.z, -hi.y};
    std::copy(boxMin, boxMin + 3, h.boxMin);
    std::copy(boxMax, boxMax + 3, h.boxMax);
    content.subsets = std::move(subsets);
    content.indices.assign(indices.begin(), indices.end());
    content.vertices.reserve(vertexTotal * h.stride);
    VertexBytes w(content.vertices);
    // Counts through the joined arrays, while i restarts with each submesh because the
    // texture-coordinate sets are still kept per submesh.
    size_t vertex = 0;
    for (CalCoreSubmesh* sub : submeshes) {
        const auto& sets = sub->getVectorVectorTextureCoordinate();
        const size_t count = sub->getVectorVertex().size();
        for (size_t i = 0; i < count; ++i, ++vertex) {
            // The field order is part of the format: position, normal, bone indices, weights,
            // texture coordinates, tangent.
            for (float f : {positions[vertex].x, positions[vertex].y, positions[vertex].z, normals[vertex].x,
                            normals[vertex].y, normals[vertex].z})
                w.f32(f);
            w.u32(skin[vertex][0]);
            w.u32(skin[vertex][1]);
            w.f32(uvs[vertex].x);
            w.f32(uvs[vertex].y);
            // Set 0 was written from the joined array. When all sets are equal uvSets is 1, and
            // this loop writes nothing.
            for (size_t set = 1; set < uvSets; ++set) {
                w.f32(sets[set][i].u);
                w.f32(sets[set][i].v);
            }
            for (float f : {tangents[vertex].x, tangents[vertex].y, tangents[vertex].z, tangents[vertex].w})
                w.f32(f);
        }
    }
    if (!encodeMeshFile(content, out, reason))
        return false;
    // Taken over only after the encoding succeeded, so a refused mesh leaves the earlier palettes
    // in place.
    bonePalettes_ = std::move(palettes);
    return true;
}

// Encodes into memory first, so a mesh that is refused writes no bytes. A short write counts as
// failure, and closing the saver is left to the caller.
bool SkeletalAnimation::writeMeshCache(int meshId, DataSaver& saver)
{
    if (!saver.isOpen())
        return false;
    std::vector<char> bytes;
    std::string reason;
    if (!encodeMeshCache(meshId, bytes, &reason)) {
        debugLog("Animation set %s: its mesh can not be cached: %s\n", name_.c_str(), reason.c_str());
        return false;
    }
    return saver.write(bytes.data(), bytes.size()) == bytes.size();
}

bool SkeletalAnimation::loadMesh(const std::string& path)
{
    // 0 is untried, 1 ready, -1 failed. Later calls repeat the first outcome without touching the
    // disk, so a failed mesh is not tried again.
    if (meshState_ != 0)
        return meshState_ > 0;
    // Marked as failed in advance, so each early return below leaves the right state behind.
    meshState_ = -1;
    const std::string cmf = path + ".cmf";
    const std::string cache = path + ".mesh";
    if (!coreModel_->getCoreSkeleton()) {
        debugLog("%s: the set has no skeleton to skin its mesh\n", platform::nativePath(cmf).c_str());
        return false;
    }
    int id = coreModel_->loadCoreMesh(platform::nativePath(cmf));
    if (id < 0) {
        debugLog("%s: %s\n", platform::nativePath(cmf).c_str(), calError().c_str());
        return false;
    }
    // Stored before the encoding, so the destructor unloads the Cal3D mesh even when it can not be
    // drawn.
    meshId_ = id;

    std::vector<char> bytes;
    std::string reason;
    // Needed even when the cache file is current: it fills the bone palettes that instances draw
    // with, and its bytes are what the cache is compared against.
    if (!encodeMeshCache(meshId_, bytes, &reason)) {
        std::fprintf(stderr, "Animation set %s: the mesh %s is not drawn: %s\n", name_.c_str(),
                     platform::nativePath(cmf).c_str(), reason.c_str());
        return false;
    }

    // A current cache is kept as it is.
    long long cacheTime = 0, cmfTime = 0;
    std::vector<char> existing;
    // Equal times count as current. The file is read only when both times are known and the cache
    // is not older than its source.
    if (platform::fileModifiedTime(cache, cacheTime) && platform::fileModifiedTime(cmf, cmfTime) &&
        cacheTime >= cmfTime && platform::readWholeFile(cache, existing)) {
        // A cache that does not match is not an error; control falls through and it is written
        // anew.
        if (cacheMatches(existing, bytes)) {
            meshState_ = 1;
            return true;
        }
    }

    FileDataSaver saver(cache);
    // The steps stop at the first failure, so the file is closed only after a complete write.
    // Otherwise the saver is discarded.
    if (!saver.isOpen() || saver.write(bytes.data(), bytes.size()) != bytes.size() || !saver.close()) {
        saver.discard();
        std::fprintf(stderr, "Animation set %s: can not write its mesh cache %s\n", name_.c_str(),
                     platform::nativePath(cache).c_str());
        return false;
    }
    meshState_ = 1;
    return true;
}

// Gives the importer's target object its instance of this type. Without a target nothing happens,
// and the type is not marked ready either.
void SkeletalAnimation::createInstance(XMLImporterAnimations& importer)
{
    AnimationTarget* target = importer.targetObject;
    if (!target)
        return;
    // The instance picks its core model now, so the skeleton must already be loaded; otherwise it
    // would stand on the empty one.
    auto instance = std::make_unique<InstanceSkeletalAnimation>(this);
    // Files lie in a folder named after the type: base "data\\" and name "wolf" give
    // data\wolf\wolf, to which the extensions are added.
    const std::string path = importer.basePath + name_ + "\\" + name_;
    bool hasMesh = loadMesh(path);
    if (hasMesh)
        instance->attachMeshes();
    // Starts the animation with id 0 at full weight and without delay. This must happen before the
    // move below, which leaves the local pointer null.
    instance->getGameMixer().blendCycle(0, 1.0f, 0.0f);
    target->setAnimationInstance(std::move(instance));
    if (hasMesh)
        target->setSkinnedMesh(path + ".mesh", importer.targetSection);
    ready_ = true;
    // Uses the target up, so a second call with the same importer does not replace the instance.
    importer.targetObject = nullptr;
}

// Adds up, for each vertex, the directions in which u and v grow over its triangles, then makes
// the u direction perpendicular to the normal and of unit length. The normals are expected to have
// unit length. The w of a result tells whether the texture is mirrored.
void SkeletalAnimation::computeTangents(const std::vector<Vector3>& positions, const std::vector<Vector3>& normals,
                                        const std::vector<Vector2>& uvs, const std::vector<uint16_t>& indices,
                                        std::vector<Vector4>& tangents)
{
    const size_t n = positions.size();
    std::vector<Vector3> s(n), t(n);
    // An incomplete triangle at the end of the list is ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint16_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (i0 >= n || i1 >= n || i2 >= n)
            continue;
        Vector3 e1 = positions[i1] - positions[i0];
        Vector3 e2 = positions[i2] - positions[i0];
        float s1 = uvs[i1].x - uvs[i0].x, t1 = uvs[i1].y - uvs[i0].y;
        float s2 = uvs[i2].x - uvs[i0].x, t2 = uvs[i2].y - uvs[i0].y;
        // Twice the signed area of the triangle in texture space; it is negative where the texture
        // is mirrored.
        float det = s1 * t2 - s2 * t1;
        // A tiny area can overflow the reciprocal: 1e-40 would give infinity, which the check
        // below drops before it spoils the sums of three vertices.
        float r = det != 0.0f ? 1.0f / det : 0.0f;
        if (det == 0.0f || !std::isfinite(r))
            continue; // no texture area: no direction to add
        // Solves the two edges for the u and v directions. Edges (1,0,0) and (0,1,0) with texture
        // steps (1,0) and (0,1) give det 1, sdir (1,0,0) and tdir (0,1,0).
        Vector3 sdir = (e1 * t2 - e2 * t1) * r;
        Vector3 tdir = (e2 * s1 - e1 * s2) * r;
        for (uint16_t c : {i0, i1, i2}) {
            s[c] += sdir;
            t[c] += tdir;
        }
    }
    tangents.assign(n, Vector4());
    for (size_t v = 0; v < n; ++v) {
        const Vector3& nrm = normals[v];
        // Takes away the part along the normal, leaving a direction in the surface.
        Vector3 dir = s[v] - nrm * vec3Dot(nrm, s[v]);
        float length = vec3Length(dir);
        // True for a vertex without a usable triangle, for a sum that runs along the normal and,
        // through the negated comparison, for NaN. Dividing by such a length would give a useless
        // tangent.
        if (!(length > 1e-12f) || !std::isfinite(length)) {
            // A fixed direction across the normal.
            Vector3 across = std::fabs(nrm.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
            dir = across - nrm * vec3Dot(nrm, across);
            length = vec3Length(dir);
            // Still no length, as with a NaN normal: the x axis stands in, so the file gets finite
            // numbers.
            if (!(length > 1e-12f)) {
                dir = Vector3(1, 0, 0);
                length = 1.0f;
            }
            tangents[v] = Vector4(dir.x / length, dir.y / length, dir.z / length, 1.0f);
            continue;
        }
        dir = dir * (1.0f / length);
        // The sign lets a shader rebuild the third axis as cross(normal, tangent) * w. With normal
        // (0,0,1) and tdir (0,1,0), sdir (1,0,0) gives 1 and the mirrored sdir (-1,0,0) gives -1.
        float w = vec3Dot(vec3Cross(nrm, s[v]), t[v]) < 0.0f ? -1.0f : 1.0f;
        tangents[v] = Vector4(dir.x, dir.y, dir.z, w);
    }
}
