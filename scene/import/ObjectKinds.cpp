/*
 * Picks the class of a generic level object and builds it from the element's attributes.
 * createKindObject bundles what a constructor may need into a KindContext, walks the table in
 * order and lets the first matching row make the object. Parts and owners meet through the
 * reader's part lists, which fill as the file is read, so parts must come first. Numbering, naming
 * and registering the object are left to the caller, but a wisp's light enters the section at
 * once.
 */
#include "scene/import/ObjectKinds.h"

#include "engine/xml/XMLAttributes.h"
#include "gameplay/objects/AirCurrent.h"
#include "gameplay/objects/Altar.h"
#include "gameplay/objects/AltarRay.h"
#include "gameplay/objects/AnimatedScenarioObject.h"
#include "gameplay/objects/Asteroid.h"
#include "gameplay/objects/Ballista.h"
#include "gameplay/objects/BarrelSwitch.h"
#include "gameplay/objects/BlackClouds.h"
#include "gameplay/objects/BreakablePlatform.h"
#include "gameplay/objects/BridgePart.h"
#include "gameplay/objects/BridgeSection.h"
#include "gameplay/objects/CannonAuto.h"
#include "gameplay/objects/CannonManual.h"
#include "gameplay/objects/CannonSemiAuto.h"
#include "gameplay/objects/CinematicNodeObject.h"
#include "gameplay/objects/Dorvik.h"
#include "gameplay/objects/Golem.h"
#include "gameplay/objects/MovingIsland.h"
#include "gameplay/objects/MovingPlataform.h"
#include "gameplay/objects/PhysicalWall.h"
#include "gameplay/objects/Spring.h"
#include "gameplay/objects/TowerObstacle.h"
#include "gameplay/objects/Wisp.h"
#include "platform/core/Log.h"
#include "render/lights/LightEmitter.h"
#include "scene/import/XMLImporterScene.h"
#include "scene/world/SceneNimbrel.h"

#include <functional>
#include <string_view>

namespace {

constexpr const char* kNoName = "ERROR";
constexpr const char* kGirlName = "chica";

// The wisp's own light: fixed colour, radii, intensity and keys, the "luz5"
// halo, registered as section + "_light_" + name.
constexpr Vector3 kWispLightColor{0.988235f, 0.937255f, 0.513726f};
constexpr float kWispRadiusFull = 22.0f;
constexpr float kWispRadiusEnd = 40.0f;
constexpr float kWispIntensity = 0.4f;
constexpr float kWispKeyTime = 0.4f;
constexpr float kWispKeyIntensity = 0.333f;
constexpr const char* kWispLightKind = "luz5";

// What a kind's constructor reads: the element's kept attributes, the
// reader's state and the element's name and matrix.
struct KindContext {
    // These are references to the caller's values, so a context is good only during one
    // createKindObject call and must not be kept by what is made from it.
    XMLImporterScene& reader;
    const XMLAttributes& a;
    const std::string& objType;
    const std::string& name;
    const Matrix& matrix;

