#include "particles/EmitterDraws.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace emitter {

namespace {

constexpr double kMostRecords = 16777216.0; // far beyond any pool

bool saidNoInterval = false;

uint32_t byteOf(float c)
{
    if (c >= 1.0f)
        return 255;
    if (c <= 0.0f)
        return 0;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

#if defined(__SSE2__)
// mask ? a : b, lane by lane.
[[gnu::always_inline]] inline __m128 pick(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Gradients of at most this many segments are evaluated four fractions at
// a time; longer ones (no emitter file has one) one fraction at a time.
constexpr size_t kMostSegments = 8;

// A gradient's segments spread over four lanes, once per evaluation run.
struct Lanes {
    __m128 percents[kMostSegments]; // of the points the search passes, 1 to count - 2
    __m128 start[kMostSegments], span[kMostSegments];
    __m128 from[kMostSegments][4], delta[kMostSegments][4];
    bool step[kMostSegments]; // a segment of no length
    size_t segments = 0;

    Lanes(const GradientView& gradient, int channels)
    {
        segments = gradient.count - 1;
        for (size_t s = 0; s < segments; ++s) {
            const GradientSegment& g = gradient.segments[s];
            percents[s] = _mm_set1_ps(gradient.points[s + 1].percent);
            start[s] = _mm_set1_ps(g.start);
            span[s] = _mm_set1_ps(g.span);
            step[s] = !(g.span != 0);
            const float* f = &g.from.x;
            const float* d = &g.delta.x;
            for (int c = 4 - channels; c < 4; ++c) {
                from[s][c] = _mm_set1_ps(f[c]);
                delta[s][c] = _mm_set1_ps(d[c]);
            }
        }
    }

    // The segment of each of four fractions, as GradientView finds it one
    // at a time: past point j while its percent is below t, up to the last
    // segment.
    __m128i segmentsOf(__m128 t) const
    {
        __m128i segment = _mm_setzero_si128();
        __m128 going = _mm_castsi128_ps(_mm_set1_epi32(-1));
        for (size_t j = 0; j + 1 < segments; ++j) {
            going = _mm_and_ps(going, _mm_cmplt_ps(percents[j], t));
            segment = _mm_sub_epi32(segment, _mm_castps_si128(going));
        }
        return segment;
    }

    // The fraction along segment s of four fractions of life, as
    // GradientView works it out: a segment of no length is a step at its
    // start.
    __m128 along(size_t s, __m128 t) const
    {
        if (!step[s])
            return _mm_div_ps(_mm_sub_ps(t, start[s]), span[s]);
        return _mm_andnot_ps(_mm_cmplt_ps(t, start[s]), _mm_set1_ps(1.0f));
    }

    // True when the four fractions fall in one segment (mostly so: the
    // records of a run were born one after the other), that segment in s.
    bool together(__m128i in, size_t& s) const
    {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(in, _mm_shuffle_epi32(in, 0))) != 0xFFFF)
            return false;
        s = static_cast<size_t>(_mm_cvtsi128_si32(in));
        return true;
    }

    // Channel c of segment s at the fractions f along it.
    __m128 channel(size_t s, int c, __m128 f) const { return _mm_add_ps(from[s][c], _mm_mul_ps(delta[s][c], f)); }
};

// The lanes that fall in segment s.
[[gnu::always_inline]] inline __m128 inSegment(__m128i segments, size_t s)
{
    return _mm_castsi128_ps(_mm_cmpeq_epi32(segments, _mm_set1_epi32(static_cast<int>(s))));
}

// The byte of four channels, clamped, scaled and truncated as colorToArgb
// does (a NaN channel gives 0, as there).
[[gnu::always_inline]] inline __m128i bytesOf(__m128 c)
{
    const __m128 clamped = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    return _mm_cvttps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(255.0f)));
}

// The four channels of a gradient at four fractions.
struct Colours {
    __m128 r, g, b, a;
};

