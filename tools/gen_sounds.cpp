// Writes the demo game's sounds into <data dir>/sounds/: short synthesised
// effects (blips, chimes, sweeps, noise bursts, thumps) as 16-bit WAV and
// looping music and ambience beds as Ogg Vorbis. Every sound is audible and
// recognisable by ear; the list that names them is data/sounds/sounds.xml.
// Usage: gen_sounds <output data dir>

#include "platform/core/Random.h"
#include "platform/sound/AudioFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Synthesises each sound as a vector of float samples and writes it to disk. Builders create a
// silent buffer and mix layers into it, mostly through addTone and addNoise, which share one
// envelope shape; looping beds are then folded by makeLoop and scaled by normalise. assets() pairs
// file names with deferred builder calls, and main seeds the random generator once, runs the
// builders in list order, levels the mono results and hands the samples to the audio writer. Noise
// comes from that one shared generator, so adding, removing or reordering a noisy sound changes
// the noise in those after it.
constexpr uint32_t kRate = 48000; // Hz: the usual device rate, so nothing is resampled
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;
// chordLoop, windBed and towerDrone render this much extra and makeLoop cuts it off again, so
// their loops come out at the requested length.
constexpr float kLoopCrossfadeSeconds = 0.5f;

using Buffer = std::vector<float>; // mono or interleaved stereo

// The fraction is cut off, not rounded: 0.08 s gives 3840 frames. The length must not be negative,
// because converting a negative float to size_t is undefined.
size_t framesFor(float seconds) { return static_cast<size_t>(seconds * kRate); }

// Maps 0..32767 onto -1..1. Each call advances the shared generator, so the number and order of
// calls are part of the output.
float noise() { return static_cast<float>(engineRand()) / 16383.5f - 1.0f; }

// Equal temperament, 12 semitones to a doubling: 0 gives 440 Hz, 12 gives 880 Hz and -9 about
// 261.6 Hz.
float noteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f); }

// Attack and release ramps (seconds) around a sustained middle.
float envelope(float t, float length, float attack, float release)
{
    // The attack is tested first, so attack and release together should fit in the length; if they
    // overlap, the level jumps where the attack ends. With length 1, attack 0.1 and release 0.2, t
    // = 0.05 gives 0.5 and t = 0.9 also gives 0.5.
    if (t < attack)
        return t / attack;
    if (t > length - release)
        return std::max(0.0f, (length - t) / release);
    return 1.0f;
}

// A tone whose pitch glides from hzStart to hzEnd, with a few harmonics.
void addTone(Buffer& mono, float start, float length, float hzStart, float hzEnd, float amplitude,
             float attack = 0.005f, float release = 0.05f, int harmonics = 1)
{
    const size_t first = framesFor(start);
    const size_t count = framesFor(length);
    float phase = 0.0f;
    // Samples past the end of the buffer are dropped, so a caller may start a tone that rings
    // longer than the buffer.
    for (size_t i = 0; i < count && first + i < mono.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = hzStart + (hzEnd - hzStart) * (t / length);
        // The phase is summed step by step instead of computed as hz * t, which would glide too
        // fast and miss hzEnd while the pitch moves.
        phase += kTwoPi * hz / kRate;
        float v = 0.0f;
        // Harmonic h has a strength of 1/h², so three harmonics weigh 1, 0.25 and 0.11. Their sum
        // can exceed `amplitude`, and the result is added to what the buffer already holds, so
        // levelling is left to normalise.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(phase * static_cast<float>(h)) / static_cast<float>(h * h);
        mono[first + i] += amplitude * envelope(t, length, attack, release) * v;
    }
}

// Noise through a one-pole low-pass whose cut-off (0..1) moves from `from` to `to`.
void addNoise(Buffer& mono, float start, float length, float amplitude, float from, float to, float attack = 0.002f,
              float release = 0.1f)
{
    const size_t first = framesFor(start);
    const size_t count = framesFor(length);
    float state = 0.0f;
    for (size_t i = 0; i < count && first + i < mono.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float cut = from + (to - from) * (t / length);
        // At a cut-off of 1 the state follows the noise exactly, and near 0 it hardly moves, which
        // sounds dull. Values within 0..1 keep the state between the old state and the new noise
        // value, so it stays bounded.
        state += cut * (noise() - state);
        mono[first + i] += amplitude * envelope(t, length, attack, release) * state * 2.0f;
    }
}

