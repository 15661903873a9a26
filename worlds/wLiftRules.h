#pragma once

// The lift mission's rules that work without the game object (worlds/wLiftRules.cpp): the lift
// law, the equation's target, the docking test and the laser limits, and the dump names.

#include "worlds/wLift.h"

#include <optional>
#include <string>

class RecordFiles;

namespace lift {

// One frame of the moving lift: h takes the old velocity's step; the velocity moves by
// gain (target - h) - damping v with no factor dt, held within +-limit.
void stepLift(double& h, double& v, double target, double dt, double gain, double damping,
              double limit);
// The lift's target from the equation's result: the result held within 10 to 92, less 6; in
// phases 4 to 8 the parked height 55 whatever the result.
double liftTarget(double result, int phase);
// The docking tolerance of |d^2 - 25|: 0.08 in the second leg; 0.01 while input 0 runs script
// 0, else 0.06 (0.25 for "Crony") in the first.
double dockTolerance(int phase, Level level, int activeScript);
// Whether the pokey docks: the error inside the tolerance and the speed difference below 0.02
// (0.01 in the second leg).
bool docks(double error, double relativeSpeed, int phase, Level level, int activeScript);
// Laser 1's angle limits: (-1.6, 0) becomes -1.6 and [0, 1.7) becomes 1.7.
double laser1Angle(double angle);
// The first "data/liftDat%c.txt" from the letter on (A to Z) not yet in the data folder, nor
// waiting in the records to be written there.
std::optional<std::string> freeDumpPath(const std::string& dataFolder, char from,
                                        const RecordFiles& records);

} // namespace lift
