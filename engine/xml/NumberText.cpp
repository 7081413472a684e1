#include "engine/xml/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace numtext {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

size_t skipBlanks(std::string_view text, size_t i)
{
    while (i < text.size() && isBlank(text[i]))
        ++i;
    return i;
}

// Reads an unsigned floating-point number at text[i...] into out (T = float
// or double). Returns the end position, or i when nothing was read.
template <class T> size_t readUnsigned(std::string_view text, size_t i, T& out)
{
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    std::chars_format format = std::chars_format::general;
    // "0x" followed by a hex mantissa: a hexadecimal float. Otherwise the "0"
    // alone is the number, as strtod reads it.
    if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        const char* h = first + 2;
        const bool mantissa = (h < last && isHexDigit(*h)) || (h + 1 < last && *h == '.' && isHexDigit(h[1]));
        if (mantissa) {
            first = h;
            format = std::chars_format::hex;
        }
    }
    T value{};
    auto [ptr, ec] = std::from_chars(first, last, value, format);
    if (ptr == first)
        return i;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the type's range: decide by the sign of the decimal (or
        // binary) exponent of the written text, as strtod would give inf or 0.
        long double wide = 0;
        auto [wptr, wec] = std::from_chars(first, ptr, wide, format);
        if (wec == std::errc() && wptr == ptr) {
            value = static_cast<T>(wide);
        } else {
            const std::string_view written(first, static_cast<size_t>(ptr - first));
            const size_t e = written.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
            const bool tiny = e != std::string_view::npos && e + 1 < written.size() && written[e + 1] == '-';
            value = tiny ? T(0) : std::numeric_limits<T>::infinity();
        }
    }
    out = value;
    return static_cast<size_t>(ptr - text.data());
}

template <class T> size_t readSigned(std::string_view text, size_t start, T& out)
{
    size_t i = skipBlanks(text, start);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    T value{};
    const size_t end = readUnsigned(text, i, value);
    if (end == i)
        return start;
    out = negative ? -value : value;
    return end;
}

} // namespace

int readInt(std::string_view text)
{
    size_t i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    while (i < text.size() && isDigit(text[i])) {
        if (value < kLimit)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

size_t readDouble(std::string_view text, double& out)
{
    out = 0;
    return readSigned(text, 0, out);
}

size_t readFloat(std::string_view text, float& out)
{
    out = 0;
    return readSigned(text, 0, out);
}

int scanFloats(std::string_view text, float* out, int count, bool decimalComma)
{
    std::string swapped;
    if (decimalComma) {
        // Read ',' as the decimal point; '.' then ends a number.
        swapped.assign(text);
        for (char& c : swapped)
            c = c == ',' ? '.' : (c == '.' ? ';' : c);
        text = swapped;
    }
    size_t pos = 0;
    int read = 0;
    while (read < count) {
        float value = 0;
        const size_t end = readSigned(text, pos, value);
        if (end == pos)
            break;
        out[read++] = value;
        pos = end;
    }
    return read;
}

} // namespace numtext
