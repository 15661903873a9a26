#include "tools/imagegen/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace imagegen {

namespace {

// Every shape is painted from its signed distance d: negative inside, positive outside, in
// pixels. A pixel whose centre lies at distance d is covered by about clamp(0.5 - d, 0, 1),
// which gives edges one pixel of smooth ramp whatever their direction.

// std::hypot, whose answer for a side of 0 is the other side's magnitude (so the C standard's
// annex F has it); that case, the inside and the straight edges of a rectangle, skips the call.
double length(double x, double y) {
    if (y == 0) {
        return std::abs(x);
    }
    if (x == 0) {
        return std::abs(y);
    }
    return std::hypot(x, y);
}

// 0 to 1 as std::clamp gives it, written out: the sanitizer build calls std::clamp out of line
// with its arguments in memory, several times for every pixel of every shape.
double unit(double value) {
    return value < 0.0 ? 0.0 : (1.0 < value ? 1.0 : value);
}

double coverage(double distance) {
    return unit(0.5 - distance);
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The distance from p to the nearest segment of the chain through the points, closed from the
// last point back to the first for a polygon; negative inside a closed chain, where a ray
// crosses the outline an odd number of times. The nearest is the smallest of the segments'
// distances as std::min folds them from the first, to the bit.
//
// The length (std::hypot) is the costly part, and most segments are far from the nearest. So
// the squared length, with no root, picks the segments that can be the nearest: one whose square
// exceeds the smallest so far by more than a millionth (1e-300 covering squares that underflow)
// is farther by more than four parts in ten million, far beyond the rounding of std::hypot
// (within an ulp), so its length cannot be the smallest. The first segment, which the fold
// starts from, and one whose square is not finite (huge or NaN coordinates) always take their
// length.
double chainDistance(Point p, const std::vector<Point>& v, bool closed) {
    const std::size_t start = closed ? 0 : 1;
    double smallestSquare = std::numeric_limits<double>::infinity();
    double nearest = 0;
    bool inside = false;
    for (std::size_t i = start; i < v.size(); ++i) {
        const Point a = i == 0 ? v.back() : v[i - 1];
        const Point b = v[i];
        // The offset from the segment's point nearest to p.
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double wx = p.x - a.x;
        const double wy = p.y - a.y;
        const double squared = ex * ex + ey * ey;
        const double t = squared > 0 ? unit((wx * ex + wy * ey) / squared) : 0.0;
        const double x = wx - t * ex;
        const double y = wy - t * ey;
        const double square = x * x + y * y;
        smallestSquare = std::min(smallestSquare, square);
        if (i == start || !(square <= std::numeric_limits<double>::max()) ||
            square <= smallestSquare * (1 + 1e-6) + 1e-300) {
            const double distance = length(x, y);
            nearest = i == start ? distance : std::min(nearest, distance);
        }
        if (closed && (b.y > p.y) != (a.y > p.y) &&
            p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) {
            inside = !inside;
        }
    }
    return inside ? -nearest : nearest;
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
    const double round = std::min(std::min(s.round, halfX), halfY);
    const double qx = std::abs(p.x - (s.corner0.x + halfX)) - halfX + round;
    const double qy = std::abs(p.y - (s.corner0.y + halfY)) - halfY + round;
    return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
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
        return chainDistance(p, s.points, true);
    case Shape::Kind::Line:
        return chainDistance(p, s.points, false) - s.width / 2;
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
    t = unit(t);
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

// over() for a colour known to be finite, skipped where the amount is 0: there over() would add
// +0 to each channel and scale it by 1, which changes no bit, as no channel is ever -0.
void overFinite(Pixel& under, const Pixel& top, double amount) {
    if (amount != 0) {
        over(under, top, amount);
    }
}

// The nearest of 0 to 255, halves rounded up as std::lround rounds them, without the library
// call, which cost as much as the rest of the conversion: from 0 to 255 the truncation is exact
// and so is the fraction it leaves. NaN, which has no nearest, gives 0.
std::uint8_t byte(double value) {
    const double scaled = unit(value) * 255.0;
    if (!(scaled >= 0)) {
        return 0;
    }
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(scaled - whole < 0.5 ? whole : whole + 1);
}

// About half a megabyte of pixels to a band: it stays in the cache of one core while every shape
// of a picture paints it.
constexpr int kBandPixels = 16384;

// Gives every fully transparent pixel of a picture the colour of the nearest pixel that is not,
// keeping alpha 0: breadth first from the painted pixels in order, each transparent pixel is
// reached first from (one of) its nearest painted pixels and copies that colour.
//
// A painted pixel whose four neighbours are all painted would reach nothing and does not enter
// the queue. A transparent pixel holds alpha 1 from when it is reached to the end, which marks
// it reached without a separate mask. Every pixel enters the queue at most once, so the queue is
// an array of one entry per pixel, kept by the caller between pictures.
void bleed(std::vector<std::uint8_t>& rgba, std::size_t width, std::size_t painted,
           std::vector<std::size_t>& queue) {
    const std::size_t count = rgba.size() / 4;
    if (painted == 0 || painted == count) {
        return; // no colour to spread, or no pixel to take it
    }
    if (queue.size() < count) {
        queue.resize(count);
    }
    auto alpha = [&](std::size_t i) -> std::uint8_t& { return rgba[4 * i + 3]; };
    std::size_t end = 0;
    for (std::size_t i = 0, x = 0; i < count; ++i, x = x + 1 < width ? x + 1 : 0) {
        if (alpha(i) != 0 &&
            ((x > 0 && alpha(i - 1) == 0) || (x + 1 < width && alpha(i + 1) == 0) ||
             (i >= width && alpha(i - width) == 0) ||
             (i + width < count && alpha(i + width) == 0))) {
            queue[end++] = i;
        }
    }
    const std::size_t painters = end;
    for (std::size_t next = 0; next < end; ++next) {
        const std::size_t i = queue[next];
        const std::size_t x = i % width;
        const std::size_t neighbours[4] = {x > 0 ? i - 1 : i, x + 1 < width ? i + 1 : i,
                                           i >= width ? i - width : i,
                                           i + width < count ? i + width : i};
        for (std::size_t n : neighbours) {
            if (alpha(n) == 0) {
                std::copy_n(&rgba[4 * i], 3, &rgba[4 * n]);
                alpha(n) = 1;
                queue[end++] = n;
            }
        }
    }
    for (std::size_t next = painters; next < end; ++next) {
        alpha(queue[next]) = 0;
    }
}

} // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), rows_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}

void Canvas::clear(int width, int height, int firstRow, int rows) {
    width_ = width;
    height_ = height;
    firstRow_ = firstRow;
    rows_ = rows;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), Pixel{});
}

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

    // Pixels outside the turned extent, or outside the band, are left alone.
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
    const int y0 = std::max(firstRow_, std::max(0, static_cast<int>(std::floor(top))));
    const int y1 =
        std::min(firstRow_ + rows_, std::min(height_, static_cast<int>(std::ceil(bottom)) + 1));

    // The layers of one known colour skip the pixels where their amount is 0 (overFinite); a
    // gradient's colour is not known to be finite without working it out (and 0 times NaN is
    // NaN), so its layer always runs.
    const bool filled = s.fill.kind != Paint::Kind::None;
    const bool solid = s.fill.kind == Paint::Kind::Solid;
    const Pixel fill = premultiplied(s.fill.from, 1);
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
                overFinite(pixel, glow, strength * s.opacity);
            }
            if (solid) {
                overFinite(pixel, fill, coverage(d) * s.opacity);
            } else if (filled) {
                over(pixel, fillColour(s.fill, p), coverage(d) * s.opacity);
            }
            if (s.outlineWidth > 0) {
                const double band = coverage(d) - coverage(d + s.outlineWidth);
                overFinite(pixel, outline, std::max(band, 0.0) * s.opacity);
            }
        }
    }
}

