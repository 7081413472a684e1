// Writes the demo game's Cal3D animation sets into <data dir>/anims/: per
// set N the set file N.xml and, in N/, the skeleton N.csf, one N/<anim>.caf
// per animation and the mesh N.cmf, all built in code and saved with Cal3D's
// own saver. Sets are authored in the Z-up source frame, facing -Y; the game
// loads them rotated about X (Y up, facing +Z). A file is replaced only when
// its bytes change, and a set whose mesh changes loses its stale N.mesh
// cache (the game writes a new one on first use).
// Usage: gen_anims <output data dir>

#include "scene/animation/CalCoreBuilder.h"

#include <cal3d/quaternion.h>
#include <cal3d/vector.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr float kPiF = 3.14159265f;
constexpr int kKeysPerCycle = 9; // keys over one pass of an animation

// ---- skeletons by absolute bind pose ----------------------------------------

struct Bone {
    std::string name;
    int parent;        // index of an earlier bone, -1 for the root
    Vector3 position;  // absolute bind position (source frame)
    Quaternion facing; // absolute bind rotation, Cal3D convention
    Vector3 size;      // the box drawn for it (source frame, centred on the bone), zero: none
    int submesh = 0;
    Vector3 boxOffset{}; // from the bone to its box's centre, in the bone's bind frame
};

CalQuaternion cal(const Quaternion& q) { return CalQuaternion(q.x, q.y, q.z, q.w); }
Quaternion back(const CalQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

CalQuaternion inverse(CalQuaternion q)
{
    q.conjugate();
    return q;
}

// Relative bind poses from absolute ones: child = relative then parent.
std::vector<CoreBoneSpec> relativeBones(const std::vector<Bone>& bones)
{
    std::vector<CoreBoneSpec> out;
    for (const Bone& b : bones) {
        CoreBoneSpec s;
        s.name = b.name;
        s.parent = b.parent;
        if (b.parent < 0) {
            s.translation = b.position;
            s.rotation = b.facing;
        } else {
            const Bone& p = bones[b.parent];
            CalQuaternion parentInverse = inverse(cal(p.facing));
            CalVector t(b.position.x - p.position.x, b.position.y - p.position.y, b.position.z - p.position.z);
            t *= parentInverse;
            s.translation = {t.x, t.y, t.z};
            CalQuaternion r = cal(b.facing);
            r *= parentInverse;
            s.rotation = back(r);
        }
        out.push_back(s);
    }
    return out;
}

// ---- animations ------------------------------------------------------------------

struct Anim {
    std::string name;
    bool cycle;
    float duration;   // seconds
    float travel = 0; // root moves this far forward (-Y) over the action
    float swing = 1;  // scales every bone's swing; 0 holds the bind pose
};

// A small per-name number, so that every animation moves a little differently.
float variation(const std::string& name, int salt)
{
    unsigned h = 2166136261u ^ unsigned(salt * 7919);
    for (char c : name)
        h = (h ^ unsigned(char(c))) * 16777619u;
    return float(h % 1000) / 1000.0f;
}

// Each bone but the root swings about its own X axis around its bind pose;
// cycles return to their first pose, actions swing out and back once. The
// root keeps its bind pose (plus a bob for cycles and the travel of an
// action that carries the character forward).
CalCoreAnimationPtr animationFor(const std::vector<Bone>& bones, const std::vector<CoreBoneSpec>& relative,
                                 const Anim& a)
{
    std::vector<CoreTrackSpec> tracks;
    for (size_t i = 0; i < bones.size(); ++i) {
        CoreTrackSpec track;
        track.bone = int(i);
        float amplitude = (i == 0 ? 0.0f : 0.15f + 0.35f * variation(a.name, int(i))) * a.swing;
        float phase = 2.0f * kPiF * variation(a.name, int(i) + 100);
        for (int k = 0; k < kKeysPerCycle; ++k) {
            float u = float(k) / float(kKeysPerCycle - 1); // 0..1
            float wave = a.cycle ? std::sin(phase + 2.0f * kPiF * u) - std::sin(phase) : std::sin(kPiF * u);
            CalQuaternion r = cal(calRotation({1, 0, 0}, amplitude * wave));
            r *= cal(relative[i].rotation);
            Vector3 t = relative[i].translation;
            if (i == 0) {
                t.z += a.cycle ? 0.03f * std::sin(4.0f * kPiF * u) : 0.0f;
                t.y -= a.travel * u;
            }
            track.keys.push_back({a.duration * u, t, back(r)});
        }
        tracks.push_back(track);
    }
    return buildCoreAnimation(tracks.empty() ? 0.0f : tracks[0].keys.back().time, tracks);
}

Anim cycle(const char* name, float seconds) { return Anim{name, true, seconds}; }
Anim action(const char* name, float seconds) { return Anim{name, false, seconds}; }

// ---- meshes ------------------------------------------------------------------

// A box per bone, each face with its own normals and texture corners, the
// vertices of a face skinned to the bone and (for the face toward its
// parent) shared with the parent.
CalCoreMeshPtr meshFor(const std::vector<Bone>& bones, int submeshes)
{
    std::vector<CoreSubmeshSpec> parts(submeshes);
    for (size_t b = 0; b < bones.size(); ++b) {
        const Bone& bone = bones[b];
        if (bone.size.x <= 0.0f)
            continue;
        CoreSubmeshSpec& part = parts[bone.submesh];
        CalQuaternion facing = cal(bone.facing);
        const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = -1; sign <= 1; sign += 2) {
                Vector3 n = axes[axis] * float(sign);
                Vector3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
                if (sign < 0)
                    std::swap(u, v); // keep the winding outward
                int first = int(part.vertices.size());
                for (int corner = 0; corner < 4; ++corner) {
                    float cu = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                    float cv = corner >= 2 ? 1.0f : -1.0f;
                    Vector3 local = n + u * cu + v * cv;
                    CalVector p(local.x * bone.size.x * 0.5f + bone.boxOffset.x,
                                local.y * bone.size.y * 0.5f + bone.boxOffset.y,
                                local.z * bone.size.z * 0.5f + bone.boxOffset.z);
                    p *= facing;
                    CalVector normal(n.x, n.y, n.z);
                    normal *= facing;
                    CoreVertexSpec vertex;
                    vertex.position = {bone.position.x + p.x, bone.position.y + p.y, bone.position.z + p.z};
                    vertex.normal = {normal.x, normal.y, normal.z};
                    // The lower face blends into the parent for a softer joint.
                    if (bone.parent >= 0 && axis == 2 && sign < 0)
                        vertex.influences = {{int(b), 0.6f}, {bone.parent, 0.4f}};
                    else
                        vertex.influences = {{int(b), 1.0f}};
                    vertex.uv = {{(cu + 1.0f) * 0.5f, (cv + 1.0f) * 0.5f}};
                    part.vertices.push_back(vertex);
                }
                part.faces.push_back({first, first + 1, first + 2});
                part.faces.push_back({first, first + 2, first + 3});
            }
    }
    return buildCoreMesh(parts);
}

