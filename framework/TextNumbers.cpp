#include "framework/TextNumbers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tarn {

int toInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int toInt(const std::string& text) {
    return toInt(text.c_str());
}

double toReal(const char* text) {
    const double value = std::strtod(text, nullptr);
    if (std::isinf(value)) {
        return value > 0 ? DBL_MAX : -DBL_MAX;
    }
    return value;
}

double toReal(const std::string& text) {
    return toReal(text.c_str());
}

std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace Tarn
