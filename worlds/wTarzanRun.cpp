// Espoo's frame: the running step with the release-time search, the equation step and its
// releases, the catches, the finish net, the score and the mission record.

#include "worlds/wTarzanRun.h"

#include "equations/SimpleItf.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/Catcher.h"
#include "physics/PilotItfBlock.h"
#include "physics/TinkerToy.h"
#include "toolkit/Explosion.h"
#include "toolkit/Parabola.h"
#include "toolkit/Wave.h"
#include "worlds/missionFrame.h"
#include "worlds/stepBisection.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarzan {

// ---- Catches ----

bool ringCatch(double dx, double dy, double catchBox, double radiusSq, int kind,
               unsigned char& inside) {
    // The test square is 10% wider than the catch box. Outside it nothing is caught and `inside`
    // keeps the value of the last test made within it. Written as a negated comparison, the test
    // also turns away a NaN distance.
    const double box = 1.1 * catchBox;
    if (!(std::fabs(dx) < box && std::fabs(dy) < box)) {
        return false;
    }
    const double d2 = dx * dx + dy * dy;
    // A positive kind catches on the way out: a point within the radius only sets `inside`, and
    // the first later point beyond the radius but still in the square catches. With radiusSq 0.04,
    // dx 0.1 gives d2 0.01 and sets the flag; dx 0.3 then gives 0.09 and catches.
    if (kind > 0) {
        if (d2 <= radiusSq) {
            inside = 1;
            return false;
        }
        if (inside != 0) {
            inside = 0;
            return true;
        }
        return false;
    }
    // A negative kind catches on the way in: the step that finds the hand within the radius with
    // the flag clear catches. The flag then stays set until the hand is seen outside again, so a
    // hand let go inside the ring isn't caught at once. Kind 0 falls through and catches nothing.
    if (kind < 0) {
        if (d2 >= radiusSq) {
            inside = 0;
            return false;
        }
        if (inside == 0) {
            inside = 1;
            return true;
        }
    }
    return false;
}

// `along` runs from 0 to 1 over the bar when the direction is the bar's vector divided by its
// squared length. For a bar from (0, 0) to (2, 0) that is (0.5, 0): the point (1, 0.3) gives along
// 0.5 and side 0.15, and (1.1, -0.1) gives side -0.05, so the sign change is a crossing.
bool barCrossing(double x, double y, double startX, double startY, double dirX, double dirY,
                 double& prevSide) {
    const double px = x - startX;
    const double py = y - startY;
    const double along = px * dirX + py * dirY;
    // Past either end the remembered side is dropped, so a hand that goes round the end and comes
    // back on the other side isn't taken to have crossed the bar.
    if (along <= 0.0 || along >= 1.0) {
        prevSide = kNoSide;
        return false;
    }
    const double side = py * dirX - px * dirY;
    // A previous side of -9999 or less counts as none. A product of 0 counts as a crossing, so a
    // hand that lands exactly on the bar's line is caught in that step.
    const bool crossed = prevSide > -9999.0 && prevSide * side <= 0.0;
    prevSide = side;
    return crossed;
}

// ---- Releases ----

bool directionCondition(Direction d, double vx, double vy, double prevVx, double prevVy) {
    // Up and Down wait for the horizontal velocity to change sign, Left and Right for the vertical
    // one, so the hand leaves where its path runs purely along the chosen direction. For Up,
    // prevVx 0.2, vx -0.1 and vy 1.5 give a product of -0.02 and a release. A velocity of exactly
    // 0 is no sign change.
    switch (d) {
    case Up:
        return vy > 0.0 && prevVx * vx < 0.0;
    case Down:
        return vy < 0.0 && prevVx * vx < 0.0;
    case Left:
        return vx < 0.0 && prevVy * vy < 0.0;
    case Right:
        return vx > 0.0 && prevVy * vy < 0.0;
    }
    return false;
}

// The first step in which a direction is asked for only arms it, and the condition counts from the
// next step on. So a turn already under way when the key goes down doesn't release the hand.
// Letting go disarms it.
bool stepDirection(bool asked, bool& armed, bool condition) {
    if (!asked) {
        armed = false;
        return false;
    }
    if (!armed) {
        armed = true;
        return false;
    }
    return condition;
}

// Tries the directions in index order and stops at the first that releases; the answer is its
// index, or -1. Directions after it keep their arming for this step, and so do all four while the
// hand holds nothing, because the loop doesn't run then.
int directionReleases(DirectionControls& c, bool holding, double vx, double vy, double prevVx,
                      double prevVy) {
    int released = -1;
    for (int d = 0; d < 4 && holding && released < 0; ++d) {
        const std::size_t i = static_cast<std::size_t>(d);
        const bool asked = c.keyHeld[i] || (c.padBit[i] && !c.padLatch[i]);
        const bool condition =
            directionCondition(static_cast<Direction>(d), vx, vy, prevVx, prevVy);
        if (stepDirection(asked, c.armed[i], condition)) {
            released = d;
            // The control that released is used up: the pad bit must drop before it can ask again,
            // and the key flags are cleared for the caller to write back. Otherwise a control
            // still held could release the hand again right after its next catch.
            c.padLatch[i] = true;
            c.keyHeld[i] = false;
            c.arrowDown[i] = false;
        }
    }
    // A latch opens as soon as its pad bit is up. This also undoes, within the same call, the
    // latch that a release by key has just set.
    for (std::size_t i = 0; i < 4; ++i) {
        if (!c.padBit[i]) {
            c.padLatch[i] = false;
        }
    }
    return released;
}

