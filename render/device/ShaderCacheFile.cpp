/*
 * Reads and builds the byte layout of the variant cache. The reader checks each record's full
 * extent before storing a pointer to its blob, so the input bytes must outlive the map.
 */
#include "render/device/ShaderCacheFile.h"

namespace {

constexpr uint64_t kRecordOverheadBytes = 12; // key, length, tag

uint32_t readU32(const uint8_t* p)
{
    // Assembled byte by byte, since records start at unaligned offsets after blobs of odd length.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void appendU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

bool readPrecompiledRecords(const uint8_t* bytes, size_t length, CachedBlobMap& out)
{
    if (!bytes || length < 4)
        return true;
    uint32_t count = readU32(bytes);
    uint64_t pos = 4;
    const uint64_t size = length;
    for (uint32_t i = 0; i < count; ++i) {
        // Key and length must be present before they are read. With a 5-byte blob the first record
        // starts at 4 and ends at 4 + 12 + 5 = 21, where the next one begins.
        if (pos + 8 > size)
            return false;
        uint32_t key = readU32(bytes + pos);
        uint32_t blobLength = readU32(bytes + pos + 4);
        // 64-bit, so a length near 2^32 cannot wrap past the end.
        if (pos + kRecordOverheadBytes + blobLength > size)
            return false;
        out.emplace(key, CachedBlob{bytes + pos + 8, blobLength});
        pos += kRecordOverheadBytes + blobLength;
    }
    return true;
}

std::string buildPrecompiledFile(const std::vector<std::pair<uint32_t, CachedBlob>>& records)
{
    size_t total = 4;
    for (const auto& r : records)
        total += kRecordOverheadBytes + r.second.length;
    std::string out;
    out.reserve(total);
    appendU32(out, static_cast<uint32_t>(records.size()));
    for (const auto& [key, blob] : records) {
        appendU32(out, key);
        appendU32(out, blob.length);
        // An empty blob may have a null data pointer, so nothing is appended for it.
        if (blob.length)
            out.append(reinterpret_cast<const char*>(blob.data), blob.length);
        appendU32(out, kPrecompiledRecordTag);
    }
    return out;
}
