/*
 * Turns number text into int and double values, tests whether a text is exactly one number, and
 * formats reals. The conversions accept anything and fall back to 0, so a reader that must tell
 * damage from a real 0 calls the two tests first.
 */
#include "framework/TextNumbers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tarn {

int toInt(const char* text) {
    // strtoll itself stops at the limits of long long, so the clamp also holds for longer digit
    // runs: 99999999999 becomes 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int toInt(const std::string& text) {
    return toInt(text.c_str());
}

double toReal(const char* text) {
    const double value = std::strtod(text, nullptr);
    // strtod answers an infinity for an overflow such as 1e999, and also for the word inf.
    if (std::isinf(value)) {
        return value > 0 ? DBL_MAX : -DBL_MAX;
    }
    return value;
}

double toReal(const std::string& text) {
    return toReal(text.c_str());
}

bool isWholeNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return false;
    }
    const bool negative = text[i] == '-';
    if (negative || text[i] == '+') {
        ++i;
    }
    const std::size_t digits = i;
    // The negative range reaches one further, so -2147483648 passes and 2147483648 does not.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        // Tested after each digit, so number cannot overflow however long the text is.
        if (number > limit) {
            return false;
        }
    }
    // A lone sign has no digits and fails here, as does 12a.
    return i > digits && text.find_first_not_of(" \t", i) == std::string::npos;
}

bool isRealNumber(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return false;
    }
    const char* start = text.c_str() + first;
    char* end = nullptr;
    std::strtod(start, &end);
    if (end == start) {
        return false;
    }
    const std::size_t rest = static_cast<std::size_t>(end - text.c_str());
    // A NUL byte inside the text would end strtod's reading early: it is not a blank.
    return text.find_first_not_of(" \t", rest) == std::string::npos;
}

std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace Tarn