// ---- the sets ----------------------------------------------------------------

struct Set {
    std::string name;
    std::vector<Bone> bones;
    std::vector<Anim> anims; // the first is the start cycle
    int submeshes = 1;
};

const Quaternion kIdentity;
// Spine, neck and head face forward along their local +Y (the look-at
// rotators turn that axis toward a target): half a turn about up.
const Quaternion kForward = calRotation({0, 0, 1}, kPiF);

Set girl()
{
    Set s{"chica", {}, {}, 2};
    const Vector3 limb{0.12f, 0.12f, 0.3f};
    s.bones = {
        {"chicaHuesoRoot", -1, {0, 0, 0.95f}, kForward, {0.3f, 0.2f, 0.15f}},
        {"pelvis", 0, {0, 0, 0.9f}, kForward, {0.32f, 0.2f, 0.15f}},
        {"torsoMedio", 0, {0, 0, 1.1f}, kForward, {0.3f, 0.18f, 0.2f}},
        {"torsoAlto", 2, {0, 0, 1.3f}, kForward, {0.34f, 0.2f, 0.2f}},
        {"cuello", 3, {0, 0, 1.45f}, kForward, {0.08f, 0.08f, 0.1f}},
        {"cabeza", 4, {0, 0, 1.6f}, kForward, {0.22f, 0.24f, 0.24f}},
        {"hombroIzq", 3, {0.2f, 0, 1.4f}, kIdentity, {0.1f, 0.1f, 0.1f}},
        {"brazoIzq", 6, {0.35f, 0, 1.25f}, kIdentity, limb},
        {"manoplaIzq1", 7, {0.45f, 0, 1.05f}, kIdentity, limb},
        {"manoplaIzq2", 8, {0.5f, 0, 0.9f}, kIdentity, {0.1f, 0.1f, 0.1f}},
        {"manoplaIzq3", 9, {0.52f, 0, 0.8f}, kIdentity, {0.08f, 0.08f, 0.08f}},
        {"hombroDer", 3, {-0.2f, 0, 1.4f}, kIdentity, {0.1f, 0.1f, 0.1f}},
        {"brazoDer", 11, {-0.35f, 0, 1.25f}, kIdentity, limb},
        {"manoplaDer1", 12, {-0.45f, 0, 1.05f}, kIdentity, limb},
        {"manoplaDer2", 13, {-0.5f, 0, 0.9f}, kIdentity, {0.1f, 0.1f, 0.1f}},
        {"manoplaDer3", 14, {-0.52f, 0, 0.8f}, kIdentity, {0.08f, 0.08f, 0.08f}},
        {"musloIzq", 1, {0.12f, 0, 0.7f}, kIdentity, {0.14f, 0.14f, 0.4f}},
        {"piernaIzq", 16, {0.12f, 0, 0.3f}, kIdentity, {0.12f, 0.12f, 0.4f}},
        {"pieIzq", 17, {0.12f, -0.05f, 0.05f}, kIdentity, {0.1f, 0.22f, 0.08f}},
        {"musloDer", 1, {-0.12f, 0, 0.7f}, kIdentity, {0.14f, 0.14f, 0.4f}},
        {"piernaDer", 19, {-0.12f, 0, 0.3f}, kIdentity, {0.12f, 0.12f, 0.4f}},
        {"pieDer", 20, {-0.12f, -0.05f, 0.05f}, kIdentity, {0.1f, 0.22f, 0.08f}},
        {"coleta1", 5, {0, 0.12f, 1.65f}, kIdentity, {0.08f, 0.08f, 0.15f}, 1},
        {"coleta2", 22, {0, 0.2f, 1.5f}, kIdentity, {0.06f, 0.06f, 0.15f}, 1},
    };
    s.anims = {
        cycle("idleChica", 2.0f),
        action("chicaVar1", 3.0f),
        action("chicaVar2", 3.0f),
        action("idleStop", 0.4f),
        action("idleStopLeft", 0.4f),
        cycle("chicaWalk", 0.7f), // walk, run and sprint share one length: their phases line up
        cycle("run", 0.7f),
        cycle("sprint", 0.7f),
        action("superJumpLeft", 0.6f),
        action("superJumpRight", 0.6f),
        action("JumpIdle", 0.5f),
        action("runJumpLeft", 0.5f),
        action("runJumpRight", 0.5f),
        cycle("jumpCicle", 0.8f),
        action("jumpToGlide", 0.5f),
        action("jumpToFalling", 0.4f),
        action("jumpAirShock", 0.5f),
        cycle("IdleAirShockFall", 0.8f),
        action("airShockCoolDown", 0.9f),
        cycle("glide", 1.5f),
        cycle("glideLeft", 1.2f),
        cycle("glideRight", 1.2f),
        cycle("glideXVelocity", 1.0f),
        cycle("glideXVelocityColeta", 1.0f),
        cycle("glideColeta", 1.5f),
        cycle("glideTowerDown", 1.2f),
        cycle("glideTowerUp", 1.2f),
        action("stopGlideFalling", 0.5f),
        action("airHit", 0.8f),
        action("floorImpactBackflip", 0.9f),
        action("airDizzyRight", 1.0f),
        action("airDizzyLeft", 1.0f),
        Anim{"airshock", false, 1.0f, 6.0f},
        action("chicaTowerImpact", 0.5f),
        action("chicaSpinTower", 1.5f),
        cycle("falling", 0.8f),
        action("fallingToIdle", 0.5f),
        action("fallingToRun", 0.4f),
        action("fallingToGliding", 1.0f),
        cycle("fallingBad", 0.8f),
        action("fallingBadToFalling", 0.6f),
        action("fallingImpactRecovery", 1.0f),
        cycle("cannonShot", 0.8f),
        action("cannonShotToGlide", 0.5f),
        action("landing", 0.5f),
        action("landingSomersault", 0.9f),
        action("runBreakleft", 0.6f),
        action("runBreakRight", 0.6f),
        action("breakTurn", 0.6f),
        action("turn90Left", 0.5f),
        action("turn90Right", 0.5f),
        action("turn180Right", 0.8f),
        cycle("idleChicaBridge", 2.0f),
        action("turn90LeftBridge", 0.5f),
        action("turn90RightBridge", 0.5f),
        action("turn180RightBridge", 0.8f),
        action("idleStopBridge", 0.4f),
        cycle("chicaWalkBridge", 1.2f),
        action("chicaIntro", 3.0f),
        action("chicaPlaneoIntro", 2.0f),
        action("chicaGolemDespertar", 2.0f),
        action("chicaHyperJump", 1.5f),
    };
    return s;
}

