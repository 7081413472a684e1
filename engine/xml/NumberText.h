#pragma once
// Locale-independent number reading with the leniency of the C library's
// atoi/atof/sscanf("%f"): leading blanks, a sign, the longest leading number,
// "inf"/"nan" and hexadecimal floats. Used by the attribute readers and the
// configuration store; never touches the process locale. Any thread.

#include <cstddef>
#include <string_view>

namespace numtext {

// atoi: blanks, sign, decimal digits; 0 when there are none. Values beyond
// the int range are clamped.
int readInt(std::string_view text);

// atof: the longest leading floating-point number; 0 when there is none.
// Returns the number of characters used (0 when nothing was read).
size_t readDouble(std::string_view text, double& out);
size_t readFloat(std::string_view text, float& out);

// sscanf(text, "%f %f ... %f") with `count` conversions: each number may be
// preceded by blanks; reading stops at the first text that is not a number.
// Components not read are left as they are. Returns the numbers read.
// With decimalComma set, ',' is the decimal separator and '.' is not.
int scanFloats(std::string_view text, float* out, int count, bool decimalComma = false);

} // namespace numtext
