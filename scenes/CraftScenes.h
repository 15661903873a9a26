#pragma once

#include "physics/BoundaryDef.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"
#include "toolkit/ViewManager.h"

#include <memory>

// Crafts with known motion, built by filling a craft's fields, each defined once for the tests
// that check it against closed forms and for the benchmarks that time it. Lengths in metres,
// masses in kilograms, y up. A scene builds into a freshly constructed craft whose gravity the
// caller has set (the masses take it when they are made); scenes that need terrain or grips
// put them into the craft's boundary, and grip-held pivots close their slots through the
// craft's pilot block. Every scene makes one body of all its masses.
namespace scenes {

// What a craft needs of its world, without sound: a view, a pilot block with its two display
// switches, a boundary and a generator.
struct World {
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    std::unique_ptr<TinkerToy> craft(double gravity);

    ViewManager view;
    unsigned char thrustArrows = 0;
    unsigned char vectors = 0;
    PilotItfBlock pilot{};
    BoundaryDef boundary;
    Random random;
};

// The switch bytes that close the two slots of a grip-held pivot, and the one of the grab slot.
inline constexpr int pivotSwitchAlongX = 0;
inline constexpr int pivotSwitchAlongY = 1;
inline constexpr int grabSwitch = 2;

// Radius of the masses of the scenes, small against every length in them.
inline constexpr double massRadius = 0.1;

// One mass at (x, y) moving at (vx, vy).
void freeMass(TinkerToy& craft, double x, double y, double vx, double vy);

// Masses 0 (m0) and 1 (m1) on rod 0 of the given length along x, spinning anticlockwise at
// omega (rad/s) about their centre of mass at the origin.
void spinningRod(TinkerToy& craft, double m0, double m1, double length, double omega);

// Mass 0 a pivot at the origin held by two slots (constraints 1 and 2) closed on a grip around
// it; mass 1 the bob, on rod 0, level with the pivot at (length, 0) and at rest.
void rodPendulum(TinkerToy& craft, double length, double bobMass);

// The pivot as above; mass 1 on rod 0 at angle theta1 from straight down, mass 2 on rod 1 at
// theta2 from straight down below mass 1, both at rest. Angles anticlockwise, in radians.
void doublePendulum(TinkerToy& craft, double length1, double mass1, double theta1, double length2,
                    double mass2, double theta2);

// n masses of 1 kg in a straight line hanging from the origin at angle (rad, anticlockwise)
// from straight down, link metres apart on n - 1 rods; mass 0 held where it is by two fixed
// slots (the last two constraints), all at rest. The benchmark's scene.
void chain(TinkerToy& craft, int n, double link, double angle);

// A spring pad on flat landing ground. Mass 0 is an anchor held by two fixed slots high above
// the ground, so that the craft's vital mass never touches it; mass 1 is the pad (stiffness k,
// damping c, mass m, radius massRadius). The ground's surface is y = 0 with the given terrain
// flags.
// padDrop: the pad at rest with its lowest point height metres above the ground.
void padDrop(TinkerToy& craft, int groundFlags, double k, double c, double m, double height);
// padSlide: the pad resting on the ground at the depth where its spring carries its weight,
// sliding along +x at speed.
void padSlide(TinkerToy& craft, int groundFlags, double k, double c, double m, double speed);

// A dumbbell flying through a grip: mass 1 (m1) at the origin and mass 0 (m0) on rod 0 behind
// it, the rod pointing from mass 0 to mass 1 at rodAngle from +x; velocities v0 and v1, whose
// difference must lie across the rod. Constraint 1 is a switched slot on mass 1 along x, on
// switch byte grabSwitch (left open), and a grip surrounds the origin.
void slotGrab(TinkerToy& craft, double m0, double m1, double length, double rodAngle, Vec2 v0,
              Vec2 v1);

// Replaces the boundary's chains by flat ground whose surface y = top carries the terrain flags,
// from x = -1000 to 1000, open space above.
void setGround(BoundaryDef& boundary, int surfaceFlags, double top);

} // namespace scenes
