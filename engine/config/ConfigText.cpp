/*
 * Appends numbers and escaped text to a string the caller owns, leaving what it already holds. The
 * functions share no state, so a line is built by calling them in turn.
 */
#include "engine/config/ConfigText.h"

#include <charconv>

namespace configtext {

namespace {
// Room for the longest results, such as "-2147483648" with 11 characters, so to_chars cannot run
// out of space here.
constexpr size_t kNumberChars = 32;
}

void appendInt(std::string& out, int value)
{
    char buffer[kNumberChars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendFloat(std::string& out, float value)
{
    char buffer[kNumberChars];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendEscaped(std::string& out, std::string_view latin)
{
    for (char c : latin) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\t': out += "&#9;"; continue;
        case '\n': out += "&#10;"; continue;
        case '\r': out += "&#13;"; continue;
        default: break;
        }
        if (b < 0x20 || b == 0x7F)
            continue;
        if (b < 0x80) {
            out.push_back(c);
        } else {
            // Two bytes cover all of 0x80 to 0xFF: 0xE9 becomes 0xC3 (0xC0 | 3) and 0xA9 (0x80 |
            // 0x29).
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

} // namespace configtext
