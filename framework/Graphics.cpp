#include "framework/Graphics.h"

#include "framework/Rect.h"

#include <cmath>
#include <limits>

namespace Tarn {

namespace {

// Truncates toward zero; a value beyond the int range (or NaN) can't name a pixel and is
// held at the range's end (NaN at 0) instead of overflowing.
int truncated(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    constexpr float kLimit = 2147483520.0f; // the largest float below 2^31
    if (value >= kLimit) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

void Graphics::drawImageRect(Image* image, const TarnLib::Rect& source) {
    drawImagePart(image, truncated(source.left), truncated(source.top),
                  truncated(source.right - source.left), truncated(source.bottom - source.top));
}

} // namespace Tarn