Set golem()
{
    Set s{"golem", {}, {}, 1};
    const Vector3 arm{0.5f, 0.5f, 0.9f}, leg{0.6f, 0.6f, 0.9f};
    s.bones = {
        {"Bip01", -1, {0, 0, 2.0f}, kForward, {1.4f, 1.0f, 0.8f}},
        {"Bip01 Spine", 0, {0, 0, 2.8f}, kForward, {1.8f, 1.2f, 1.0f}},
        {"Bip01 Head", 1, {0, -0.3f, 3.7f}, kForward, {0.8f, 0.8f, 0.8f}},
        {"Bip01 R UpperArm", 1, {-1.2f, 0, 3.1f}, kIdentity, arm},
        {"Bip01 R Forearm", 3, {-1.3f, 0, 2.3f}, kIdentity, arm},
        {"Bip01 R Hand", 4, {-1.3f, -0.1f, 1.6f}, kIdentity, {0.6f, 0.6f, 0.5f}},
        {"Bip01 L UpperArm", 1, {1.2f, 0, 3.1f}, kIdentity, arm},
        {"Bip01 L Forearm", 6, {1.3f, 0, 2.3f}, kIdentity, arm},
        {"Bip01 L Hand", 7, {1.3f, -0.1f, 1.6f}, kIdentity, {0.6f, 0.6f, 0.5f}},
        {"Bip01 R Thigh", 0, {-0.5f, 0, 1.5f}, kIdentity, leg},
        {"Bip01 R Foot", 9, {-0.5f, -0.2f, 0.3f}, kIdentity, {0.6f, 0.9f, 0.4f}},
        {"Bip01 L Thigh", 0, {0.5f, 0, 1.5f}, kIdentity, leg},
        {"Bip01 L Foot", 11, {0.5f, -0.2f, 0.3f}, kIdentity, {0.6f, 0.9f, 0.4f}},
    };
    s.anims = {
        cycle("GolemEstatua", 1.0f),
        cycle("idle", 2.0f),
        cycle("idleGolem", 2.5f),
        cycle("golemIdleProtection", 2.0f),
        cycle("golemLaunchIdle", 2.0f),
        cycle("golemIdleBridge", 3.0f),
        cycle("golemWalk", 1.6f),
        cycle("golemWalkBridge", 1.8f),
        action("GolemAwakening", 4.0f),
        action("GolemTurn180", 2.4f),
        action("golemTurnLeft", 1.5f),
        action("golemTurnRight", 1.5f),
        action("golemReady", 1.5f),
        action("golemIdleToWalk", 1.0f),
        action("golemIdleBridgeToWalkBridge", 1.0f),
        action("protectionToIdle", 1.0f),
        action("idleToProtection", 1.0f),
        action("golemTurnBridge1", 2.0f),
        action("golemTurnBridge2", 2.0f),
        action("golemGirlLaunch", 2.0f),
        action("golemIdleToIdleBridge", 1.5f),
    };
    return s;
}

