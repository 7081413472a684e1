// Writes the demo game's cinematic tracks into <data dir>/cinematics/, the
// files data/cinematics/cinematics.xml names. Each track is a few authored
// keys per node (time, position, yaw/pitch/roll in degrees), sampled into
// evenly spaced file keys. Every binding plays relative to where its object
// stands when the cinematic starts, so the motions are written around the
// origin in the object's own axes.
// Usage: gen_tracks <output data dir>

#include "scene/animation/CinematicTrackWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr float kKeysPerSecond = 30.0f; // file keys; playback blends between them

struct DemoTrack {
    const char* file;
    float length; // seconds
    std::vector<TrackNodeDescription> nodes;
};

uint32_t keyCountFor(float seconds) { return uint32_t(seconds * kKeysPerSecond + 0.5f) + 1; }

const std::vector<DemoTrack>& demoTracks()
{
    static const std::vector<DemoTrack> tracks = {
        // "breakTurn": the girl's braking half-turn, played with her animation
        // of the same name (0.6 s); only the rotation is applied.
        {"breakTurn.trk", 0.6f, {{"nodo", {{0.0f, {}, {0, 0, 0}}, {0.6f, {}, {180, 0, 0}}}, true}}},
        // The start island's moving platform: out 12 units along its own x
        // axis and back, easing at both ends, so the looping run joins up.
        {"vaiven.trk", 8.0f, {{"nodo", {{0.0f, {0, 0, 0}, {}}, {4.0f, {12, 0, 0}, {}}, {8.0f, {0, 0, 0}, {}}}, true}}},
        // The intro fly-by, 14 s: the new game's white fade (the monologue
        // plus five and a half seconds) covers its first half, so it starts
        // high above the island, comes round its left side and over its far
        // edge towards the golem island, and ends low behind the girl, where
        // the orbit view takes over. The eye starts at the intro camera's
        // place (0, 15, -40), the point it looks at at (2, 0, 0).
        {"camIntro.trk",
         14.0f,
         {{"eye",
           {{0.0f, {0, 0, 0}, {}},
            {4.0f, {-35, 15, 25}, {}},
            {8.0f, {-25, 0, 85}, {}},
            {11.0f, {15, -5, 70}, {}},
            {14.0f, {0, -9, 30}, {}}},
           true},
          {"target",
           {{0.0f, {0, 0, 0}, {}}, {6.0f, {0, 0, 25}, {}}, {10.0f, {0, 2, 60}, {}}, {14.0f, {-2, 2, 10}, {}}},
           true}}},

        // ---- section D, the start island ----
        // A cannon's rise out of its pit (every cannon's "canonSalir_" +
        // its full name): 3 m up to the surface in 1.5 s, easing in and out;
        // the shot plays it backward, and the cannon sinks back where it
        // waited.
        {"canonSalir.trk", 1.5f, {{"nodo", {{0.0f, {0, -3, 0}, {}}, {1.5f, {0, 0, 0}, {}}}, true}}},
        // The breakable platform's two halves: at rest (its looping "_idle",
        // also the regrowth), shaking under her ("_warning", a loop), and
        // falling apart ("_break", whose length times the fade).
        {"platIdle.trk",
         2.0f,
         {{"parte1", {{0.0f, {0, 0, 0}, {}}, {2.0f, {0, 0, 0}, {}}}, false},
          {"parte2", {{0.0f, {0, 0, 0}, {}}, {2.0f, {0, 0, 0}, {}}}, false}}},
        {"platWarning.trk",
         0.5f,
         {{"parte1",
           {{0.0f, {0, 0, 0}, {}},
            {0.125f, {0.05f, 0.02f, 0.03f}, {0, 0, 1.5f}},
            {0.25f, {-0.04f, 0, -0.02f}, {0, 0, -1.0f}},
            {0.375f, {0.03f, 0.02f, 0.04f}, {0, 0, 1.0f}},
            {0.5f, {0, 0, 0}, {}}},
           false},
          {"parte2",
           {{0.0f, {0, 0, 0}, {}},
            {0.125f, {-0.04f, 0.02f, -0.03f}, {0, 0, -1.5f}},
            {0.25f, {0.05f, 0, 0.02f}, {0, 0, 1.0f}},
            {0.375f, {-0.03f, 0.02f, -0.04f}, {0, 0, -1.0f}},
            {0.5f, {0, 0, 0}, {}}},
           false}}},
        {"platBreak.trk",
         1.2f,
         {{"parte1", {{0.0f, {0, 0, 0}, {}}, {1.2f, {1.5f, -8, 0.5f}, {0, 25, 40}}}, false},
          {"parte2", {{0.0f, {0, 0, 0}, {}}, {1.2f, {-1.5f, -8, -0.5f}, {0, -20, -35}}}, false}}},
        // The mini mill's sails, a full turn about their axle every 2 s (its
        // looping "_idle"), at an even speed.
        {"molinilloGiro.trk",
         2.0f,
         {{"nodo", {{0.0f, {}, {0, 0, 0}}, {1.0f, {}, {0, 0, 180}}, {2.0f, {}, {0, 0, 360}}}, false}}},
        // The free node: up 2 m turning half round, and back down to where it
        // stood.
        {"nodoVuelta.trk",
         3.0f,
         {{"nodo",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {1.5f, {0, 2, 0}, {180, 0, 0}}, {3.0f, {0, 0, 0}, {360, 0, 0}}},
           true}}},

        // ---- golem island ----
        // The altar at rest: its top stone bobs and turns a quarter (a cube
        // looks the same, so the loop joins up).
        {"altar01_idle.trk",
         4.0f,
         {{"piedra",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, 0.15f, 0}, {45, 0, 0}}, {4.0f, {0, 0, 0}, {90, 0, 0}}},
           true}}},
        // The altar opening: the lid slides off to the side and down, the top
        // stone rises a metre and a half, turning half a turn.
        {"altar01_activate.trk",
         2.5f,
         {{"tapa", {{0.0f, {0, 0, 0}, {}}, {1.0f, {0, 0.3f, 0}, {}}, {2.5f, {1.6f, -0.6f, 0}, {0, 0, -20}}}, true},
          {"piedra", {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.5f, {0, 1.5f, 0}, {180, 0, 0}}}, true}}},
        // The opened altar: the raised stone hovers where the opening left it.
        {"altar01_activeIdle.trk",
         4.0f,
         {{"piedra",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, 0.2f, 0}, {45, 0, 0}}, {4.0f, {0, 0, 0}, {90, 0, 0}}},
           true}}},
        // The altar's camera: from the altar round towards the golem, long
        // enough to see it wake (four seconds in) and break its chains.
        {"altar01Camera.trk",
         8.0f,
         {{"eye", {{0.0f, {0, 0, 0}, {}}, {4.0f, {-4, 1, 3}, {}}, {8.0f, {-8, 1.5f, 4}, {}}}, true},
          {"target", {{0.0f, {0, 0, 0}, {}}, {3.0f, {-2, 0.5f, -2}, {}}, {8.0f, {-4, 0.8f, -4}, {}}}, true}}},
        // The penguin island rocking a few centimetres up and down.
        {"islaPinguino.trk",
         8.0f,
         {{"nodo", {{0.0f, {0, 0, 0}, {}}, {4.0f, {0, 0.12f, 0}, {}}, {8.0f, {0, 0, 0}, {}}}, true}}},

        // ---- section J, the bridge ----
        // The three pieces of the bridge over the gap, floating until the
        // bridge assembles ("Nimbrels_J_PuenteYEntradaTorre_puente01",
        // looping): each bobs and rocks a little, back where it started.
        {"puenteFlota.trk",
         4.0f,
         {{"tramo1",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, 0.6f, 0}, {4, 0, 2}}, {4.0f, {0, 0, 0}, {0, 0, 0}}},
           true},
          {"tramo2",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, -0.5f, 0}, {-3, 2, 0}}, {4.0f, {0, 0, 0}, {0, 0, 0}}},
           true},
          {"tramo3",
           {{0.0f, {0, 0, 0}, {0, 0, 0}}, {2.0f, {0, 0.7f, 0}, {2, -2, -2}}, {4.0f, {0, 0, 0}, {0, 0, 0}}},
           true}}},

        // ---- section K, the tower ----
        // The obstacle's beam at rest, its two pieces settling a few
        // centimetres in turn (looping); then broken, the pieces thrown apart
        // and down the shaft, tumbling.
        {"torreObstaculo.trk",
         2.0f,
         {{"parte1", {{0.0f, {0, 0, 0}, {}}, {1.0f, {0, -0.04f, 0}, {0, 0, 0.6f}}, {2.0f, {0, 0, 0}, {}}}, true},
          {"parte2",
           {{0.0f, {0, -0.04f, 0}, {0, 0, -0.6f}}, {1.0f, {0, 0, 0}, {}}, {2.0f, {0, -0.04f, 0}, {0, 0, -0.6f}}},
           true}}},
        {"torreObstaculoRotura.trk",
         1.5f,
         {{"parte1",
           {{0.0f, {0, 0, 0}, {}},
            {0.5f, {-1.5f, 1.0f, -0.5f}, {10, 0, 25}},
            {1.5f, {-3.0f, -9.0f, -1.5f}, {40, 20, 110}}},
           true},
          {"parte2",
           {{0.0f, {0, 0, 0}, {}},
            {0.5f, {1.5f, 1.2f, -0.4f}, {-10, 0, -30}},
            {1.5f, {3.2f, -8.0f, -1.0f}, {-35, 15, -120}}},
           true}}},
    };
    return tracks;
}

bool writeFile(const std::filesystem::path& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_tracks <output data dir>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "cinematics";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "gen_tracks: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const DemoTrack& track : demoTracks()) {
        TrackDescription description;
        description.length = track.length;
        description.keyCount = keyCountFor(track.length);
        description.nodes = track.nodes;
        const std::filesystem::path path = folder / track.file;
        if (!writeFile(path, encodeTrack(description))) {
            std::fprintf(stderr, "gen_tracks: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
