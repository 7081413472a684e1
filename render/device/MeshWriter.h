#pragma once
// Writes ".mesh" files: the demo's mesh generator and the skinned-model
// cache use it. The content is checked as the reader checks a file, so
// nothing is written that the game would refuse, and 16-bit indices never
// wrap. Any thread.

#include "render/device/MeshHeader.h"

#include <cstdint>
#include <string>
#include <vector>

class DataSaver;

// A mesh before encoding. The writer sets the magics, the version and the
// counts (vertices from the bytes and stride, triangles = indices / 3,
// subsets); the flags, the set count, the stride, the index size and the
// box come from `header` as given.
struct MeshFileContent {
    MeshHeader header;
    std::vector<MeshSubset> subsets;
    std::vector<uint8_t> vertices; // vertex count x stride bytes
    std::vector<uint32_t> indices;
};

// The file bytes, or false with the reason (and `out` emptied) when the
// content does not make a file the reader takes: a stride that does not
// match the flags, vertex bytes not a whole number of vertices, no vertices
// or indices, an index past the vertices or past 65535 in a 16-bit file, a
// subset past the indices.
bool encodeMeshFile(const MeshFileContent& content, std::vector<char>& out, std::string* reason = nullptr);

// Encodes and writes the bytes to the saver; false when the content is
// refused (nothing is written) or the saver takes fewer bytes. Committing
// the file (`FileDataSaver::close`) is the caller's.
bool writeMeshFile(const MeshFileContent& content, DataSaver& saver, std::string* reason = nullptr);
