/*
 * Turns an alignment word from the data files into its flags through a small constant table.
 */
#include "engine/xml/TextAlignment.h"

namespace {

struct NamedAlignment {
    std::string_view name;
    TextAlignment flags;
};

constexpr NamedAlignment kAlignmentTable[] = {
    {"center", TextAlign::kCenter}, {"top", TextAlign::kTop},         {"left", TextAlign::kLeft},
    {"right", TextAlign::kRight},   {"vcenter", TextAlign::kVCenter}, {"bottom", TextAlign::kBottom},
};

} // namespace

// Only a single whole word matches, so "right bottom" falls through to kCenter.
TextAlignment textAlignmentFromName(std::string_view name)
{
    for (const NamedAlignment& entry : kAlignmentTable)
        if (entry.name == name)
            return entry.flags;
    return TextAlign::kCenter;
}
