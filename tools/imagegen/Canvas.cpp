#include "tools/imagegen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>

namespace imagegen {

namespace {

// Every shape is painted from its signed distance d: negative inside, positive outside, in
// pixels. A pixel whose centre lies at distance d is covered by about clamp(0.5 - d, 0, 1),
// which gives edges one pixel of smooth ramp whatever their direction.

double length(double x, double y) {
    return std::hypot(x, y);
}

double coverage(double distance) {
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

double segmentDistance(Point p, Point a, Point b) {
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double wx = p.x - a.x;
    const double wy = p.y - a.y;
    const double squared = ex * ex + ey * ey;
    const double t = squared > 0 ? std::clamp((wx * ex + wy * ey) / squared, 0.0, 1.0) : 0.0;
    return length(wx - t * ex, wy - t * ey);
}

// Ellipse: the distance estimate k0 (k0 - 1) / k1 with k0 = |p/r| and k1 = |p/r^2|; exact on
// the edge, where anti-aliasing needs it, and of the right sign everywhere.
double ellipseDistance(Point p, Point c, double rx, double ry) {
    const double x = p.x - c.x;
    const double y = p.y - c.y;
    const double k1 = length(x / (rx * rx), y / (ry * ry));
    if (k1 == 0) {
        return -std::min(rx, ry);
    }
    const double k0 = length(x / rx, y / ry);
    return k0 * (k0 - 1) / k1;
}

double rectDistance(Point p, const Shape& s) {
    const double halfX = (s.corner1.x - s.corner0.x) / 2;
    const double halfY = (s.corner1.y - s.corner0.y) / 2;
    const double round = std::min({s.round, halfX, halfY});
    const double qx = std::abs(p.x - (s.corner0.x + halfX)) - halfX + round;
    const double qy = std::abs(p.y - (s.corner0.y + halfY)) - halfY + round;
    return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
}

// Polygon: the distance to the nearest edge, negative where a ray crosses the outline an odd
// number of times.
double polygonDistance(Point p, const std::vector<Point>& v) {
    double nearest = segmentDistance(p, v.back(), v.front());
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        nearest = std::min(nearest, segmentDistance(p, v[j], v[i]));
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside ? -nearest : nearest;
}

double lineDistance(Point p, const Shape& s) {
    double nearest = segmentDistance(p, s.points[0], s.points[1]);
    for (std::size_t i = 2; i < s.points.size(); ++i) {
        nearest = std::min(nearest, segmentDistance(p, s.points[i - 1], s.points[i]));
    }
    return nearest - s.width / 2;
}

// Arc: the distance to the circle where the angle lies within the arc, else to the nearer
// end point; the stroke has round ends.
double arcDistance(Point p, const Shape& s) {
    const double x = p.x - s.centre.x;
    const double y = p.y - s.centre.y;
    double along = std::fmod(std::atan2(y, x) * 180.0 / std::numbers::pi - s.fromDegrees, 360.0);
    if (along < 0) {
        along += 360.0;
    }
    double distance = 0;
    if (along <= s.toDegrees - s.fromDegrees) {
        distance = std::abs(length(x, y) - s.rx);
    } else {
        const Point from{s.centre.x + s.rx * std::cos(radians(s.fromDegrees)),
                         s.centre.y + s.rx * std::sin(radians(s.fromDegrees))};
        const Point to{s.centre.x + s.rx * std::cos(radians(s.toDegrees)),
                       s.centre.y + s.rx * std::sin(radians(s.toDegrees))};
        distance = std::min(length(p.x - from.x, p.y - from.y), length(p.x - to.x, p.y - to.y));
    }
    return distance - s.width / 2;
}

double distance(const Shape& s, Point p) {
    switch (s.kind) {
    case Shape::Kind::Circle:
        return length(p.x - s.centre.x, p.y - s.centre.y) - s.rx;
    case Shape::Kind::Ellipse:
        return ellipseDistance(p, s.centre, s.rx, s.ry);
    case Shape::Kind::Rect:
        return rectDistance(p, s);
    case Shape::Kind::Polygon:
        return polygonDistance(p, s.points);
    case Shape::Kind::Line:
        return lineDistance(p, s);
    case Shape::Kind::Arc:
        return arcDistance(p, s);
    }
    return 1e9;
}

// The shape's extent before turning, as two corners.
void bounds(const Shape& s, Point& low, Point& high) {
    switch (s.kind) {
    case Shape::Kind::Circle:
    case Shape::Kind::Arc:
        low = {s.centre.x - s.rx, s.centre.y - s.rx};
        high = {s.centre.x + s.rx, s.centre.y + s.rx};
        break;
    case Shape::Kind::Ellipse:
        low = {s.centre.x - s.rx, s.centre.y - s.ry};
        high = {s.centre.x + s.rx, s.centre.y + s.ry};
        break;
    case Shape::Kind::Rect:
        low = s.corner0;
        high = s.corner1;
        break;
    case Shape::Kind::Polygon:
    case Shape::Kind::Line:
        low = high = s.points.front();
        for (const Point& p : s.points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        break;
    }
    const double margin = s.width / 2 + s.glowRadius + 1;
    low = {low.x - margin, low.y - margin};
    high = {high.x + margin, high.y + margin};
}

Pixel premultiplied(const Colour& c, double alpha) {
    const double a = c.a * alpha;
    return {c.r * a, c.g * a, c.b * a, a};
}

Pixel fillColour(const Paint& paint, Point p) {
    if (paint.kind == Paint::Kind::Solid) {
        return premultiplied(paint.from, 1);
    }
    double t = 0;
    if (paint.kind == Paint::Kind::Linear) {
        const double ex = paint.end.x - paint.start.x;
        const double ey = paint.end.y - paint.start.y;
        t = ((p.x - paint.start.x) * ex + (p.y - paint.start.y) * ey) / (ex * ex + ey * ey);
    } else {
        t = length(p.x - paint.start.x, p.y - paint.start.y) / paint.radius;
    }
    t = std::clamp(t, 0.0, 1.0);
    // Mixed premultiplied, so that a gradient into transparency keeps its hue.
    const Pixel a = premultiplied(paint.from, 1);
    const Pixel b = premultiplied(paint.to, 1);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

void over(Pixel& under, const Pixel& top, double amount) {
    const double a = top.a * amount;
    under.r = top.r * amount + under.r * (1 - a);
    under.g = top.g * amount + under.g * (1 - a);
    under.b = top.b * amount + under.b * (1 - a);
    under.a = a + under.a * (1 - a);
}

std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void Canvas::paint(const Shape& shape) {
    for (int copy = 0; copy < shape.repeat; ++copy) {
        if (shape.stepped) {
            paintCopy(shape, shape.rotation, {copy * shape.step.x, copy * shape.step.y});
        } else {
            paintCopy(shape, shape.rotation + copy * 360.0 / shape.repeat, {0, 0});
        }
    }
}

void Canvas::paintCopy(const Shape& s, double degrees, Point offset) {
    const double cosine = std::cos(radians(degrees));
    const double sine = std::sin(radians(degrees));

    // Pixels outside the turned extent are left alone.
    Point low;
    Point high;
    bounds(s, low, high);
    double left = width_;
    double top = height_;
    double right = 0;
    double bottom = 0;
    for (const Point& corner : {low, Point{high.x, low.y}, high, Point{low.x, high.y}}) {
        const double x = corner.x - s.pivot.x;
        const double y = corner.y - s.pivot.y;
        const double turnedX = s.pivot.x + x * cosine - y * sine + offset.x;
        const double turnedY = s.pivot.y + x * sine + y * cosine + offset.y;
        left = std::min(left, turnedX);
        right = std::max(right, turnedX);
        top = std::min(top, turnedY);
        bottom = std::max(bottom, turnedY);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)) + 1);

    const bool filled = s.fill.kind != Paint::Kind::None;
    const Pixel outline = premultiplied(s.outline, 1);
    const Pixel glow = premultiplied(s.glow, 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // The pixel centre carried back into the shape's own, unmoved and unturned frame.
            const double dx = x + 0.5 - offset.x - s.pivot.x;
            const double dy = y + 0.5 - offset.y - s.pivot.y;
            const Point p{s.pivot.x + dx * cosine + dy * sine, s.pivot.y - dx * sine + dy * cosine};
            const double d = distance(s, p);
            Pixel& pixel = pixels_[index(x, y)];

            if (s.glowRadius > 0) {
                // The glow surrounds what the shape paints: its inside, or only the outline
                // band when the shape is not filled.
                const double painted =
                    filled || s.outlineWidth == 0 ? d : std::max(d, -(d + s.outlineWidth));
                double strength = coverage(painted);
                if (painted > 0 && painted < s.glowRadius) {
                    const double fade = 1 - painted / s.glowRadius;
                    strength = std::max(strength, fade * fade);
                }
                over(pixel, glow, strength * s.opacity);
            }
            if (filled) {
                over(pixel, fillColour(s.fill, p), coverage(d) * s.opacity);
            }
            if (s.outlineWidth > 0) {
                const double band = coverage(d) - coverage(d + s.outlineWidth);
                over(pixel, outline, std::max(band, 0.0) * s.opacity);
            }
        }
    }
}

std::vector<std::uint8_t> Canvas::toRgba8() const {
    std::vector<std::uint8_t> rgba(pixels_.size() * 4);
    std::deque<std::size_t> painted;
    std::vector<bool> done(pixels_.size(), false);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const Pixel& p = pixels_[i];
        const std::uint8_t alpha = byte(p.a);
        if (alpha == 0) {
            continue;
        }
        rgba[4 * i] = byte(p.r / p.a);
        rgba[4 * i + 1] = byte(p.g / p.a);
        rgba[4 * i + 2] = byte(p.b / p.a);
        rgba[4 * i + 3] = alpha;
        done[i] = true;
        painted.push_back(i);
    }
    // Breadth first from every painted pixel: each transparent pixel is reached first from
    // (one of) its nearest painted pixels and copies that colour, keeping alpha 0.
    const std::size_t w = static_cast<std::size_t>(width_);
    while (!painted.empty()) {
        const std::size_t i = painted.front();
        painted.pop_front();
        const std::size_t x = i % w;
        const std::size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < w ? i + 1 : i,
                                           i >= w ? i - w : i, i + w < pixels_.size() ? i + w : i};
        for (std::size_t n : neighbours) {
            if (!done[n]) {
                done[n] = true;
                std::copy_n(&rgba[4 * i], 3, &rgba[4 * n]);
                painted.push_back(n);
            }
        }
    }
    return rgba;
}

Canvas render(const ImageEntry& image) {
    Canvas canvas(image.width, image.height);
    for (const Shape& shape : image.shapes) {
        canvas.paint(shape);
    }
    return canvas;
}

bool borderIsClear(const std::vector<std::uint8_t>& rgba, int width, int height) {
    auto alpha = [&](int x, int y) {
        return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                        4 +
                    3];
    };
    for (int x = 0; x < width; ++x) {
        if (alpha(x, 0) != 0 || alpha(x, height - 1) != 0) {
            return false;
        }
    }
    for (int y = 0; y < height; ++y) {
        if (alpha(0, y) != 0 || alpha(width - 1, y) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace imagegen
