#pragma once
// Collision group bits as the data files name them. Physics bodies take them
// as their group and their mask; the names are read by
// getAttributeCollisionMask. Constants and one pure lookup; any thread.

#include <cstdint>
#include <string_view>

using CollisionGroup = int32_t;

namespace CollisionGroups {

// The sixteen single groups.
inline constexpr CollisionGroup kNone = 0;
inline constexpr CollisionGroup kPlayer = 0x1;
inline constexpr CollisionGroup kIsland = 0x2;
inline constexpr CollisionGroup kWisp = 0x4;
inline constexpr CollisionGroup kGolem = 0x8;
inline constexpr CollisionGroup kNoCameraCollision = 0x10;
inline constexpr CollisionGroup kTowerObstacle = 0x20;
inline constexpr CollisionGroup kCannon = 0x40;
inline constexpr CollisionGroup kCamera = 0x80;
inline constexpr CollisionGroup kAirCurrent = 0x100;
inline constexpr CollisionGroup kMovingPlatform = 0x200;
inline constexpr CollisionGroup kSlippery = 0x400;
inline constexpr CollisionGroup kScenario = 0x800;
inline constexpr CollisionGroup kBallista = 0x1000;
inline constexpr CollisionGroup kProjectile = 0x2000;
inline constexpr CollisionGroup kBarrelSwitch = 0x4000;
inline constexpr CollisionGroup kBreakablePlatform = 0x8000;

// Named masks.
inline constexpr CollisionGroup kPhysic = 0xFEFB;            // all sixteen but wisp and air current
inline constexpr CollisionGroup kEthereal = 0x184;           // air current, camera, wisp
inline constexpr CollisionGroup kPhysicNonIsland = 0xFEF9;   // physic without island
inline constexpr CollisionGroup kPhysicNonBallista = 0xEEFB; // physic without ballista
inline constexpr CollisionGroup kMovingIsland = 0x202;       // island and moving platform
inline constexpr CollisionGroup kAll = -1;
inline constexpr CollisionGroup kAllMinusPlayer = -2;

} // namespace CollisionGroups

// The bits of a data-file name ("physicNonIsland" -> 0xFEF9); 0 for "none"
// and for any name the table does not hold. Names are case-exact.
CollisionGroup collisionGroupFromName(std::string_view name);
