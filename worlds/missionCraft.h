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

} // namespace mission
