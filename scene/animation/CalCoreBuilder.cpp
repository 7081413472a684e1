/*
 * Builds Cal3D skeletons, animations and meshes from plain spec structures and writes them out
 * through CalSaver. The specs refer to each other by position: a bone's parent, a track's bone and
 * a face's vertices are all indices. Rotations are copied as they stand, so they must already
 * follow Cal3D's convention, which calRotation produces.
 */
#include "scene/animation/CalCoreBuilder.h"

#include <cal3d/corebone.h>
#include <cal3d/corekeyframe.h>
#include <cal3d/coresubmesh.h>
#include <cal3d/coretrack.h>
#include <cal3d/error.h>
#include <cal3d/saver.h>

namespace {

CalVector calVector(const Vector3& v) { return CalVector(v.x, v.y, v.z); }
CalQuaternion calQuaternion(const Quaternion& q) { return CalQuaternion(q.x, q.y, q.z, q.w); }

// Passes the result through and fills the reason only on failure; the reason may be null.
bool saved(bool ok, std::string* reason)
{
    if (!ok && reason)
        *reason = CalError::getLastErrorDescription() + " " + CalError::getLastErrorText();
    return ok;
}

} // namespace

Quaternion calRotation(const Vector3& axis, float angle)
{
    Quaternion q = quaternionRotationAxis(axis, angle);
    // A quarter turn about y is about (0, 0.707, 0, 0.707) before this line and (0, 0.707, 0,
    // -0.707) after it.
    return {q.x, q.y, q.z, -q.w};
}

CalCoreSkeletonPtr buildCoreSkeleton(const std::vector<CoreBoneSpec>& bones)
{
    CalCoreSkeletonPtr skeleton = new CalCoreSkeleton();
    for (size_t i = 0; i < bones.size(); ++i) {
        const CoreBoneSpec& spec = bones[i];
        auto* bone = new CalCoreBone(spec.name);
        bone->setCoreSkeleton(skeleton.get());
        bone->setParentId(spec.parent);
        bone->setTranslation(calVector(spec.translation));
        bone->setRotation(calQuaternion(spec.rotation));
        int id = skeleton->addCoreBone(bone);
        skeleton->mapCoreBoneName(id, spec.name);
        // The parent is fetched at once, so it must stand earlier in the list than its children: a
        // bone with parent 2 needs bones 0 to 2 added before it. A negative parent marks a root.
        if (spec.parent >= 0)
            skeleton->getCoreBone(spec.parent)->addChildId(id);
    }
    // Works out the absolute transforms from the parent chain; the loop below reads them, so this
    // must come first.
    skeleton->calculateState();
    // Bone space: the inverse of the bind pose.
    for (CalCoreBone* bone : skeleton->getVectorCoreBone()) {
        // A copy, so that conjugating it leaves the bone's own rotation alone. For a unit
        // quaternion the conjugate is the inverse.
        CalQuaternion rotation = bone->getRotationAbsolute();
        rotation.conjugate();
        CalVector translation = bone->getTranslationAbsolute();
        translation *= -1.0f;
        // Undoing "rotate, then move by t" means moving by -t rotated back. An unrotated bone at
        // (0, 2, 0) gets the bone-space translation (0, -2, 0).
        translation *= rotation;
        bone->setRotationBoneSpace(rotation);
        bone->setTranslationBoneSpace(translation);
    }
    return skeleton;
}

CalCoreAnimationPtr buildCoreAnimation(float duration, const std::vector<CoreTrackSpec>& tracks)
{
    CalCoreAnimationPtr animation = new CalCoreAnimation();
    animation->setDuration(duration);
    for (const CoreTrackSpec& spec : tracks) {
        auto* track = new CalCoreTrack();
        track->create();
        track->setCoreBoneId(spec.bone);
        for (const CoreKeySpec& k : spec.keys) {
            auto* key = new CalCoreKeyframe();
            key->create();
            key->setTime(k.time);
            key->setTranslation(calVector(k.translation));
            key->setRotation(calQuaternion(k.rotation));
            track->addCoreKeyframe(key);
        }
        animation->addCoreTrack(track);
    }
    return animation;
}

CalCoreMeshPtr buildCoreMesh(const std::vector<CoreSubmeshSpec>& submeshes)
{
    CalCoreMeshPtr mesh = new CalCoreMesh();
    for (const CoreSubmeshSpec& spec : submeshes) {
        auto* submesh = new CalCoreSubmesh();
        // Vertices, texture coordinates and faces are set by index below, so their room must be
        // made first.
        submesh->reserve(int(spec.vertices.size()), spec.uvSets, int(spec.faces.size()), 0);
        submesh->setLodCount(0);
        for (size_t i = 0; i < spec.vertices.size(); ++i) {
            const CoreVertexSpec& v = spec.vertices[i];
            CalCoreSubmesh::Vertex vertex;
            vertex.position = calVector(v.position);
            vertex.normal = calVector(v.normal);
            // No vertex collapses into another, in keeping with the level-of-detail count of 0.
            vertex.collapseId = -1;
            vertex.faceCollapseCount = 0;
            for (auto [bone, weight] : v.influences)
                vertex.vectorInfluence.push_back({bone, weight});
            submesh->setVertex(int(i), vertex);
            for (int set = 0; set < spec.uvSets; ++set) {
                // A vertex may carry fewer coordinates than the submesh has sets: with one given
                // and two sets, set 1 gets the default Vector2.
                Vector2 uv = size_t(set) < v.uv.size() ? v.uv[set] : Vector2();
                submesh->setTextureCoordinate(int(i), set, {uv.x, uv.y});
            }
        }
        for (size_t f = 0; f < spec.faces.size(); ++f) {
            CalCoreSubmesh::Face face;
            for (int c = 0; c < 3; ++c)
                face.vertexId[c] = CalIndex(spec.faces[f][c]);
            submesh->setFace(int(f), face);
        }
        mesh->addCoreSubmesh(submesh);
    }
    return mesh;
}

// Empties an animation of its tracks and keyframes but leaves the animation object itself; null is
// accepted.
void releaseCoreTracks(CalCoreAnimation* animation)
{
    if (!animation)
        return;
    for (CalCoreTrack* track : animation->getListCoreTrack()) {
        track->destroy(); // its keyframes
        delete track;
    }
    // The list still holds the deleted pointers, so it is cleared before anything can walk it
    // again.
    animation->getListCoreTrack().clear();
}

bool saveCoreSkeleton(const std::string& file, CalCoreSkeleton* skeleton, std::string* reason)
{
    return saved(CalSaver::saveCoreSkeleton(file, skeleton), reason);
}

bool saveCoreAnimation(const std::string& file, CalCoreAnimation* animation, std::string* reason)
{
    return saved(CalSaver::saveCoreAnimation(file, animation), reason);
}

bool saveCoreMesh(const std::string& file, CalCoreMesh* mesh, std::string* reason)
{
    return saved(CalSaver::saveCoreMesh(file, mesh), reason);
}