// Scales quiet buffers up as well as loud ones down. Stereo samples share one gain, which
// preserves the balance between the sides.
void normalise(Buffer& pcm, float peak)
{
    float most = 0.0f;
    for (float v : pcm)
        most = std::max(most, std::fabs(v));
    // A silent buffer has no peak to divide by and is left as it is.
    if (most > 0.0f)
        for (float& v : pcm)
            v *= peak / most;
}

// Folds the tail onto the head so the buffer loops without a click.
void makeLoop(Buffer& pcm, int channels)
{
    // Counted in samples, not frames, so that in stereo the tail starts on a left sample and the
    // sides are not swapped.
    const size_t fade = framesFor(kLoopCrossfadeSeconds) * static_cast<size_t>(channels);
    // Head and tail must not overlap; a buffer shorter than two fades, 1 s in all, is returned
    // unfolded.
    if (pcm.size() < 2 * fade)
        return;
    const size_t tail = pcm.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the result is exactly the first tail sample, the one that followed the last
        // sample kept by the resize below. Playback therefore runs from the end into the start
        // without a step, then moves over to the head as w rises.
        pcm[i] = pcm[i] * w + pcm[tail + i] * (1.0f - w);
    }
    pcm.resize(tail);
}

Buffer stereoFrom(const Buffer& left, const Buffer& right)
{
    // The length is taken from `left`, so `right` must be at least as long.
    Buffer out(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
    }
    return out;
}

// --- effects (mono WAV) ---------------------------------------------------

Buffer blip(float hz, float length)
{
    Buffer b(framesFor(length));
    addTone(b, 0, length, hz, hz, 0.8f, 0.002f, length * 0.6f, 3);
    return b;
}

Buffer chime(std::initializer_list<int> notes, float step, float ring)
{
    // The last note starts one step before ring-out room begins, so a step of silence remains at
    // the end: two notes with step 0.07 and ring 0.25 give 0.39 s, with sound until 0.32 s.
    Buffer b(framesFor(step * static_cast<float>(notes.size()) + ring));
    float at = 0.0f;
    for (int n : notes) {
        addTone(b, at, ring, noteHz(n), noteHz(n), 0.5f, 0.003f, ring * 0.8f, 2);
        at += step;
    }
    return b;
}

Buffer sweep(float hzFrom, float hzTo, float length, float noiseAmount)
{
    Buffer b(framesFor(length));
    addTone(b, 0, length, hzFrom, hzTo, 0.6f, 0.01f, length * 0.5f, 2);
    // A sweep without noise skips this call and so draws nothing from the random generator.
    if (noiseAmount > 0)
        addNoise(b, 0, length, noiseAmount, 0.05f, 0.4f, 0.01f, length * 0.5f);
    return b;
}

Buffer footstep(float brightness, float thump)
{
    Buffer b(framesFor(0.16f));
    // The cut-off falls to 30% during the burst, so the step starts crisp and ends dull. `thump`
    // scales the pitch of the tone below, not its loudness: 1.3 makes it drop from 156 to 78 Hz.
    addNoise(b, 0, 0.12f, 0.7f, brightness, brightness * 0.3f, 0.001f, 0.1f);
    addTone(b, 0, 0.1f, 120.0f * thump, 60.0f * thump, 0.5f, 0.001f, 0.08f);
    return b;
}

Buffer impact(float boomHz, float length, float crack)
{
    Buffer b(framesFor(length));
    // The boom drops to 40% of its starting pitch, for example from 90 to 36 Hz, while the noise
    // darkens and ends after 60% of the length.
    addTone(b, 0, length, boomHz, boomHz * 0.4f, 0.8f, 0.001f, length * 0.8f, 2);
    addNoise(b, 0, length * 0.6f, crack, 0.6f, 0.05f, 0.001f, length * 0.5f);
    return b;
}

Buffer whoosh(float length, float from, float to)
{
    Buffer b(framesFor(length));
    // The ramps take 30% and 50% of the length, leaving 20% at full level. With `from` below `to`
    // the noise brightens as it passes; the other way round it closes down.
    addNoise(b, 0, length, 0.8f, from, to, length * 0.3f, length * 0.5f);
    return b;
}

Buffer shimmer()
{
    Buffer b(framesFor(0.6f));
    // Each note glides up two semitones to the pitch where the next one starts. The sixth begins
    // at 0.35 s and lasts 0.25 s, which just fills the 0.6 s buffer.
    for (int i = 0; i < 6; ++i)
        addTone(b, 0.07f * static_cast<float>(i), 0.25f, noteHz(24 + 2 * i), noteHz(26 + 2 * i), 0.3f, 0.01f, 0.2f);
    return b;
}

