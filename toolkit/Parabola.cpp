#include "toolkit/Parabola.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <iostream>

namespace {

// Beyond this a coefficient is taken as a mistake in the student's equations.
constexpr double kLargest = 5000.0;
// Below this |c| the curve is treated as a straight line.
constexpr double kStraight = 0.0001;
// The strip has room for a few points beyond the most that are placed.
constexpr int kStripPoints = Parabola::kMaxPoints + 4;

bool usable(double v) {
    return !std::isnan(v) && std::fabs(v) <= kLargest;
}

} // namespace

Parabola::Parabola() = default;
Parabola::~Parabola() = default;

void Parabola::initTools(ViewManager* view) {
    view_ = view;
    strip_.reset(Tarn::env().createTriStrip(kStripPoints));
    strip_->setColor(kColor);
    ready_ = true;
}

void Parabola::setCoeffs(double a, double b, double c) {
    if (!ready_) {
        std::cout << "Parabola::setCoeffs: must run initTools first" << std::endl;
        return;
    }
    if (!usable(a) || !usable(b) || !usable(c)) {
        hidden_ = true;
        return;
    }
    a_ = a;
    b_ = b;
    c_ = c;
    set_ = true;
    hidden_ = false;
}

double Parabola::evaluate(double x, bool& ok) const {
    ok = set_ && !hidden_;
    return ok ? a_ + b_ * x + c_ * x * x : -100.0;
}

bool Parabola::endOfView(double x0, double s, double& end) const {
    const double L = view_->left;
    const double R = view_->left + view_->fovWidth;
    const double T = view_->top;
    const double B = view_->top - view_->fovHeight;

    if (std::fabs(c_) < kStraight) {
        // A line: it leaves through the top or bottom edge, or else the side edge ahead.
        const double xe = s > 0 ? R : L;
        const double y0 = a_ + b_ * x0;
        const double ye = a_ + b_ * xe;
        if ((y0 > T && ye > T) || (y0 < B && ye < B)) {
            return false;
        }
        const bool crossesTop = (y0 > T) != (ye > T);
        const bool crossesBottom = (y0 < B) != (ye < B);
        if (crossesTop && crossesBottom) {
            // Rising in the travel direction it leaves through the top.
            end = (b_ * s > 0 ? T - a_ : B - a_) / b_;
        } else if (crossesTop) {
            end = (T - a_) / b_;
        } else if (crossesBottom) {
            end = (B - a_) / b_;
        } else {
            end = xe;
        }
        return true;
    }
    // Opening downward the curve falls through the bottom edge ahead; opening upward it rises
    // through the top. No root: the whole curve is beyond that edge.
    const double edge = c_ < 0 ? B : T;
    const double discriminant = b_ * b_ - 4.0 * c_ * (a_ - edge);
    if (discriminant < 0) {
        return false;
    }
    const double root = std::sqrt(discriminant);
    end = c_ < 0 ? (-b_ - s * root) / (2.0 * c_) : (s * root - b_) / (2.0 * c_);
    if (s > 0 && end > R) {
        end = R;
    } else if (s < 0 && end < L) {
        end = L;
    }
    return true;
}

void Parabola::draw(Tarn::Graphics& g, double x0, double direction) {
    if (!set_ || hidden_) {
        return;
    }
    const double s = direction >= 0 ? 1.0 : -1.0;
    double end = 0.0;
    visible_ = endOfView(x0, s, end);
    points_ = 0;
    if (!visible_) {
        return;
    }
    // Points 0.5 m apart along the curve, up to and including the first one past the end.
    double x = x0;
    while (true) {
        const bool past = s > 0 ? x > end : x < end;
        const double y = a_ + b_ * x + c_ * x * x;
        strip_->setPosition(points_, static_cast<float>(view_->screenX(x)),
                            static_cast<float>(view_->screenY(y)), kDepth);
        ++points_;
        if (points_ == kMaxPoints || past) {
            break;
        }
        const double slope = b_ + 2.0 * c_ * x;
        x += s * kSpacing / std::sqrt(1.0 + slope * slope);
    }
    // Joined in pairs: dashes and gaps of equal length.
    g.drawLineList(strip_.get(), points_);
}
