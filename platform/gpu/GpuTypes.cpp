// Helpers over the plain device types.

#include "platform/gpu/GpuTypes.h"

namespace gpu {

// Turns a raw element type code into its byte size, components times component width, so kShort4N
// gives 4 x 2 = 8.
uint32_t vertexElementSize(uint8_t type)
{
    // Codes 13 and 14 have no constant and reach the default along with kUnused (17), so kDeclEnd
    // measures 0 bytes.
    switch (type) {
    case decltype_::kFloat1: return 4;
    case decltype_::kFloat2: return 8;
    case decltype_::kFloat3: return 12;
    case decltype_::kFloat4: return 16;
    case decltype_::kColor: return 4;
    case decltype_::kUByte4: return 4;
    case decltype_::kShort2: return 4;
    case decltype_::kShort4: return 8;
    case decltype_::kUByte4N: return 4;
    case decltype_::kShort2N: return 4;
    case decltype_::kShort4N: return 8;
    case decltype_::kUShort2N: return 4;
    case decltype_::kUShort4N: return 8;
    case decltype_::kFloat16x2: return 4;
    case decltype_::kFloat16x4: return 8;
    default: return 0;
    }
}

} // namespace gpu
