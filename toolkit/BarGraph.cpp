/*
 * Turns a value into a bar rectangle and keeps the outline and tick strips that go round it. The
 * setters validate their input and store screen fractions, converting frame and ticks to pixels at
 * once; whichever of location and limits arrives second makes the gauge drawable. The owner then
 * writes value, calls update to clamp it and work out the rectangle, and calls draw, which reads
 * that rectangle. Ticks and bar share one mapping, level, so they line up.
 */
#include "toolkit/BarGraph.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/ImageManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Four corners plus the first one repeated, which closes the line strip.
constexpr int kFramePoints = 5;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
// Limits above this magnitude are the "not set" mark.
constexpr double kUnsetLimit = 90000.0;

} // namespace

// The strips are created here and only repositioned later, so the Tarn environment must exist
// before a gauge is constructed.
BarGraph::BarGraph() {
    frame_.reset(Tarn::env().createTriStrip(kFramePoints));
    frame_->setColor(kWhite);
    for (auto& tick : ticks_) {
        tick.reset(Tarn::env().createTriStrip(2));
        tick->setColor(kWhite);
    }
}

// Defined here because the header only forward declares TriStrip, and unique_ptr needs the
// complete type to delete it.
BarGraph::~BarGraph() = default;

// Flips y, as fractions count up from the bottom and pixels down from the top: on a screen 800
// high, fy 0.25 lands at pixel 600.
void BarGraph::setVertex(Tarn::TriStrip& strip, int i, double fx, double fy) const {
    strip.setPosition(i, static_cast<float>(fx) * screenWidth_,
                      screenHeight_ - static_cast<float>(fy) * screenHeight_, kDepth);
}