// The cannon and the ballista: a base turned about its local X by the yaw
// (its X is the up axis), an axle turned about its local X by the pitch,
// and two bones at the bottom and top of the muzzle's mouth. The rest cycle
// holds the bind pose: the aim turns the bones on top of the animated pose,
// and a swaying barrel would throw its shots off their line.
Set gun(const char* set, const char* base, const char* rest, const char* shot, float shotLength)
{
    Set s{set, {}, {}, 1};
    const Quaternion upX = calRotation({0, 1, 0}, -kPiF / 2); // local X along up (+Z)
    s.bones = {
        {"raiz", -1, {0, 0, 0}, kIdentity, {1.6f, 1.6f, 0.4f}},
        {base, 0, {0, 0, 0.5f}, upX, {0.6f, 1.2f, 1.2f}},
        {"huesoEje", 1, {0, 0, 1.1f}, kIdentity, {0.8f, 2.4f, 0.8f}},
        {"huesoPuntaAbajo", 2, {0, -1.3f, 0.9f}, kIdentity, {}},
        {"huesoPuntaArriba", 2, {0, -1.3f, 1.3f}, kIdentity, {}},
    };
    s.anims = {{rest, true, 2.0f, 0.0f, 0.0f}, {shot, false, shotLength}};
    return s;
}

