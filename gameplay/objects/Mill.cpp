/*
 * Reads a mill's settings from level attributes, finds its tower and helix by name in init(), and
 * turns the helix a fixed angle on each enabled update(). The two objects are held as script
 * handles and resolved on each use, so a helix that no longer resolves is skipped.
 */
#include "gameplay/objects/Mill.h"

#include "engine/xml/XMLAttributes.h"
#include "gameplay/objects/WorldLookup.h"

#include <string>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

Mill::Mill(const XMLAttributes& attributes, const std::string& type, const std::string& sectionName)
    : WorldObject(type),
      helixSpeed_(getAttributeFloat(attributes, "helixSpeed", 0.0f) * kDegreesToRadians),
      towerName_(sectionName + "_" + getAttributeString(attributes, "tower", kNoName)),
      helixName_(sectionName + "_" + getAttributeString(attributes, "helix", kNoName)),
      initialEnabled_(getAttributeBool(attributes, "enabled", true))
{
    // Numbering must be unbroken from 1: with parts 1, 2 and 4 present, only the first two are
    // read.
    for (int i = 1;; ++i) {
        const std::string key = "millPartName" + std::to_string(i);
        if (!attributes.has(key))
            break;
        partNames_.push_back(sectionName + "_" + getAttributeString(attributes, key, kNoName));
    }
    enabled = initialEnabled_;
    staticObject = getAttributeBool(attributes, "staticObject", true);
}

namespace {

// The cast serves as a type check: anything but a WorldObject yields an empty handle, which is
// what lets resolveObject() use a static_cast.
ScriptHandle findHandle(const std::string& name)
{
    WorldLookup* world = WorldLookup::get();
    InterfaceWorldObject* object = world ? world->findWorldObject(name) : nullptr;
    return dynamic_cast<WorldObject*>(object) ? object->scriptHandle() : ScriptHandle{};
}

WorldObject* resolveObject(ScriptHandle handle)
{
    return static_cast<WorldObject*>(ScriptHandled<InterfaceWorldObject>::resolve(handle));
}

} // namespace

void Mill::init()
{
    tower_ = findHandle(towerName_);
    helix_ = findHandle(helixName_);
    // Replaces the value read from the attributes, so a change of the flag made before init() is
    // what reset() brings back.
    initialEnabled_ = enabled;
}

WorldObject* Mill::getTower() const { return resolveObject(tower_); }
WorldObject* Mill::getHelix() const { return resolveObject(helix_); }

void Mill::update(float /*dt*/)
{
    if (!enabled)
        return;
    // The angle is per update and ignores dt: a helixSpeed of 90 degrees becomes about 1.5708
    // radians each time.
    if (WorldObject* helix = getHelix())
        helix->rotate(0.0f, 0.0f, helixSpeed_);
}
