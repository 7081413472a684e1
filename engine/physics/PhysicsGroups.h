#pragma once

#include <cstdint>

// Collision group bits the physics code itself relies on. The full named
// table used by the data files lives with the XML attribute readers
// (CollisionGroup); these values are the same bits.
namespace physics_groups {
constexpr int32_t kPlayer = 1;
constexpr int32_t kWisp = 4;
constexpr int32_t kCamera = 128;
constexpr int32_t kAirCurrent = 256;
constexpr int32_t kSlippery = 1024;
// Bodies that rays look through: wisp | camera | air_current.
constexpr int32_t kEthereal = kWisp | kCamera | kAirCurrent;  // 388
constexpr int32_t kAll = -1;
}  // namespace physics_groups