Set swaying(const char* name, float length, float height, int segments)
{
    Set s{name, {}, {}, 1};
    s.bones.push_back({"raiz", -1, {0, 0, 0}, kIdentity, {0.2f, 0.2f, 0.2f}});
    // Each segment stands on its bone and reaches the next one, so the pole
    // rises from the ground in one piece and every segment bends at its foot.
    const float step = height / float(segments);
    for (int i = 1; i <= segments; ++i) {
        Bone segment{std::string(name) + "Hueso" + std::to_string(i),
                     i - 1,
                     {0, 0, step * float(i - 1)},
                     kIdentity,
                     {0.25f, 0.25f, step}};
        segment.boxOffset = {0, 0, step * 0.5f};
        s.bones.push_back(segment);
    }
    s.anims = {{name, true, length}};
    return s;
}

// ---- writing -------------------------------------------------------------------

std::vector<char> readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Moves `fresh` over `target` when its bytes differ; true when replaced.
bool replaceIfChanged(const fs::path& fresh, const fs::path& target)
{
    std::error_code ec;
    if (fs::exists(target, ec) && readAll(fresh) == readAll(target)) {
        fs::remove(fresh, ec);
        return false;
    }
    fs::rename(fresh, target, ec);
    if (ec) {
        std::fprintf(stderr, "gen_anims: cannot write %s: %s\n", target.c_str(), ec.message().c_str());
        std::exit(1);
    }
    return true;
}

template <class Save> bool saveIfChanged(const fs::path& target, Save save)
{
    fs::path fresh = target;
    fresh += ".new";
    std::string reason;
    if (!save(fresh.string(), &reason)) {
        std::fprintf(stderr, "gen_anims: cannot write %s: %s\n", fresh.c_str(), reason.c_str());
        std::exit(1);
    }
    return replaceIfChanged(fresh, target);
}

std::string setFile(const Set& s)
{
    std::string xml = "<animations name=\"" + s.name + "\">\n";
    char line[256];
    for (const Anim& a : s.anims) {
        // A cycle blends to weight 1 over 0.2 s; an action fades in and out
        // over a tenth of a second.
        std::snprintf(line, sizeof line,
                      "  <anim name=\"%s\" type=\"%d\" blendIn=\"%s\" blendOut=\"%s\" fps=\"30\"/>\n", a.name.c_str(),
                      a.cycle ? 0 : 1, a.cycle ? "1" : "0.1", a.cycle ? "0.2" : "0.1");
        xml += line;
    }
    return xml + "</animations>\n";
}

void writeSet(const fs::path& anims, const Set& s)
{
    fs::path dir = anims / s.name;
    fs::create_directories(dir);
    std::vector<CoreBoneSpec> relative = relativeBones(s.bones);
    CalCoreSkeletonPtr skeleton = buildCoreSkeleton(relative);
    saveIfChanged(dir / (s.name + ".csf"),
                  [&](const std::string& f, std::string* r) { return saveCoreSkeleton(f, skeleton.get(), r); });
    for (const Anim& a : s.anims) {
        CalCoreAnimationPtr animation = animationFor(s.bones, relative, a);
        saveIfChanged(dir / (a.name + ".caf"),
                      [&](const std::string& f, std::string* r) { return saveCoreAnimation(f, animation.get(), r); });
        releaseCoreTracks(animation.get());
    }
    CalCoreMeshPtr mesh = meshFor(s.bones, s.submeshes);
    bool meshChanged = saveIfChanged(
        dir / (s.name + ".cmf"), [&](const std::string& f, std::string* r) { return saveCoreMesh(f, mesh.get(), r); });
    if (meshChanged) {
        std::error_code ec;
        fs::remove(dir / (s.name + ".mesh"), ec); // the game writes it anew
    }
    fs::path xml = anims / (s.name + ".xml");
    fs::path fresh = xml;
    fresh += ".new";
    std::ofstream(fresh, std::ios::binary) << setFile(s);
    replaceIfChanged(fresh, xml);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_anims <output data dir>\n");
        return 2;
    }
    fs::path anims = fs::path(argv[1]) / "anims";
    const Set sets[] = {
        girl(),
        golem(),
        gun("canon", "huesoBaseAgujero", "canonReposo", "canonDeAgujeroDisparo", 0.6f),
        gun("ballesta", "huesoBase", "ballestaReposo", "canonBaseGiratoriaDisparo", 0.5f),
        swaying("bandera", 2.0f, 3.0f, 3),
        swaying("arbol", 4.0f, 5.0f, 3),
    };
    for (const Set& s : sets)
        writeSet(anims, s);
    return 0;
}