// The read-only counterpart of directionReleases: it changes no arming and no latch, so the step
// search can ask it repeatedly at trial states. Only directions armed before the trial can answer
// true.
bool directionWouldRelease(const DirectionControls& c, double vx, double vy, double prevVx,
                           double prevVy) {
    for (int d = 0; d < 4; ++d) {
        const std::size_t i = static_cast<std::size_t>(d);
        if ((c.keyHeld[i] || c.padBit[i]) && c.armed[i] &&
            directionCondition(static_cast<Direction>(d), vx, vy, prevVx, prevVy)) {
            return true;
        }
    }
    return false;
}

// The sign change counts only if the previous difference is valid and the jump between the two is
// below kAimJumpLimit, which keeps a sudden change, such as a newly clicked target, from passing
// for a crossing. From 0.05 to -0.02 the jump is 0.07 and the product -0.001.
bool aimCrossed(double aimDiff, double aimPrev, bool aimValid) {
    return aimValid && std::fabs(aimDiff - aimPrev) < kAimJumpLimit && aimDiff * aimPrev < 0.0;
}

// ---- The finish net ----

bool netCrossing(bool ready, double along, double side, double& prevSide, unsigned char& inSpan) {
    // Outside the net's span, whose ends 0 and 1 belong to it, the flag is cleared. The first step
    // back inside then only records its side, and a crossing needs two steps in a row within the
    // span.
    if (!ready || along < 0.0 || along > 1.0) {
        inSpan = 0;
        return false;
    }
    const bool crossed = inSpan != 0 && side * prevSide < 0.0;
    prevSide = side;
    inSpan = 1;
    return crossed;
}

// ---- Energy ----

double energyPerMass(double y, double vx, double vy, double refHeight, double gravity) {
    // Half the squared speed plus the height above the reference times gravity. At y 3 with
    // refHeight 1, velocity (2, 0) and gravity 9.81 this is 2 + 19.62 = 21.62.
    return 0.5 * (vx * vx + vy * vy) + (y - refHeight) * gravity;
}

// The tick is the present energy as a fraction of the reference. Without a reference, or with one
// of exactly 0, the answer is false and `tick` is left as it was.
bool energyTick(bool refTaken, double energyStart, double energyNow, double& tick) {
    if (!refTaken || energyStart == 0.0) {
        return false;
    }
    tick = energyNow / energyStart;
    return true;
}

// ---- The equation values ----

std::array<double, kProjectileValues> projectileValues(double x, double y, double vx, double vy) {
    // The four state values come first, then each of them three times in the same order. The list
    // is copied into the context by position, so the order has to match the variables of context
    // 0.
    return {x, y, vx, vy, x, x, x, y, y, y, vx, vx, vx, vy, vy, vy};
}

std::array<double, kPendulumValues> pendulumValues(double x, double y, double vx, double vy,
                                                   double xB, double yB) {
    // The hand's position and velocity in polar form about the pivot. With the hand 2 below the
    // pivot and moving at (3, 0), dx is 0 and dy -2, so r is 2, theta is -pi/2 and thetaDot is (0
    // + 6) / 4 = 1.5. The hand must not be at the pivot, since r is a divisor.
    const double dx = x - xB;
    const double dy = y - yB;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double theta = std::atan2(dy, dx);
    const double thetaDot = (dx * vy - dy * vx) / (r * r);
    return {xB, yB, r, theta, thetaDot, xB, xB, yB, yB, r, theta, thetaDot, thetaDot};
}

void pointItfValues(SimpleVarVals& values, double* context, double (&b)[2],
                    double buoyancyCommand) {
    // The structure receives pointers, not copies: the context array and `b` must stay alive as
    // long as it is used. The function, parabola, display entries all share `b`, so they read the
    // same buoyancy command.
    b[0] = b[1] = buoyancyCommand;
    values.ctxVals = context;
    values.funcVals = b;
    values.pblaVals = b;
    values.dispVals = b;
    values.inpVals = nullptr;
    values.trigVals = nullptr;
}

// ---- Words, songs and tokens ----

const char* levelSong(int level) {
    // The empty string for a level outside 1 to 10 tells wTarzanUpdate to start no music.
    switch (level) {
    case 1:
    case 3:
    case 9:
        return "PixieA";
    case 2:
    case 8:
    case 10:
        return "PixieB";
    case 4:
    case 6:
        return "PixieC";
    case 5:
    case 7:
        return "PixieD";
    default:
        return "";
    }
}

const char* crashCry(double r) {
    if (r < 0.25) {
        return "Ouch!";
    }
    if (r < 0.5) {
        return "Ooof!";
    }
    if (r < 0.75) {
        return "Yeow!";
    }
    return "Yikes!";
}

// Maps a draw from 0 up to 1 onto five equally likely words: u = 0.5 gives 3.5, cut to k = 3,
// which is "Wahoo!".
const char* cheerWord(double u) {
    static const char* const words[] = {"Hooray!", "Bravo!", "Wahoo!", "Whoopee!", "Yippee!"};
    // k = the integer part of 1 + 5u, 1 to 5; a u of 1 or more (never drawn) keeps the last.
    int k = static_cast<int>(1.0 + 5.0 * u);
    k = k < 1 ? 1 : (k > 5 ? 5 : k);
    return words[k - 1];
}