[[gnu::always_inline]] inline Colours coloursAt(const Lanes& lanes, __m128 tk)
{
    const __m128i in = lanes.segmentsOf(tk);
    size_t s = 0;
    if (lanes.segments == 1 || lanes.together(in, s)) {
        const __m128 f = lanes.along(s, tk);
        return {lanes.channel(s, 0, f), lanes.channel(s, 1, f), lanes.channel(s, 2, f), lanes.channel(s, 3, f)};
    }
    __m128 f = lanes.along(0, tk);
    Colours c{lanes.channel(0, 0, f), lanes.channel(0, 1, f), lanes.channel(0, 2, f), lanes.channel(0, 3, f)};
    for (s = 1; s < lanes.segments; ++s) {
        const __m128 mask = inSegment(in, s);
        f = lanes.along(s, tk);
        c.r = pick(mask, lanes.channel(s, 0, f), c.r);
        c.g = pick(mask, lanes.channel(s, 1, f), c.g);
        c.b = pick(mask, lanes.channel(s, 2, f), c.b);
        c.a = pick(mask, lanes.channel(s, 3, f), c.a);
    }
    return c;
}

// The packed words of four colours, as colorToArgb packs each.
[[gnu::always_inline]] inline __m128i wordsOf(__m128 r, __m128 g, __m128 b, __m128 a)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(bytesOf(a), 24), _mm_slli_epi32(bytesOf(r), 16)),
                        _mm_or_si128(_mm_slli_epi32(bytesOf(g), 8), bytesOf(b)));
}

// Runs `four` (the first of the four items of a pass, the items' lanes
// given by `at`) over n items, the last few in one more pass whose missing
// lanes repeat the last item; `four` writes the items of its pass that are
// below n.
template <class Four> void inFours(unsigned n, Four&& four)
{
    unsigned k = 0;
    for (; k + 4 <= n; k += 4)
        four(k, true);
    if (k < n)
        four(k, false);
}

// The four items of a pass from k, as lanes: from memory when all four are
// there, else the last one repeated.
[[gnu::always_inline]] inline __m128 fourOf(const float* v, unsigned k, unsigned n, bool whole)
{
    if (whole)
        return _mm_loadu_ps(v + k);
    auto at = [&](unsigned i) { return v[std::min(k + i, n - 1)]; };
    return _mm_set_ps(at(3), at(2), at(1), at(0));
}
[[gnu::always_inline]] inline __m128i fourOf(const uint32_t* v, unsigned k, unsigned n, bool whole)
{
    if (whole)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k));
    auto at = [&](unsigned i) { return static_cast<int>(v[std::min(k + i, n - 1)]); };
    return _mm_set_epi32(at(3), at(2), at(1), at(0));
}
[[gnu::always_inline]] inline void store(uint32_t* out, unsigned k, unsigned n, bool whole, __m128i words)
{
    if (whole) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), words);
        return;
    }
    alignas(16) uint32_t four[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(four), words);
    for (unsigned i = 0; k + i < n; ++i)
        out[k + i] = four[i];
}
[[gnu::always_inline]] inline void store(float* out, unsigned k, unsigned n, bool whole, __m128 values)
{
    if (whole) {
        _mm_storeu_ps(out + k, values);
        return;
    }
    alignas(16) float four[4];
    _mm_store_ps(four, values);
    for (unsigned i = 0; k + i < n; ++i)
        out[k + i] = four[i];
}
#endif

} // namespace

void alphas(const GradientView& gradient, const float* t, float* out, unsigned n)
{
    if (gradient.count < 2) {
        for (unsigned k = 0; k < n; ++k)
            out[k] = gradient.single.w;
        return;
    }
#if defined(__SSE2__)
    if (n >= 4 && gradient.count - 1 <= kMostSegments) {
        const Lanes lanes(gradient, 1);
        inFours(
            n, [&](unsigned k, bool whole) __attribute__((always_inline)) {
                const __m128 tk = fourOf(t, k, n, whole);
                __m128 result;
                size_t s = 0;
                if (lanes.segments == 1) {
                    result = lanes.channel(0, 3, lanes.along(0, tk));
                } else {
                    const __m128i in = lanes.segmentsOf(tk);
                    if (lanes.together(in, s)) {
                        result = lanes.channel(s, 3, lanes.along(s, tk));
                    } else {
                        result = lanes.channel(0, 3, lanes.along(0, tk));
                        for (s = 1; s < lanes.segments; ++s)
                            result = pick(inSegment(in, s), lanes.channel(s, 3, lanes.along(s, tk)), result);
                    }
                }
                store(out, k, n, whole, result);
            });
        return;
    }
#endif
    for (unsigned k = 0; k < n; ++k)
        out[k] = gradient.alphaAt(t[k]);
}

