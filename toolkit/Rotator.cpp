/*
 * Turns an angle over time in a mode chosen by type: a swing between two end angles, a position
 * clamped between limits, or a steady turn. The setters fix the mode and its ranges, open(),
 * close() and stop() only change state, and update() later moves the angle by rate times dt,
 * provided active is set.
 */
#include "toolkit/Rotator.h"

#include <cmath>
#include <iostream>

namespace {

// A continuous rotator without wrapping is kept within about this many radians of zero, so
// that its angle never grows without bound.
constexpr double kHoldRange = 7.0;

} // namespace

void Rotator::setTypeOpenClose(int startOpen, double closed, double opened, double closing,
                               double opening) {
    // The negated chain also turns away a NaN angle; a rejected call leaves the earlier type and
    // angles as they were.
    if (!(0.0 <= closed && closed <= opened && opened <= period)) {
        std::cout << "Rotator::setTypeOpenClose: angle range error" << std::endl;
        return;
    }
    type = kOpenClose;
    active = true;
    closedAngle = closed;
    openAngle = opened;
    // Either sign may be passed: a closing of 2.0 is kept as -2.0, since updateOpenClose adds both
    // rates.
    closingRate = -std::fabs(closing);
    openingRate = std::fabs(opening);
    if (startOpen >= 1) {
        state = kOpen;
        angle = openAngle;
    } else {
        state = kClosed;
        angle = closedAngle;
    }
}

void Rotator::setOpen() {
    if (type != kOpenClose) {
        std::cout << "Rotator::setOpen: cannot setOpen on this type." << std::endl;
        return;
    }
    state = kOpen;
    angle = openAngle;
}

void Rotator::open() {
    if (type == kOpenClose && state != kOpen) {
        state = kOpening;
    }
}

void Rotator::close() {
    if (type == kOpenClose && state != kClosed) {
        state = kClosing;
    }
}

void Rotator::stop() {
    // Only a swing under way halts; open() or close() resumes it from the angle reached.
    if (type == kOpenClose && state != kOpen && state != kClosed) {
        state = kStopped;
    }
}

void Rotator::setTypeManual(double lower, double upper) {
    if (upper < lower) {
        std::cout << "Rotator::setTypeManual: Upper limit (" << upper
                  << ") is below the lower limit (" << lower << ")." << std::endl;
        return;
    }
    type = kManual;
    lowerLimit = lower;
    upperLimit = upper;
    state = 0;
}

void Rotator::setAngle(double newAngle) {
    switch (type) {
    case kOpenClose:
        return;
    case kManual:
        if (newAngle < lowerLimit) {
            angle = lowerLimit;
            state = kClosed;
        } else if (newAngle > upperLimit) {
            angle = upperLimit;
            state = kOpen;
        } else {
            angle = newAngle;
        }
        return;
    default:
        angle = newAngle;
        if (type == kContinuous) {
            active = true;
        }
        return;
    }
}

void Rotator::updateOpenClose(double dt) {
    if (state == kOpening) {
        angle += openingRate * dt;
        // Cuts off the overshoot: with openAngle 1.5, a step from 1.4 to 1.6 ends at 1.5.
        if (angle >= openAngle) {
            state = kOpen;
            angle = openAngle;
        }
    } else if (state == kClosing) {
        angle += closingRate * dt;
        if (angle <= closedAngle) {
            state = kClosed;
            angle = closedAngle;
        }
    }
}

void Rotator::update(double dt) {
    if (!active) {
        return;
    }
    if (type == kOpenClose) {
        updateOpenClose(dt);
        return;
    }
    if (type != kContinuous) {
        return;
    }
    angle += rate * dt;
    // One period at most is taken off or added per call, so a step longer than that can leave the
    // angle out of range.
    if (wrap) {
        if (angle > period) {
            angle -= period;
        } else if (angle < 0.0) {
            angle += period;
        }
    } else if (angle > kHoldRange && rate > 0.0) {
        angle -= period;
    } else if (angle < -kHoldRange && rate < 0.0) {
        angle += period;
    }
}
