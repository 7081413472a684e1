#pragma once
// The variant cache file beside each effect ("<effect path>.precompiled"):
// u32 N, then N records of key u32 | length L u32 | L blob bytes | tag
// 0x66334422, all little-endian. Reading points into the file bytes, never
// copies; writing builds the whole file for an atomic replace. Any thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct CachedBlob {
    const uint8_t* data = nullptr; // into the cache file bytes the Shader keeps
    uint32_t length = 0;
};
using CachedBlobMap = std::map<uint32_t, CachedBlob>;

constexpr uint32_t kPrecompiledRecordTag = 0x66334422u;
constexpr const char* kPrecompiledSuffix = ".precompiled";

// Fills `out` (the first record of a key wins) and stops at the first record
// that would end past the file. False when it had to stop early; a file
// shorter than the 4-byte count is an empty cache.
bool readPrecompiledRecords(const uint8_t* bytes, size_t length, CachedBlobMap& out);

// The file bytes for records in the order given.
std::string buildPrecompiledFile(const std::vector<std::pair<uint32_t, CachedBlob>>& records);
