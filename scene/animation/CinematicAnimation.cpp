/*
 * Checks the bytes of a keyframe track and turns them into nodes that read their keys straight
 * from those bytes. `parse` walks the records once, keeps the buffer next to the nodes pointing
 * into it, and has to succeed before a node can be looked up by name. The sampling functions take
 * a node, a normalised time and the track's key count, let `locate` choose a key and a fraction,
 * and blend towards the following key. `onLoaded` comes last and announces the track.
 */
#include "scene/animation/CinematicAnimation.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kPositionBytes = 3 * sizeof(float);
constexpr size_t kRotationBytes = 4 * sizeof(float);

// Copied with memcpy because the address may not be aligned for a 32-bit read; the bytes are taken
// in the host's order.
uint32_t readU32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool fail(std::string* reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

// The key at or before t and the fraction of the way to the next one. The
// index never passes the last key, even where K - 1 is not exact as a float.
void locate(float t, uint32_t keyCount, uint32_t& key, float& fraction)
{
    if (!(t > 0.0f)) // also NaN
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    // With 5 keys and t = 0.6, f is 4 x 0.6 = 2.4, which gives key 2 and fraction 0.4. With one
    // key f is 0, so key 0 is used alone; a count of 0 would wrap in the subtraction.
    const float f = float(keyCount - 1) * t;
    const float whole = std::floor(f);
    key = uint32_t(whole);
    fraction = f - whole;
    if (key >= keyCount - 1) {
        key = keyCount - 1;
        fraction = 0.0f;
    }
}

} // namespace

Vector3 CinematicNode::getPosition(uint32_t key) const
{
    float f[3];
    std::memcpy(f, positions_ + size_t(key) * kPositionBytes, sizeof f);
    return {f[0], f[1], f[2]};
}

Quaternion CinematicNode::getRotation(uint32_t key) const
{
    float f[4];
    std::memcpy(f, rotations_ + size_t(key) * kRotationBytes, sizeof f);
    return {f[0], f[1], f[2], f[3]};
}

Vector3 samplePosition(const CinematicNode& node, float t, uint32_t keyCount)
{
    uint32_t key;
    float u;
    locate(t, keyCount, key, u);
    const Vector3 a = node.getPosition(key);
    // A fraction of 0 also stands for the last key, so returning here keeps `key + 1` from reading
    // beyond the node's keys.
    if (u == 0.0f)
        return a;
    const Vector3 b = node.getPosition(key + 1);
    return a + (b - a) * u;
}

Quaternion sampleRotation(const CinematicNode& node, float t, uint32_t keyCount)
{
    uint32_t key;
    float u;
    locate(t, keyCount, key, u);
    const Quaternion a = node.getRotation(key);
    if (u == 0.0f)
        return quaternionNormalize(a);
    return quaternionNormalize(quaternionSlerp(a, node.getRotation(key + 1), u));
}

CinematicAnimation::~CinematicAnimation() = default;

bool CinematicAnimation::parse(std::unique_ptr<FileBuffer> file, std::string* reason)
{
    if (!file || file->getSize() < kHeaderBytes)
        return fail(reason, "shorter than a track header");
    const char* base = file->getData();
    const uint64_t size = file->getSize();
    const uint32_t nodeCount = readU32(base + 8);
    const uint32_t keys = readU32(base + 12);
    float seconds;
    std::memcpy(&seconds, base + 16, sizeof seconds);
    if (readU32(base + 20) != kTag)
        return fail(reason, "not a track file (wrong tag)");
    // Sampling divides by the length: zero, negative or NaN lengths would
    // turn every time into an undefined key index.
    if (!std::isfinite(seconds) || !(seconds > 0.0f))
        return fail(reason, "the length is not a number of seconds above 0");
    if (nodeCount > 0 && keys == 0)
        return fail(reason, "nodes without keys");

    std::map<std::string, CinematicNode*> byName;
    std::vector<std::unique_ptr<CinematicNode>> list;
    // Widened to 64 bits before multiplying, since 28 bytes times a large 32-bit count would wrap
    // and slip past the size checks. With K = 2 the keys take 56 bytes: the first record starts at
    // 24, its name at 80, and a three-letter name puts the next record at 88.
    const uint64_t keyBytes = uint64_t(keys) * (kPositionBytes + kRotationBytes);
    uint64_t at = kHeaderBytes;
    for (uint32_t n = 0; n < nodeCount; ++n) {
        const uint64_t nameAt = at + keyBytes;
        if (nameAt >= size)
            return fail(reason, "the key count does not fit the file");
        const void* zero = std::memchr(base + nameAt, 0, size - nameAt);
        if (!zero)
            return fail(reason, "a node name runs past the end");
        const uint64_t nameLength = static_cast<const char*>(zero) - (base + nameAt);
        const uint64_t next = nameAt + nameLength + 1 + kNameTrailerBytes;
        if (next > size)
            return fail(reason, "a node record runs past the end");
        auto node = std::make_unique<CinematicNode>(base + at, base + at + uint64_t(keys) * kPositionBytes);
        byName[std::string(base + nameAt, nameLength)] = node.get();
        list.push_back(std::move(node));
        at = next;
    }
    // Members change only once every record has passed, so a failed parse leaves the track as it
    // was. Moving the buffer's owner does not move the buffer object the nodes were built from.
    keyCount_ = keys;
    length_ = seconds;
    nodes_ = std::move(byName);
    nodeList_ = std::move(list);
    fileBuffer_ = std::move(file);
    return true;
}

const CinematicNode* CinematicAnimation::getNode(const std::string& name) const
{
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second;
}

void CinematicAnimation::onLoaded()
{
    // Set before the event goes out, so a listener that asks `isLoaded` while handling it gets
    // true.
    loaded_ = true;
    sendLatchedEvent(kEventLoaded);
}