Buffer hum(float hz, float seconds)
{
    Buffer b(framesFor(seconds));
    // The 0.2 s ramps are shorter than the loop crossfade, so once makeLoop has folded the hum,
    // one end covers the other's ramp. The second tone lies a fifth above the first, such as 165
    // Hz over 110 Hz.
    addTone(b, 0, seconds, hz, hz, 0.5f, 0.2f, 0.2f, 4);
    addTone(b, 0, seconds, hz * 1.5f, hz * 1.5f, 0.2f, 0.2f, 0.2f, 1);
    return b;
}

// --- music and ambience (stereo Ogg, looping) -----------------------------

Buffer chordLoop(std::initializer_list<std::initializer_list<int>> chords, float chordSeconds, float melodyAmount)
{
    // Four chords of 2.5 s render 10.5 s, and makeLoop brings that back to 10 s.
    const float total = chordSeconds * static_cast<float>(chords.size()) + kLoopCrossfadeSeconds;
    Buffer left(framesFor(total));
    Buffer right(framesFor(total));
    float at = 0.0f;
    for (const auto& chord : chords) {
        int voice = 0;
        for (int n : chord) {
            // Notes alternate between the sides, starting on the left with each chord.
            Buffer& side = (voice++ % 2) ? right : left;
            // The extra 0.3 s lets a chord fade out under the attack of the next one. The last
            // chord's overhang falls in the part that makeLoop folds onto the start, so the loop
            // point gets the same overlap.
            addTone(side, at, chordSeconds + 0.3f, noteHz(n), noteHz(n), 0.3f, 0.3f, 0.6f, 3);
        }
        if (melodyAmount > 0) {
            // Dereferencing the result needs a chord with at least one note.
            const int top = *std::max_element(chord.begin(), chord.end());
            for (int k = 0; k < 4; ++k) {
                // The melody alternates between an octave above the chord's top note and five
                // semitones below that: a top of -2 gives 10, 5, 10, 5.
                const int note = top + 12 - (k % 2) * 5;
                addTone(left, at + k * chordSeconds / 4, chordSeconds / 4, noteHz(note), noteHz(note), melodyAmount,
                        0.01f, 0.2f, 2);
                addTone(right, at + k * chordSeconds / 4, chordSeconds / 4, noteHz(note), noteHz(note),
                        melodyAmount * 0.7f, 0.01f, 0.2f, 2);
            }
        }
        at += chordSeconds;
    }
    Buffer out = stereoFrom(left, right);
    makeLoop(out, 2);
    normalise(out, 0.6f);
    return out;
}

Buffer windBed(float seconds, float brightness, float gustRate)
{
    const float total = seconds + kLoopCrossfadeSeconds;
    Buffer left(framesFor(total));
    Buffer right(framesFor(total));
    float stateL = 0.0f;
    float stateR = 0.0f;
    for (size_t i = 0; i < left.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Ranges from 0.2 to 1.0. A whole number of gusts per loop makes the swell meet itself at
        // the seam: 0.25 Hz over 8 s is two gusts.
        const float gust = 0.6f + 0.4f * std::sin(kTwoPi * gustRate * t);
        const float cut = brightness * (0.5f + 0.5f * gust);
        // Each side draws its own noise, so the two are unrelated and the wind sounds wide.
        stateL += cut * (noise() - stateL);
        stateR += cut * (noise() - stateR);
        left[i] = stateL * gust;
        // The right side moves against the left: at gust 1.0 the gains are 1.0 and 0.8, at gust
        // 0.2 they are 0.2 and 1.12, so the wind drifts across.
        right[i] = stateR * (1.2f - gust * 0.4f);
    }
    Buffer out = stereoFrom(left, right);
    makeLoop(out, 2);
    normalise(out, 0.5f);
    return out;
}