std::vector<std::uint8_t> Canvas::toRgba8() const {
    std::vector<std::uint8_t> rgba(
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    const std::size_t painted = writeRgba8(rgba);
    std::vector<std::size_t> queue;
    bleed(rgba, static_cast<std::size_t>(width_), painted, queue);
    return rgba;
}

std::size_t Canvas::writeRgba8(std::vector<std::uint8_t>& rgba) const {
    std::uint8_t* const band =
        rgba.data() + static_cast<std::size_t>(firstRow_) * static_cast<std::size_t>(width_) * 4;
    std::size_t painted = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        const Pixel& p = pixels_[i];
        const std::uint8_t alpha = byte(p.a);
        if (alpha == 0) {
            continue;
        }
        band[4 * i] = byte(p.r / p.a);
        band[4 * i + 1] = byte(p.g / p.a);
        band[4 * i + 2] = byte(p.b / p.a);
        band[4 * i + 3] = alpha;
        ++painted;
    }
    return painted;
}

Canvas render(const ImageEntry& image) {
    Canvas canvas(image.width, image.height);
    for (const Shape& shape : image.shapes) {
        canvas.paint(shape);
    }
    return canvas;
}

const std::vector<std::uint8_t>& RgbaPainter::paint(const ImageEntry& image) {
    const std::size_t width = static_cast<std::size_t>(image.width);
    rgba_.assign(width * static_cast<std::size_t>(image.height) * 4, 0);
    const int rows = std::max(1, kBandPixels / std::max(1, image.width));
    std::size_t painted = 0;
    for (int first = 0; first < image.height; first += rows) {
        band_.clear(image.width, image.height, first, std::min(rows, image.height - first));
        for (const Shape& shape : image.shapes) {
            band_.paint(shape);
        }
        painted += band_.writeRgba8(rgba_);
    }
    bleed(rgba_, width, painted, queue_);
    return rgba_;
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
