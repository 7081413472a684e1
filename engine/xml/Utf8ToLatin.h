#pragma once
// Text conversion between the UTF-8 of the data files and the one byte per
// character (Latin-1 range) strings the game works with. Pure functions; any
// thread.

#include <cstddef>
#include <string>
#include <string_view>

// Reduces UTF-8 to one byte per character: ASCII is copied, each multi-byte
// sequence gives the low 8 bits of its code point (U+00F1 -> 0xF1, U+20AC ->
// 0xAC), stray continuation bytes, 0x7F, 0xFE and 0xFF are dropped, and a
// sequence cut off by the end stops the conversion. No validation beyond that.
std::string utf8ToLatin(const char* bytes, size_t count);
inline std::string utf8ToLatin(std::string_view text) { return utf8ToLatin(text.data(), text.size()); }

// As utf8ToLatin, appending to `out` (lets a caller reuse one buffer).
void appendUtf8ToLatin(std::string& out, const char* bytes, size_t count);

// The inverse for writing files: every byte is taken as a Latin-1 code point
// and encoded as UTF-8.
std::string latinToUtf8(std::string_view latin);
