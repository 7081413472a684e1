#pragma once
// Builds Cal3D core skeletons, animations and meshes in code, in the source
// frame the sets are authored in (Z up; the loader's rotate-about-X mode
// turns them Y up), and saves them with Cal3D's own saver. Serves the demo
// set generator, the tests and the benchmarks. Any thread.

#include "platform/math/Math3D.h"

#include <cal3d/coreanimation.h>
#include <cal3d/coremesh.h>
#include <cal3d/coreskeleton.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

struct CoreBoneSpec {
    std::string name;
    int parent = -1;     // index of an earlier bone; -1 for a root
    Vector3 translation; // relative to the parent (source frame)
    // Relative to the parent, Cal3D's quaternion convention (the Direct3D
    // one with w negated).
    Quaternion rotation;
};

struct CoreKeySpec {
    float time = 0.0f;
    Vector3 translation;
    Quaternion rotation; // Cal3D's convention
};

struct CoreTrackSpec {
    int bone = 0;
    std::vector<CoreKeySpec> keys; // ascending times
};

struct CoreVertexSpec {
    Vector3 position;
    Vector3 normal{0, 0, 1};
    std::vector<std::pair<int, float>> influences; // bone id, weight
    std::vector<Vector2> uv;                       // one per texture-coordinate set
};

struct CoreSubmeshSpec {
    std::vector<CoreVertexSpec> vertices;
    std::vector<std::array<int, 3>> faces;
    int uvSets = 1;
};

// A skeleton of the bones in order (ids are the indices). Every bone's
// bone-space transform is the inverse of its bind pose, so an unanimated
// skeleton leaves the mesh where it was authored.
CalCoreSkeletonPtr buildCoreSkeleton(const std::vector<CoreBoneSpec>& bones);
CalCoreAnimationPtr buildCoreAnimation(float duration, const std::vector<CoreTrackSpec>& tracks);
CalCoreMeshPtr buildCoreMesh(const std::vector<CoreSubmeshSpec>& submeshes);

// Cal3D's saver (binary by extension); false, with the reason, on failure.
bool saveCoreSkeleton(const std::string& file, CalCoreSkeleton* skeleton, std::string* reason = nullptr);
bool saveCoreAnimation(const std::string& file, CalCoreAnimation* animation, std::string* reason = nullptr);
bool saveCoreMesh(const std::string& file, CalCoreMesh* mesh, std::string* reason = nullptr);

// Cal3D 0.11 never deletes the tracks of a core animation: the last holder
// of one hands it here before letting it go (the tracks are deleted, the
// animation keeps none).
void releaseCoreTracks(CalCoreAnimation* animation);

// A rotation of `angle` radians about `axis`, in Cal3D's convention.
Quaternion calRotation(const Vector3& axis, float angle);
