// World 23, the drop mission, while it is flown: the control tick with its texts and data dumps,
// the intro, the equation step with re-tuning, lag and balance, the bridge sequence, the belts and
// the halo, the flowers, the lasers, the piers, the Prodigy clock, the completion, the crash rules,
// the requests and the outro.
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionFrame.h"
#include "worlds/missionServices.h"
#include "worlds/wDrop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace drop {

// Finds the point half a unit to the side of the middle between masses 2 and 3, turned with the
// line that joins them. With mass 2 at (2, 10) and mass 3 at (-2, 10), theta is 0 and r is 2,
// which gives (0, 9.5). When the craft tilts, the point swings with it.
Point hookPoint(double x2, double y2, double x3, double y3) {
    const double theta = std::atan2(y2 - y3, x2 - x3);
    const double r = 0.5 * std::hypot(x2 - x3, y2 - y3);
    return {x3 + r * std::cos(theta) + 0.5 * std::sin(theta),
            y3 + r * std::sin(theta) - 0.5 * std::cos(theta)};
}

// Numbers the sections from the top, 1 to 7, by the first limit that lies below y1, so the limits
// must stay in falling order. A height of 100 gives section 3; a height exactly on a limit belongs
// to the section beneath it.
int sectionOf(double y1) {
    constexpr double kLimits[] = {212.0, 149.0, 93.0, 26.0, -181.0, -229.0};
    for (int i = 0; i < 6; ++i) {
        if (y1 > kLimits[i]) {
            return i + 1;
        }
    }
    return 7;
}

// Turns the distance a belt has run since engagement into a picture of it: first straight down the
// belt, then half a turn around the lower wheel. G is the height that the hook is compared with in
// stepBelt, nubX and nubY place the nub, and returnX goes with G for the second image.
BeltPose beltPose(int belt, double distance) {
    constexpr double kNubX[] = {5.0, -4.44, 5.0};
    constexpr double kNubAngle[] = {-std::numbers::pi / 2.0, std::numbers::pi / 2.0,
                                    -std::numbers::pi / 2.0};
    constexpr double kReturnX[] = {-9.7, 10.2, -9.7};
    // Clamping keeps the table lookups in range for a belt index outside 0 to 2.
    const std::size_t k = static_cast<std::size_t>(std::clamp(belt, 0, 2));
    const double top = kBeltTop[k];
    const double length = kBeltLength[k];
    BeltPose pose;
    // On the straight part x and angle are fixed and G falls by exactly the distance run. The nub
    // stays level with G here, but not on the wheel.
    if (distance < length) {
        pose.nubX = kNubX[k];
        pose.G = top - distance;
        pose.nubY = pose.G;
        pose.nubAngle = kNubAngle[k];
        pose.returnX = kReturnX[k];
        return pose;
    }
    // The turn is over after a further kWheelTurn of distance. The min below then holds phi at pi,
    // so an overshoot in the last step cannot carry the pose past half a turn.
    if (distance >= length + kWheelTurn) {
        pose.done = true;
    }
    const double phi = std::min(distance - length, kWheelTurn) / kWheelTurn * std::numbers::pi;
    const double Z = top - length;
    // The second belt has its wheel on the right, so its cosines and angle are mirrored. At phi =
    // 0 the nub stands at 13.68 - 18.12 = -4.44, the same x as on the straight part, so it does
    // not jump when the turn begins.
    if (k == 1) {
        constexpr double c = 13.68, ri = 3.38, ro = 18.12;
        pose.returnX = c - ri * std::cos(phi);
        pose.G = Z - ri * std::sin(phi);
        pose.nubX = c - ro * std::cos(phi);
        pose.nubY = Z - ro * std::sin(phi);
        pose.nubAngle = phi + std::numbers::pi / 2.0;
        return pose;
    }
    // For the other two belts the radii fit the straight part in the same way: -13.21 + 18.21 =
    // 5.0 and -13.21 + 3.51 = -9.7. A change to a centre or radius needs the matching change in
    // the tables above.
    const double c = k == 0 ? -13.21 : -13.23;
    const double ri = k == 0 ? 3.51 : 3.53;
    const double ro = k == 0 ? 18.21 : 18.23;
    pose.returnX = c + ri * std::cos(phi);
    pose.G = Z - ri * std::sin(phi);
    pose.nubX = c + ro * std::cos(phi);
    pose.nubY = Z - ro * std::sin(phi);
    pose.nubAngle = -phi - std::numbers::pi / 2.0;
    return pose;
}

// Advances the current belt by one step and reports what should happen to the halo and sounds. It
// changes the belt state in w but leaves the halo itself to wDropUpdate, which also supplies
// haloShown so that a request is raised just once per change.
BeltStep stepBelt(DropMission& w, double h, double t, double dt, bool haloShown) {
    BeltStep step;
    const int k = w.beltIndex;
    if (k < 0 || k > 2) {
        return step;
    }
    const std::size_t i = static_cast<std::size_t>(k);
    if (!w.beltEngaged[i]) {
        // A belt engages when the hook has sunk below its top; until then nothing moves.
        if (kBeltTop[i] <= h) {
            return step;
        }
        w.beltEngaged[i] = true;
        w.beltState[i] = Engaged;
        // Starting with the distance the hook is already below the top puts G at the hook's own
        // height, so the pilot begins the match level with the belt whatever the step size.
        w.beltDistance[i] = kBeltTop[i] - h;
        w.beltEngageTime[i] = t;
    } else {
        // Belt speeds may be negative because they are taken from the craft's vertical velocity,
        // while the distance run has to grow.
        w.beltDistance[i] += dt * std::fabs(static_cast<double>(w.beltSpeed[i]));
    }
    w.pose = beltPose(k, w.beltDistance[i]);
    // At the end of the wheel turn the next belt becomes current and this step ends without a
    // matching test. The halo is built anew when the third belt's turn comes.
    if (w.pose.done) {
        w.beltEngaged[i] = false;
        ++w.beltIndex;
        step.done = true;
        step.remakeHalo = w.beltIndex == 2;
        return step;
    }
    // On the Dandy level the third belt allows two and a half times the usual height error.
    const double window = w.tolerance * (k == 2 && w.level == Dandy ? 2.5 : 1.0);
    if (std::fabs(w.pose.G - h) < window) {
        step.deployHalo = !haloShown;
        // The hold time counts from engagement. Since leaving the window sets the state to Lost, a
        // match means the hook has stayed inside it without a break since the belt engaged.
        if (w.beltState[i] == Engaged && t - w.beltEngageTime[i] > w.holdTime) {
            w.beltState[i] = Matched;
            step.matched = true;
        }
    } else {
        step.retractHalo = haloShown;
        // Lost is final for this belt: coming back into the window brings the halo out again but
        // cannot give a match. A belt already matched keeps that state when the hook drifts away.
        if (w.beltState[i] == Engaged) {
            w.beltState[i] = Lost;
        }
    }
    return step;
}

// Moves T towards C by at most dt times c, which models a thruster that answers late. With T = 10,
// C = 20, dt = 0.01 and c = 50 the result is 10.5. dt times c must not be negative, since clamp
// needs its lower bound to be the smaller one.
double lagThrust(double T, double C, double dt, double c) {
    const double most = dt * c;
    return T + std::clamp(C - T, -most, most);
}

