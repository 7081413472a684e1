#include "scene/animation/CinematicAnimation.h"

#include <cstring>

namespace {

constexpr size_t kPositionBytes = 3 * sizeof(float);
constexpr size_t kRotationBytes = 4 * sizeof(float);
constexpr size_t kNameTrailerBytes = 4; // reserved after each node name

uint32_t readU32(const char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

Vector3 CinematicNode::getPosition(uint32_t key) const
{
    float f[3];
    std::memcpy(f, positions + size_t(key) * kPositionBytes, sizeof f);
    return {f[0], f[1], f[2]};
}

Quaternion CinematicNode::getRotation(uint32_t key) const
{
    float f[4];
    std::memcpy(f, rotations + size_t(key) * kRotationBytes, sizeof f);
    Quaternion q;
    q.x = f[0];
    q.y = f[1];
    q.z = f[2];
    q.w = f[3];
    return q;
}

CinematicAnimation::~CinematicAnimation() = default;

bool CinematicAnimation::parse(std::unique_ptr<FileBuffer> file)
{
    if (!file || file->getSize() < kHeaderBytes)
        return false;
    const char* base = file->getData();
    const uint64_t size = file->getSize();
    const uint32_t nodeCount = readU32(base + 8);
    const uint32_t keys = readU32(base + 12);
    float seconds;
    std::memcpy(&seconds, base + 16, sizeof seconds);
    if (readU32(base + 20) != kTag || (nodeCount > 0 && keys == 0))
        return false;

    std::map<std::string, CinematicNode*> byName;
    std::vector<std::unique_ptr<CinematicNode>> list;
    const uint64_t keyBytes = uint64_t(keys) * (kPositionBytes + kRotationBytes);
    uint64_t at = kHeaderBytes;
    for (uint32_t n = 0; n < nodeCount; ++n) {
        const uint64_t nameAt = at + keyBytes;
        if (nameAt >= size)
            return false;
        const void* zero = std::memchr(base + nameAt, 0, size - nameAt);
        if (!zero)
            return false;
        const uint64_t nameLength = static_cast<const char*>(zero) - (base + nameAt);
        const uint64_t next = nameAt + nameLength + 1 + kNameTrailerBytes;
        if (next > size)
            return false;
        auto node = std::make_unique<CinematicNode>(base + at, base + at + uint64_t(keys) * kPositionBytes);
        byName[std::string(base + nameAt, nameLength)] = node.get();
        list.push_back(std::move(node));
        at = next;
    }
    keyCount = keys;
    length = seconds;
    nodes = std::move(byName);
    nodeList = std::move(list);
    fileBuffer = std::move(file);
    return true;
}

const CinematicNode* CinematicAnimation::getNode(const std::string& name) const
{
    auto it = nodes.find(name);
    return it == nodes.end() ? nullptr : it->second;
}

void CinematicAnimation::onLoaded()
{
    loaded = true;
    sendLatchedEvent(kEventLoaded);
}
