#pragma once
// Writes cinematic track files (the layout `CinematicAnimation` reads) for
// the demo's track generator and the tests. A track is described by a few
// authored keys per node (a time, a position and a turn); the writer samples
// that description at K evenly spaced keys, which is all the file can hold.
// Pure functions; any thread.

#include "platform/math/Math3D.h"

#include <cstdint>
#include <string>
#include <vector>

// The keys of one node exactly as the file stores them.
struct TrackNodeKeys {
    std::string name;
    std::vector<Vector3> positions;    // K of them
    std::vector<Quaternion> rotations; // K of them, x y z w
};

// The bytes of a track file of that length (seconds) over the nodes, which
// must all hold the same number of keys (std::invalid_argument otherwise).
std::vector<char> encodeTrack(float length, const std::vector<TrackNodeKeys>& nodes);

// One authored key of a node: where it stands and how it is turned at a time.
struct TrackControlKey {
    float time = 0;       // seconds from the start of the track
    Vector3 position;     // track space; the binding makes it relative
    Vector3 yawPitchRoll; // degrees, about Y, X and Z
};

// A node moves from control key to control key, in time order: positions and
// angles in straight lines, or eased in and out of each key when `smooth` is
// set. Before the first key it holds the first, after the last the last.
// Angles are blended as angles, so a key may turn a node by half a turn or
// more. No keys at all stand for the origin without a turn.
struct TrackNodeDescription {
    std::string name;
    std::vector<TrackControlKey> keys;
    bool smooth = false;
};

struct TrackDescription {
    float length = 1;      // seconds
    uint32_t keyCount = 2; // keys per node in the file, at least 1
    std::vector<TrackNodeDescription> nodes;
};

// The node's K file keys: key i sampled at i / (K - 1) x length.
TrackNodeKeys sampleTrackNode(const TrackNodeDescription& node, float length, uint32_t keyCount);

// The bytes of the track the description stands for.
std::vector<char> encodeTrack(const TrackDescription& description);