// Looks at the low eight bits only, so a level can have up to eight tokens. A mask of 5 has bits 0
// and 2 set and counts 2.
int tokensInMask(int mask) {
    int n = 0;
    for (int j = 0; j < 8; ++j) {
        n += (mask & (1 << j)) != 0 ? 1 : 0;
    }
    return n;
}

// ---- The frame's parts that work on the craft ----

void releaseHand(WorldValues& w, TinkerToy& craft, PilotItfBlock& block, int h, double x,
                 double vx) {
    const std::size_t hh = static_cast<std::size_t>(h);
    const int hold = w.handHold[hh];
    // A held hand with a negative hold hangs on bar -1 - hold (-1 is bar 0; a hand that holds
    // nothing flies and is never released).
    if (hold < 0) {
        // Undoes the coding of a bar catch: hold -3 gives k = 2. A bar is let go by clearing its
        // command flag, the one the catch set.
        const std::size_t k = static_cast<std::size_t>(-1 - hold);
        if (k < w.barChannel.size()) {
            block.commandFlags[static_cast<std::size_t>(w.barChannel[k])] = 0;
        }
    } else {
        // A ring is held by the constraint with the hand's own index, the one catchRing reassigns,
        // so the hand number is enough to switch it off.
        craft.deactivateConstraint(h);
    }
    // This flag is what the rest of the step looks at: wTarzanEvalItf reads it again before each
    // further way of releasing, which keeps one hold from being released twice. handHold keeps its
    // old value until the next catch.
    w.handFlying[hh] = 1;
    w.releaseX[hh] = x;
    w.releaseVx[hh] = vx;
    w.catchOrRelease = true;
}

} // namespace tarzan

// ---- The world's frame on the game object ----

using tarzan::WorldValues;
using tarzan::worldValues;

