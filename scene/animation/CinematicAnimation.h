#pragma once
// A loaded keyframe track: N named nodes with K position and rotation keys
// each over a fixed length of time, used in place inside the file bytes.
// An event sender: "eventLoaded" goes out, latched, when the load task
// finishes on the main thread, also after a failed read (then with no nodes
// and a length of 0). Owned by `LoadManager`, cached by path; the loader
// thread parses it before it is marked loaded, main thread afterwards.

#include "engine/loading/FileBuffer.h"
#include "engine/loading/SenderEvents.h"
#include "platform/math/Math3D.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One node of a track: its keys inside the track's file bytes.
class CinematicNode {
public:
    CinematicNode(const char* positions, const char* rotations) : positions(positions), rotations(rotations) {}
    Vector3 getPosition(uint32_t key) const;
    Quaternion getRotation(uint32_t key) const;

private:
    const char* positions; // K x 3 floats
    const char* rotations; // K x 4 floats (x, y, z, w)
};

class CinematicAnimation : public SenderEvents {
public:
    static constexpr uint32_t kTag = 0x66334422;
    static constexpr size_t kHeaderBytes = 24;
    static constexpr const char* kEventLoaded = "eventLoaded";

    explicit CinematicAnimation(std::string path = {}) : path(std::move(path)) {}
    ~CinematicAnimation() override;

    // Takes the bytes of a track file and builds the nodes; false (and the
    // track left empty) for a wrong tag or records that run past the end.
    // Loader thread, before `onLoaded`.
    bool parse(std::unique_ptr<FileBuffer> file);

    const CinematicNode* getNode(const std::string& name) const;
    uint32_t getKeyCount() const { return keyCount; }
    float getLength() const { return length; }
    size_t getNodeCount() const { return nodeList.size(); }
    const std::string& getPath() const { return path; }

    bool isLoaded() const { return loaded; }
    // Marks the track loaded and sends "eventLoaded" (main thread).
    void onLoaded();

protected:
    std::string path;
    std::unique_ptr<FileBuffer> fileBuffer;
    uint32_t keyCount = 0;
    float length = 0;
    std::map<std::string, CinematicNode*> nodes;
    std::vector<std::unique_ptr<CinematicNode>> nodeList;
    bool loaded = false;
};
