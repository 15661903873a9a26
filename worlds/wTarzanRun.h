#pragma once

// Espoo's frame (worlds/wTarzanRun.cpp): the running step, the equation step with its releases,
// the catches of rings and the slide bar, the finish net, the score and the mission record.
//
// The rules that need no game object are free functions over plain values, so that the tests
// can table them: the catch tests, the release conditions with their arming, the aim and net
// crossings, the energy and its tick, the equation values and the words the world shows.

#include <array>
#include <string>

class TinkerToy;
class Zelvane;
struct PilotItfBlock;
struct SimpleVarVals;

namespace tarzan {

struct WorldValues;

// ---- Catches ----

// The ring catch of a flying hand for one catchable mass, from the hand's offset (dx, dy) from
// the ring: nothing outside the square of half-width 1.1 x catchBox. Kind above 0 catches as the
// hand leaves the catch circle after having been inside it, kind below 0 as it enters (once,
// until it has left again), kind 0 never. `inside` is the hand's flag for this ring; the answer
// says whether the ring is caught now.
bool ringCatch(double dx, double dy, double catchBox, double radiusSq, int kind,
               unsigned char& inside);

// The slide bar's crossing test for a flying hand at (x, y): the bar runs from (startX, startY)
// along (dirX, dirY), its direction divided by its squared length, so that the projection of the
// hand's offset is 0 at the start and 1 at the end. Outside the open span prevSide becomes
// kNoSide; inside it the answer says whether the hand's side of the bar line changed (or reached
// the line) since a previous check within the span, and prevSide takes the new side.
constexpr double kNoSide = -9999.9;
bool barCrossing(double x, double y, double startX, double startY, double dirX, double dirY,
                 double& prevSide);

// ---- Releases ----

enum Direction { Up = 0, Down = 1, Left = 2, Right = 3 };

// The turning-point condition of a direction for the hand's velocity now and at the previous
// equation step: up and down when vx changes sign while rising or falling, left and right when
// vy changes sign while moving left or right.
bool directionCondition(Direction d, double vx, double vy, double prevVx, double prevVy);

// One direction of one equation step: a control asked for and armed releases when its condition
// holds; asked for and not armed, it arms; not asked for, it disarms. Answers the release.
bool stepDirection(bool asked, bool& armed, bool condition);

// The four direction controls as the equation step sees them, in the order up, down, left,
// right: the arrow keys' held bytes (a release consumes them), the equation interface's arrow
// bytes (cleared with them), the pad's direction bits, the pad latches (a pad direction that
// released must be let go before it counts again) and the arms.
struct DirectionControls {
    std::array<bool, 4> keyHeld{};
    std::array<bool, 4> arrowDown{};
    std::array<bool, 4> padBit{};
    std::array<bool, 4> padLatch{};
    std::array<bool, 4> armed{};
};
// The pad's direction bits: up 1, right 2, down 4, left 8.
constexpr std::array<int, 4> kPadBits{1, 4, 8, 2};
// The direction releases of one equation step while the hand holds something: each direction in
// turn is asked for while its key is held or its pad bit is set with its latch clear, and goes
// through stepDirection; the first release sets its pad latch, consumes its key and arrow byte and
// ends the step. Answers the released direction, or -1. Afterwards (released or not) the pad
// latches of bits that are off clear.
int directionReleases(DirectionControls& c, bool holding, double vx, double vy, double prevVx,
                      double prevVy);
// The release test's view of the same controls: whether an armed direction whose key is held or
// whose pad bit is set (latch or not) has its condition; nothing changes.
bool directionWouldRelease(const DirectionControls& c, double vx, double vy, double prevVx,
                           double prevVy);

// The aim release's test: the target's height above the guide parabola changed sign from the
// previous step, by less than 4 m.
constexpr double kAimJumpLimit = 4.0;
bool aimCrossed(double aimDiff, double aimPrev, bool aimValid);

// ---- The finish net ----

// The net crossing test from the hand's place along the net (0 to 1 between its anchors) and its
// signed distance from the net line: outside the span (or with the net not ready) inSpan is
// cleared and nothing more; within it, a sign change of side against the previous check within
// the span is a crossing, and prevSide and inSpan take the new check.
bool netCrossing(bool ready, double along, double side, double& prevSide, unsigned char& inSpan);

// ---- Energy ----

// Energy per unit mass of the hand: (vx^2 + vy^2) / 2 + (y - refHeight) x g.
double energyPerMass(double y, double vx, double vy, double refHeight, double gravity);
// The energy bar's tick at a catch (or at the net): the share energyNow / energyStart, or no tick
// while no reference has been taken or the reference is exactly 0.
bool energyTick(bool refTaken, double energyStart, double energyNow, double& tick);

// ---- The equation values ----

// Context 0, the projectile context: x, y, vx, vy, then x, y, vx and vy three times each.
constexpr int kProjectileValues = 16;
std::array<double, kProjectileValues> projectileValues(double x, double y, double vx, double vy);
// Context 1, the pendulum about the held ring at (xB, yB): xB, yB, r, theta, thetaDot, then xB
// twice, yB twice, r, theta and thetaDot twice.
constexpr int kPendulumValues = 13;
std::array<double, kPendulumValues> pendulumValues(double x, double y, double vx, double vy,
                                                   double xB, double yB);
// The pilot functions, parabola and displays read "B" and "b": two values, both the copy of the
// balloon's buoyancy command. The values record points its context entry at `context` and those
// three entries at `b` (two values), which this fills.
void pointItfValues(SimpleVarVals& values, double* context, double (&b)[2], double buoyancyCommand);

// ---- Words, songs and tokens ----

// The level's song while it runs ("" for none).
const char* levelSong(int level);
// The crash cry for a uniform r in [0, 1): "Ouch!", "Ooof!", "Yeow!" or "Yikes!".
const char* crashCry(double r);
// The cheer at the finish for a uniform u in [0, 1): "Hooray!", "Bravo!", "Wahoo!", "Whoopee!"
// or "Yippee!".
const char* cheerWord(double u);
// The tokens 0 to 7 whose bits lie in the mask.
int tokensInMask(int mask);

// ---- The frame's parts that work on the craft ----

// Lets the hand go: from bar k (handHold -1 - k) by clearing the bar's command byte, from a ring
// by deactivating its grip rod (constraint h); then the hand flies, with its x and vx kept as the
// release's.
void releaseHand(WorldValues& w, TinkerToy& craft, PilotItfBlock& block, int h, double x,
                 double vx);

} // namespace tarzan