// The product is negative when the two velocities lie on opposite sides of the belt's. For a belt
// at -3, going from -2.5 to -3.2 gives 0.5 x -0.2 and counts; landing exactly on -3 gives zero and
// does not.
bool crossed(double belt, double previous, double current) {
    return (previous - belt) * (current - belt) < 0.0;
}

// Sorts a crash by where the mission stood and returns the event, the log code and whether
// surveyMinder is to be called for it. wDropUpdate records the result if its event is not
// negative.
CrashCount crashCount(StartPoint start, int stage, int beltIndex, double x0, double y0) {
    if (start == Top && stage < 11) {
        // Before the blast, a height above 260 means the craft had not yet come down to the
        // bridge. Lower down, stage 5 divides crashes without the spark from those with it.
        if (y0 > 260.0) {
            return {BreakLegsCrashLater, 1, false};
        }
        return {stage < 5 ? CrashOnBridgeNoSpark : CrashOnBridgeWithSpark, 2, false};
    }
    // From here on just stage 12 counts, so neither the three seconds after the blast nor the time
    // after completion produces a crash event.
    if (stage != 12) {
        return {};
    }
    if (beltIndex == 0) {
        return {FlorDeathBelt1, 3, true};
    }
    if (beltIndex == 1) {
        return {FlorDeathBelt2, 4, true};
    }
    if (beltIndex == 2) {
        // At the third belt the sideways position decides: more than 2 from the centre line is
        // counted as a crash in the lower half, anything nearer as a death at the belt.
        return std::fabs(x0) > 2.0 ? CrashCount{CrashLowerHalf, 5, true}
                                   : CrashCount{FlorDeathBelt3, 6, true};
    }
    return {};
}

// Gives the two catching springs for the level: spring 0 takes mass 2 and spring 1 takes mass 3.
// Practice and Newbie end at the upper piers, the other levels at the lower ones with softer
// springs. The first entry of each pair also requires that the craft is still whole.
std::array<PierSpring, 2> pierSprings(int level) {
    if (level == Practice || level == Newbie) {
        return {{{0, 2, 12.756, kUpperPierY, 70.0, 6.0, true},
                 {1, 3, -6.903, kUpperPierY, 70.0, 6.0, false}}};
    }
    return {
        {{0, 2, 9.53, kLowerPierY, 30.0, 2.0, true}, {1, 3, -8.02, kLowerPierY, 30.0, 2.0, false}}};
}

// With D = 60 and 15 seconds gone this gives 75; after 66 seconds it gives -10, so a late finish
// is a negative score that can still be compared. A D of zero or less gives 0 and avoids the
// division.
double percentLeft(double D, double elapsed) {
    return D > 0.0 ? (D - elapsed) * 100.0 / D : 0.0;
}

// Full volume within 20 of a blade's height, then a straight fade to silence at 40: a distance of
// 30 gives 0.5. The centres are more than 80 apart, so the ranges do not overlap and the first hit
// is the right one.
double whirlVolume(double y0) {
    for (double centre : {92.53, -16.06, -153.3}) {
        const double d = std::fabs(y0 - centre);
        if (d < 40.0) {
            return d < 20.0 ? 1.0 : 1.0 - (d - 20.0) / 20.0;
        }
    }
    return 0.0;
}

// Fills the table that the pilot's equations read by position. Slots 0 to 6 hold the velocity,
// three belt speeds and three distances; 7 to 9 repeat the velocity, 10 to 18 hold each belt speed
// three times, and 19 to 21 repeat the distances. Both wDropEvalItf and wDropTestTriggers use it,
// so equations and trigger tests see the same layout.
void equationValues(double vy, double y2, const std::array<float, 3>& belts, double out[22]) {
    const double d[3] = {y2 - kBeltTop[0] - 0.7, y2 - kBeltTop[1] - 0.7, y2 - kBeltTop[2] - 0.7};
    const double b[3] = {belts[0], belts[1], belts[2]};
    const double values[22] = {vy,   b[0], b[1], b[2], d[0], d[1], d[2], vy,   vy,   vy,   b[0],
                               b[0], b[0], b[1], b[1], b[1], b[2], b[2], b[2], d[0], d[1], d[2]};
    std::copy(std::begin(values), std::end(values), out);
}

} // namespace drop