namespace {

constexpr double kSongVolume = 0.1;
constexpr double kBeamRate = 6.0;      // beam-dot phase per second
constexpr double kScoreSeconds = 4.0;  // the score grows this long after the goal
constexpr double kRecordSeconds = 3.0; // the mission is recorded this long after the finish
constexpr double kNetBumperLength = 1.6;
constexpr double kNetBumperStiffness = 1550.0;
constexpr double kNetMusicFade = 4.75;
// A squared distance, compared without a root: the reach is about 0.32.
constexpr double kTargetReachSq = 0.1; // a click this close to a ring aims at the ring
constexpr int kRingHighlight = TinkerToy::auxImageSlot;
constexpr int kCryFont = 1; // "WhiteOnBlack26"
constexpr int kCentred = 0;
constexpr int kReleaseButton = 8;
constexpr int kParabolaButton = 7;
constexpr int kAimButton = 6;
constexpr int kWobbleRotator = 55;

// The active context's values for the equation step (the longest list, context 2's, has 20).
std::array<double, 20>& contextValues() {
    // Static, because the interface values keep a pointer to this array after evaluateForHand
    // returns. The 16 projectile or 13 pendulum values fill its front and the entries behind them
    // keep what they had.
    static std::array<double, 20> values{};
    return values;
}

// The active hand's state as the equation step reads it.
struct HandState {
    int h = 0;
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0;
    bool active = false;
    bool holding = false; // holds a ring or a bar
};

bool padButton(const Zelvane& game, int button) {
    // Without a joystick callback the button reads as up, so the controls work from the keyboard
    // alone.
    const auto read = game.pilotItf.callbacks.pilotJoystickButton;
    return read != nullptr && read(0, button) != 0;
}

unsigned char padDirections(const Zelvane& game) {
    const auto read = game.pilotItf.callbacks.pilotJoystickRawButton;
    return read != nullptr ? read(0, 0) : 0;
}

// The order Up, Down, Left, Right is the index shared with the pad bits, latches and arms. Both
// key tables must keep it, or a release would clear the wrong key.
constexpr std::array<KeyState::Key, 4> kArrowKeys{KeyState::Up, KeyState::Down, KeyState::Left,
                                                  KeyState::Right};
constexpr std::array<KeyState::Key, 4> kArrowBytes{KeyState::UpIsDown, KeyState::DownIsDown,
                                                   KeyState::LeftIsDown, KeyState::RightIsDown};

// Gathers keys, pad bits, latches and arms into a copy. wTarzanEvalItf writes the copy back after
// directionReleases has changed it, while wTarzanTestRelease drops it, which keeps trial steps
// free of side effects on the controls.
tarzan::DirectionControls directionControls(const Zelvane& game, const WorldValues& w) {
    tarzan::DirectionControls c;
    const unsigned char bits = padDirections(game);
    for (std::size_t d = 0; d < 4; ++d) {
        c.keyHeld[d] = game.keyState.held(kArrowKeys[d]);
        c.arrowDown[d] = game.keyState.held(kArrowBytes[d]);
        c.padBit[d] = (bits & tarzan::kPadBits[d]) != 0;
    }
    c.padLatch = {w.padUpLatch, w.padDownLatch, w.padLeftLatch, w.padRightLatch};
    c.armed = {w.armUp, w.armDown, w.armLeft, w.armRight};
    return c;
}

// Reads the active hand, chooses the context (the pendulum about the held ring in event level 7,
// else the projectile), evaluates the interface and hands the guide parabola its coefficients.
// Answers the hand; `parabolaDefined` says whether this evaluation defined a parabola.
HandState evaluateForHand(Zelvane& game, WorldValues& w, bool& parabolaDefined) {
    HandState hand;
    hand.h = w.activeHand;
    TinkerToy& craft = *game.crafts[0];
    double ax = 0.0, ay = 0.0;
    craft.getMassDat(0, hand.h, hand.x, hand.y, hand.vx, hand.vy, ax, ay);
    const std::size_t hh = static_cast<std::size_t>(hand.h);
    // A hand index beyond the lists leaves both flags false, and the callers then treat the hand
    // as unable to release.
    if (hh < w.handActive.size()) {
        hand.active = w.handActive[hh] != 0;
        hand.holding = w.handFlying[hh] == 0;
    }
    std::array<double, 20>& context = contextValues();
    const int hold = hh < w.handHold.size() ? w.handHold[hh] : -1;
    // A bar hold is negative and fails `hold >= 0`, so the pendulum context is used only for a
    // ring, whose position is the pivot.
    if (w.tarzanLevel == 7 && hand.holding && hold >= 0 &&
        static_cast<std::size_t>(hold) < w.massX.size()) {
        game.simpleItf.setActiveCtx(1);
        const auto values = tarzan::pendulumValues(hand.x, hand.y, hand.vx, hand.vy,
                                                   w.massX[static_cast<std::size_t>(hold)],
                                                   w.massY[static_cast<std::size_t>(hold)]);
        std::copy(values.begin(), values.end(), context.begin());
    } else {
        game.simpleItf.setActiveCtx(0);
        const auto values = tarzan::projectileValues(hand.x, hand.y, hand.vx, hand.vy);
        std::copy(values.begin(), values.end(), context.begin());
    }
    SimpleVarVals& values = *w.itfValues;
    tarzan::pointItfValues(values, context.data(), w.itfB,
                           game.pilotItf.blocks[0].commands[tarzan::kBuoyancyReal]);
    double inputs[1] = {0.0};
    int discrete[1] = {0};
    mission::equationStep(game, values, inputs, discrete, true);

    // A file without a parabola leaves the coefficients at 0: no parabola in this step.
    double coeffs[SimpleItf::parabolaCoeffCount] = {0.0, 0.0, 0.0};
    game.simpleItf.getParabolaCoeffs(coeffs);
    // One coefficient of at least 0.0001 in size is enough. If none reaches it, the guide parabola
    // keeps its earlier coefficients and only the flag tells the caller that there is none now.
    parabolaDefined = std::any_of(std::begin(coeffs), std::end(coeffs),
                                  [](double c) { return !(std::fabs(c) < 0.0001); });
    if (parabolaDefined && w.parabola) {
        w.parabola->setCoeffs(coeffs[0], coeffs[1], coeffs[2]);
    }
    return hand;
}

// The aim's difference: the target's height above the guide parabola at the target's x, when the
// hand moves toward the target and the parabola gives a height there.
bool aimDifference(const WorldValues& w, const HandState& hand, double& diff) {
    // The product is positive only when the target lies ahead: target x 10, hand x 6 and vx 2 give
    // 8. On a false answer `diff` is left untouched, and the caller relies on that.
    if (!((w.targetX - hand.x) * hand.vx > 0.0) || !w.parabola) {
        return false;
    }
    bool ok = false;
    const double height = w.parabola->evaluate(w.targetX, ok);
    if (ok) {
        diff = w.targetY - height;
    }
    return ok;
}

bool aimHeld(const Zelvane& game) {
    return padButton(game, kAimButton) || game.keyState.held(KeyState::R);
}

// The energy bar's tick at a catch or at the net, from the hand's values of this frame.
void energyTickNow(WorldValues& w, double y, double vx, double vy) {
    w.energyNow = tarzan::energyPerMass(y, vx, vy, w.energyRefHeight, w.tarzanGravity);
    double tick = 0.0;
    if (tarzan::energyTick(w.energyRefTaken, w.energyStart, w.energyNow, tick)) {
        if (w.bars[2]) {
            w.bars[2]->setTickVal(w.tickIndex, tick);
        }
        // The bar's eight ticks are used in a ring: after tick 7 the next one overwrites tick 0.
        // The index moves on even if there is no bar to show it.
        w.tickIndex = (w.tickIndex + 1) % 8;
    }
}

std::string cheerHint(int gamepadType) {
    const char* tail = gamepadType == 0   ? " or button 10."
                       : gamepadType == 1 ? " or START button."
                                          : ".";
    return std::string("To choose a new Espoo challenge, press ESC") + tail;
}

std::string twoPlaces(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// Runs once per running step, before the craft moves, so it works on the state the last step ended
// in. The velocities and aim difference it stores are what wTarzanTestRelease compares trial
// states with. When the search cuts a step at a release condition, the release itself is made here
// at the start of the next step, where the same sign change is seen again.
void Zelvane::wTarzanEvalItf() {
    using namespace tarzan;
    WorldValues& w = worldValues();
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    w.pilotReleasing = false;

    // The aim target: a clicked point, or a catchable ring near it.
    if ((locRecorder.update() & LocRecorder::PointSelected) != 0) {
        w.targetX = locRecorder.selectedX;
        w.targetY = locRecorder.selectedY;
        bool nearRing = false;
        // The loop doesn't stop at the first ring in reach. A match moves the target to that
        // ring's centre, later rings are measured from there, and the last match stays selected.
        for (int j = 0; j < w.massCount; ++j) {
            const std::size_t m = static_cast<std::size_t>(j);
            if (w.massCatchable[m] == 0) {
                continue;
            }
            const double dx = w.massX[m] - w.targetX;
            const double dy = w.massY[m] - w.targetY;
            if (dx * dx + dy * dy < kTargetReachSq) {
                w.targetX = w.massX[m];
                w.targetY = w.massY[m];
                // The old highlight goes before the new one is set; in the other order, a second
                // click on the selected ring would remove its highlight.
                if (w.selectedRing >= 0) {
                    craft.setMassImageIdx(w.selectedRing, 0);
                }
                craft.setMassImageIdx(j, kRingHighlight);
                w.selectedRing = j;
                nearRing = true;
            }
        }
        // A click away from the rings stays the target as a plain point, and only the ring
        // highlight is taken back.
        if (!nearRing) {
            if (w.selectedRing >= 0) {
                craft.setMassImageIdx(w.selectedRing, 0);
            }
            w.selectedRing = -1;
        }
    }

    bool parabolaDefined = false;
    const HandState hand = evaluateForHand(*this, w, parabolaDefined);
    const bool canRelease = hand.active && hand.holding;

    // The direct release: button 8 on its press, or the Space key.
    const bool button8 = padButton(*this, kReleaseButton);
    // Only the change from up to down counts. The latch follows the button in each step, whether
    // or not the hand can release, so a button held through a catch doesn't drop the new hold.
    const bool button8Press = button8 && !w.releaseButtonLatch;
    w.releaseButtonLatch = button8;
    if (canRelease && (button8Press || keyState.held(KeyState::Space))) {
        keyState.clearHeld(KeyState::Space);
        releaseHand(w, craft, block, hand.h, hand.x, hand.vx);
    }

    // The parabola toggle, only while the parabola is defined.
    const bool button7 = padButton(*this, kParabolaButton);
    // The latch is set only by a toggle that took effect, so a button already down when a parabola
    // becomes defined toggles it then. Losing the parabola hides it, and it stays hidden until the
    // next toggle.
    if (parabolaDefined) {
        const bool press = button7 && !w.parabolaButtonLatch;
        if (press || keyState.held(KeyState::T)) {
            if (press) {
                w.parabolaButtonLatch = true;
            } else {
                keyState.clearHeld(KeyState::T);
            }
            w.parabolaShown = !w.parabolaShown;
        }
    } else {
        w.parabolaShown = false;
    }
    if (!button7) {
        w.parabolaButtonLatch = false;
    }

    // The aim release: while the control is held, when the guide parabola's height at the
    // target passes the target's.
    const bool holdingNow = hand.active && w.handFlying[static_cast<std::size_t>(hand.h)] == 0;
    if (holdingNow && !w.aimButtonLatch && aimHeld(*this)) {
        w.pilotReleasing = true;
        // Starts from the last difference, so a step in which the parabola gives no height at the
        // target carries the old value on and can't look like a crossing.
        double diff = w.aimDiff;
        if (aimDifference(w, hand, diff)) {
            w.aimDiff = diff;
            if (aimCrossed(w.aimDiff, w.aimPrev, w.aimValid)) {
                releaseHand(w, craft, block, hand.h, hand.x, hand.vx);
                craft.deactivateConstraint(hand.h);
                // One hold of the control gives one aim release: the latch opens below only when
                // both the pad button and the R key are up.
                w.aimButtonLatch = true;
                keyState.clearHeld(KeyState::R);
            }
        }
        w.aimPrev = w.aimDiff;
        // The first step with the control held only stores a difference to compare with. Letting
        // go makes it invalid, so the next attempt doesn't start from an old value.
        w.aimValid = true;
    } else {
        w.aimValid = false;
    }
    if (!padButton(*this, kAimButton) && !keyState.held(KeyState::R)) {
        w.aimButtonLatch = false;
    }

    // The pad directions and the turning-point releases.
    DirectionControls c = directionControls(*this, w);
    if (c.padBit[0] || c.padBit[1] || c.padBit[2] || c.padBit[3]) {
        w.pilotReleasing = true;
    }
    const bool stillHolding = hand.active && w.handFlying[static_cast<std::size_t>(hand.h)] == 0;
    if (directionReleases(c, stillHolding, hand.vx, hand.vy, w.prevVx, w.prevVy) >= 0) {
        releaseHand(w, craft, block, hand.h, hand.x, hand.vx);
    }
    // Only clearings are written back. A key still set in the copy is left alone, and a key used
    // for a release won't ask again on its old press.
    for (std::size_t d = 0; d < 4; ++d) {
        if (!c.keyHeld[d]) {
            keyState.clearHeld(kArrowKeys[d]);
        }
        if (!c.arrowDown[d]) {
            keyState.clearHeld(kArrowBytes[d]);
        }
    }
    w.padUpLatch = c.padLatch[0];
    w.padDownLatch = c.padLatch[1];
    w.padLeftLatch = c.padLatch[2];
    w.padRightLatch = c.padLatch[3];
    w.armUp = c.armed[0];
    w.armDown = c.armed[1];
    w.armLeft = c.armed[2];
    w.armRight = c.armed[3];

    // The finish nets.
    if (!w.goalReached) {
        for (int n = 0; n < w.netCount && !w.goalReached; ++n) {
            const std::size_t k = static_cast<std::size_t>(n);
            Catcher& net = *w.nets[k];
            // Two linear functions of the hand's position: `along` places it over the net's span,
            // 0 to 1, and the sign of `side` tells which side of the net it is on.
            const double along = net.alongX * hand.x + net.alongY * hand.y + net.alongOffset;
            const double side = net.acrossX * hand.x + net.acrossY * hand.y + net.acrossOffset;
            if (netCrossing(net.initialised, along, side, w.netPrevSide[k], w.netInSpan[k])) {
                net.update(w.activeHand, kNetBumperLength, kNetBumperStiffness);
                w.goalReached = true;
                soundPlayer.play("Anticipation", 0.75f);
                if (soundPlayer.musicOn) {
                    soundPlayer.fadeMusic(static_cast<float>(kNetMusicFade));
                }
                // Starts the scoring time that goalAndRecord measures. goalReached ends the loop
                // and keeps the nets from being tested again.
                w.goalTime = playClock.playTime;
                energyTickNow(w, hand.y, hand.vx, hand.vy);
            }
        }
    }
    // Stored last, because the direction releases above need the previous step's velocities.
    // Stored earlier, prevVx * vx would be a square and no turning point could show.
    w.prevVx = hand.vx;
    w.prevVy = hand.vy;
}

// The condition the step search asks at trial states. It covers the aim and the turning-point
// releases, not the direct release or the nets. It must leave latches, arms and previous values
// alone, since each trial is compared with the same start of the step. The interface values and
// the guide parabola are overwritten, though, and wTarzanEvalItf evaluates them anew in the next
// step.
bool Zelvane::wTarzanTestRelease() {
    using namespace tarzan;
    if (!parseOk) {
        return false;
    }
    WorldValues& w = worldValues();
    bool parabolaDefined = false;
    const HandState hand = evaluateForHand(*this, w, parabolaDefined);
    if (hand.active && hand.holding && !w.aimButtonLatch && aimHeld(*this)) {
        // A local difference, unlike in wTarzanEvalItf: writing w.aimDiff here would carry a trial
        // state into the next step.
        double diff = 0.0;
        if (aimDifference(w, hand, diff) && aimCrossed(diff, w.aimPrev, w.aimValid)) {
            return true;
        }
    }
    if (!hand.active || !hand.holding) {
        return false;
    }
    return directionWouldRelease(directionControls(*this, w), hand.vx, hand.vy, w.prevVx, w.prevVy);
}

namespace {

// The crash: the C entry, the Crash event with the minder, and a cry on the cry billboard (and
// on billboard 1 too when the cries go to billboard 2).
void crashCry(Zelvane& game, WorldValues& w) {
    // crashX and crashY still hold the previous step's values here, because the running step
    // renews them after this call: the first flying hand's position, or 0, 0 if none was flying.
    game.keyManager.createLogEntryCoords(1, true, w.crashX, w.crashY, 0.0);
    game.mileStone.addLocAchievement(tarzan::kCrashEvent);
    game.mileStone.writeLocData();
    game.mileStone.surveyMinder(tarzan::kCrashEvent);
    const int board = std::clamp(w.cryBillboard, 0, Zelvane::kBillboards - 1);
    game.billboards[board].reset();
    if (board == 2) {
        game.billboards[1].reset();
    }
    const char* cry = tarzan::crashCry(static_cast<double>(game.random.uniform()));
    game.billboards[board].addToMessage(cry, kCryFont, kCentred, w.cryX, w.cryY, 1.0);
    if (board == 2) {
        game.billboards[1].addToMessage(cry, kCryFont, kCentred, w.cry2X, w.cry2Y, 1.0);
    }
}

// The ring catch: the hand's grip rod now ties it to the ring.
void catchRing(WorldValues& w, TinkerToy& craft, int h, int j, double y, double vx, double vy) {
    const std::size_t hh = static_cast<std::size_t>(h);
    // Constraint h now joins ring j to the hand's mass h. releaseHand counts on this numbering.
    craft.reassignConstraint(h, j, h);
    w.handFlying[hh] = 0;
    w.activeHand = h;
    w.catchOrRelease = true;
    w.handHold[hh] = j;
    w.parabolaShown = false;
    // The first ring catch only switches the energy display on, and the reference is then taken
    // when the hand loop next comes to hand 0. Later catches by hand 0 set a tick against that
    // reference.
    if (w.energyOn) {
        if (h == 0) {
            energyTickNow(w, y, vx, vy);
        }
    } else {
        w.energyOn = true;
    }
}

// The score while the net holds the hand, the finish 4 s after the goal, and the mission record
// 3 s after the finish.
void goalAndRecord(Zelvane& game, WorldValues& w, double t) {
    using namespace tarzan;
    const int level = w.tarzanLevel;
    if (w.goalReached && !w.missionFinished) {
        // The score is the largest stretch energy seen in the nets during these seconds, not the
        // last one. With the goal at 20 s it grows until 24 s, the mission finishes there and the
        // record is written after 27 s.
        if (t - w.goalTime < kScoreSeconds) {
            for (const auto& net : w.nets) {
                if (net->initialised) {
                    w.tarzanScore = std::max(w.tarzanScore, net->getStretchEnergy());
                }
            }
        } else {
            w.missionFinished = true;
            // Equalling the old best is no new best. bestText below keeps the old value, so the
            // panel can show both.
            w.tarzanNewBest = w.tarzanScore > w.tarzanBest;
            w.scoreText = twoPlaces(w.tarzanScore);
            w.bestText = twoPlaces(w.tarzanBest);
            game.soundPlayer.play("Cheer", 1.0f);
            game.soundPlayer.loopMusic("PixieEnd", static_cast<float>(kSongVolume), true);
            // goalTime is reused: from here on it holds the time of the finish, from which the
            // record's delay is measured.
            w.goalTime = t;
            const int board = std::clamp(w.cryBillboard, 0, Zelvane::kBillboards - 1);
            game.billboards[board].reset();
            game.billboards[board].addToMessage(
                cheerWord(static_cast<double>(game.random.uniform())), kCryFont, kCentred, w.cryX,
                w.cryY, 1.0);
            w.levelHint = cheerHint(game.gamepadType);
            if (level == 2 && w.massCatchable.size() > 2) {
                w.massCatchable[2] = 0;
            }
            if (level == 3 && w.massCatchable.size() > 3) {
                w.massCatchable[3] = 0;
            }
            // The run's tokens join those already on record: earned 3 and stored 4 give mask 7 and
            // a count of 3.
            const int stored = game.mileStone.getLocIScore(tokenMaskScore(level));
            const int earned = w.tokenBadge ? w.tokenBadge->earnedMask : 0;
            w.tokenMask = earned | stored;
            w.tokenMaskCount = tokensInMask(w.tokenMask);
            const int levelTokens = w.tokenBadge ? w.tokenBadge->tokenCount : 0;
            // The test for more than 0 keeps a level without tokens from counting as complete. It
            // is new only if this run added a token that the record lacked.
            if (w.tokenMaskCount > 0 && w.tokenMaskCount == levelTokens) {
                w.fullMonty = true;
                if (stored != w.tokenMask) {
                    w.fullMontyNew = true;
                }
            }
        }
    }
    if (w.missionFinished && !w.missionLogged && t - w.goalTime > kRecordSeconds) {
        const int stored = game.mileStone.getLocIScore(tokenMaskScore(level));
        const int earned = w.tokenBadge ? w.tokenBadge->earnedMask : 0;
        w.tokenMask = earned | stored;
        const bool newTokens = w.tokenMask != stored;
        const int run[3] = {earned, tokensInMask(earned), w.fullMontyNew ? 1 : 0};
        const int all[3] = {w.tokenMask, w.tokenMaskCount, w.fullMonty ? 1 : 0};
        const double reals[2] = {w.tarzanScore, w.tarzanBest};
        game.keyManager.createLogEntryMission(3, run, 3, all, 2, reals, false);
        game.mileStone.addLocAchievement(successEvent(level));
        game.mileStone.setLocIScore(tokenMaskScore(level), w.tokenMask);
        // The score on record is replaced only by a better one, while the token mask is written
        // every time, since it can only gain bits.
        if (w.tarzanNewBest) {
            game.mileStone.setLocDScore(level, w.tarzanScore);
        }
        game.mileStone.writeLocData();
        // The sign carries one more fact: the event number goes out negative when this run added
        // tokens to the record.
        game.mileStone.surveyMinder(newTokens ? -successEvent(level) : successEvent(level));
        // Set once the entry is made, so the record is written a single time although this
        // function runs in every step.
        w.missionLogged = true;
    }
}

} // namespace

// The state tests are separate ifs, not a chain, so a state that changes during the call is acted
// on in the same call: the first running step can follow directly on the fade-in, and the fade-out
// on the last running step.
void Zelvane::wTarzanUpdate(double step) {
    using namespace tarzan;
    WorldValues& w = worldValues();
    if (w.tarzanMenuActive) {
        wTarzanLevelSelect(step);
        return;
    }
    if (!parseOk || surveyActive()) {
        return;
    }
    if (worldState == 1) {
        // A negative start time means the fade-in hasn't begun. Setting it here makes the song
        // start once and not in every frame.
        if (playClock.introStart < 0.0f) {
            playClock.introStart = playClock.worldClock;
            const std::string song = levelSong(w.tarzanLevel);
            if (!song.empty()) {
                soundPlayer.loopMusic(song, static_cast<float>(kSongVolume), true);
            }
        }
        if (playClock.worldClock - playClock.introStart < playClock.introLength) {
            wTarzanUpdateEffects(); // the level's effects also run in the fade-in
            return;
        }
        secondFamilyFade().setState(2);
        playClock.playTime = 0.0;
        selectOnEntry = false;
    }
    if (worldState == 2) {
        wTarzanRunningStep(step);
    }
    if (worldState == 3) {
        if (playClock.outroStart < 0.0f) {
            playClock.outroStart = playClock.worldClock;
            if (soundPlayer.musicOn) {
                // The music fades over 95% of the fade-out, so it is silent shortly before the
                // picture is gone: 1.9 s for a length of 2 s.
                soundPlayer.fadeMusic(0.95f * playClock.outroLength);
            }
        }
        mission::runFadeOut(*this);
    }
}

// The order matters: releases are decided on the old state, the craft moves, the ring and hand
// positions are read back, and only then are catches, level logic and score worked out from them.
// `t` is the play time at entry and isn't advanced by the step made here.
void Zelvane::wTarzanRunningStep(double step) {
    using namespace tarzan;
    WorldValues& w = worldValues();
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const double t = playClock.playTime;

    if (w.balloonWobbleFed) {
        block.commands[kWobbleReal] = playClock.rotators[kWobbleRotator].angle;
    }
    // Cleared before the evaluation, because releaseHand sets it there and the catches further
    // down set it again; cleared any later, a release would be lost.
    w.catchOrRelease = false;
    wTarzanEvalItf();

    // The craft's step, cut back to the instant a release condition turned true.
    const StepBisection search =
        stepWithBisection(craft, step, t, [this] { return wTarzanTestRelease(); });
    if (search.searched && !search.found) {
        consoleLine("Root not found ?!?!?!?");
    }
    bool intact = search.intact;
    // The time really moved, which may be shorter than `step` after a cut. Tokens, beam and waves
    // must advance by this amount to keep pace with the craft.
    const double dt = search.step;
    craft.debugLevel = -1;
    if (w.tokenBadge) {
        w.tokenBadge->update(dt);
    }
    if (!intact) {
        crashCry(*this, w);
    }
    w.beamPhase += kBeamRate * dt;
    // At 6 per second the phase passes 0.5 after about 1/12 s and starts again from 0, which makes
    // the beam's dots run in a loop.
    if (w.beamPhase > 0.5) {
        w.beamPhase = 0.0;
    }

    double vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
    // All catchable rings are read before any hand is tested, so the distances below compare
    // positions of the same instant. A ring that is not catchable keeps its last position.
    for (int j = 0; j < w.massCount; ++j) {
        const std::size_t m = static_cast<std::size_t>(j);
        if (w.massCatchable[m] != 0) {
            craft.getMassDat(0, j, w.massX[m], w.massY[m], vx, vy, ax, ay);
        }
    }
    w.crashX = 0.0;
    w.crashY = 0.0;
    bool firstFlying = true;
    for (int h = 0; h < w.handCount; ++h) {
        const std::size_t hh = static_cast<std::size_t>(h);
        if (w.handActive[hh] == 0) {
            continue;
        }
        craft.getMassDat(0, h, w.massX[hh], w.massY[hh], w.handVx[hh], w.handVy[hh], w.handAx[hh],
                         w.handAy[hh]);
        const double x = w.massX[hh], y = w.massY[hh];
        const double hvx = w.handVx[hh], hvy = w.handVy[hh];
        // Taken once, from hand 0, in the first pass that finds the display switched on; energy
        // ticks are fractions of this value.
        if (h == 0 && w.energyOn && !w.energyRefTaken) {
            w.energyStart = w.energyNow =
                energyPerMass(y, hvx, hvy, w.energyRefHeight, w.tarzanGravity);
            w.energyRefTaken = true;
        }
        // Tested before the flying check below, so a hand also collects tokens while it swings
        // from a ring or bar.
        if (!w.missionFinished && w.tokenBadge && w.tokenBadge->checkTokens(x, y)) {
            soundPlayer.play("Bell1", 1.0f);
        }
        if (w.handFlying[hh] == 0) {
            continue;
        }
        if (firstFlying) {
            w.crashX = x;
            w.crashY = y;
            firstFlying = false;
        }
        // A caught hand no longer flies: the rest of the rings and the bars wait for its next
        // flight.
        for (int j = 0; j < w.massCount && w.handFlying[hh] != 0; ++j) {
            const std::size_t m = static_cast<std::size_t>(j);
            // Hands and rings share one numbering of masses, so a hand has to be kept from
            // catching itself.
            if (j == h || w.massCatchable[m] == 0) {
                continue;
            }
            if (ringCatch(x - w.massX[m], y - w.massY[m], w.ringCatchBox[m], w.ringCatchRadiusSq[m],
                          w.ringCatchKind[m], w.ringInside[hh][m])) {
                catchRing(w, craft, h, j, y, hvx, hvy);
            }
        }
        for (int k = 0; k < w.barCount && w.handFlying[hh] != 0; ++k) {
            const std::size_t b = static_cast<std::size_t>(k);
            if (barCrossing(x, y, w.barStartX[b], w.barStartY[b], w.barDirX[b], w.barDirY[b],
                            w.barPrevSide[b])) {
                block.commandFlags[static_cast<std::size_t>(w.barChannel[b])] = 1;
                w.handFlying[hh] = 0;
                w.activeHand = h;
                w.catchOrRelease = true;
                // Bars are coded below zero to tell them from ring numbers: bar 2 is stored as -3,
                // and releaseHand turns it back into 2.
                w.handHold[hh] = -1 - k;
                w.parabolaShown = false;
            }
        }
    }

    // The level logic (worlds/wTarzanStages.cpp): the stages, then the effects.
    wTarzanUpdateStages();
    wTarzanUpdateEffects();
    for (const auto& wave : w.waves) {
        wave->update(dt);
    }
    // Comes after the hand loop and the level logic, so the finish and the record see the tokens
    // collected in this step.
    goalAndRecord(*this, w, t);
    for (const auto& explosion : w.explosions) {
        if (explosion->running) {
            explosion->update(t);
        }
    }

    if (pilotItf.names.quitRequest != 0 && parseOk) {
        // Quitting uses the crash's way out through the fade, but the cry and crash entry above
        // are already past and don't happen.
        intact = false;
        restartWorld = false;
        selectOnEntry = false;
        keyManager.createLogEntryExit();
    }
    if (pilotItf.names.selectRequest != 0 && parseOk) {
        // Tested after the quit request, so when both are set the world restarts at the selection.
        // The else below keeps the fade-out from being entered twice.
        restartWorld = true;
        selectOnEntry = true;
        // As in every submenu world: the pending entries (the mission's M entry among them) are
        // written now, since the menu may stay up for long before the next entry is written.
        keyManager.writeLogEntries();
        mission::enterFadeOut(*this);
    } else if (!intact) {
        mission::enterFadeOut(*this);
    }
}
