// The powder path's Bezier file reader on any file. The input is written where a world's path
// file would be and read by PowderPath::init as the worlds call it; whatever loaded is then
// walked, entered and flown the way a world uses it.
#include "fuzz/FuzzSupport.h"
#include "toolkit/PowderPath.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every point of a cubic Bezier segment lies in the convex hull of its control points, so
// every point of the path lies in the box round all of them.
struct Box {
    double left = INFINITY;
    double right = -INFINITY;
    double bottom = INFINITY;
    double top = -INFINITY;
    bool finite = true;

    void add(double x, double y) {
        finite = finite && std::isfinite(x) && std::isfinite(y);
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    bool holds(double x, double y) const {
        const double slackX = 1e-9 * std::max({1.0, std::fabs(left), std::fabs(right)});
        const double slackY = 1e-9 * std::max({1.0, std::fabs(bottom), std::fabs(top)});
        return x >= left - slackX && x <= right + slackX && y >= bottom - slackY &&
               y <= top + slackY;
    }
};

void checkShape(const PowderPath& path) {
    zelfuzz::check(!path.segments.empty() &&
                       path.segments.size() <= static_cast<std::size_t>(PowderPath::kMaxSegments),
                   "a loaded path has 1 to 100 segments");
    zelfuzz::check(path.brackets.size() <= static_cast<std::size_t>(PowderPath::kMaxBrackets),
                   "a loaded path has at most 50 brackets");
    double total = 0.0;
    for (const PowderPath::Segment& segment : path.segments) {
        zelfuzz::check(segment.length >= 0.0 && std::isfinite(segment.length),
                       "a segment's length is a finite number, 0 or more");
        zelfuzz::check(segment.start == total, "a segment starts where the one before ended");
        total += segment.length;
        zelfuzz::check(segment.end == total, "a segment ends at its start plus its length");
    }
    zelfuzz::check(path.totalLength == total, "the total length is the segments' sum");
}

void walk(PowderPath& path) {
    Box box;
    for (const PowderPath::Segment& segment : path.segments) {
        for (std::size_t p = 0; p < 4; ++p) {
            box.add(segment.px[p], segment.py[p]);
        }
    }
    const bool measurable = box.finite && std::isfinite(path.totalLength);
    // Forward, backward and jumping about, so the cached segment moves every way.
    for (int i = -2; i <= 66; ++i) {
        const double f = ((i * 37) % 69 - 2) / 64.0;
        double x = 0.0;
        double y = 0.0;
        path.pathPoint(f, x, y);
        if (measurable) {
            zelfuzz::check(box.holds(x, y), "a path point lies among the control points");
        }
    }
    // The answer comes from the first bracket that holds the value, or from the last one's
    // ends: with every bracket's fractions finite, it lies among them.
    bool fractionsFinite = true;
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (const PowderPath::Bracket& bracket : path.brackets) {
        fractionsFinite = fractionsFinite && std::isfinite(bracket.f0) && std::isfinite(bracket.f1);
        lowest = std::min({lowest, bracket.f0, bracket.f1});
        highest = std::max({highest, bracket.f0, bracket.f1});
    }
    for (const PowderPath::Bracket& bracket : path.brackets) {
        for (const double value :
             {bracket.c0, bracket.c1, (bracket.c0 + bracket.c1) / 2.0, bracket.c1 + 1.0}) {
            double fraction = -7.0;
            path.pathPar(fraction, value);
            if (fractionsFinite) {
                zelfuzz::check(fraction >= lowest && fraction <= highest,
                               "a path fraction lies among the brackets' fractions");
            }
        }
    }
    double fraction = -7.0;
    path.pathPar(fraction, 1e300);
}

void fly(PowderPath& path) {
    path.initType(0, nullptr, 0.1, 16.0, 0.2);
    double x = 0.0;
    double y = 0.0;
    for (int k = 0; k < 3; ++k) {
        path.start(0, path.segments.front().px[0] + k, path.segments.front().py[0], 0.0, -1.0);
    }
    for (int step = 0; step < 40; ++step) {
        path.update(x, y, 0.1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = zelfuzz::scratchFolder() + "/bezier.txt";
    static Random random;
    static ViewManager view;
    zelfuzz::writeFile(file, data, size);

    // As the worlds set a path up: the tools, then init (the traversal time is short here so
    // that the sets finish their run inside the input).
    PowderPath path;
    path.initTools(&random, &view);
    path.init(file, 2, 3, 1.5, 6.0, 0.6, 0.025);
    if (!path.initialized) {
        return 0;
    }
    checkShape(path);
    walk(path);
    fly(path);
    path.clear();
    zelfuzz::check(!path.initialized && path.segments.empty() && path.sets.empty(),
                   "a cleared path holds nothing");
    return 0;
}
