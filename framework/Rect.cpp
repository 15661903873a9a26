/*
 * Tests and combines rectangles by their edges, taking left <= right and top <= bottom as given.
 */
#include "framework/Rect.h"

#include <algorithm>

namespace TarnLib {

bool Rect::contains(const Vector2& point) const {
    return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
}

Rect* Rect::clone() const {
    return new Rect(left, top, right, bottom);
}

Rect& Rect::assign(const Rect& other) {
    left = other.left;
    top = other.top;
    right = other.right;
    bottom = other.bottom;
    return *this;
}

// 0 to 10 and 10 to 20 across give left = right = 10, which is kept; only crossed edges give the
// all-zero rectangle.
Rect Rect::intersection(const Rect& other) const {
    Rect result(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom));
    if (result.left > result.right || result.top > result.bottom) {
        return Rect();
    }
    return result;
}

bool Rect::intersects(const Rect& other) const {
    return std::min(right, other.right) > std::max(left, other.left) &&
           std::min(bottom, other.bottom) > std::max(top, other.top);
}

// A default rectangle counts as the point 0, 0, so uniting with it stretches the result to the
// origin.
Rect Rect::unite(const Rect& other) const {
    return Rect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom));
}

} // namespace TarnLib
