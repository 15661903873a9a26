#include "toolkit/ClockFace.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/ViewManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// Two vertices per step of the arc, plus the closing pair.
constexpr int kMarkerPoints = 2 * ClockFace::kMarkerSegments + 2;

} // namespace

ClockFace::ClockFace() = default;
ClockFace::~ClockFace() = default;

void ClockFace::initTools(ImageManager* images, ViewManager* view) {
    images_ = images;
    view_ = view;
    toolsSet_ = true;
}

void ClockFace::setMarker(double inner, double outer, double depth) {
    if (!(inner >= 0.0 && inner < outer)) {
        std::cout << "ClockFace::setMarker: problem with marker radii." << std::endl;
        return;
    }
    marker_.reset(Tarn::env().createTriStrip(kMarkerPoints));
    inner_ = inner;
    outer_ = outer;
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
