#pragma once
// Writing helpers of the configuration file (folder-internal): numbers that
// read back exactly, and Latin-1 text escaped for an attribute value and
// encoded as UTF-8. Locale-independent; any thread.

#include <string>
#include <string_view>

namespace configtext {

void appendInt(std::string& out, int value);
// Shortest text that reads back to the same float ("0.1", "-9.81", "1e+20").
void appendFloat(std::string& out, float value);
// Each byte is a Latin-1 character: '&', '<', '>', '"' become entities, tab,
// line feed and carriage return character references (so attribute-value
// normalisation keeps them), other control characters, which XML 1.0 cannot
// hold, are dropped, and bytes >= 0x80 are encoded as UTF-8.
void appendEscaped(std::string& out, std::string_view latin);

} // namespace configtext
