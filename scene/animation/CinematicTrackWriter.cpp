/*
 * Turns a few authored keys per node into the bytes of a track file. `sampleTrackNode` sorts a
 * node's keys, evaluates them at evenly spaced times and converts the angles to quaternions. The
 * description overload of `encodeTrack` does this for each node with one shared key count, then
 * passes the result to the other overload, which checks the counts and writes header and records
 * in the order `CinematicAnimation::parse` reads them.
 */
#include "scene/animation/CinematicTrackWriter.h"

#include "scene/animation/CinematicAnimation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr float kRadiansPerDegree = kPi / 180.0f;

// Appends exactly sizeof(T) bytes in host order, so the type passed in fixes the field's width in
// the file.
template <class T> void append(std::vector<char>& out, const T& value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void appendFloats(std::vector<char>& out, std::initializer_list<float> values)
{
    for (float v : values)
        append(out, v);
}

Quaternion turn(const Vector3& yawPitchRoll)
{
    return quaternionRotationYawPitchRoll(yawPitchRoll.x * kRadiansPerDegree, yawPitchRoll.y * kRadiansPerDegree,
                                          yawPitchRoll.z * kRadiansPerDegree);
}

// The authored keys in time order (keys of one time keep their order).
std::vector<TrackControlKey> sortedKeys(const TrackNodeDescription& node)
{
    std::vector<TrackControlKey> keys = node.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TrackControlKey& a, const TrackControlKey& b) { return a.time < b.time; });
    return keys;
}

// Position and angles of the node at a time.
TrackControlKey evaluate(const std::vector<TrackControlKey>& keys, bool smooth, float time)
{
    if (keys.empty())
        return {time, {}, {}};
    // The returned key carries its own time, not the one asked for; `sampleTrackNode` uses just
    // its position and angles.
    if (time <= keys.front().time)
        return keys.front();
    for (size_t k = 1; k < keys.size(); ++k) {
        const TrackControlKey& a = keys[k - 1];
        const TrackControlKey& b = keys[k];
        // Two keys at one time make a jump: with keys at 0, 1, 1 and 2, time 1 ends on the first
        // key at 1, while any later time starts from the second.
        if (time > b.time)
            continue;
        const float span = b.time - a.time;
        float u = span > 0.0f ? (time - a.time) / span : 1.0f;
        // Easing keeps 0, 0.5 and 1 in place and flattens the ends: u = 0.25 becomes 0.0625 x 2.5
        // = 0.15625.
        if (smooth)
            u = u * u * (3.0f - 2.0f * u);
        return {time, a.position + (b.position - a.position) * u,
                a.yawPitchRoll + (b.yawPitchRoll - a.yawPitchRoll) * u};
    }
    return keys.back();
}

} // namespace

std::vector<char> encodeTrack(float length, const std::vector<TrackNodeKeys>& nodes)
{
    // The header has room for one key count, so the first node's count is held against both lists
    // of every node before anything is written. Without nodes the count is 0.
    const size_t keyCount = nodes.empty() ? 0 : nodes.front().positions.size();
    for (const TrackNodeKeys& node : nodes) {
        if (node.positions.size() != keyCount || node.rotations.size() != keyCount)
            throw std::invalid_argument("track node " + node.name + ": every node needs the same number of keys");
    }
    std::vector<char> out(8, 0); // reserved
    // The casts matter: a size_t would be appended at its own width and could shift every field
    // after it.
    append(out, uint32_t(nodes.size()));
    append(out, uint32_t(keyCount));
    append(out, length);
    append(out, CinematicAnimation::kTag);
    for (const TrackNodeKeys& node : nodes) {
        for (const Vector3& p : node.positions)
            appendFloats(out, {p.x, p.y, p.z});
        for (const Quaternion& q : node.rotations)
            appendFloats(out, {q.x, q.y, q.z, q.w});
        // The reader ends a name at its first zero byte, so the name itself must not contain one.
        out.insert(out.end(), node.name.begin(), node.name.end());
        out.push_back(0);
        out.insert(out.end(), CinematicAnimation::kNameTrailerBytes, 0);
    }
    return out;
}

TrackNodeKeys sampleTrackNode(const TrackNodeDescription& node, float length, uint32_t keyCount)
{
    const std::vector<TrackControlKey> keys = sortedKeys(node);
    TrackNodeKeys out;
    out.name = node.name;
    out.positions.reserve(keyCount);
    out.rotations.reserve(keyCount);
    for (uint32_t i = 0; i < keyCount; ++i) {
        // For 5 keys over 2 seconds, key 3 falls at 2 x 3 / 4 = 1.5. A single key is sampled at
        // time 0, which avoids dividing by 0.
        const float time = keyCount > 1 ? length * float(i) / float(keyCount - 1) : 0.0f;
        const TrackControlKey at = evaluate(keys, node.smooth, time);
        out.positions.push_back(at.position);
        out.rotations.push_back(turn(at.yawPitchRoll));
    }
    return out;
}

std::vector<char> encodeTrack(const TrackDescription& description)
{
    std::vector<TrackNodeKeys> nodes;
    nodes.reserve(description.nodes.size());
    for (const TrackNodeDescription& node : description.nodes)
        nodes.push_back(sampleTrackNode(node, description.length, description.keyCount));
    return encodeTrack(description.length, nodes);
}
