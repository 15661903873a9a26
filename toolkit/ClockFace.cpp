/*
 * Converts a time into an angle and draws a dial from it. initTools must come before the image
 * setters, and setImgIndices must succeed before draw does anything; background and marker are
 * optional extras. The owner sets startTime and endTime and calls setTime, which leaves
 * markerAngle for draw to use for both the arc and the turning needle, so the two stay together.
 */
#include "toolkit/ClockFace.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/ImageManager.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Two vertices per step of the arc, plus the closing pair.
constexpr int kMarkerPoints = 2 * ClockFace::kMarkerSegments + 2;
// The arc is not drawn before the angle passes this, radians.
constexpr double kLeastArc = 0.01;
// Radii are fractions of the width: heights on the 4:3 screen are this much larger.
constexpr double kAspect = 1.333333;

} // namespace

// Constructor and destructor are defined here, where TriStrip is complete, because the marker's
// unique_ptr must be able to delete it.
ClockFace::ClockFace() = default;
ClockFace::~ClockFace() = default;

void ClockFace::initTools(ImageManager* images, ViewManager* view) {
    images_ = images;
    view_ = view;
    toolsSet_ = true;
}

void ClockFace::setImgIndices(double a, double b, double c) {
    if (!toolsSet_ || images_ == nullptr) {
        std::cout << "ClockFace::setImgIndices: must call initTools first." << std::endl;
        return;
    }
    if (!images_->checkImageSet(kFixedNeedleSlot) || !images_->checkImageSet(kNeedleSlot)) {
        std::cout << "ClockFace::setImgIndices: one or more image index out of range." << std::endl;
        return;
    }
    if (!(a > 0.0 && b > 0.0)) {
        std::cout << "ClockFace::setImgIndices: needle widths must be positive." << std::endl;
        return;
    }
    fixedNeedleSlot_ = kFixedNeedleSlot;
    needleSlot_ = kNeedleSlot;
    // Converts the pivot distance from image pixels to a fraction of the screen width: a = 0.1, b
    // = 50 and c = 20 give 0.04. Since b is the divisor, it has to pass the check above.
    needleOffset_ = a * c / b;
    initialised_ = true;
}

void ClockFace::setBackImg() {
    if (images_ == nullptr || !images_->checkImageSet(kBackgroundSlot)) {
        std::cout << "ClockFace::setBackImg: image index not valid." << std::endl;
        return;
    }
    backgroundSlot_ = kBackgroundSlot;
    backgroundShown_ = true;
}

void ClockFace::setMarker(double inner, double outer, double depth) {
    if (!(inner >= 0.0 && inner < outer)) {
        std::cout << "ClockFace::setMarker: problem with marker radii." << std::endl;
        return;
    }
    // Sized once for the full arc; draw fills in the positions each time, so no vertices are set
    // here.
    marker_.reset(Tarn::env().createTriStrip(kMarkerPoints));
    inner_ = inner;
    outer_ = outer;
    // A negative or NaN depth becomes 0, and anything above 1 becomes 1.
    markerDepth_ = static_cast<float>(depth >= 0.0 ? std::min(depth, 1.0) : 0.0);
    marker_->setColor(kMarkerColor);
    markerOn_ = true;
}

void ClockFace::setCenterF(double x, double y) {
    if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0)) {
        std::cout << "ClockFace::setCenterF: fractions out of range." << std::endl;
        return;
    }
    centerX_ = x;
    centerY_ = y;
}

void ClockFace::setDuration(double seconds) {
    if (seconds < 0.0) {
        std::cout << "ClockFace::setDuration: duration must be positive." << std::endl;
        return;
    }
    duration_ = seconds;
}

// The slope comes from duration_ and the cut-off from endTime, so the owner must keep endTime
// equal to startTime plus the duration or the needle jumps at the end. With a start of 10 and a
// duration of 20, time 15 gives a quarter turn.
void ClockFace::setTime(double t) {
    if (t > endTime) {
        markerAngle = kFullAngle;
    } else if (t < startTime || !(duration_ > 0.0)) {
        // A zero duration stays at 0 until the end time has passed.
        markerAngle = 0.0;
    } else {
        markerAngle = (t - startTime) * kFullAngle / duration_;
    }
}

void ClockFace::draw(Tarn::Graphics& g) {
    // images_ is not tested because setImgIndices refuses to initialise without it; a later
    // initTools must therefore pass a real manager too.
    if (!initialised_ || view_ == nullptr) {
        std::cout << "clockFace::draw: must be initialized first." << std::endl;
        return;
    }
    if (backgroundShown_) {
        images_->drawOnScreen(g, backgroundSlot_, centerX_, centerY_, 1.0, 1.0, 0.0);
    }
    if (markerOn_ && markerAngle > kLeastArc) {
        // A ring segment from twelve o'clock counter-clockwise: outer and inner points in
        // turn, 16 steps.
        const double step = markerAngle / kMarkerSegments;
        auto put = [&](int i, double radius, double a) {
            // Subtracting the sine moves the point left as the angle grows, which makes the turn
            // counter-clockwise.
            const double fx = centerX_ - radius * std::sin(a);
            const double fy = centerY_ + radius * kAspect * std::cos(a);
            marker_->setPosition(i, static_cast<float>(fx * view_->screenWidth),
                                 static_cast<float>((1.0 - fy) * view_->screenHeight),
                                 markerDepth_);
        };
        // The bound is inclusive: 16 steps need 17 pairs, filling vertices 0 to 33 of the strip.
        for (int i = 0; i <= kMarkerSegments; ++i) {
            const double a = i * step;
            put(2 * i, outer_, a);
            put(2 * i + 1, inner_, a);
        }
        g.drawTriStrip(marker_.get(), 1.0);
    }
    images_->drawOnScreen(g, fixedNeedleSlot_, centerX_, centerY_, 1.0, 1.0, 0.0);
    // The turning needle's image centre goes round the dial centre with the marker.
    const double theta = markerAngle;
    // Only the image's centre is moved here, and theta turns the image by the same angle. From a
    // centre of 0.5, 0.5 with an offset of 0.04, a quarter turn puts it at 0.46, 0.5.
    images_->drawOnScreen(g, needleSlot_, centerX_ - needleOffset_ * std::sin(theta),
                          centerY_ + needleOffset_ * kAspect * std::cos(theta), 1.0, 1.0, theta);
}
