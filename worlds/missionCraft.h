#pragma once

#include <span>

class TinkerToy;

// Crafts built in code: the mass table the worlds that build their craft from their own numbers
// share. A world keeps only its table; masses whose numbers come from the level or the draws
// are written into a copy of it before the build.
namespace mission {

// The pixel size of every mass picture a table names.
constexpr double kMassPixels = 64.0;

// A mass before its body is shifted: its picture (eyes on the pokey), mass, position, radius and
// the width in metres its 64-pixel picture is shown at.
struct MassRow {
    const char* image;
    bool eyes;
    double mass;
    double x;
    double y;
    double radius;
    double metres;
};

// The craft's masses, one a row in order, after setting the number of masses to the table's
// length.
void defineMasses(TinkerToy& craft, std::span<const MassRow> rows);

// The lander of the landing worlds, over its six masses: the pokey 0, the body 1, the side
// masses 2 and 3, the feet 4 (a spring pad) and 5 (a spring pad on a roller). One thruster
// points up on each of masses 1, 2 and 3 (100, 10 and 10 N on channels 0, 1 and 2); nine rods
// with a gyro each join them, the four to the feet breaking at 80 N; the centre-of-mass symbol
// shows, with its velocity and acceleration arrows where the world asks for them.
struct LanderBuild {
    std::span<const MassRow> masses; // the six masses, the body's mass as drawn for the run
    bool absoluteThrust;             // straight up whatever the tilt, or turning with the craft
    double defineY;                  // the body's height while the craft is defined
    double startY;                   // the body's height once it is built (x 0)
    double gravity;                  // downwards, m/s^2
    // The symbol's velocity (cyan) and acceleration (magenta) arrows, scale 1.5, shown while the
    // craft's vector switch is on; without them the symbol shows alone.
    bool centreOfMassArrows;
};
void buildLander(TinkerToy& craft, const LanderBuild& build);

} // namespace mission
