#pragma once
// A loaded keyframe track: N named nodes with K position and rotation keys
// each, evenly spaced over a fixed length of time, used in place inside the
// file bytes. An event sender: "eventLoaded" goes out, latched, when the load
// task finishes on the main thread, also after a failed read (then with no
// nodes and a length of 0). Owned by `LoadManager`, cached by path and shared
// by every cinematic that plays it; the loader thread parses it before it is
// marked loaded, the main thread reads it afterwards.
//
// Track file, little-endian: 8 reserved bytes; u32 node count N; u32 key
// count K; f32 length in seconds; u32 tag 0x66334422. Then N records of
// K x (x, y, z) f32 positions, K x (x, y, z, w) f32 rotations, the node name
// with a terminating zero, and 4 reserved bytes. Key i stands for the time
// i / (K - 1) x length.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/SenderEvents.h"
#include "platform/math/Math3D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One node of a track: its keys inside the track's file bytes. The records
// follow variable-length names, so the keys are read byte-wise (they are
// generally not aligned).
class CinematicNode {
public:
    CinematicNode(const char* positions, const char* rotations) : positions_(positions), rotations_(rotations) { }
    Vector3 getPosition(uint32_t key) const;
    Quaternion getRotation(uint32_t key) const;

private:
    const char* positions_; // K x 3 floats
    const char* rotations_; // K x 4 floats (x, y, z, w)
};

// The pose of a node at normalised position t over its K keys: t is clamped
// into [0, 1] (a NaN reads as 0); on a key exactly that key, between two keys
// the linear blend of the positions and the spherical one of the rotations.
// The rotation is always normalised. K must be at least 1.
Vector3 samplePosition(const CinematicNode& node, float t, uint32_t keyCount);
Quaternion sampleRotation(const CinematicNode& node, float t, uint32_t keyCount);

class CinematicAnimation : public SenderEvents {
public:
    static constexpr uint32_t kTag = 0x66334422;
    static constexpr size_t kHeaderBytes = 24;
    static constexpr size_t kNameTrailerBytes = 4; // reserved, after each node name
    static constexpr const char* kEventLoaded = "eventLoaded";

    explicit CinematicAnimation(std::string path = {}) : path_(std::move(path)) { }
    ~CinematicAnimation() override;

    // Takes the bytes of a track file and builds the nodes. False, with the
    // track left empty and the reason in `reason`, for a wrong tag, a length
    // that is not a finite number above 0, no keys for its nodes, or records
    // that run past the end. Loader thread, before `onLoaded`.
    bool parse(std::unique_ptr<FileBuffer> file, std::string* reason = nullptr);

    // The node of that name; of two with one name, the later one.
    const CinematicNode* getNode(const std::string& name) const;
    uint32_t getKeyCount() const { return keyCount_; }
    float getLength() const { return length_; } // seconds
    size_t getNodeCount() const { return nodeList_.size(); }
    // Every node in file order, those whose names a later node took too.
    const std::vector<std::unique_ptr<CinematicNode>>& getNodeList() const { return nodeList_; }
    const std::string& getPath() const { return path_; }

    bool isLoaded() const { return loaded_; }
    // Marks the track loaded and sends "eventLoaded" (main thread).
    void onLoaded();

private:
    std::string path_;
    std::unique_ptr<FileBuffer> fileBuffer_; // the node keys point into it
    uint32_t keyCount_ = 0;
    float length_ = 0;
    std::map<std::string, CinematicNode*> nodes_;
    std::vector<std::unique_ptr<CinematicNode>> nodeList_; // file order
    bool loaded_ = false;
};
