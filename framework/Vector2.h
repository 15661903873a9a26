#pragma once

namespace TarnLib {

// A pair of 32-bit floats: mouse positions, screen sizes, glyph offsets.
class Vector2 {
public:
    Vector2() = default;
    Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}
    Vector2(const Vector2&) = default;
    Vector2& operator=(const Vector2&) = default;
    virtual ~Vector2() = default;

    float x = 0.0f;
    float y = 0.0f;
};

} // namespace TarnLib
