#pragma once

#include "framework/Vector2.h"

namespace TarnLib {

// An abstract region.
class Boundary {
public:
    Boundary() = default;
    Boundary(const Boundary&) = default;
    Boundary& operator=(const Boundary&) = default;
    virtual ~Boundary() = default;
    virtual bool contains(const Vector2& point) const = 0;
    // A new region owned by the caller.
    virtual Boundary* clone() const = 0;
};

// An axis-aligned rectangle stored as its two corners (not an origin and a size). Points on
// an edge are inside.
class Rect : public Boundary {
public:
    Rect() = default;
    Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    bool contains(const Vector2& point) const override;
    Rect* clone() const override;
    virtual Rect& assign(const Rect& other);
    // All zero when the two don't overlap; touching rectangles give a zero-width or
    // zero-height rectangle.
    virtual Rect intersection(const Rect& other) const;
    // Touching rectangles do not intersect.
    virtual bool intersects(const Rect& other) const;
    virtual Rect unite(const Rect& other) const;

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

} // namespace TarnLib