    LevelReaderState& state() const { return reader.state(); }
    // The second argument is the value for a missing attribute. The makers pass the field's
    // present value, so whatever the file leaves out keeps the default of its Settings.
    float f(std::string_view key, float value) const { return getAttributeFloat(a, key, value); }
    int i(std::string_view key, int value) const { return getAttributeInt(a, key, value); }
    bool b(std::string_view key, bool value) const { return getAttributeBool(a, key, value); }
    std::string s(std::string_view key, const std::string& value) const { return getAttributeString(a, key, value); }
};

// A part joins the list of the owner it names ("objectName").
std::unique_ptr<WorldObject> asPart(const KindContext& c, std::unique_ptr<WorldObject> part)
{
    // The list gets a plain pointer while the ownership returns to the caller, so an object
    // dropped later must also leave the list. A part without "objectName" is listed under "ERROR".
    c.reader.partsOf(c.s("objectName", kNoName)).push_back(part.get());
    return part;
}

// An owner takes the parts listed so far under its bare "name".
template <class Owner> std::unique_ptr<WorldObject> asOwner(const KindContext& c, std::unique_ptr<Owner> owner)
{
    // With a file order of part A, owner, part B, only A is in the list at this point.
    const std::string name = c.s("name", kNoName);
    const std::vector<WorldObject*>& parts = c.reader.partsOf(name);
    if (parts.empty())
        debugLog("Level %s: %s gets no parts (they must come before it in the file)\n", c.state().sectionName.c_str(),
                 c.state().prefixed(name).c_str());
    // Called on the Owner type, before the return turns the pointer into a plain WorldObject; it
    // runs for an empty list too.
    owner->setParts(parts);
    return owner;
}

// Gives the section a light for the wisp and returns a plain pointer to it, or null when the
// section did not take it.
LightEmitter* addWispLight(const KindContext& c)
{
    auto light =
        std::make_unique<LightEmitter>(Vector3(), kWispLightColor, kWispRadiusFull, kWispRadiusEnd, kWispIntensity);
    // Both keys are equal: the same colour, time 0.4 and intensity 0.333.
    for (int key = 0; key < 2; ++key)
        light->addKey(kWispLightColor, kWispKeyTime, kWispKeyIntensity);
    addHaloEmitters(*light, kWispLightKind);
    // Kept so that the address can be compared after the move; it must not be followed until the
    // section is known to hold this light.
    LightEmitter* raw = light.get();
    // Wisp "w1" in section "isle" gets the light "isle_light_w1", which differs from the object's
    // own name "isle_w1".
    const std::string lightName = c.state().sectionName + "_light_" + c.s("name", kNoName);
    c.state().section->addLight(lightName, std::move(light));
    // A name the section already holds keeps its light; this one is gone.
    return c.state().section->findLight(lightName) == raw ? raw : nullptr;
}

std::unique_ptr<WorldObject> makeWisp(const KindContext& c)
{
    Wisp::Settings s;
    s.accelerationBoost = c.f("accelerationBoost", s.accelerationBoost);
    s.respawnTime = c.i("respawnTime", s.respawnTime);
    s.maxAccelerationBoost = c.f("maxAccelerationBoost", s.maxAccelerationBoost);
    // May be null when the light's name was already taken, so Wisp has to accept a null light.
    LightEmitter* light = addWispLight(c);
    return std::make_unique<Wisp>(s, light, c.matrix);
}

// "nameMesh" up to its last "." (all of it without one).
std::string animationNameOf(const std::string& nameMesh)
{
    // Cuts at the last dot whatever follows it: "flag.v2.mesh" gives "flag.v2".
    const size_t dot = nameMesh.rfind('.');
    return dot == std::string::npos ? nameMesh : nameMesh.substr(0, dot);
}

std::unique_ptr<WorldObject> makeAirCurrent(const KindContext& c)
{
    AirCurrent::Settings s;
    // The translation is in row 3, so row 1 is the element's own y axis: a tilted element gets a
    // tilted up direction.
    s.up = c.matrix.row3(1);
    s.force = c.f("force", s.force);
    s.radius = c.f("radius", s.radius);
    s.height = c.f("height", s.height);
    // A missing box does not stop the build here, as it does for a trigger.
    s.aabb = getAttributeBox(c.a, "aabb");
    s.enabled = c.b("enabled", s.enabled);
    s.bridge = c.s("type", kNoName) == "bridge";
    return std::make_unique<AirCurrent>(s);
}

std::unique_ptr<WorldObject> makeBridgePart(const KindContext& c)
{
    // c.matrix already holds the section offset, so the end matrix must get it as well, or the two
    // would lie in different places: offset x 10 and an end at x 3 give 13.
    const Matrix finalMatrix = c.state().placed(getAttributeMatrix(c.a, "finalMtx"));
    return asPart(c, std::make_unique<BridgePart>(finalMatrix, c.matrix));
}

std::unique_ptr<WorldObject> makeBreakablePlatform(const KindContext& c)
{
    BreakablePlatform::Settings s;
    s.timeToBreak = c.i("timeToBreak", s.timeToBreak);
    s.timeToRegroup = c.i("timeToRegroup", s.timeToRegroup);
    s.sound = c.s("sound", s.sound);
    s.sound1 = c.s("sound1", s.sound1);
    // The constructor gets the same prefixed name that the caller later sets on the object.
    return asOwner(c, std::make_unique<BreakablePlatform>(c.state().prefixed(c.name), s));
}

std::unique_ptr<WorldObject> makeBallista(const KindContext& c)
{
    Ballista::Settings s;
    s.range = c.f("range", s.range);
    s.rate = c.f("rate", s.rate);
    s.speed = c.f("speed", s.speed);
    s.fovMin = c.f("fovMin", s.fovMin);
    s.fovMax = c.f("fovMax", s.fovMax);
    s.minYaw = c.f("minYaw", s.minYaw);
    s.maxYaw = c.f("maxYaw", s.maxYaw);
    s.minPitch = c.f("minPitch", s.minPitch);
    s.maxPitch = c.f("maxPitch", s.maxPitch);
    s.projectile = c.s("projectile", s.projectile);
    return std::make_unique<Ballista>(s);
}

std::unique_ptr<WorldObject> makeBarrelSwitch(const KindContext& c)
{
    BarrelSwitch::Settings s;
    // The father's name is passed on as written, without the section prefix that a trigger's
    // father gets.
    s.father = c.s("father", s.father);
    s.maxRotationRun = c.f("maxRotationRun", s.maxRotationRun);
    s.maxRotationSprint = c.f("maxRotationSprint", s.maxRotationSprint);
    s.brakeVelocity = c.f("brakeVelocity", s.brakeVelocity);
    s.maxVel = c.f("maxVel", s.maxVel);
    s.brakeCooldownTime = c.i("brakeCooldownTime", s.brakeCooldownTime);
    return std::make_unique<BarrelSwitch>(c.objType, s);
}

std::unique_ptr<WorldObject> makeCannonManual(const KindContext& c)
{
    CannonManual::Settings s;
    s.initialPitch = c.f("initialPitch", s.initialPitch);
    s.initialYaw = c.f("initialYaw", s.initialYaw);
    s.maxPitch = c.f("maxPitch", s.maxPitch);
    s.minPitch = c.f("minPitch", s.minPitch);
    s.maxYaw = c.f("maxYaw", s.maxYaw);
    s.minYaw = c.f("minYaw", s.minYaw);
    s.force = c.f("force", s.force);
    return std::make_unique<CannonManual>(c.state().prefixed(c.name), s);
}

std::unique_ptr<WorldObject> makeCannonAuto(const KindContext& c)
{
    CannonAuto::Settings s;
    s.initialYaw = c.f("initialYaw", s.initialYaw);
    s.initialPitch = c.f("initialPitch", s.initialPitch);
    s.duration = c.f("duration", s.duration);
    s.force = c.f("force", s.force);
    return std::make_unique<CannonAuto>(c.state().prefixed(c.name), s);
}

std::unique_ptr<WorldObject> makeCannonSemiAuto(const KindContext& c)
{
    CannonSemiAuto::Settings s;
    s.initialYaw = c.f("initialYaw", s.initialYaw);
    s.initialPitch = c.f("initialPitch", s.initialPitch);
    s.force = c.f("force", s.force);
    return std::make_unique<CannonSemiAuto>(c.state().prefixed(c.name), s);
}

std::unique_ptr<WorldObject> makeScenery(const KindContext& c)
{
    // Without "nameMesh" the object is given the name "Teapot01", the default mesh without its
    // extension.
    return std::make_unique<AnimatedScenarioObject>(animationNameOf(c.s("nameMesh", "Teapot01.mesh")));
}

std::unique_ptr<WorldObject> makeNodePart(const KindContext& c)
{
    // Four kinds share this maker, so the objType is passed on to keep them apart.
    return asPart(c, std::make_unique<CinematicNodeObject>(c.objType, c.matrix));
}

struct Kind {
    // Matches the objType, or (for the girl) the element's name.
    std::function<bool(const KindContext&)> test;
    // Must not return null, because the caller uses the object at once.
    std::function<std::unique_ptr<WorldObject>(const KindContext&)> make;
};

std::function<bool(const KindContext&)> type(const char* objType)
{
    // The pointer is captured and not the text, so the argument must live as long as the table;
    // string literals do.
    return [objType](const KindContext& c) { return c.objType == objType; };
}

// In the order of the tests: the first that matches builds the object.
const std::vector<Kind>& kinds()
{
    // Built once, on the first call, and then shared, so no row may hold anything of a single
    // element. The girl's row tests the name, which makes its place matter: an element named
    // "chica" with objType "ballista" becomes a Ballista, but with "enemySpawn", whose row comes
    // later, a Dorvik.
    static const std::vector<Kind> table = {
        {type("asteroid"), [](const KindContext&) { return std::make_unique<Asteroid>(); }},
        {type("wisp"), makeWisp},
        {type("flag"), makeScenery},
        {type("tree"), makeScenery},
        {type("air_current"), makeAirCurrent},
        {type("movingPlatform"), [](const KindContext&) { return std::make_unique<MovingPlataform>(); }},
        {type("towerObstacle"),
         [](const KindContext& c) {
             return asOwner(c, std::make_unique<TowerObstacle>(c.state().prefixed(c.name), c.s("sound", kNoName)));
         }},
        {type("cinematicNodeObject"), makeNodePart},
        {type("breakablePlatformPart"), makeNodePart},
        {type("altarPart"), makeNodePart},
        {type("towerObstaclePart"), makeNodePart},
        {type("bridgePart"), makeBridgePart},
        {type("breakablePlatform"), makeBreakablePlatform},
        {type("bridgeSection"),
         [](const KindContext& c) {
             return asOwner(c, std::make_unique<BridgeSection>(c.s("sound", kNoName), c.b("enabled", true)));
         }},
        {type("ballista"), makeBallista},
        {type("spring"),
         [](const KindContext& c) { return std::make_unique<Spring>(getAttributeVec3(c.a, "force", Vector3())); }},
        {type("altar"),
         [](const KindContext& c) {
             // The altar gets its own name plain, together with the section name, but its target
             // already prefixed: target "gate" in section "isle" arrives as "isle_gate".
             const LevelReaderState& state = c.state();
             return asOwner(c,
                            std::make_unique<Altar>(c.name, state.prefixed(c.s("target", kNoName)), state.sectionName));
         }},
        {type("altarRay"), [](const KindContext&) { return std::make_unique<AltarRay>(); }},
        {type("barrelSwitch"), makeBarrelSwitch},
        {type("cannonManual"), makeCannonManual},
        {type("cannonAuto"), makeCannonAuto},
        {type("cannonSemiAuto"), makeCannonSemiAuto},
        {[](const KindContext& c) { return c.name == kGirlName; },
         [](const KindContext&) { return std::make_unique<Dorvik>(); }},
        {type("enemySpawn"), [](const KindContext&) { return std::make_unique<Golem>(); }},
        {type("movingIsland"),
         [](const KindContext& c) { return std::make_unique<MovingIsland>(getAttributeList(c.a, "childs")); }},
        {type("blackClouds"), [](const KindContext&) { return std::make_unique<BlackClouds>(); }},
        {type("physicalWall"),
         [](const KindContext& c) {
             return std::make_unique<PhysicalWall>(c.b("enabled", false), c.b("physicsEnable", true));
         }},
    };
    return table;
}

} // namespace

// Emitter names are built from the kind, so "luz5" asks for "luz5_anillos", "luz5_flare1",
// "luz5_flare2" and "luz5_glow". A new kind needs all four names.
void addHaloEmitters(LightEmitter& light, const std::string& kind)
{
    light.addParticleEmitter(kind + "_anillos", 1.1f);
    light.addParticleEmitter(kind + "_flare1", 1.125f);
    light.addParticleEmitter(kind + "_flare2", 1.05f);
    light.addParticleEmitter(kind + "_glow", 1.5f);
}

std::unique_ptr<WorldObject> createKindObject(XMLImporterScene& reader, const std::string& objType,
                                              const std::string& name, const Matrix& matrix)
{
    // The attributes come from the reader's state and not from a parameter, so onObj must have
    // stored the element there first.
    const KindContext context{reader, reader.state().attributes, objType, name, matrix};
    for (const Kind& kind : kinds()) {
        if (kind.test(context))
            return kind.make(context);
    }
    // No row matched, as for "island": a plain object that still carries its objType.
    return std::make_unique<WorldObject>(objType);
}
