#pragma once

#include <string>

namespace Tarn {

// Numbers of the game's text files, read from the start of their text as atoi and atof read
// them: leading blanks skipped, the longest number at the start taken, 0 when there is none.
// A number beyond its type's range is held to the largest value of its sign instead of
// overflowing, so a damaged file never gives undefined results.
int toInt(const char* text);
int toInt(const std::string& text);
double toReal(const char* text);
double toReal(const std::string& text);

// Whether the text is exactly one number, blanks around it allowed: a whole number in the range
// of int (a sign allowed), or a real as the standard library reads one. Readers that must not
// take a damaged value for 0 check with these before converting.
bool isWholeNumber(const std::string& text);
bool isRealNumber(const std::string& text);

// A real as a default-formatted stream writes it: six significant digits, trailing zeros
// dropped, the exponent form below 1e-4 and from 1e6. The game's records write reals so.
std::string realText(double value);

} // namespace Tarn