void packedColours(const GradientView& gradient, const Vector3& tint, const float* t, uint32_t* out, unsigned n)
{
    if (gradient.count < 2) {
        const Vector4& c = gradient.single;
        const uint32_t word = colorToArgb(c.x * tint.x, c.y * tint.y, c.z * tint.z, c.w);
        for (unsigned k = 0; k < n; ++k)
            out[k] = word;
        return;
    }
#if defined(__SSE2__)
    if (n >= 4 && gradient.count - 1 <= kMostSegments) {
        const Lanes lanes(gradient, 4);
        const __m128 tr = _mm_set1_ps(tint.x), tg = _mm_set1_ps(tint.y), tb = _mm_set1_ps(tint.z);
        inFours(
            n, [&](unsigned k, bool whole) __attribute__((always_inline)) {
                const Colours c = coloursAt(lanes, fourOf(t, k, n, whole));
                store(out, k, n, whole, wordsOf(_mm_mul_ps(c.r, tr), _mm_mul_ps(c.g, tg), _mm_mul_ps(c.b, tb), c.a));
            });
        return;
    }
#endif
    for (unsigned k = 0; k < n; ++k) {
        const Vector4 c = gradient.colorAt(t[k]);
        out[k] = colorToArgb(c.x * tint.x, c.y * tint.y, c.z * tint.z, c.w);
    }
}

void offsetColours(const GradientView& gradient, const Vector4& atZero, const float* t, const uint32_t* starts,
                   uint32_t* out, unsigned n)
{
#if defined(__SSE2__)
    if (n >= 4 && gradient.count >= 2 && gradient.count - 1 <= kMostSegments) {
        const Lanes lanes(gradient, 4);
        const __m128 zr = _mm_set1_ps(atZero.x), zg = _mm_set1_ps(atZero.y), zb = _mm_set1_ps(atZero.z);
        const __m128 byteScale = _mm_set1_ps(255.0f);
        const __m128i low = _mm_set1_epi32(0xFF);
        // Channel c of four start colours on the 0 to 1 scale, as
        // emitter::channel gives it.
        auto channelOf = [&](__m128i words, int c) {
            const __m128i bytes = _mm_and_si128(_mm_srl_epi32(words, _mm_cvtsi32_si128(8 * c)), low);
            return _mm_div_ps(_mm_cvtepi32_ps(bytes), byteScale);
        };
        inFours(
            n, [&](unsigned k, bool whole) __attribute__((always_inline)) {
                const Colours c = coloursAt(lanes, fourOf(t, k, n, whole));
                const __m128i start = fourOf(starts, k, n, whole);
                const __m128 r = _mm_add_ps(_mm_sub_ps(c.r, zr), channelOf(start, 2));
                const __m128 g = _mm_add_ps(_mm_sub_ps(c.g, zg), channelOf(start, 1));
                const __m128 b = _mm_add_ps(_mm_sub_ps(c.b, zb), channelOf(start, 0));
                store(out, k, n, whole, wordsOf(r, g, b, c.a));
            });
        return;
    }
#endif
    for (unsigned k = 0; k < n; ++k)
        out[k] = offsetColour(gradient.colorAt(t[k]), atZero, starts[k]);
}

unsigned requestedCount(int perBurst, float secondsBetweenBursts, const ValueError& life)
{
    if (!(secondsBetweenBursts > 0.0f)) {
        if (!saidNoInterval)
            debugLog("An emitter with no time between its bursts asks for one burst of particles\n");
        saidNoInterval = true;
        return perBurst > 0 ? static_cast<unsigned>(perBurst) : 0u;
    }
    const double n = std::trunc(static_cast<double>(perBurst) / static_cast<double>(secondsBetweenBursts) *
                                (static_cast<double>(life.value) + static_cast<double>(life.error))) +
                     1.0;
    if (!(n > 0.0))
        return 0;
    return static_cast<unsigned>(n < kMostRecords ? n : kMostRecords);
}

Vector4 variedColour(const Vector4& now, const Vector4& atZero, uint32_t initColour)
{
    const uint32_t change = byteOf(now.w - atZero.w) << 24 | byteOf(now.x - atZero.x) << 16 |
                            byteOf(now.y - atZero.y) << 8 | byteOf(now.z - atZero.z);
    const uint32_t sum = change + initColour; // a channel past 255 carries on purpose
    return {channel(sum, 2), channel(sum, 1), channel(sum, 0), 0.0f};
}

} // namespace emitter
