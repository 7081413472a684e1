#pragma once
// Helpers for the cinematic tests: tracks built in memory and loaded from a
// scratch file, and world objects that only keep a pose.

#include "engine/loading/FileBuffer.h"
#include "gameplay/objects/InterfaceWorldObject.h"
#include "scene/animation/CinematicAnimation.h"
#include "scene/animation/CinematicTrackWriter.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace cinematictest {

// A world object that keeps the pose it is given and counts the moves.
class PoseObject : public InterfaceWorldObject {
public:
    explicit PoseObject(Vector3 p = {}, Quaternion q = {}) : position(p), rotation(q) { }
    Vector3 getPosition() const override { return position; }
    void setPosition(const Vector3& p) override
    {
        position = p;
        ++positionSets;
    }
    Quaternion getRotation() const override { return rotation; }
    void setRotation(const Quaternion& q) override
    {
        rotation = q;
        ++rotationSets;
    }

    Vector3 position;
    Quaternion rotation;
    int positionSets = 0;
    int rotationSets = 0;
};

inline Quaternion yaw(float degrees) { return quaternionRotationAxis({0, 1, 0}, degrees * kPi / 180.0f); }

// Keys of one node moving in a straight line from `from` to `to` (K keys,
// evenly spaced), turning about Y from 0 to `turnDegrees`.
inline TrackNodeKeys line(const std::string& name, uint32_t keys, Vector3 from, Vector3 to, float turnDegrees = 0)
{
    TrackNodeKeys node;
    node.name = name;
    for (uint32_t i = 0; i < keys; ++i) {
        const float u = keys > 1 ? float(i) / float(keys - 1) : 0.0f;
        node.positions.push_back(from + (to - from) * u);
        node.rotations.push_back(yaw(turnDegrees * u));
    }
    return node;
}

// Tracks parsed from bytes written to a scratch file, as the loader does.
class TrackFiles {
public:
    TrackFiles() : folder_("cinematics") { }

    std::string write(const std::string& name, const std::vector<char>& bytes)
    {
        const std::filesystem::path path = folder_.path() / name;
        testsupport::writeText(path, std::string(bytes.begin(), bytes.end()));
        return path.string();
    }

    // The track, parsed and marked loaded; a failed parse leaves it empty
    // (its reason in `reason`).
    CinematicAnimation* load(const std::vector<char>& bytes, std::string* reason = nullptr)
    {
        const std::string path = write("track" + std::to_string(tracks_.size()) + ".trk", bytes);
        auto track = std::make_unique<CinematicAnimation>(path);
        auto file = std::make_unique<FileBuffer>(path);
        EXPECT_TRUE(file->load());
        std::string why;
        track->parse(std::move(file), &why);
        if (reason)
            *reason = why;
        track->onLoaded();
        tracks_.push_back(std::move(track));
        return tracks_.back().get();
    }
    CinematicAnimation* load(float length, const std::vector<TrackNodeKeys>& nodes)
    {
        return load(encodeTrack(length, nodes));
    }

    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    testsupport::TempFolder folder_;
    std::vector<std::unique_ptr<CinematicAnimation>> tracks_;
};

inline ::testing::AssertionResult near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Equal as rotations (q and -q turn alike).
inline ::testing::AssertionResult near(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f)
{
    if (std::fabs(std::fabs(quaternionDot(a, b)) - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

} // namespace cinematictest