Buffer towerDrone(float seconds)
{
    const float total = seconds + kLoopCrossfadeSeconds;
    Buffer left(framesFor(total));
    Buffer right(framesFor(total));
    // The drones sit a fifth apart, about 65 Hz on the left and 98 Hz on the right.
    addTone(left, 0, total, noteHz(-33), noteHz(-33), 0.5f, 1.0f, 1.0f, 5);
    addTone(right, 0, total, noteHz(-26), noteHz(-26), 0.4f, 1.0f, 1.0f, 5);
    // The right strike comes a second after the left one, so the sides alternate once a second.
    // The last strike may run past the buffer, where addTone cuts it.
    for (float at = 0.5f; at < seconds; at += 2.0f) {
        addTone(left, at, 1.8f, noteHz(3), noteHz(3), 0.25f, 0.002f, 1.6f, 3);
        addTone(right, at + 1.0f, 1.8f, noteHz(10), noteHz(10), 0.25f, 0.002f, 1.6f, 3);
    }
    Buffer out = stereoFrom(left, right);
    makeLoop(out, 2);
    normalise(out, 0.6f);
    return out;
}

// `make` runs when main reaches the entry, so building the list costs no synthesis. The extension
// of `file` selects the output format, and `channels` is what main divides the sample count by to
// get frames.
struct Asset {
    std::string file;
    std::function<Buffer()> make;
    int channels;
};

// Resamples by reading `base` at `ratio` times normal speed, which changes pitch and length
// together. With a step of 0.06, n = 1 is unchanged and n = 4 has a ratio of 1.18: 9600 samples
// become 8135 and 300 Hz becomes 354 Hz. The ratio must stay above zero.
Buffer numbered(Buffer base, int n, float pitchStep)
{
    // Each number is a little higher or lower, so a set does not sound like one sample.
    const float ratio = 1.0f + pitchStep * static_cast<float>(n - 1);
    Buffer out(static_cast<size_t>(static_cast<float>(base.size()) / ratio));
    for (size_t i = 0; i < out.size(); ++i) {
        const float src = static_cast<float>(i) * ratio;
        const size_t j = static_cast<size_t>(src);
        const float f = src - static_cast<float>(j);
        const float a = base[std::min(j, base.size() - 1)];
        // The interpolation partner of the last sample would lie past the end, so the index is
        // clamped.
        const float b = base[std::min(j + 1, base.size() - 1)];
        out[i] = a + (b - a) * f;
    }
    return out;
}

