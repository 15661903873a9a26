/*
 * Turns a sum of standing waves into a triangle strip in screen coordinates. initTools must come
 * first, then setDomain, which lays out the nodes and clears the modes, so setFourierMode has to
 * follow it. update evaluates the modes at the accumulated time, applies the envelope and writes
 * the vertices; draw only submits them. Since the vertices are mapped through the view in update,
 * the view should be in place for the frame before update runs.
 */
#include "toolkit/Wave.h"

#include "framework/Environment.h"
#include "framework/Graphics.h"
#include "framework/TriStrip.h"
#include "toolkit/ViewManager.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kMinOmega = 0.01;

} // namespace

Wave::~Wave() {
    std::cout << "Entering Wave Destructor" << std::endl;
    strip.reset();
    std::cout << "Leaving Wave Destructor" << std::endl;
}

void Wave::initTools(ViewManager* newView) {
    view = newView;
    toolsSet = view != nullptr;
}

void Wave::setDomain(double newX0, double newY0, double newX1, double newY1, double width) {
    std::cout << "Entering Wave::setDomain" << std::endl;
    if (!toolsSet) {
        std::cout << "Wave::setDomain: need initTools first." << std::endl;
        return;
    }
    if (newX0 == newX1 && newY0 == newY1) {
        std::cout << "Wave::setDomain: domain cannot have zero length" << std::endl;
        return;
    }
    x0 = newX0;
    y0 = newY0;
    x1 = newX1;
    y1 = newY1;
    // Half the width goes to each side of the string; the sign of the width is ignored.
    halfWidth = std::fabs(width) / 2.0;
    const double direction = std::atan2(y1 - y0, x1 - x0);
    cosDir = std::cos(direction);
    sinDir = std::sin(direction);
    length = std::hypot(x1 - x0, y1 - y0);
    for (int j = 0; j < kNodes; ++j) {
        const auto k = static_cast<std::size_t>(j);
        // The last node takes the length itself, so rounding cannot leave it short of the end. A
        // length of 14 puts the nodes 1 apart.
        s[k] = j == kNodes - 1 ? length : length * j / (kNodes - 1);
        u[k] = 0.0;
        envelope[k] = std::exp(-3.0 * (length - s[k]) / length);
    }
    // The strip is created once and kept; a later setDomain only moves its vertices.
    if (!strip) {
        strip.reset(Tarn::env().createTriStrip(kVertices));
        strip->setColor(0xFFFFFFFF);
    }
    for (Mode& mode : modes) {
        mode.omega = 1.0;
        mode.displacement = 0.0;
        mode.velocity = 0.0;
    }
    modeType = 0;
    // Needs the node distances, the length and the mode type set above, and must run before the
    // update below uses the shapes.
    initModeShapes();
    time = 0.0;
    initialized = true;
    shown = true;
    // A zero step gives the vertices their first positions. It works only after initialized and
    // shown are set, since update returns early without them.
    update(0.0);
    std::cout << "Leaving Wave::setDomain" << std::endl;
}

void Wave::setFourierMode(int n, double omega, double displacement, double velocity) {
    if (n > kModes || n < 1) {
        std::cout << "Wave::setFourierMode: invalid wave number" << std::endl;
        return;
    }
    if (!initialized) {
        std::cout << "Wave::setFourierMode: not initialized." << std::endl;
        return;
    }
    if (std::fabs(omega) < kMinOmega) {
        std::cout << "Wave::setFourierMode: frequency too small." << std::endl;
        return;
    }
    Mode& mode = modes[static_cast<std::size_t>(n - 1)];
    mode.omega = omega;
    mode.displacement = displacement;
    // The derivative of B sin(w t) at t = 0 is B w, so B = v / w: a velocity of 6 at omega 2
    // stores 3. The lower limit on |omega| keeps this from dividing by zero. A negative omega
    // gives the same motion, as both B and the sine change sign.
    mode.velocity = velocity / omega;
}

void Wave::initModeShapes() {
    for (int i = 1; i <= kModes; ++i) {
        Mode& mode = modes[static_cast<std::size_t>(i - 1)];
        for (std::size_t j = 0; j < kNodes; ++j) {
            const double phase = i * kPi * s[j] / length;
            mode.shape[j] = modeType == 1 ? std::cos(phase) : std::sin(phase);
        }
    }
}

void Wave::update(double dt) {
    if (!initialized || !shown) {
        return;
    }
    // The time advances only past the check above, so a hidden wave stands still and resumes where
    // it was.
    time += dt;
    u.fill(0.0);
    for (const Mode& mode : modes) {
        // Evaluated directly from the total time, not stepped from the last value, so the
        // amplitude does not drift with the step size.
        const double d = mode.displacement * std::cos(mode.omega * time) +
                         mode.velocity * std::sin(mode.omega * time);
        for (std::size_t j = 0; j < kNodes; ++j) {
            u[j] += d * mode.shape[j];
        }
    }
    if (envelopeMode == -1) {
        for (std::size_t j = 0; j < kNodes; ++j) {
            u[j] *= envelope[j];
        }
    } else if (envelopeMode == 1) {
        for (std::size_t j = 0; j < kNodes; ++j) {
            // Reading the envelope backwards gives its mirror image: node 0 gets weight 1 and the
            // last node e^-3.
            u[j] *= envelope[kNodes - 1 - j];
        }
    }

    // The band in the string's own frame (l along it, m across it), then in the world and on
    // the screen. Each node takes the normal of the segment that ends at it; node 0 that of
    // the first segment.
    const auto place = [this](int vertex, double l, double m) {
        const double wx = x0 + l * cosDir - m * sinDir;
        const double wy = y0 + l * sinDir + m * cosDir;
        strip->setPosition(vertex, static_cast<float>(view->screenX(wx)),
                           static_cast<float>(view->screenY(wy)), kDepth);
    };
    for (std::size_t i = 1; i < kNodes; ++i) {
        const double da = s[i] - s[i - 1];
        const double db = u[i] - u[i - 1];
        const double segment = std::hypot(da, db);
        // A string too short to have a direction between its nodes keeps the straight normal.
        const double a = segment > 0.0 ? da / segment : 1.0;
        const double b = segment > 0.0 ? db / segment : 0.0;
        // (-b, a) is the segment's unit direction turned a quarter turn, scaled to half the width;
        // a flat segment gives (0, halfWidth).
        const double nl = -b * halfWidth;
        const double nm = a * halfWidth;
        const int k = static_cast<int>(i);
        // Each node owns two vertices, odd on the normal's side and even opposite, so the strip
        // zigzags across the band. Node 14 fills 29 and 28, the last of the 30.
        place(2 * k + 1, s[i] + nl, u[i] + nm);
        place(2 * k, s[i] - nl, u[i] - nm);
        if (i == 1) {
            place(1, s[0] + nl, u[0] + nm);
            place(0, s[0] - nl, u[0] - nm);
        }
    }
}

void Wave::draw(Tarn::Graphics& g) {
    if (!initialized || !shown) {
        return;
    }
    g.drawTriStrip(strip.get(), 1.0);
}
