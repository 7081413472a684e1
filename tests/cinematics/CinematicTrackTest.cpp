// Track files: the reader's checks, the keys used in place, and sampling at
// and between keys.

#include "CinematicTestSupport.h"

#include <cstring>
#include <limits>

using namespace cinematictest;

namespace {

// Checks the track reader and the sampler on files built in code. encodeTrack() turns line() nodes
// into bytes, TrackFiles loads them, and the assertions read the nodes directly or through
// samplePosition() and sampleRotation(). Malformed input is made by patching or cutting one good
// file; put() copies a value over the bytes with memcpy, so the offset needs no alignment, but the
// value must fit inside the buffer. The last test checks how authored, timed keys become evenly
// spaced file keys.
template <class T> void put(std::vector<char>& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

} // namespace

TEST(CinematicTrack, ReadsNodesWithUnalignedKeysInPlace)
{
    TrackFiles files;
    // Names of odd lengths put the second node's keys off every alignment.
    CinematicAnimation* track =
        files.load(2.5f, {line("a", 3, {0, 0, 0}, {2, 4, 6}, 90), line("bb", 3, {1, 1, 1}, {1, 1, 3})});
    ASSERT_EQ(track->getNodeCount(), 2u);
    EXPECT_EQ(track->getKeyCount(), 3u);
    EXPECT_EQ(track->getLength(), 2.5f);
    ASSERT_NE(track->getNode("bb"), nullptr);
    // line() spaces its keys evenly from the first pose to the last: key 2 of 3 is the end, (1, 1,
    // 3), and key 1 of node a is halfway to (2, 4, 6), so (1, 2, 3).
    EXPECT_EQ(track->getNode("bb")->getPosition(2), Vector3(1, 1, 3));
    EXPECT_EQ(track->getNode("a")->getPosition(1), Vector3(1, 2, 3));
    EXPECT_TRUE(near(track->getNode("a")->getRotation(2), yaw(90)));
    EXPECT_EQ(track->getNode("c"), nullptr);
    EXPECT_TRUE(track->isLoaded());
}

TEST(CinematicTrack, ALaterNodeOfTheSameNameIsTheOneFound)
{
    TrackFiles files;
    CinematicAnimation* track =
        files.load(1.0f, {line("n", 2, {1, 0, 0}, {1, 0, 0}), line("n", 2, {2, 0, 0}, {2, 0, 0})});
    EXPECT_EQ(track->getNodeCount(), 2u);
    EXPECT_EQ(track->getNode("n")->getPosition(0).x, 2.0f);
}

TEST(CinematicTrack, MalformedFilesAreRejectedWithTheirReason)
{
    const std::vector<char> good = encodeTrack(2.0f, {line("eye", 4, {}, {1, 1, 1})});
    struct Case {
        const char* name;
        std::vector<char> bytes;
        const char* reason;
    };
    // Each case edits its own copy of the good file, so it carries that one fault. By the offsets
    // used here, the node count is at byte 8, the key count at 12, the length at 16 and the tag at
    // 20.
    auto with = [&](auto edit) {
        std::vector<char> bytes = good;
        edit(bytes);
        return bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The good file has one node of 4 keys: 5 keys, or 2 nodes, need more bytes than it has.
    // Cutting 5 bytes from the end takes the name's closing zero, while cutting 2 takes only
    // reserved bytes.
    const Case cases[] = {
        {"tag bytes in reverse order", with([](auto& b) { put<uint32_t>(b, 20, 0x22443366); }), "tag"},
        {"length 0", with([](auto& b) { put(b, 16, 0.0f); }), "length"},
        {"negative length", with([](auto& b) { put(b, 16, -2.0f); }), "length"},
        {"NaN length", with([&](auto& b) { put(b, 16, nan); }), "length"},
        {"infinite length", with([&](auto& b) { put(b, 16, inf); }), "length"},
        {"no keys for a node", with([](auto& b) { put<uint32_t>(b, 12, 0); }), "keys"},
        {"more keys than the file holds", with([](auto& b) { put<uint32_t>(b, 12, 5); }), "key count"},
        {"a huge key count", with([](auto& b) { put<uint32_t>(b, 12, 0xffffffffu); }), "key count"},
        {"a second node that is not there", with([](auto& b) { put<uint32_t>(b, 8, 2); }), "key count"},
        {"name without its zero", with([](auto& b) { b.resize(b.size() - 5); }), "name"},
        {"no reserved bytes after the name", with([](auto& b) { b.resize(b.size() - 2); }), "record"},
        {"header cut short", with([](auto& b) { b.resize(20); }), "header"},
    };
    TrackFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        CinematicAnimation* track = files.load(c.bytes, &reason);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // A rejected file leaves an empty track that still counts as loaded, so a caller waiting
        // for isLoaded() is not held up by a bad file.
        EXPECT_EQ(track->getNodeCount(), 0u);
        EXPECT_EQ(track->getLength(), 0.0f);
        EXPECT_TRUE(track->isLoaded());
    }
    std::string reason;
    EXPECT_EQ(files.load(good, &reason)->getNodeCount(), 1u);
    EXPECT_EQ(reason, "");
}

TEST(CinematicTrack, ATrackWithoutNodesIsValid)
{
    TrackFiles files;
    std::string reason;
    CinematicAnimation* track = files.load(encodeTrack(3.0f, {}), &reason);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(track->getLength(), 3.0f);
    EXPECT_EQ(track->getNodeCount(), 0u);
}

TEST(CinematicSampling, PositionsAtKeysAndBetweenThem)
{
    TrackFiles files;
    // Keys at x = 0, 10, 30: the segments differ, so the index is checked.
    TrackNodeKeys node = line("n", 3, {}, {});
    node.positions = {{0, 0, 0}, {10, 0, 0}, {30, 2, 0}};
    const CinematicNode& n = *files.load(1.0f, {node})->getNode("n");
    struct Case {
        float t;
        Vector3 expected;
    };
    // With 3 keys the time is scaled by 2: 0.25 gives 0.5, halfway from x 0 to 10, and 0.75 gives
    // 1.5, halfway from 10 to 30. Times outside 0 to 1 hold the nearest end, and NaN gives the
    // first key.
    const Case cases[] = {{0.0f, {0, 0, 0}},  {0.25f, {5, 0, 0}},
                          {0.5f, {10, 0, 0}}, {0.75f, {20, 1, 0}},
                          {1.0f, {30, 2, 0}}, {-0.5f, {0, 0, 0}},
                          {7.0f, {30, 2, 0}}, {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(near(samplePosition(n, c.t, 3), c.expected));
    }
    // On a key the stored value comes back exactly, the last one too.
    EXPECT_EQ(samplePosition(n, 1.0f, 3), Vector3(30, 2, 0));
    EXPECT_EQ(samplePosition(n, 0.5f, 3), Vector3(10, 0, 0));
}

TEST(CinematicSampling, RotationsAreSlerpedAndAlwaysNormalised)
{
    TrackFiles files;
    TrackNodeKeys scaled = line("scaled", 3, {}, {}, 180);
    scaled.rotations[1] = {0, 2 * std::sin(kPi / 4), 0, 2 * std::cos(kPi / 4)}; // yaw 90, length 2
    CinematicAnimation* track = files.load(1.0f, {line("n", 3, {}, {}, 180), scaled});
    const CinematicNode& n = *track->getNode("n");

    EXPECT_TRUE(near(sampleRotation(n, 0.25f, 3), yaw(45)));
    EXPECT_TRUE(near(sampleRotation(n, 0.75f, 3), yaw(135)));
    EXPECT_TRUE(near(sampleRotation(n, 1.0f, 3), yaw(180)));
    const Quaternion atKey = sampleRotation(*track->getNode("scaled"), 0.5f, 3);
    // The stored key has length 2, so handing it back untouched would give a dot product of 4.
    EXPECT_NEAR(quaternionDot(atKey, atKey), 1.0f, 1e-6f);
    EXPECT_TRUE(near(atKey, yaw(90)));
}

TEST(CinematicSampling, OneKeyIsThePoseAtEveryTime)
{
    TrackFiles files;
    const CinematicNode& n = *files.load(1.0f, {line("n", 1, {3, 4, 5}, {9, 9, 9}, 0)})->getNode("n");
    // With one key there is no segment, so every time, even 2.0, gives the first pose and the end
    // (9, 9, 9) is not reached.
    for (float t : {0.0f, 0.3f, 1.0f, 2.0f})
        EXPECT_EQ(samplePosition(n, t, 1), Vector3(3, 4, 5));
}

TEST(CinematicTrackWriter, SamplesTheAuthoredKeysAtEvenlySpacedFileKeys)
{
    TrackNodeDescription node;
    node.name = "nodo";
    // Out of order on purpose; a full turn and a half about Y in 3 s.
    node.keys = {{3.0f, {6, 0, 0}, {540, 0, 0}}, {1.0f, {0, 0, 0}, {0, 0, 0}}};
    const TrackNodeKeys keys = sampleTrackNode(node, 4.0f, 9); // a key every 0.5 s
    ASSERT_EQ(keys.positions.size(), 9u);
    EXPECT_EQ(keys.positions[0], Vector3(0, 0, 0)) << "before the first key it holds the first";
    EXPECT_TRUE(near(keys.positions[4], {3, 0, 0})) << "2 s: halfway between the keys";
    EXPECT_TRUE(near(keys.rotations[4], yaw(270)));
    // 1.5 s is a quarter of the way from 1 s to 3 s, and a quarter of 540 is 135. A slerp would
    // see 540 as 180 and give 45.
    EXPECT_TRUE(near(keys.rotations[3], yaw(135))) << "angles blend as angles, not the short way";
    EXPECT_EQ(keys.positions[8], Vector3(6, 0, 0)) << "after the last key it holds the last";

    node.smooth = true;
    const TrackNodeKeys eased = sampleTrackNode(node, 4.0f, 9);
    EXPECT_TRUE(near(eased.positions[4], {3, 0, 0}));
    // Linear blending gives x = 1.5 here; easing leaves the midpoint at 3 but starts more slowly.
    EXPECT_LT(eased.positions[3].x, keys.positions[3].x) << "eased out of the first key";

    EXPECT_EQ(sampleTrackNode(node, 4.0f, 1).positions.size(), 1u);
    // The file has one key count for all its nodes, so nodes with 2 and 3 keys can not share it.
    EXPECT_THROW(encodeTrack(1.0f, {line("a", 2, {}, {}), line("b", 3, {}, {})}), std::invalid_argument);
}
