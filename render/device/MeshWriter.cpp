/*
 * Builds a mesh file as one block of bytes and hands it to a saver. encodeMeshFile derives the
 * counts from the vectors, appends the parts in file order and runs checkMeshFile on the result,
 * so writer and reader share one set of rules. writeMeshFile finishes encoding before it touches
 * the saver.
 */
#include "render/device/MeshWriter.h"

#include "engine/loading/FileDataSaver.h"

#include <cstring>

namespace {

template <class T> void append(std::vector<char>& out, const T& value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

bool refuse(std::vector<char>& out, std::string* reason, const char* why)
{
    out.clear();
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool encodeMeshFile(const MeshFileContent& content, std::vector<char>& out, std::string* reason)
{
    out.clear();
    MeshHeader h = content.header;
    // Zero is tested first because the remainder by a zero stride is undefined.
    if (h.stride == 0 || content.vertices.size() % h.stride != 0)
        return refuse(out, reason, "the vertex bytes are not a whole number of vertices");
    // Keeps the 32-bit casts below from cutting off a count.
    if (content.vertices.size() / h.stride > UINT32_MAX || content.indices.size() > UINT32_MAX ||
        content.subsets.size() > UINT32_MAX)
        return refuse(out, reason, "more than 2^32 vertices, indices or subsets");
    h.magic = h.magic2 = kMeshMagic;
    h.version = kMeshVersion;
    h.vertexCount = uint32_t(content.vertices.size() / h.stride);
    h.indexCount = uint32_t(content.indices.size());
    // Rounds down: 301 indices give 100 triangles, and the spare index is still written.
    h.triangleCount = h.indexCount / 3;
    h.subsetCount = uint32_t(content.subsets.size());

    out.reserve(sizeof h + content.subsets.size() * sizeof(MeshSubset) + content.vertices.size() +
                content.indices.size() * 4);
    append(out, h);
    for (const MeshSubset& s : content.subsets)
        append(out, s);
    out.insert(out.end(), content.vertices.begin(), content.vertices.end());
    if (h.indexSize == 2) {
        for (uint32_t index : content.indices) {
            if (index >= kMeshMaxVertices16)
                return refuse(out, reason, "an index past 65535 in a file of 16-bit indices");
            append(out, uint16_t(index));
        }
    } else {
        // Sizes other than 2 are written as 4 bytes; one that is not 4 either is then refused by
        // the check below.
        for (uint32_t index : content.indices)
            append(out, index);
    }
    // What the reader would refuse is not written.
    MeshFileLayout layout;
    if (const char* fault = checkMeshFile(out.data(), out.size(), layout))
        return refuse(out, reason, fault);
    return true;
}

bool writeMeshFile(const MeshFileContent& content, DataSaver& saver, std::string* reason)
{
    std::vector<char> bytes;
    if (!encodeMeshFile(content, bytes, reason))
        return false;
    // After a short write the saver may already hold part of the file, so the caller must not
    // commit it on false.
    if (!saver.isOpen() || saver.write(bytes.data(), bytes.size()) != bytes.size()) {
        if (reason)
            *reason = "the file could not be written";
        return false;
    }
    return true;
}
