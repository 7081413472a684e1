#pragma once
// Text alignment flags of the font drawing, as the data files name them
// ("left"/"top" 0, "center" 1, "right" 2, "vcenter" 4, "bottom" 8). Read by
// getAttributeAlignment. Constants and one pure lookup; any thread.

#include <cstdint>
#include <string_view>

using TextAlignment = int32_t;

namespace TextAlign {
inline constexpr TextAlignment kTop = 0;
inline constexpr TextAlignment kLeft = 0;
inline constexpr TextAlignment kCenter = 1;
inline constexpr TextAlignment kRight = 2;
inline constexpr TextAlignment kVCenter = 4;
inline constexpr TextAlignment kBottom = 8;
} // namespace TextAlign

// The flags of a data-file word; kCenter for any word not in the table.
TextAlignment textAlignmentFromName(std::string_view name);
