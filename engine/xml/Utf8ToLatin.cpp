#include "engine/xml/Utf8ToLatin.h"

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that is dropped,
// 1 for a byte copied as it is.
size_t sequenceLength(unsigned char b)
{
    if (b <= 0x7E)
        return 1;
    if (b >= 0xC0 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF7)
        return 4;
    if (b >= 0xF8 && b <= 0xFB)
        return 5;
    if (b >= 0xFC && b <= 0xFD)
        return 6;
    return 0; // 0x7F, 0x80-0xBF outside a sequence, 0xFE, 0xFF
}

} // namespace

void appendUtf8ToLatin(std::string& out, const char* bytes, size_t count)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    // Plain ASCII (most data text) is copied in one go.
    while (i < count && p[i] < 0x7F)
        ++i;
    out.append(bytes, i);
    while (i < count) {
        const size_t len = sequenceLength(p[i]);
        if (len == 0) {
            ++i;
        } else if (len == 1) {
            out.push_back(static_cast<char>(p[i]));
            ++i;
        } else {
            if (len > count - i)
                return;
            const unsigned value = p[i + len - 2] * 64u + p[i + len - 1] - 128u;
            out.push_back(static_cast<char>(value & 0xFFu));
            i += len;
        }
    }
}

std::string utf8ToLatin(const char* bytes, size_t count)
{
    std::string out;
    appendUtf8ToLatin(out, bytes, count);
    return out;
}

std::string latinToUtf8(std::string_view latin)
{
    std::string out;
    out.reserve(latin.size());
    for (char c : latin) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}