std::vector<Asset> assets()
{
    std::vector<Asset> list = {
        // Music and ambience.
        {"nivelBaseTorre.ogg",
         [] {
             return chordLoop({{-9, -5, -2}, {-4, 0, 3}, {-7, -3, 0}, {-2, 2, 5}}, 2.5f, 0.12f);
         },
         2},
        {"ambientPlaneo.ogg", [] { return windBed(8.0f, 0.08f, 0.25f); }, 2},
        {"ambientViento.ogg", [] { return windBed(8.0f, 0.2f, 0.5f); }, 2},
        {"ambientTorre.ogg", [] { return towerDrone(8.0f); }, 2},
        // The intro monologue's voice-over, streamed with its plot line (a hum
        // standing in for the voice, as long as the line).
        {"vozIntro.ogg", [] { return towerDrone(7.0f); }, 1},
        {"Ascension.ogg",
         [] {
             return chordLoop({{-9, -2, 3}, {-7, 0, 5}, {-5, 2, 7}, {-2, 5, 10}}, 2.0f, 0.18f);
         },
         2},
        // Menus and pickups.
        {"menuSelection.wav", [] { return blip(880.0f, 0.08f); }, 1},
        {"menuOk.wav",
         [] {
             return chime({7, 12}, 0.07f, 0.25f);
         },
         1},
        {"emblema.wav",
         [] {
             return chime({3, 7, 10, 15}, 0.09f, 0.5f);
         },
         1},
        {"wisp.wav", [] { return shimmer(); }, 1},
        // Single effects.
        {"disparoCanon.wav", [] { return impact(90.0f, 0.7f, 0.9f); }, 1},
        {"canonSalir.wav", [] { return whoosh(0.6f, 0.05f, 0.6f); }, 1},
        {"canonListo.wav",
         [] {
             return chime({-5, 2}, 0.1f, 0.3f);
         },
         1},
        {"resorte.wav", [] { return sweep(200.0f, 900.0f, 0.35f, 0.0f); }, 1},
        {"openWings.wav", [] { return whoosh(0.4f, 0.1f, 0.5f); }, 1},
        {"closeWings.wav", [] { return whoosh(0.3f, 0.5f, 0.08f); }, 1},
        {"airShock.wav", [] { return sweep(1200.0f, 150.0f, 0.5f, 0.5f); }, 1},
        {"frenoHierba.wav", [] { return whoosh(0.5f, 0.3f, 0.05f); }, 1},
        {"derrapeHierba.wav", [] { return whoosh(0.6f, 0.2f, 0.1f); }, 1},
        {"derrapeRoca.wav", [] { return whoosh(0.6f, 0.6f, 0.3f); }, 1},
        {"ruinsImpact.wav", [] { return impact(70.0f, 0.6f, 0.7f); }, 1},
        {"grassImpact.wav", [] { return impact(110.0f, 0.3f, 0.3f); }, 1},
        // 3D sounds for level objects (air currents, altars, set pieces, platforms).
        {"airCurrent.wav",
         [] {
             // No extra crossfade time is added here, so the 3 s rendered become a 2.5 s loop.
             Buffer b = whoosh(3.0f, 0.15f, 0.15f);
             makeLoop(b, 1);
             return b;
         },
         1},
        {"altarHum.wav",
         [] {
             Buffer b = hum(110.0f, 3.0f);
             makeLoop(b, 1);
             return b;
         },
         1},
        {"towerCollapse.wav", [] { return impact(50.0f, 1.5f, 1.0f); }, 1},
        {"platformCrack.wav", [] { return impact(180.0f, 0.4f, 1.0f); }, 1},
        {"platformRegroup.wav", [] { return sweep(150.0f, 400.0f, 0.6f, 0.2f); }, 1},
        // bridge: the crash of a bridge section that collapses
        {"puenteCae.wav", [] { return impact(40.0f, 1.8f, 1.0f); }, 1},
        // Section K, the tower: the obstacle's low stone hum, looping.
        {"torre3D.wav",
         [] {
             Buffer b = hum(70.0f, 4.0f);
             makeLoop(b, 1);
             return b;
         },
         1},
    };
    struct Set {
        const char* prefix;
        int count;
        std::function<Buffer()> base;
        float pitchStep;
    };
    // Numbers start at 1 and are appended to the prefix: the first row yields salto1.wav to
    // salto4.wav.
    const Set sets[] = {
        {"salto", 4, [] { return sweep(300.0f, 600.0f, 0.2f, 0.2f); }, 0.06f},
        {"PasoHierba", 7, [] { return footstep(0.15f, 1.0f); }, 0.04f},
        {"PasoRoca", 7, [] { return footstep(0.6f, 1.3f); }, 0.04f},
        {"pasoGolem", 3, [] { return impact(45.0f, 0.5f, 0.4f); }, 0.05f},
        {"canonAim", 3, [] { return sweep(400.0f, 420.0f, 0.15f, 0.05f); }, 0.08f},
        {"impactoTorre", 2, [] { return impact(60.0f, 0.9f, 0.8f); }, 0.07f},
    };
    for (const Set& set : sets) {
        for (int n = 1; n <= set.count; ++n) {
            auto base = set.base;
            const float step = set.pitchStep;
            // The lambda holds its own copies because it runs after this function has returned and
            // `sets` is gone. It calls the base builder again for each file, so variants with
            // noise differ in their noise as well as in pitch.
            list.push_back({std::string(set.prefix) + std::to_string(n) + ".wav",
                            [base, n, step] { return numbered(base(), n, step); }, 1});
        }
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sounds <output data dir>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sounds";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "gen_sounds: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    // A fixed seed, set before the first builder runs, makes repeated runs draw the same noise.
    engineSeed(12345);
    int written = 0;
    for (const Asset& asset : assets()) {
        Buffer pcm = asset.make();
        // Summed layers can exceed 1.0, so mono sounds are brought to a common peak here. The
        // stereo builders have already set their own peaks of 0.5 or 0.6, which keeps the beds
        // below the effects.
        if (asset.channels == 1)
            normalise(pcm, 0.8f);
        const std::string path = (folder / asset.file).string();
        const std::string& name = asset.file;
        const bool ogg = name.size() > 4 && name.compare(name.size() - 4, 4, ".ogg") == 0;
        std::string error;
        // The writer is given frames, not samples, hence the division. The first failure ends the
        // run with exit code 1, leaving the files written so far in place and the later ones
        // unwritten.
        if (!platform::writeAudioFile(
                path, ogg ? platform::AudioFileFormat::OggVorbis : platform::AudioFileFormat::Wav16, kRate,
                asset.channels, pcm.data(), pcm.size() / static_cast<size_t>(asset.channels), &error)) {
            std::fprintf(stderr, "gen_sounds: %s\n", error.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("gen_sounds: %d sounds in %s\n", written, folder.string().c_str());
    return 0;
}
