#pragma once

// One angle (radians) that a world or the play clock advances every frame, of one of three
// types:
// - continuous: turns at `rate` while active, held near +-7 rad (or wrapped into one period);
// - open/close: moves between a closed and an open angle at its own closing and opening rates
//   (doors, gates, jaws): closed -> opening -> open -> closing -> closed, and stopped
//   reachable from opening or closing and left by open or close;
// - manual: set by hand, clamped to two limits.
// Constructed continuous and inactive; only an active rotator moves.
class Rotator {
public:
    static constexpr int kContinuous = 0;
    static constexpr int kOpenClose = 1;
    static constexpr int kManual = 2;

    // Open/close states.
    static constexpr int kClosed = 1;
    static constexpr int kOpen = 2;
    static constexpr int kStopped = 3;
    static constexpr int kOpening = 4;
    static constexpr int kClosing = 5;
    // Manual states: kClosed at the lower limit, kOpen at the upper one, whichever was
    // reached last; 0 before either.

    static constexpr double kPeriod = 6.28318530717958;

    // Needs 0 <= closed <= open <= period, else prints "Rotator::setTypeOpenClose: angle
    // range error" and changes nothing. startOpen >= 1 starts open at the open angle,
    // otherwise closed at the closed angle. The rates' signs are ignored.
    void setTypeOpenClose(int startOpen, double closedAngle, double openAngle, double closingRate,
                          double openingRate);
    // An open/close rotator open at once; any other type prints a message.
    void setOpen();
    // Open/close only: start opening unless open, start closing unless closed, stop where
    // it is while moving. Other types ignore them.
    void open();
    void close();
    void stop();
    // Manual between the limits (upper >= lower, else a message and nothing changes); the
    // angle and the active flag stay.
    void setTypeManual(double lower, double upper);
    // Ignored by an open/close rotator. A manual one clamps to its limits; a continuous one
    // becomes active.
    void setAngle(double newAngle);
    // Advances an active rotator by dt; a manual one never moves here.
    void update(double dt);
    void updateOpenClose(double dt);

    int type = kContinuous;
    bool active = false;
    double angle = 0.0;
    double rate = 0.0; // rad/s, continuous type
    bool wrap = false; // continuous type: keep the angle in [0, period]
    int state = 0;
    double closedAngle = 0.0;
    double openAngle = 0.0;
    double closingRate = 0.0; // stored negative
    double openingRate = 0.0; // stored positive
    double lowerLimit = 0.0;
    double upperLimit = 0.0;
    double period = kPeriod;
};