void BarGraph::screenDim(float width, float height, ImageManager* images) {
    if (width < 0.0f || height < 0.0f) {
        std::cout << "BarGraph::screenDim: dimensions must be positive." << std::endl;
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
    images_ = images;
    screenSet_ = true;
    // A location given before the screen size is placed again on the real screen.
    if (x0 >= 0.0) {
        setVertex(*frame_, 0, x0, y0);
        setVertex(*frame_, 1, x1, y0);
        setVertex(*frame_, 2, x1, y1);
        setVertex(*frame_, 3, x0, y1);
        setVertex(*frame_, 4, x0, y0);
        updateTicks();
    }
}

void BarGraph::setLocFrac(double left, double right, double bottom, double top) {
    if (!screenSet_) {
        std::cout << "BarGraph::setLocFrac: screen dimensions must be set first" << std::endl;
    }
    // Written as a negated condition so that a NaN edge is refused too.
    if (!(left >= 0.0 && left < right && right <= 1.0 && bottom >= 0.0 && bottom < top &&
          top <= 1.0)) {
        std::cout << "BarGraph::setLocFrac: Invalid location limits." << std::endl;
        initialised_ = false;
        return;
    }
    x0 = left;
    x1 = right;
    y0 = bottom;
    y1 = top;
    // A closed outline, counter-clockwise from the lower left corner.
    setVertex(*frame_, 0, x0, y0);
    setVertex(*frame_, 1, x1, y0);
    setVertex(*frame_, 2, x1, y1);
    setVertex(*frame_, 3, x0, y1);
    setVertex(*frame_, 4, x0, y0);
    if (std::fabs(lower) < kUnsetLimit) {
        initialised_ = true;
    }
}

void BarGraph::setLims(double lo, double hi) {
    if (!(lo < hi)) {
        std::cout << "BarGraph::setLims: invalid limits" << std::endl;
        initialised_ = false;
        return;
    }
    lower = lo;
    upper = hi;
    range = hi - lo;
    margin = 0.0001 * range;
    // Strictly negative, so a limit of exactly 0 does not straddle: 0 to 100 and -50 to 0 both
    // take a one-sided branch in update.
    straddlesZero = lo * hi < 0.0;
    if (x0 >= 0.0) {
        initialised_ = true;
    }
}

// Linear and not clamped, so values past a limit land past the edge. With limits 0 to 200 on a
// vertical gauge from 0.1 to 0.5, the value 50 gives f = 0.25 and the position 0.2.
double BarGraph::level(double v) const {
    const double f = (v - lower) / range;
    return vertical ? y0 + f * (y1 - y0) : x0 + f * (x1 - x0);
}

void BarGraph::placeTick(int i) {
    // Without limits level would divide by zero, and without a location the edges are still -1.
    // The tick keeps its old vertices until updateTicks runs.
    if (!(range > 0.0) || x0 < 0.0) {
        return;
    }
    Tarn::TriStrip& tick = *ticks_[static_cast<std::size_t>(i)];
    const double at = level(tickValue[static_cast<std::size_t>(i)]);
    if (vertical) {
        setVertex(tick, 0, x0, at);
        setVertex(tick, 1, x1, at);
    } else {
        setVertex(tick, 0, at, y0);
        setVertex(tick, 1, at, y1);
    }
}

void BarGraph::setTickVal(int index, double v) {
    if (index < 0 || index >= kTicks) {
        std::cout << "BarGraph::setTickVal: index out of range." << std::endl;
        return;
    }
    // Limits must come first: until setLims both are -99999.9, so an ordinary value counts as
    // above the upper one and is dropped.
    if (v < lower || v > upper) {
        return;
    }
    tickValue[static_cast<std::size_t>(index)] = v;
    placeTick(index);
    // Set even if placeTick had no location yet, so updateTicks has to follow a later setLocFrac.
    tickShown[static_cast<std::size_t>(index)] = true;
}

void BarGraph::updateTicks() {
    for (int i = 0; i < kTicks; ++i) {
        if (tickShown[static_cast<std::size_t>(i)]) {
            placeTick(i);
        }
    }
}

void BarGraph::update() {
    if (!initialised_) {
        return;
    }
    over = value > upper;
    if (over) {
        // The owner's value is overwritten. Stopping a margin beyond the limit, not on it, keeps
        // the flag set if update runs again without a new value: with limits 0 to 200, 250 becomes
        // 200.02, which still tests as over.
        value = upper + margin;
    }
    under = value < lower;
    if (under) {
        value = lower - margin;
    }
    // The bar's extent along the gauge's axis, from its base to the value.
    const double at = level(value);
    const double start = vertical ? y0 : x0;
    const double end = vertical ? y1 : x1;
    double from = 0.0;
    double to = 0.0;
    if (straddlesZero) {
        // With limits -50 to 150 on a gauge from 0.1 to 0.5, zero sits at 0.2; the value -10 sits
        // at 0.18, so the bar runs from 0.18 up to 0.2.
        const double zero = level(0.0);
        from = std::min(zero, at);
        to = std::max(zero, at);
    } else if (lower >= 0.0) {
        // Based at the start: an under-range value leaves the bar empty.
        from = start;
        to = std::max(at, start);
    } else {
        // Every value is 0 or less: based at the end, an over-range value leaves it empty.
        from = std::min(at, end);
        to = end;
    }
    if (vertical) {
        barLeft = static_cast<float>(x0);
        barRight = static_cast<float>(x1);
        barBottom = static_cast<float>(from);
        barTop = static_cast<float>(to);
    } else {
        barLeft = static_cast<float>(from);
        barRight = static_cast<float>(to);
        barBottom = static_cast<float>(y0);
        barTop = static_cast<float>(y1);
    }
    // drawOnScreen takes a centre and a size, while drawBoxOnScreen takes edges, so both forms are
    // kept.
    barCenterX = (static_cast<double>(barLeft) + barRight) / 2.0;
    barCenterY = (static_cast<double>(barBottom) + barTop) / 2.0;
    barWidth = static_cast<double>(barRight) - barLeft;
    barHeight = static_cast<double>(barTop) - barBottom;
}

void BarGraph::setBarImageIdx(int slot) {
    // The image manager comes from screenDim, so that call has to precede this one.
    if (images_ == nullptr || !images_->checkImageSet(slot)) {
        std::cout << "BarGraph::setBarImageIdx: image index not valid" << std::endl;
        return;
    }
    useImage_ = true;
    barSlot_ = slot;
}

void BarGraph::draw(Tarn::Graphics& g) {
    if (!initialised_) {
        std::cout << "BarGraph::draw: Not initialized" << std::endl;
        return;
    }
    // Without an image manager only the bar is left out; frame and ticks are still drawn.
    if (images_ != nullptr) {
        if (useImage_) {
            images_->drawOnScreen(g, barSlot_, barCenterX, barCenterY, barWidth, barHeight, 0.0);
        } else {
            // A bar just past a frame at the screen's edge is cut at the edge.
            auto onScreen = [](float f) { return std::clamp(static_cast<double>(f), 0.0, 1.0); };
            images_->drawBoxOnScreen(
                g, onScreen(barLeft), onScreen(barBottom), onScreen(barRight), onScreen(barTop),
                static_cast<unsigned>(barColor[3]), static_cast<unsigned>(barColor[0]),
                static_cast<unsigned>(barColor[1]), static_cast<unsigned>(barColor[2]));
        }
    }
    if (frameShown) {
        g.drawLineStrip(frame_.get(), -1);
    }
    for (int i = 0; i < kTicks; ++i) {
        if (tickShown[static_cast<std::size_t>(i)]) {
            g.drawLineStrip(ticks_[static_cast<std::size_t>(i)].get(), -1);
        }
    }
}