namespace {

using namespace drop;

constexpr int kArmRotator = 2;
constexpr int kBridgeRotator = 7;
// The height where the falling sparkler ends stage 8 and from which stage 9 carries on, so the
// movement has no jump.
constexpr double kSparkFloor = 245.48;
constexpr double kBriefX = -19.69;
constexpr int kBriefing = 0;
constexpr int kUpperHint = 8;
constexpr int kLowerHint = 9;
// The speed billboards beside the belts and the belts' labels.
constexpr int kSpeedBoards[] = {1, 3, 5};
constexpr int kLabelBoards[] = {2, 4, 6};
constexpr double kLabelX[] = {-12.38, 11.86, -11.67};
constexpr double kLabelY[] = {193.6, 59.87, -105.85};

std::string speedText(double speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f m/s", speed);
    return text;
}

// The event is added and written out before surveyMinder is called for it.
void countWithMinder(Zelvane& game, int event) {
    game.mileStone.addLocAchievement(event);
    game.mileStone.writeLocData();
    game.mileStone.surveyMinder(event);
}

// The level's briefing on billboard 0 beside the bridge.
void showBriefing(Zelvane& game, int level) {
    Billboard& board = game.billboards[kBriefing];
    board.reset();
    board.gap = 0.5;
    if (level == Practice) {
        board.addToMessage("Practice:", 1, 0, kBriefX, 232.3, 1.3);
        board.addToMessage("Match Belt Speed", 1, 0, kBriefX, 229.8, 1.0);
        return;
    }
    struct Lines {
        const char* a;
        const char* b;
        const char* c;
    };
    const Lines lines = level == Newbie    ? Lines{"Newbie:", "Beware of", "FLOWERS"}
                        : level == Trainee ? Lines{"Trainee:", "Slip Through the", "SLOT"}
                        : level == Dandy   ? Lines{"Dandy:", "Thrusters are not", "IMMEDIATE"}
                                           : Lines{"Prodigy:", "Beat the", "CLOCK"};
    // The Dandy text is set slightly further right than the others.
    const double x = level == Dandy ? -19.6 : kBriefX;
    board.addToMessage(lines.a, 1, 0, x, 233.2, 0.9);
    board.addToMessage(lines.b, 1, 0, x, 231.0, 1.0);
    board.addToMessage(lines.c, 1, 0, x, 228.5, 1.2);
}

// Replaces whatever the briefing board showed; startCourse puts the level's briefing there when
// the bridge opens.
void showOnBriefing(Zelvane& game, const char* text, double size) {
    Billboard& board = game.billboards[kBriefing];
    board.reset();
    board.gap = 0.5;
    board.addToMessage(text, 1, 0, kBriefX, 231.06, size);
}

// The board number also picks the position: kUpperHint gets the upper place and any other number
// the lower one, so pass one of the two hint constants.
void showHint(Zelvane& game, int board, const std::string& text, double size) {
    game.billboards[board].reset();
    game.billboards[board].gap = 0.5;
    if (board == kUpperHint) {
        game.billboards[board].addToMessage(text, 1, 0, 11.57, -20.0, size);
    } else {
        game.billboards[board].addToMessage(text, 1, 0, -12.5, -165.3, size);
    }
}

// A belt takes a new speed: its label, its wheel and its travel time follow.
void retuneBelt(Zelvane& game, int k, double speed, bool relabel) {
    DropMission& w = *game.dropMission;
    const std::size_t i = static_cast<std::size_t>(k);
    w.beltSpeed[i] = static_cast<float>(speed);
    // Without relabel the belt itself runs at the new speed, but its label, wheel rate and travel
    // time, and with that its moving marks, stay as they were.
    if (!relabel) {
        return;
    }
    Billboard& label = game.billboards[kLabelBoards[k]];
    label.reset();
    label.gap = 0.5;
    label.addToMessage(speedText(speed), 1, 0, kLabelX[k], kLabelY[k], 1.0);
    // Rotator 4 + k drives both the gear and the wheels of belt k in wDropDraw. The sign of the
    // speed carries over, so -6 gives a rate of -2.
    game.playClock.rotators[4 + k].rate = speed / 3.0;
    w.beltTime[i] = travelTime(k, speed);
}

void startProdigyClock(DropMission& w, double now) {
    w.clock.startTime = now;
    w.clock.endTime = now + w.clockD;
    w.clock.setTime(now);
}

// The course begins: on the bridge at the intro's end, or at the blast.
void startCourse(Zelvane& game, double now) {
    DropMission& w = *game.dropMission;
    w.onCourse = true;
    w.courseStart = now;
    showBriefing(game, w.level);
    if (w.level == Prodigy) {
        startProdigyClock(w, now);
    }
}

// Runs while worldState is 1. A negative introStart marks the first call, which starts the music
// and sets the flight time to zero.
void intro(Zelvane& game) {
    DropMission& w = *game.dropMission;
    PlayClock& clock = game.playClock;
    if (clock.introStart < 0.0f) {
        clock.introStart = clock.worldClock;
        clock.playTime = 0.0;
        if (w.level == Practice && w.start == Bridge) {
            game.soundPlayer.loopMusic("DWtD2", 0.55f, true);
        } else {
            game.soundPlayer.loopMusic("MINI_OTTBB", 0.25f, true);
        }
    }
    const float elapsed = clock.worldClock - clock.introStart;
    const double f = std::min(1.0, static_cast<double>(elapsed) / clock.introLength);
    // The zoom goes from 5.0 to 5.0 - 3.55 = 1.45, the value wDropUpdate uses in flight, so the
    // view does not jump at the end. Halfway through, it is 3.225.
    const double zoom = 5.0 - 3.55 * f;
    if (w.start == Top) {
        game.view.fitVertical(1.0, zoom, 0.0, 394.0, 400.0, 0.8);
    } else {
        game.view.placeFOV(zoom, 0.0, kBridgeY, 0.5, 0.5);
        // A start on the bridge skips the bridge sequence: the leaves are set open, chain 1 is
        // switched off as the blast would do, and stage 12 lets belts, clock and crash rules work
        // at once.
        clock.rotators[kBridgeRotator].setOpen();
        game.boundary.chains[1].active = false;
        w.stage = 12;
    }
    if (elapsed >= clock.introLength) {
        // Flight time starts again from zero here, so courseStart and the Prodigy clock can both
        // begin at 0.
        clock.playTime = 0.0;
        w.courseStart = 0.0;
        game.soundPlayer.play("Whirl", 1.0f, false, true);
        game.secondFamilyFade().setState(2);
        // From the bridge the course begins now. From the top it has to wait for startCourse at
        // the blast.
        if (w.start == Bridge) {
            w.onCourse = true;
            showBriefing(game, w.level);
            if (w.level == Prodigy) {
                startProdigyClock(w, 0.0);
                game.soundPlayer.play("TickTock", 1.0f, false, true);
            }
        }
    }
}

// The bridge sequence, tested in order so that one frame may pass several stages.
void runBridge(Zelvane& game, double x0, double y0) {
    DropMission& w = *game.dropMission;
    PlayClock& clock = game.playClock;
    TinkerToy& craft = *game.crafts[0];
    SoundPlayer& sound = game.soundPlayer;
    int& stage = w.stage;
    const double t = clock.playTime;
    const bool occupied = game.boundary.patches[0].occupied;
    Rotator& arm = clock.rotators[kArmRotator];
    const bool bothDown = craft.nLandContacts >= 2;
    // True in the step in which the second leg touches, which restarts the landing time after a
    // bounce.
    const bool justDown = craft.nLandContacts == 2 && craft.nLandContactsPrev < 2;
    // At rest means almost no thrust as well as almost no speed, so hovering on the legs does not
    // count as landed.
    const bool settled = craft.thrustSum < 0.02 && craft.getBodyMaxSpeed(0) < 0.02;
    Sparkler& spark = w.sparkler;

    // The arm stages get stage and stageStart to work on and may move them forward, so the tests
    // below have to come after this call.
    if (mission::runArmStages(stage, w.stageStart, t, occupied, arm, sound, spark,
                              game.keyManager)) {
        showOnBriefing(game, "Slowly...", 1.3);
    }
    // The sparkler rides 1.2 above the craft's mass 0 during these stages.
    if (stage >= 5 && stage <= 7) {
        spark.x = x0;
        spark.y = y0 + 1.2;
    }
    if (stage == 5) {
        if (arm.state == Rotator::kOpen) {
            sound.stopHydraulics();
            // The flag makes the spark event count once, though stage 5 may be entered again after
            // a bounce.
            if (!w.sparkEvent) {
                w.sparkEvent = true;
                countWithMinder(game, GetSpark);
            }
        }
        if (justDown) {
            w.landTime = t;
        }
        // Both legs must have been down for half a second and the craft unbroken before the wait
        // for rest begins.
        if (craft.nLandContacts == 2 && !w.broken && t - w.landTime >= 0.5) {
            stage = 6;
        }
    }
    if (stage == 6) {
        // Losing a contact goes back to stage 5, where the next full touchdown sets a new landing
        // time.
        if (!bothDown) {
            stage = 5;
        } else if (settled) {
            w.stageStart = t;
            stage = 7;
        }
    }
    if (stage == 7) {
        if (!bothDown) {
            stage = 5;
        } else if (!settled) {
            // Any movement or thrust returns to stage 6, which sets a new stageStart, so the 0.3
            // seconds of rest must be unbroken.
            stage = 6;
        } else if (t - w.stageStart >= 0.3) {
            stage = 8;
            w.stageStart = t;
            // The craft's height is kept here so that the fall of the sparkler starts from a fixed
            // point. From stage 8 to 10 wDropEvalItf also holds the thrust at zero.
            w.sparkBaseY = y0;
            game.keyManager.createLogEntryEvent(2, true, 0.0);
            game.mileStone.addLocAchievement(LandOnBridge);
            game.mileStone.writeLocData();
            showOnBriefing(game, "Wait for it...", 1.0);
        }
    }
    if (stage == 8) {
        const double e = t - w.stageStart;
        spark.x = 0.0;
        // The sparkler drops as 2 e squared from 1.2 above the stored height. With a base of 250
        // it starts at 251.2 and reaches 245.48 after about 1.69 seconds.
        spark.y = w.sparkBaseY + 1.2 - 2.0 * e * e;
        if (spark.y < kSparkFloor) {
            sound.play("Anticipation", 1.0f);
            sound.stop("Sparkler");
            stage = 9;
            w.stageStart = t;
        }
    }
    if (stage == 9) {
        const double e = t - w.stageStart;
        spark.x = 0.0;
        // Now it sinks evenly by 3.21 in 2.5 seconds, from 245.48 to 242.27.
        spark.y = kSparkFloor - e * 3.21 / 2.5;
        if (e >= 2.5) {
            stage = 10;
            spark.stop();
            sound.stop("Sparkler");
            w.stageStart = t;
        }
    }
    // After a pause of half a second the blast, the opening leaves and the start of the course
    // share one time, t. Switching off chain 1 takes the closed bridge out of the boundary.
    if (stage == 10 && t - w.stageStart >= 0.5) {
        stage = 11;
        w.explosions[0].start(t);
        sound.play("Boom1", 1.0f);
        if (w.level == Prodigy) {
            sound.play("TickTock", 1.0f, false, true);
        }
        w.blastTime = t;
        clock.rotators[kBridgeRotator].open();
        game.boundary.chains[1].active = false;
        startCourse(game, t);
    }
    if (stage == 11) {
        // wDropUpdate advances the other explosions from index 1, so the blast is advanced here
        // while stage 11 lasts.
        w.explosions[0].update(t);
        if (w.level == Prodigy) {
            w.clock.setTime(t);
        }
        // Three seconds after the blast the event's minder runs once and stage 12 begins, from
        // which crashes count and runProdigyClock takes over the clock.
        if (!w.blastMinderDone && t - w.blastTime >= 3.0) {
            w.blastMinderDone = true;
            game.mileStone.surveyMinder(LandOnBridge);
            stage = 12;
        }
    }
}

// Levels 2 to 4: each laser fires once, as the left foot passes its height.
void armLasers(Zelvane& game, double leftFootY) {
    DropMission& w = *game.dropMission;
    const double armAt[] = {-28.5, -38.5};
    for (std::size_t i = 0; i < 2; ++i) {
        // Clearing the armed flag before firing keeps a foot that bounces back above the height
        // from setting the laser off again.
        if (w.laserArmed[i] && leftFootY < armAt[i]) {
            w.laserArmed[i] = false;
            w.laserZapping[i] = true;
            w.laserTimer[i] = 0.0;
            game.soundPlayer.play("Laser", 0.5f);
        }
    }
}

// Section 5 on levels 2 to 4: the beams aim at the feet's sides; a laser that has zapped for
// 0.2 s cuts its foot off.
void runLasers(Zelvane& game, const double (&mx)[6], const double (&my)[6], double dt) {
    DropMission& w = *game.dropMission;
    TinkerToy& craft = *game.crafts[0];
    // Laser 0 aims halfway between masses 3 and 4, laser 1 halfway between masses 2 and 5. The
    // second mass of each pair is the foot that is cut off.
    const int sides[2][2] = {{3, 4}, {2, 5}};
    const double tips[] = {4.2, 4.0};
    for (int l = 0; l < 2; ++l) {
        const std::size_t i = static_cast<std::size_t>(l);
        const Point mid{(mx[sides[l][0]] + mx[sides[l][1]]) / 2.0,
                        (my[sides[l][0]] + my[sides[l][1]]) / 2.0};
        const double angle = std::atan2(mid.y - w.laserAxisY[i], mid.x - w.laserAxisX[i]);
        w.beamAngle[i] = angle;
        // The beam leaves from the end of the laser head, tips away from its axis in the aiming
        // direction, so its centre lies halfway between that end and the target.
        const Point tip{w.laserAxisX[i] + tips[l] * std::cos(angle),
                        w.laserAxisY[i] + tips[l] * std::sin(angle)};
        w.beamCentre[i] = {(tip.x + mid.x) / 2.0, (tip.y + mid.y) / 2.0};
        // Aim and centre are renewed even while the laser is idle, because wDropDraw turns the
        // laser heads by beamAngle in any case.
        if (!w.laserZapping[i]) {
            continue;
        }
        w.laserTimer[i] += dt;
        if (w.laserTimer[i] <= 0.2) {
            continue;
        }
        w.laserZapping[i] = false;
        // Switching off both rods frees the foot, and taking its mass out of the centre of gravity
        // keeps the lost part from counting for the remaining craft.
        const int rods[2][2] = {{2, 5}, {3, 6}};
        craft.deactivateConstraint(rods[l][0]);
        craft.deactivateConstraint(rods[l][1]);
        craft.removeMassFromCGCalc(sides[l][1]);
        Explosion& burst = w.explosions[static_cast<std::size_t>(w.nextExplosion)];
        burst.init(64, w.laserDot, &game.view, &game.random, 0.5, 7.0, 1.4, 0.12, 16.0, mid.x,
                   mid.y, 0.0, w.beltSpeed[1], -2.0);
        burst.start(game.playClock.playTime);
        // The index runs from 1 to 32 and then back to 1, since 32 % 32 + 1 = 1. It never reaches
        // 0, which belongs to the bridge blast. wDropCrash takes its bursts from the same ring.
        w.nextExplosion = w.nextExplosion % 32 + 1;
        game.soundPlayer.play(l == 0 ? "FireworkB" : "FireworkC", 1.0f);
    }
}

// The piers catch the craft on their springs.
void runPiers(Zelvane& game, const double (&my)[6]) {
    DropMission& w = *game.dropMission;
    TinkerToy& craft = *game.crafts[0];
    for (const PierSpring& pier : pierSprings(w.level)) {
        bool& flag = pier.spring == 0 ? w.rightPier : w.leftPier;
        // Each pier acts once, when its mass is first found below the pier's height. The right one
        // waits as long as the craft is not whole.
        if (flag || (pier.needsWhole && !w.whole) ||
            my[static_cast<std::size_t>(pier.mass)] >= pier.y) {
            continue;
        }
        // The flag is set even if the mass is gone and no spring can be attached, so the mission
        // can still finish with a leg missing.
        flag = true;
        if (craft.checkMassActive(pier.mass)) {
            craft.attachSpring(pier.spring, pier.mass, pier.x, pier.y, pier.stiffness,
                               pier.damping);
        }
    }
}

void runProdigyClock(Zelvane& game, double t) {
    DropMission& w = *game.dropMission;
    if (w.level != Prodigy || w.stage != 12) {
        return;
    }
    w.clock.setTime(t);
    const double elapsed = t - w.courseStart;
    // At most one mark is passed per step, each with a beep, so the marks have to be in falling
    // order. A value of nextMark equal to the size means all have sounded and the buzzer is still
    // due; one more means it has sounded.
    if (w.nextMark < static_cast<int>(kCountdownMarks.size())) {
        if (percentLeft(w.clockD, elapsed) <
            kCountdownMarks[static_cast<std::size_t>(w.nextMark)]) {
            ++w.nextMark;
            game.soundPlayer.play("ElectricBeep", 1.0f);
        }
    } else if (w.nextMark == static_cast<int>(kCountdownMarks.size()) && elapsed > w.clockD) {
        ++w.nextMark;
        game.soundPlayer.play("BuzzerShort", 1.0f);
    }
    if (elapsed > w.clockD) {
        w.inTime = false;
    }
}

std::string intText(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

std::string percentText(double value) {
    // Values below -9000 stand for no score yet and show as dashes; a real late result such as
    // -12.5 is printed with four decimals.
    if (value < -9000.0) {
        return "--------";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.4f %%", value);
    return text;
}

// Runs once, when both piers have been reached: stage 99 at once shuts the door against a second
// call. It then scores by level, stores the result and leaves the texts for completionPanel.
void completeMission(Zelvane& game, double t) {
    DropMission& w = *game.dropMission;
    MileStone& milestones = game.mileStone;
    if (!w.rightPier || !w.leftPier || w.stage == 99) {
        return;
    }
    w.stage = 99;
    w.endTime = t;
    w.elapsedAtEnd = t - w.courseStart;
    // A late Prodigy run gets its own event and no cheer or completion, but its negative
    // percentage may still beat a worse one: -5 replaces -10.
    if (!w.inTime) {
        w.tooLate = true;
        w.finalPercent = percentLeft(w.clockD, w.elapsedAtEnd);
        game.keyManager.createLogEntryEvent(3, true, w.finalPercent);
        showHint(game, kLowerHint, "Too Slow", 1.2);
        const double best = milestones.getLocDScore(0);
        w.storedBest = best;
        w.scoreText = percentText(w.finalPercent);
        w.previousText = percentText(best);
        // The comparison uses the best as read before the update, and previousText is made from
        // that same value, so the panel shows the old record beside the new score.
        w.newBest = w.finalPercent > best;
        if (w.newBest) {
            milestones.setLocDScore(0, w.finalPercent);
        }
        milestones.addLocAchievement(TooSlowToBottom);
        char text[64];
        std::snprintf(text, sizeof text, "You are %.2f seconds too late.",
                      w.elapsedAtEnd - w.clockD);
        w.lateText = text;
        milestones.writeLocData();
        return;
    }
    consoleLine("Piers on Time");
    game.soundPlayer.play("Cheer", 1.0f);
    // Shared by the three flower levels. score picks the stored whole-number record, event the
    // achievement and completion the level marked as done. An equal count is not a new best.
    const auto flowerScore = [&](int score, int event, int completion) {
        const int best = milestones.getLocIScore(score);
        w.storedBest = best;
        w.scoreText = intText(w.flowerCount);
        w.previousText = intText(best);
        w.newBest = w.flowerCount > best;
        if (w.newBest) {
            milestones.setLocIScore(score, w.flowerCount);
        }
        milestones.addLocAchievement(event);
        milestones.addEvComplete(kWorld, completion);
        game.keyManager.createLogEntryMission(0, nullptr, 0, nullptr, 0, nullptr, false);
    };
    switch (w.level) {
    case Practice:
        showHint(game, kUpperHint, "Weeeeeeee!", 1.1);
        milestones.addLocAchievement(CompletePractice);
        milestones.addEvComplete(kWorld, Practice);
        game.keyManager.createLogEntryMission(0, nullptr, 0, nullptr, 0, nullptr, false);
        break;
    case Newbie:
        showHint(game, kUpperHint, game.random.exclamation(), 1.3);
        flowerScore(0, CompleteNovice, Newbie);
        break;
    case Trainee:
        showHint(game, kLowerHint, game.random.exclamation(), 1.2);
        flowerScore(1, CompleteIntermediate, Trainee);
        break;
    case Dandy:
        showHint(game, kLowerHint, game.random.exclamation(), 1.2);
        flowerScore(4, CompleteRamp, Dandy);
        break;
    // Prodigy uses the same stored percentage as the late branch, so on-time and late results
    // compete for one record. The log entry carries both the new value and the earlier best.
    default: {
        w.finalPercent = percentLeft(w.clockD, w.elapsedAtEnd);
        showHint(game, kLowerHint, game.random.exclamation(), 1.2);
        const double best = milestones.getLocDScore(0);
        w.storedBest = best;
        w.scoreText = percentText(w.finalPercent);
        w.previousText = percentText(best);
        w.newBest = w.finalPercent > best;
        if (w.newBest) {
            milestones.setLocDScore(0, w.finalPercent);
        }
        milestones.addLocAchievement(CompleteExpert);
        milestones.addEvComplete(kWorld, Prodigy);
        const double reals[] = {w.finalPercent, best};
        game.keyManager.createLogEntryMission(0, nullptr, 0, nullptr, 2, reals, false);
        break;
    }
    }
    // Written once after the switch, when scores, achievement and completion are all in place.
    milestones.writeLocData();
}

void endOfMission(Zelvane& game, double t) {
    DropMission& w = *game.dropMission;
    // The closing minder waits six seconds after a success and two after a late finish, and the
    // flag lets it run once.
    if (w.stage != 99 || w.endMinderDone || t - w.endTime < (w.tooLate ? 2.0 : 6.0)) {
        return;
    }
    w.endMinderDone = true;
    // Indexed by the level's number, so the order must follow the level values; CompleteExpert
    // belongs to Prodigy and CompleteRamp to Dandy, as in completeMission.
    constexpr int kEvents[] = {CompletePractice, CompleteNovice, CompleteIntermediate,
                               CompleteExpert, CompleteRamp};
    game.mileStone.surveyMinder(w.tooLate ? TooSlowToBottom
                                          : kEvents[static_cast<std::size_t>(w.level)]);
}

void spawnFlower(Zelvane& game, int zone, bool second) {
    DropMission& w = *game.dropMission;
    Random& random = game.random;
    const Zone& z = kZones[static_cast<std::size_t>(zone)];
    Flower& f = w.flowers[static_cast<std::size_t>(w.flowerNext)];
    // The flowers form a ring, so when it is full a new flower takes the oldest place even if that
    // one is still in the air.
    w.flowerNext = (w.flowerNext + 1) % kFlowerRing;
    f = Flower{};
    f.zone = zone;
    f.x = z.x;
    f.y = z.y;
    const double angle =
        random.floatRange(static_cast<float>(z.angleLow), static_cast<float>(z.angleHigh));
    f.vx = z.speed * std::cos(angle);
    f.vy = z.speed * std::sin(angle);
    drawSpin(f, random);
    const float low = static_cast<float>(z.terminalLow);
    const float high = static_cast<float>(z.terminalHigh);
    // A second flower belongs to the zone after the craft's. Its terminal speed is cut to 0.35 of
    // the range, so it falls much more slowly than the first kind.
    if (second) {
        f.xLimit = 9.0 * random.uniform() - 4.5;
        f.terminal = 0.35 * random.floatRange(low, high);
        f.floor =
            random.floatRange(static_cast<float>(z.floorLow), static_cast<float>(z.floorHigh));
        f.fallingSlot = random.intRange(26, 31);
    } else {
        // In zone 2 flowers stop their sideways flight within 3 of the centre line instead of 4.5.
        f.xLimit = zone == 2 ? 6.0 * random.uniform() - 3.0 : 9.0 * random.uniform() - 4.5;
        f.terminal = random.floatRange(low, high);
        // About 85 in 100 of the zone 2 flowers get a terminal speed between -12 and -16 in place
        // of the zone's own range.
        if (zone == 2 && random.uniform() < 0.85f) {
            f.terminal = -4.0 * random.uniform() - 12.0;
        }
        f.floor =
            random.floatRange(static_cast<float>(z.floorLow), static_cast<float>(z.floorHigh));
        f.fallingSlot = 26 + static_cast<int>(std::floor(6.0 * random.uniform()));
    }
    f.state = 1;
}

} // namespace

// Handles the flowers for one step: new ones, their flight, and what they meet. The halo is tested
// before the craft and the floor last, so each flower ends in one way. wDropUpdate leaves this
// call out on the Practice level.
void Zelvane::wDropCrash(double dt) {
    DropMission& w = *dropMission;
    TinkerToy& craft = *crafts[0];
    Random& r = random;
    double x0 = 0, y0 = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getMassDat(0, 0, x0, y0, vx, vy, ax, ay);
    const double t = playClock.playTime;

    w.spawnClock += dt;
    if (w.spawnClock > w.spawnInterval) {
        const int zone = zoneOf(y0);
        spawnFlower(*this, zone, false);
        w.spawnClock = 0.0;
        const Zone& z = kZones[static_cast<std::size_t>(zone)];
        w.spawnInterval =
            r.floatRange(static_cast<float>(z.intervalLow), static_cast<float>(z.intervalHigh));
        // The first two zones also send a flower into the following zone, so some are already
        // falling there when the craft arrives.
        if (zone < 2) {
            spawnFlower(*this, zone + 1, true);
        }
    }

    for (Flower& f : w.flowers) {
        if (f.state == 0) {
            continue;
        }
        f.angle += dt * f.rate;
        if (f.state == 1) {
            f.x += dt * f.vx;
            f.y += dt * f.vy;
            f.vy -= 2.0 * dt;
            // Passing xLimit in the direction of flight ends the sideways motion: the flower then
            // falls straight down with half its spin.
            if ((f.vx > 0.0 && f.x > f.xLimit) || (f.vx < 0.0 && f.x < f.xLimit)) {
                f.state = 2;
                f.rate *= 0.5;
                f.vx = 0.0;
                f.atTerminal = f.vy < f.terminal;
            }
        } else {
            f.y += dt * f.vy;
            // The fall speeds up until vy is below terminal and then stays constant. Terminal
            // values are negative, so being below means falling faster.
            if (!f.atTerminal) {
                f.vy -= 2.0 * dt;
                f.atTerminal = f.vy < f.terminal;
            }
        }
        if (w.halo.shown) {
            const double dx = f.x - w.halo.centerX;
            const double dy = f.y - w.halo.centerY;
            if (dx * dx + dy * dy < w.halo.currentRadius * w.halo.currentRadius) {
                soundPlayer.play(r.uniform() < 0.5f ? "Splat1" : "Splat2", 0.5f);
                f.state = 0;
                const std::size_t path = static_cast<std::size_t>(f.zone);
                const int type = r.intRange(0, 5);
                // Powder is started just for a path that was loaded, but the flower counts for the
                // score either way.
                if (w.powderLoaded[path]) {
                    w.powder[path].start(type, f.x, f.y, f.vx, f.vy);
                }
                ++w.flowerCount;
                continue;
            }
        }
        // The masses are tested in order and the first touch ends the flower. A hit on mass 0
        // destroys the craft, while any other mass is simply torn off.
        for (int m = 0; m < 6 && f.state != 0; ++m) {
            if (!craft.checkMassActive(m)) {
                continue;
            }
            double mx = 0, my = 0, mvx = 0, mvy = 0, max = 0, may = 0;
            craft.getMassDat(0, m, mx, my, mvx, mvy, max, may);
            const double d2 = (mx - f.x) * (mx - f.x) + (my - f.y) * (my - f.y);
            const double reach = kMassRadius[static_cast<std::size_t>(m)] + 0.9;
            if (d2 < reach * reach) {
                f.state = 0;
                if (m == 0) {
                    craft.destroyCraft();
                } else {
                    craft.pruneMass(m, true);
                }
                break;
            }
            // Past a squared distance of 90, about 9.5 units, the other masses are taken to be out
            // of reach too, which saves testing them for far-off flowers.
            if (d2 > 90.0) {
                break;
            }
        }
        if (f.state == 2 && f.y < f.floor) {
            f.state = 0;
            Explosion& burst = w.explosions[static_cast<std::size_t>(w.nextExplosion)];
            burst.init(32, w.flowerDot, &view, &random, 1.5, 2.5, 1.5, 0.07, 16.0, f.x, f.y, 0.0,
                       f.vy, -2.0);
            burst.start(t);
            w.nextExplosion = w.nextExplosion % 32 + 1;
        }
    }
}

// Turns the pilot's equations into thruster commands for this step. It reads the motion left by
// the previous step, so it must run before craft.step, and it needs lastStep for the lag.
void Zelvane::wDropEvalItf() {
    DropMission& w = *dropMission;
    TinkerToy& craft = *crafts[0];
    const MassMotion body = craft.getMassMotion(0, 1);
    const MassMotion side = craft.getMassMotion(0, 2);
    const MassMotion left = craft.getMassMotion(0, 4);
    const MassMotion right = craft.getMassMotion(0, 5);
    equationValues(body.vy, side.y, w.beltSpeed, w.triggerValues.data());
    const double dy = left.y - right.y;
    const double dv = left.vy - right.vy;
    w.values.funcVals = w.triggerValues.data();
    w.values.inpVals = w.triggerValues.data();
    w.values.trigVals = w.triggerValues.data();
    w.values.dispVals = w.triggerValues.data();

    double C = 0.0;
    double inputs[1] = {0.0};
    int discrete[1] = {0};
    const int result = mission::equationStep(*this, w.values, inputs, discrete, true);
    C = inputs[0];
    if ((result & 1) != 0) {
        mileStone.addLocAchievement(UseSwitch);
    }
    // When a trigger fires, each belt whose speed the body has just passed through since the last
    // step takes the body's present speed.
    if (result >= 2) {
        mileStone.addLocAchievement(UseTrigger);
        for (int k = 0; k < 3; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            if (w.level == Dandy) {
                // On the Dandy level the thrust still has to follow, so the crossing is tested
                // with an offset of twice the mass over the damping, and the belt is merely noted.
                // The third belt uses the mass without feet.
                const double offset =
                    2.0 * (k < 2 ? w.masses.total : w.masses.noFeet) / w.masses.damping;
                if (crossed(w.beltSpeed[i] + offset, w.previousVy, body.vy)) {
                    w.beltPending[i] = true;
                }
            } else if (crossed(w.beltSpeed[i], w.previousVy, body.vy)) {
                retuneBelt(*this, k, body.vy, true);
            }
        }
    }
    if (w.level != Dandy) {
        w.thrust = C;
    } else {
        const double before = w.thrust;
        w.thrust = lagThrust(w.thrust, C, w.lastStep, w.masses.damping);
        // The noted belts are settled in the step where the lagging thrust arrives at the command.
        // A belt is retuned if the body is then within 0.015 of its speed, and its label follows
        // just when the thrust was rising.
        if (w.thrust == C && before != C) {
            const bool rising = before < C;
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = static_cast<std::size_t>(k);
                if (w.beltPending[i] && std::fabs(w.beltSpeed[i] - body.vy) < 0.015) {
                    retuneBelt(*this, k, body.vy, rising);
                }
            }
            // Belts that did not fit are dropped as well, so an old note cannot act on a later
            // thrust change.
            w.beltPending.fill(false);
        }
    }
    // Must come after the crossing tests, which need the velocity of the step before.
    w.previousVy = body.vy;
    for (std::size_t i = 0; i < 3; ++i) {
        w.beltMatchedMark[i] = std::fabs(body.vy - w.beltSpeed[i]) < 0.015;
    }
    double N = std::clamp(w.thrust / kMaxThrust, 0.0, 1.0);
    // The thrust is held at zero from the fall of the sparkler to the blast, so the craft stays on
    // the bridge whatever the equations ask for.
    if (w.stage >= 8 && w.stage <= 10) {
        N = 0.0;
    }
    if (!w.broken && !craft.intact) {
        w.broken = true;
        w.brokenTime = playClock.playTime;
    }
    // The levelling term combines the height difference between masses 4 and 5 with its rate of
    // change: dy = 0.1 and dv = -0.05 give 0.5 - 0.1 = 0.4.
    const landing::Mix mix = landing::mixThrust(N, 5.0 * dy + 2.0 * dv, w.broken || w.section >= 5);
    double* commands = pilotItf.blocks[0].commands;
    commands[0] = N;
    commands[1] = mix.right;
    commands[2] = mix.left;
}

// Rebuilds the value table from the craft's motion after the step, in a local array, so the table
// used by wDropEvalItf is left alone. It does nothing when the parse failed or no trigger is
// armed.
bool Zelvane::wDropTestTriggers() {
    DropMission& w = *dropMission;
    if (!parseOk || !simpleItf.anyTriggersArmed()) {
        return false;
    }
    const TinkerToy& craft = *crafts[0];
    const MassMotion body = craft.getMassMotion(0, 1);
    const MassMotion side = craft.getMassMotion(0, 2);
    double values[22];
    equationValues(body.vy, side.y, w.beltSpeed, values);
    SimpleVarVals vals;
    vals.funcVals = values;
    vals.inpVals = values;
    vals.trigVals = values;
    vals.dispVals = values;
    return simpleItf.testTriggers(vals);
}

// Prepares what the pilot's code and the panel read: time in sensor 255, position, velocity and
// acceleration of mass 0 from sensor 128 on, then the texts, plots and data dump.
bool Zelvane::wDropPreItf(double step) {
    (void)step;
    DropMission& w = *dropMission;
    if (w.menu.active || crafts == nullptr) {
        return false;
    }
    locRecorder.update();
    PilotItfBlock& block = pilotItf.blocks[0];
    block.sensors[255] = playClock.playTime;
    TinkerToy& craft = *crafts[0];
    w.section = sectionOf(craft.getMassMotion(0, 1).y);
    const MassMotion m = craft.getMassMotion(0, 0);
    const double pokey[] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
    std::copy(std::begin(pokey), std::end(pokey), block.sensors + 128);

    w.hudX.format("x: %+.2f m", m.x);
    w.hudY.format("y: %+.2f m", m.y - w.pierY);
    // The tiny addition keeps rounding noise from flickering the sign: -0.000005 prints as +0.00
    // and not as -0.00.
    w.hudVx.format("vx: %+.2f m/s", m.vx + 0.00001);
    w.hudVy.format("vy: %+.2f m/s", m.vy);
    w.hudAx.format("ax: %+.2f m/s", m.ax + 0.000001);
    w.hudAy.format("ay: %+.2f m/s", m.ay);
    w.hudMass.format("Mass: %.2f kg", block.sensors[254]);
    if (w.level == Newbie || w.level == Trainee || w.level == Dandy) {
        w.hudFlowers.format("Flowers: %i", w.flowerCount);
    }
    if (w.level == Prodigy) {
        // There is no course time before the blast or during the intro, so dashes stand in. After
        // completion the final percentage stays fixed instead of running on.
        if (w.stage < 11 || worldState == 1) {
            w.hudTime.format("Time: --------");
        } else if (w.stage == 99) {
            w.hudTime.format("Time: %.2f%%", w.finalPercent);
        } else {
            w.hudTime.format("Time: %.2f%%",
                             percentLeft(w.clockD, playClock.playTime - w.courseStart));
        }
    }
    // The pokey's vertical speed beside each belt's label.
    const double boards[3][2] = {{-12.38, 198.6}, {11.86, 64.93}, {-11.67, -100.78}};
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f m/s", m.vy);
    for (int b = 0; b < 3; ++b) {
        Billboard& board = billboards[kSpeedBoards[b]];
        board.reset();
        board.gap = 0.5;
        board.addToMessage(text, 1, 0, boards[b][0], boards[b][1], 1.0);
    }
    if (parseOk) {
        // At most four displays are shown, which limits the rows panelTexts has to place.
        w.displayLines = std::min(simpleItf.nDisplays, 4);
        for (int i = 0; i < w.displayLines; ++i) {
            w.hudDisplays[i].format("%s: %.2f", simpleItf.getDisplayName(i).c_str(),
                                    simpleItf.getDisplayVal(i));
        }
        w.hudScript.format("Script: %s", simpleItf.getScriptName().c_str());
        std::string names[SimpleItf::maxTriggerDisplays];
        double values[SimpleItf::maxTriggerDisplays];
        w.triggerLines = simpleItf.getArmedTriggerDisplays(names, values);
        for (int i = 0; i < w.triggerLines; ++i) {
            w.hudTriggers[i].format("%s: %.2f", names[i].c_str(), values[i]);
        }
    }
    if (worldState != 1 && pilotItf.names.paused == 0 && pilotItf.plots != nullptr) {
        const auto time = static_cast<float>(playClock.playTime);
        pilotItf.plots[0].input(3, time, static_cast<float>(m.vy));
        pilotItf.plots[0].input(4, time, static_cast<float>(m.ay));
    }
    // The data dump on logical button 6: the next free letter's file, never an earlier one.
    const auto button = pilotItf.callbacks.pilotJoystickButton;
    const bool down = button != nullptr && button(0, mission::kDumpButton) != 0;
    // Releasing the button arms the next dump, so holding it down writes one file and not one per
    // step.
    if (!down) {
        w.dumpArmed = true;
    } else if (w.dumpArmed && pilotItf.plots != nullptr) {
        w.dumpArmed = false;
        const std::string base = dataFolder + "data/dropDat";
        // A dump that waited takes its name first, so the one shown is the one this dump gets.
        keyManager.records().writeWaiting();
        const char letter = DataPlot::firstFreeLetter(base, w.dumpLetter, keyManager.records());
        if (letter == 0) {
            consoleLine("Dump Data: no free file name (dropDatA.txt to dropDatZ.txt are taken).");
        } else {
            const std::string path = base + letter + ".txt";
            consoleLine("Dump Data: " + path);
            pilotItf.plots[0].dumpNamed(DataPlot::namesFrom(base, letter), true,
                                        keyManager.records());
            std::snprintf(text, sizeof text, "Data file: dropDat%c.txt", letter);
            w.dumpNote = text;
            // The next search starts after this letter, and resetting displayTimer shows the note
            // for its four seconds.
            w.dumpLetter = static_cast<char>(letter + 1);
            w.displayTimer = 0.0;
        }
    }
    return false;
}

// Runs one step of the mission: commands, physics, triggers, then the rules that read the new
// positions. Menu, survey page and a failed parse hold everything still.
void Zelvane::wDropUpdate(double step) {
    DropMission& w = *dropMission;
    if (w.menu.active) {
        wDropLevelSelect(step);
        return;
    }
    if (surveyActive() || !parseOk) {
        return;
    }
    if (worldState == 1) {
        // When the intro has brought worldState to 2, the flight goes on in this same step;
        // otherwise the step ends here.
        intro(*this);
        if (worldState != 2) {
            return;
        }
    }
    if (worldState == 3) {
        mission::runFadeOut(*this);
        return;
    }
    if (worldState != 2) {
        return;
    }

    w.lastStep = step;
    const double t = playClock.playTime;
    TinkerToy& craft = *crafts[0];
    // Commands come first, then the copy of the old state, then the physics step. Triggers are
    // tested on the moved craft, and not once it has come apart.
    wDropEvalItf();
    craft.makeStateCopy();
    const bool alive = craft.step(step, t);
    if (craft.intact) {
        wDropTestTriggers();
    }
    if (w.twinkle.lit) {
        w.twinkle.updateAt(w.hook.x, w.hook.y, step);
    }
    if (w.displayTimer < 15.0) {
        w.displayTimer += step;
    }
    double mx[6] = {}, my[6] = {};
    for (int m = 0; m < 6; ++m) {
        const MassMotion motion = craft.getMassMotion(0, m);
        mx[m] = motion.x;
        my[m] = motion.y;
    }
    soundPlayer.setSpecVolume("Whirl", static_cast<float>(whirlVolume(my[0])));

    if (w.whole && w.stage < 99) {
        bool lostOne = false;
        // Up to the second belt all six masses must be there. After that just the first four
        // count, because losing feet 4 and 5 to the lasers is part of the course.
        const int upTo = w.beltIndex < 2 ? 6 : 4;
        for (int m = 0; m < upTo; ++m) {
            lostOne = lostOne || !craft.checkMassActive(m);
        }
        if ((w.beltIndex < 2 && w.broken) || lostOne) {
            w.whole = false;
            showHint(*this, kUpperHint, "Uh Oh!", 1.4);
            showHint(*this, kLowerHint, "Uh Oh!", 1.2);
        }
    }
    if (!alive) {
        const CrashCount crash = crashCount(w.start, w.stage, w.beltIndex, mx[0], my[0]);
        if (crash.event >= 0) {
            mileStone.addLocAchievement(crash.event);
            keyManager.createLogEntryCoords(crash.code, true, mx[0], my[0], 0.0);
            mileStone.writeLocData();
            if (crash.minder) {
                mileStone.surveyMinder(crash.event);
            }
        }
    }

    if (w.level >= Trainee && w.section == 5) {
        runLasers(*this, mx, my, step);
    }
    w.hook = hookPoint(mx[2], my[2], mx[3], my[3]);
    if (w.onCourse && w.beltIndex < 3) {
        // stepBelt returns requests and they are carried out here, before the halo is moved to the
        // hook, so a halo brought out now already stands in the right place.
        const BeltStep belt = stepBelt(w, w.hook.y, t, step, w.halo.shown);
        if (belt.deployHalo) {
            w.halo.deployInTime(0.5);
            w.twinkle.light(w.hook.x, w.hook.y, 3.0, 0.6);
            soundPlayer.play("PowerUp", 0.15f, false, true);
        }
        if (belt.matched) {
            soundPlayer.playRandomGlee(1.0f);
        }
        if (belt.retractHalo) {
            w.halo.retract();
            soundPlayer.stop("PowerUp");
        }
        if (belt.remakeHalo) {
            w.halo.init(4.0, 23);
        }
    }
    w.halo.update(w.hook.x, w.hook.y, step);
    if (w.level != Practice) {
        wDropCrash(step);
    }
    for (std::size_t p = 0; p < w.powder.size(); ++p) {
        double px = 0.0, py = 0.0;
        if (w.powderLoaded[p] && w.powder[p].update(px, py, step)) {
            const double d = std::fabs(py - my[0]);
            // The gust fades with the distance from the craft: 5 units away gives 0.4 x 0.75 =
            // 0.3, and from 20 on there is no sound.
            if (d < 20.0) {
                soundPlayer.playRandomGust(static_cast<float>(0.4 * (1.0 - d / 20.0)));
            }
        }
    }
    w.cycleTimer += step;
    if (w.cycleTimer > 1.0) {
        w.cycleTimer = 0.0;
    }
    // The view follows the craft until completion. Practice and Newbie then look at a fixed height
    // of -56; the other levels keep the last view.
    if (w.stage < 99) {
        view.placeFOV(1.45, 0.0, my[0] - 3.9, 0.5, 0.5);
    } else if (w.level == Practice || w.level == Newbie) {
        view.placeFOV(view.zoom, 0.0, -56.0, 0.5, 0.5);
    }
    runBridge(*this, mx[0], my[0]);
    runProdigyClock(*this, t);
    // Completion is tested before the piers, so it takes effect in the step after the second pier
    // is reached. A laser armed below likewise starts its count in the next step.
    completeMission(*this, t);
    if (w.level >= Trainee) {
        armLasers(*this, my[4]);
    }
    runPiers(*this, my);
    endOfMission(*this, t);
    for (std::size_t e = 1; e < w.explosions.size(); ++e) {
        if (w.explosions[e].running) {
            w.explosions[e].update(t);
        }
    }
    w.sparkler.update(t);

    bool end = !alive;
    // A request to quit is tested first and wins over one to select. Quitting clears both restart
    // flags, and selecting sets both so that the world opens again with its menu.
    if (pilotItf.names.quitRequest != 0) {
        restartWorld = false;
        selectOnEntry = false;
        keyManager.createLogEntryExit();
        end = true;
    } else if (pilotItf.names.selectRequest != 0) {
        restartWorld = true;
        selectOnEntry = true;
        keyManager.writeLogEntries();
        end = true;
    }
    if (end) {
        mission::enterFadeOut(*this);
    }
}
