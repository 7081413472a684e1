/*
 * Turns a collision word from the data files into its bit mask by a linear scan of one constant
 * table.
 */
#include "engine/xml/CollisionGroup.h"

namespace {

// The names are views of string literals, so the table owns nothing and is built at compile time.
struct NamedGroup {
    std::string_view name;
    CollisionGroup bits;
};

// Looked up in this order, first match wins.
constexpr NamedGroup kGroupTable[] = {
    {"scenario", CollisionGroups::kScenario},
    {"air_current", CollisionGroups::kAirCurrent},
    {"physic", CollisionGroups::kPhysic},
    {"ethereal", CollisionGroups::kEthereal},
    {"island", CollisionGroups::kIsland},
    {"movingPlatform", CollisionGroups::kMovingPlatform},
    {"wisp", CollisionGroups::kWisp},
    {"cannon", CollisionGroups::kCannon},
    {"ballista", CollisionGroups::kBallista},
    {"projectile", CollisionGroups::kProjectile},
    {"barrelSwitch", CollisionGroups::kBarrelSwitch},
    {"camera", CollisionGroups::kCamera},
    {"noCameraCollision", CollisionGroups::kNoCameraCollision},
    {"breakablePlatform", CollisionGroups::kBreakablePlatform},
    {"towerObstacle", CollisionGroups::kTowerObstacle},
    {"physicNonIsland", CollisionGroups::kPhysicNonIsland},
    {"physicNonBallista", CollisionGroups::kPhysicNonBallista},
    {"all", CollisionGroups::kAll},
    {"allMinusPlayer", CollisionGroups::kAllMinusPlayer},
    {"player", CollisionGroups::kPlayer},
    {"golem", CollisionGroups::kGolem},
    {"movingIsland", CollisionGroups::kMovingIsland},
    {"slippery", CollisionGroups::kSlippery},
    {"none", CollisionGroups::kNone},
};

} // namespace

CollisionGroup collisionGroupFromName(std::string_view name)
{
    // The whole text must equal one entry; words are not combined, so "golem player" matches
    // nothing and gives 0.
    for (const NamedGroup& entry : kGroupTable)
        if (entry.name == name)
            return entry.bits;
    // An unknown word gives the same 0 as "none", so a caller cannot tell a misspelt name from a
    // deliberately empty mask.
    return CollisionGroups::kNone;
}
