#pragma once

// Swingline's levels Slide, Hide and Bona Fide (worlds/wSwing2.h): the view that follows the
// fall and then widens, the energy and time lasers, the zapper marks that switch the zappers
// off, the zappers themselves, the dead ends and Bona Fide's flower bed.
//
// The rules are one function over plain values: the craft's masses (position, activity) and
// centre of mass as read this frame, the run time and the world's record. What the rules do to
// the game (sounds, messages, research-log entries, masses lost, springs cut, the shared run
// rules of the frame) goes through a LevelPort, which the game implements over its own parts
// and a test implements as a recorder.

#include "worlds/wSwing2.h"

#include <string>
#include <vector>

namespace swing2 {

// The laser's gun and the beam's reach.
constexpr double kLaserOriginX = 157.202;
constexpr double kLaserOriginY = 32.672;
constexpr double kLaserMuzzle = 2.8;
constexpr double kLaserTime = 0.15;
// A laser is fired only at a corner left of this x.
constexpr double kLaserReachX = 195.0;
// The zappers.
constexpr double kRightZapperX = 192.0;
constexpr double kLeftZapperX = 102.92;
// The console count of Bona Fide's flower masses.
constexpr int kFlowerMasses = 3 * kFlowers;

// One message on billboard 1: up to two lines (two alternate, each for its seconds).
struct BoardLine {
    std::string text;
    double scale = 1.0;
    double seconds = 0.0;
    int font = 1; // 0 "WhiteOnBlack18", 1 "WhiteOnBlack26"
};
struct BoardMessage {
    std::vector<BoardLine> lines; // none: the board is only cleared
    double x = 122.22;
    double y = 34.65;
};

// What the rules do outside the world's record.
class LevelPort {
public:
    virtual ~LevelPort() = default;
    // The shared hanging start and energy reference (stages 1, 200, 2).
    virtual void startRules() = 0;
    // The goal: the cheer on billboard 1 and the completion time.
    virtual void reachGoal() = 0;
    // The success record 2 s after the goal (the frame's rule decides when).
    virtual void recordSuccess() = 0;
    // The fade-out a level rule starts: restart flag set, the submenu not shown on entry, the
    // frame's one fade-out routine.
    virtual void beginFadeOut() = 0;
    virtual void placeView(double zoom, double x, double y) = 0;
    virtual void play(const std::string& sound, double volume) = 0;
    virtual void playDeath() = 0;
    virtual void show(const BoardMessage& message) = 0;
    // Research-log entries: C with the frame's mass-0 position, E with value 0.
    virtual void logCoords(int code, bool writeNow) = 0;
    virtual void logEvent(int code) = 0;
    virtual void console(const std::string& line) = 0;
    virtual void deactivate(int mass) = 0;
    virtual void detachSpring(int spring) = 0;
    // Random::intRange(first, last).
    virtual int pick(int first, int last) = 0;
    // The tracer's clear and record controls of the practice level.
    virtual void tracerControls() = 0;
};

// The craft as read this frame: every mass (0 to 4 the craft, then the flowers) and the centre
// of mass of body 0.
struct MassState {
    double x = 0.0;
    double y = 0.0;
    bool active = true;
};
struct Readings {
    std::vector<MassState> masses;
    double cgX = 0.0;
    double cgY = 0.0;
    double runTime = 0.0;
};

// The view while the craft falls to its line: zoom and middle y for the centre-of-mass height.
struct ViewPlace {
    double zoom, x, y;
};
ViewPlace fallView(const ViewFollow& follow, double cgY);
// The widening after the grip: F of the blend and its view.
ViewPlace blendView(const ViewFollow& follow, double fraction);
// The laser's direction for the corner at (x, y), and the beam from the muzzle to it.
double laserAngleFor(double x, double y);
struct Beam {
    Point mid;
    double length = 0.0;
};
Beam laserBeam(double angle, double x, double y);

// One running frame of levels 1, 2 and 5 (w.level), after the readings.
void stepSlideHideBonaFide(World& w, Readings r, LevelPort& port);

} // namespace swing2
