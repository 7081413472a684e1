#include "render/device/MeshHeader.h"

#include "render/device/ArrayBuffer.h"

uint32_t buildMeshDeclaration(ArrayBuffer& stream, const MeshHeader& h)
{
    stream.elements.clear();
    uint32_t offset = 0;
    uint8_t colourIndex = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t usageIndex) {
        gpu::VertexElement e;
        e.stream = 0;
        e.offset = static_cast<uint16_t>(offset);
        e.type = type;
        e.method = 0;
        e.usage = usage;
        e.usageIndex = usageIndex;
        stream.elements.push_back(e);
        offset += gpu::vertexElementSize(type);
    };
    add(gpu::decltype_::kFloat3, gpu::usage::kPosition, 0);
    if (h.hasNormals)
        add(gpu::decltype_::kFloat3, gpu::usage::kNormal, 0);
    if (h.hasColor0)
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++);
    if (h.hasColor1)
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++);
    if (h.hasSkin) {
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++); // bone indices
        add(gpu::decltype_::kColor, gpu::usage::kColor, colourIndex++); // bone weights
    }
    for (uint32_t set = 0; set < h.uvSetCount && set < 0xFF; ++set)
        add(gpu::decltype_::kFloat2, gpu::usage::kTexCoord, static_cast<uint8_t>(set));
    if (h.hasTangents)
        add(gpu::decltype_::kFloat4, gpu::usage::kTangent, 0);
    return offset;
}

BoundingSphere computeBoundingSphere(const Box& box, const Vector3& scale)
{
    const Vector3 low(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z);
    const Vector3 high(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z);
    BoundingSphere sphere;
    sphere.center = (low + high) * 0.5f;
    sphere.radius = vec3Length(low - sphere.center);
    return sphere;
}
