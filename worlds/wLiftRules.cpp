// World 24, the lift mission: what runs while it plays. The frame, the lift law, the equation
// step, the phases with their grabs, dockings and hand-overs, the gates, lasers and fireworks,
// the crashes and misses, and the control tick with its texts and data dumps.
#include "worlds/wLiftRules.h"

#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "worlds/missionFrame.h"

#include <algorithm>
#include <cmath>

namespace lift {

// Explicit Euler step: the height moves with the old velocity, and the new velocity is computed
// from the old height, so both results are formed before either is stored. With h=10, v=0,
// target=12 and gain=0.1, the first call leaves h at 10 and sets v to 0.2; the lift moves on the
// next call.
void stepLift(double& h, double& v, double target, double dt, double gain, double damping,
              double limit) {
    const double hNew = h + dt * v;
    // The velocity change is not multiplied by dt, so gain and damping act per call, and a
    // different step length changes how the lift responds. The clamp limits the speed in both
    // directions.
    const double vNew = std::clamp(v + gain * (target - h) - damping * v, -limit, limit);
    h = hNew;
    v = vNew;
}

double liftTarget(double result, int phase) {
    // From the firing of the first lasers until the lift pad is released in phase 8, the equation
    // result is ignored and the target is the start height.
    if (phase >= 4 && phase <= 8) {
        return kLiftStart;
    }
    // The equation result is 6 above the lift coordinate, so the lift target stays within 4 to 86:
    // a result of 100 becomes 92 and then 86. heightLabel adds the same 6 back for the display.
    return std::clamp(result, 10.0, 92.0) - 6.0;
}

// The tolerance applies to the error in squared distance, not to metres. Around the docking
// distance of 5, an error of 0.08 in the square is about 0.008 in distance, since the square
// changes by 10 per unit there.
double dockTolerance(int phase, Level level, int activeScript) {
    // The second leg is tested first, so neither the level nor the active script changes its
    // tolerance.
    if (phase == 21) {
        return 0.08;
    }
    if (activeScript == 0) {
        return 0.01;
    }
    return level == Crony ? 0.25 : 0.06;
}

// Position and speed must both match in the same frame. Passing through the right distance too
// fast does not dock, and the second leg halves the speed allowed from 0.02 to 0.01.
bool docks(double error, double relativeSpeed, int phase, Level level, int activeScript) {
    const double tolerance = dockTolerance(phase, level, activeScript);
    const double speedLimit = phase == 21 ? 0.01 : 0.02;
    return std::fabs(error) < tolerance && std::fabs(relativeSpeed) < speedLimit;
}

// Keeps laser 1 out of the band from -1.6 to 1.7 radians by snapping to the end with the same
// sign. An angle of -0.5 gives -1.6, and both 0 and 0.5 give 1.7; angles outside the band pass
// unchanged.
double laser1Angle(double angle) {
    if (angle > -1.6 && angle < 0.0) {
        return -1.6;
    }
    if (angle >= 0.0 && angle < 1.7) {
        return 1.7;
    }
    return angle;
}

// The search uses the full path, but the name returned is relative to the data folder, so the
// caller has to put the folder in front again. Nothing is returned when no letter is free.
std::optional<std::string> freeDumpPath(const std::string& dataFolder, char from,
                                        const RecordFiles& records) {
    const char letter = DataPlot::firstFreeLetter(dataFolder + "data/liftDat", from, records);
    if (letter == 0) {
        return std::nullopt;
    }
    return std::string("data/liftDat") + letter + ".txt";
}

} // namespace lift

namespace {

using namespace lift;

// The docking distance of 5, squared, so that it compares directly with a squared distance and
// needs no root.
constexpr double kDockDistanceSq = 25.0;

std::string heightLabel(double h) {
    return formatHudLine("%.2f", h + 6.0);
}

struct MassAt {
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
};
// Reads one mass of craft object 0 as a snapshot; a later step of the craft does not update a copy
// already taken.
MassAt massAt(TinkerToy& craft, int m) {
    MassAt at;
    craft.getMassDat(0, m, at.x, at.y, at.vx, at.vy, at.ax, at.ay);
    return at;
}

} // namespace

// Readings go in and a new lift target comes out. The function, input, trigger and display tables
// all point at the one variables array, so the single fill at the top serves all four and has to
// come before the equation step.
void Zelvane::wLiftEvalItf() {
    WorldValues& w = liftMission;
    fillVariables(w.readings, w.level, w.variables.data());
    w.values.funcVals = w.variables.data();
    w.values.inpVals = w.variables.data();
    w.values.trigVals = w.variables.data();
    w.values.dispVals = w.variables.data();
    w.values.ctxVals = nullptr;
    w.values.pblaVals = nullptr;
    // The result starts as the current target in equation units, so a step that leaves it alone
    // keeps the target: 40 goes in as 46 and liftTarget brings it back to 40, outside phases 4 to
    // 8.
    double result[1] = {w.liftTarget + 6.0};
    int discrete[1] = {0};
    mission::equationStep(*this, w.values, result, discrete, true);
    w.liftTarget = liftTarget(result[0], playClock.phase);
}

namespace {

// The explosion at an aim point, started at the run time.
void fireworks(Zelvane& game, WorldValues& w, int which, double x, double y) {
    // The slots are reused during a mission; slot 0 fires at the first release, at both pad
    // hand-overs and at the balloons. init therefore runs before each start to move the explosion
    // to its new point.
    Explosion& explosion = *w.explosions[which];
    explosion.init(64, Tarn::getImage("IMAGE_DOTO"), &game.view, &game.random, 0.5, 7.0, 1.4, 0.12,
                   16.0, x, y, 0.0, 0.0, -4.0);
    explosion.start(game.playClock.playTime);
}

// The first-leg crash and miss events by level, with their minder calls.
void levelFailure(Zelvane& game, Level level) {
    // A level without an entry here, such as Rookie, yields -1 and adds nothing to the general
    // crash or miss event that the caller has already recorded.
    const int event = level == Wily     ? CrashFirstSideIntermediate
                      : level == Smarty ? CrashFirstSideExpert
                      : level == Crony  ? CrashFirstSideCrony
                                        : -1;
    if (event >= 0) {
        game.mileStone.addLocAchievement(event);
        game.mileStone.surveyMinder(event);
    }
}

void resetBoard(Billboard& board, std::initializer_list<Billboard::Entry> entries) {
    board.reset();
    for (const Billboard::Entry& e : entries) {
        board.addToMessage(e.text, e.font, 0, e.x, e.y, e.size);
    }
}

// The coordinates are narrowed to float here, so callers can build their entry lists from plain
// double values without casts.
Billboard::Entry text(const std::string& t, double x, double y, double size, int font = 0) {
    Billboard::Entry e;
    e.text = t;
    e.font = font;
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.size = static_cast<float>(size);
    return e;
}

} // namespace

// Each frame passes the menu, the survey and parse check, the fade-in, the running step and the
// fade-out in that order. In a running frame the craft is stepped first, then the lift, then the
// positions, and the phase logic comes last because it uses the aim points and angles of this
// frame.
void Zelvane::wLiftUpdate(double step) {
    WorldValues& w = liftMission;
    if (w.menuShowing) {
        wLiftLevelSelect(step);
        return;
    }
    if (surveyActive() || !parseOk) {
        return; // a failed interface freezes the world where it is
    }
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { soundPlayer.loopMusic("StratLoop", 0.25f, true); };
    hooks.quitWrites = [this] { keyManager.createLogEntryExit(); };
    hooks.pendingLog = [this] { keyManager.writeLogEntries(); };
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        return;
    }
    if (worldState == 2) {
        TinkerToy& craft = *crafts[0];
        PilotItfBlock& block = pilotItf.blocks[0];
        const int phase = playClock.phase;
        // In phase 0 the craft is not stepped and ok stays true; wLiftPhaseStep then moves on to
        // phase 1, so the physics starts with the next frame.
        bool ok = true;
        if (phase > 0) {
            block.commands[kWobbleChannel] = playClock.rotators[56].angle;
            // Runs before stepLift so that the lift chases the target computed in this same frame.
            wLiftEvalItf();
            ok = craft.step(step, playClock.playTime);
            // Counts up from the last data dump and stops soon after 15 seconds; wLiftPreItf sets
            // it back to zero when a dump is made.
            if (w.sinceDump < 15.0) {
                w.sinceDump += step;
            }
            // Only one lift moves at a time. The reference selects its height, while the velocity
            // is a single value shared by both lifts.
            double& h = w.liftIndex == 0 ? w.lift1 : w.lift2;
            stepLift(h, w.liftVelocity, w.liftTarget, step, w.gain, w.damping, w.speedLimit);
            // The wheel angles are derived from the total travel instead of being summed per
            // frame, so they cannot drift from the lift height. A travel of 21.6 gives 10 for the
            // first wheel and about 10.31 for the second.
            const double turned = h - kLiftStart;
            if (w.liftIndex == 0) {
                w.wheel1a = turned / 2.16;
                w.wheel1b = turned / 2.095;
            } else {
                w.wheel2a = turned / 2.16;
                w.wheel2b = turned / 2.095;
            }
            // The platform chain of the lift that moves, so that the craft meets the platform
            // where it is drawn ("Crony" keeps lift 1 moving after its hand-over).
            const bool second = w.liftIndex != 0;
            boundary.chains[second ? kPlatform2 : kPlatform1].setDynamicRef(
                second ? kShaft2X : kShaft1X, h, 0.0);
            w.blink += step;
            // The counter restarts from zero about once a second; the small excess over 1 is
            // dropped.
            if (w.blink > 1.0) {
                w.blink = 0.0;
            }
        }
        // A failed craft step counts as a pad crash only while the craft is trying to dock. In
        // other phases the failure is passed on to endRunningStep without a crash event.
        if (!ok && (phase == 2 || phase == 21)) {
            const bool first = phase == 2;
            keyManager.createLogEntryCoords(first ? 1 : 3, true, w.liftTarget,
                                            first ? w.lift1 : w.lift2, w.liftVelocity);
            if (first) {
                mileStone.addLocAchievement(CrashFirstPad);
                mileStone.surveyMinder(CrashFirstPad);
                levelFailure(*this, w.level);
                mileStone.writeLocData();
            } else {
                mileStone.addLocAchievement(CrashSecondPad);
                mileStone.writeLocData();
                mileStone.surveyMinder(CrashSecondPad);
            }
        }
        // Everything below reads the position of this mass, so aiming and phase logic stop once it
        // is no longer active.
        if (craft.checkMassActive(kPokey)) {
            wLiftPositions();
            // Only phase 0 returns true, so this does not hide a failed craft step later in the
            // mission.
            if (wLiftPhaseStep(step)) {
                ok = true;
            }
        }
        mission::FrameRules rules;
        rules.submenu = true;
        mission::endRunningStep(*this, rules, ok, hooks);
    }
    mission::runFadeOut(*this);
}

// Computes the aim points and laser angles for the current leg and redraws the moving lift label.
// Phases below 20 use the pads of the first lift and all others those of the second. An aim point
// not set for a phase keeps its last value, which leaves a beam pointing where it was.
void Zelvane::wLiftPositions() {
    WorldValues& w = liftMission;
    TinkerToy& craft = *crafts[0];
    const int phase = playClock.phase;
    const MassAt pokey = massAt(craft, kPokey);
    if (phase < 20) {
        const MassAt a = massAt(craft, kPad1L);
        const MassAt b = massAt(craft, kPad1R);
        const MassAt pad = massAt(craft, kLiftPad1);
        billboards[3].reset();
        billboards[3].addToMessage(w.liftLabel[0], 0, 0, 6.21, w.lift1 + 4.07, 1.0);
        if (phase <= 1) {
            w.aimX[0] = w.aimX[1] = pokey.x;
            w.aimY[0] = w.aimY[1] = pokey.y;
        } else if (phase <= 4) {
            // Until the pads are released, the aim points are the midpoints of the two links
            // between craft and pad, so the beams hit the links and not the masses.
            w.aimX[0] = (pokey.x + a.x) / 2.0;
            w.aimY[0] = (pokey.y + a.y) / 2.0;
            w.aimX[1] = (pokey.x + b.x) / 2.0;
            w.aimY[1] = (pokey.y + b.y) / 2.0;
        } else if (phase <= 11) {
            w.aimX[1] = (pokey.x + pad.x) / 2.0;
            w.aimY[1] = (pokey.y + pad.y) / 2.0;
            // Direction from the craft to the hanging pad: straight down is about -1.571 and level
            // to the left is near -3.14. Phase 8 times the release from this angle.
            w.swingAngle = std::atan2(pad.y - pokey.y, pad.x - pokey.x);
        }
        // The first explosions start on the change from phase 4 to phase 5, so there is nothing to
        // update before that.
        if (phase >= 5) {
            for (auto& explosion : w.explosions) {
                explosion->update(playClock.playTime);
            }
        }
        w.aimX[2] = pokey.x;
        w.aimY[2] = pokey.y;
        w.laserAngle[0] =
            std::clamp(std::atan2(w.aimY[0] - kLaser0Y, w.aimX[0] - kLaser0X), -1.5708, 1.5708);
        w.laserAngle[2] = std::atan2(w.aimY[1] - kLaser2Y, w.aimX[1] - kLaser2X);
        w.laserAngle[1] = laser1Angle(std::atan2(pokey.y - kLaser1Y, pokey.x - kLaser1X));
    } else {
        const MassAt a = massAt(craft, kPad2L);
        const MassAt b = massAt(craft, kPad2R);
        const MassAt pad = massAt(craft, kLiftPad2);
        // Phase 24 deactivates the balloons when they are high enough. The pad mass then stands in
        // for the balloon, so no inactive mass is read.
        const MassAt balloonA = craft.checkMassActive(kBalloon2L) ? massAt(craft, kBalloon2L) : a;
        const MassAt balloonB = craft.checkMassActive(kBalloon2R) ? massAt(craft, kBalloon2R) : b;
        billboards[5].reset();
        billboards[5].addToMessage(w.liftLabel[1], 0, 0, 70.17, w.lift2 + 4.07, 1.0);
        if (phase <= 21) {
            w.aimX[1] = w.aimX[2] = pokey.x;
            w.aimY[1] = w.aimY[2] = pokey.y;
        } else if (phase <= 23) {
            w.aimX[1] = (balloonA.x + a.x) / 2.0;
            w.aimY[1] = (balloonA.y + a.y) / 2.0;
            w.aimX[2] = (balloonB.x + b.x) / 2.0;
            w.aimY[2] = (balloonB.y + b.y) / 2.0;
        } else if (phase <= 25) {
            w.aimX[1] = (pokey.x + pad.x) / 2.0;
            w.aimY[1] = (pokey.y + pad.y) / 2.0;
        }
        w.laserAngle[2] = std::atan2(w.aimY[1] - kLaser2Y, w.aimX[1] - kLaser2X);
        // This value lasts only from phase 26 on. Below phase 25 the next assignment replaces it,
        // and in phase 25 wLiftPhaseStep sets the angle later in the same frame.
        if (w.laserAngle[2] < -0.524) {
            w.laserAngle[1] = -0.524;
        }
        if (phase < 25) {
            w.laserAngle[1] = laser1Angle(std::atan2(w.aimY[2] - kLaser1Y, w.aimX[2] - kLaser1X));
        }
        for (auto& explosion : w.explosions) {
            explosion->update(playClock.playTime);
        }
    }
}

// The view always follows the craft sideways, but the height is passed in so that callers can cap
// it, as the miss phases do to let the craft rise out of the picture.
void Zelvane::wLiftCamera(double zoom, double y, double fraction) {
    const MassAt pokey = massAt(*crafts[0], kPokey);
    view.placeFOV(zoom, pokey.x, y, 0.5, fraction);
}

// Advances the mission by at most one phase per frame. The normal path is 0 to 9, then 20 to 27; a
// missed docking leads to 16 on the first leg or 36 on the second, and Crony goes from 8 straight
// to 26. The docking and gate methods also write the phase, through the same play clock.
bool Zelvane::wLiftPhaseStep(double step) {
    WorldValues& w = liftMission;
    TinkerToy& craft = *crafts[0];
    PilotItfBlock& block = pilotItf.blocks[0];
    const double t = playClock.playTime;
    const MassAt pokey = massAt(craft, kPokey);
    const double x0 = pokey.x;
    const double y0 = pokey.y;
    int& phase = playClock.phase;
    const auto distanceSq = [&](int m) {
        const MassAt at = massAt(craft, m);
        return (at.x - x0) * (at.x - x0) + (at.y - y0) * (at.y - y0);
    };
    switch (phase) {
    case 0:
        phase = 1;
        w.gateState = 0;
        return true;
    case 1:
    case 20: {
        const bool first = phase == 1;
        const double d2 = distanceSq(first ? kPad1L : kPad2L);
        // The thresholds are squared distances: 42.25 is 6.5 and 30.25 is 5.5. The first only sets
        // the near-pad flag, the second arms the grab.
        if (d2 < 42.25) {
            w.nearPad = true;
        }
        if (d2 < 30.25) {
            w.armed = true;
        }
        if (first) {
            wLiftCamera(2.0, std::min(y0, 153.5), 0.65);
        } else {
            wLiftCamera(1.5, y0, 0.7);
            if (t - w.gateTime > 3.0) {
                w.panelShown = true;
            }
        }
        // The grab needs two steps: come within 5.5, then move out past it again. A craft at a
        // squared distance of 29 is armed and takes the pad on the first frame above 30.25, so the
        // links are made near that length and not at the closest point.
        if (w.armed && d2 > 30.25) {
            craft.reassignConstraint(kGrabLeft, kPokey, first ? kPad1L : kPad2L);
            craft.reassignConstraint(kGrabRight, kPokey, first ? kPad1R : kPad2R);
            // The pegs stop acting as boundaries at the moment the links take over the pad.
            boundary.chains[first ? kPeg1L : kPeg2L].active = false;
            boundary.chains[first ? kPeg1R : kPeg2R].active = false;
            (first ? w.grabTime : w.grab2Time) = t;
            w.nearPad = false;
            w.armed = false;
            // Smarty gets its height pair at the grab, with yB as the grab height. The gate
            // methods therefore write no readings for this level.
            if (w.level == Smarty) {
                w.readings.yB = y0;
                if (first) {
                    resetBoard(billboards[2],
                               {text(formatHudLine("yA=%.2f m", w.readings.yA), 2.61, 106, 0.9),
                                text(formatHudLine("yB=%.2f m", w.readings.yB), 2.61, 104, 0.9)});
                } else {
                    resetBoard(billboards[4],
                               {text(formatHudLine("yA=%.2f m", w.readings.yA), 75, 100.9, 0.9),
                                text(formatHudLine("yB=%.2f m", w.readings.yB), 75, 98.9, 0.9)});
                }
            }
            phase = first ? 2 : 21;
        }
        break;
    }
    case 2:
    case 21:
        // Docking is checked before the gates. Success changes the phase, so the tests below read
        // it again and a craft that docks in this frame cannot also be counted as a miss.
        wLiftDocking(step, pokey.vy);
        if (phase == 2) {
            wLiftGatesFirst(step, y0, pokey.vy);
        } else if (phase == 21) {
            wLiftGatesSecond(y0, pokey.vy);
        }
        break;
    case 3: {
        const double since = t - w.dockTime;
        // Holds the camera fraction for 4 seconds, then eases it over 10 seconds without a jump:
        // 0.7 at 4 seconds, 0.475 at 9 and 0.25 from 14 on.
        const double fraction = since < 4.0    ? 0.7
                                : since < 14.0 ? 0.7 - 0.045 * (since - 4.0)
                                               : 0.25;
        wLiftCamera(1.5, y0, fraction);
        // The flag limits the event to one per leg, since the craft stays above this height for
        // many frames; wLiftDocking clears it for each docking.
        if (y0 > 100.0 && !w.grabCounted) {
            w.grabCounted = true;
            mileStone.addLocAchievement(GrabFirstPayload);
            keyManager.createLogEntryEvent(1, false, 0.0);
            simpleItf.setScriptIdx(0, 0);
        }
        // The beams come on 4 units before phase 4 cuts the links, so they are visible on the way
        // up.
        if (y0 > 148.4) {
            w.beam[0] = w.beam[2] = true;
            soundPlayer.play("Laser", 1.0f);
            phase = 4;
        }
        break;
    }
    case 4:
        wLiftCamera(1.5, y0, 0.25);
        if (y0 > 152.4) {
            // These two links are only switched off, because phase 5 reuses them to hang the craft
            // on the car.
            craft.deactivateConstraint(kGrabLeft);
            craft.deactivateConstraint(kGrabRight);
            if (craft.checkMassActive(kPad1L)) {
                craft.attachSpring(0, kPad1L, 8.68, 154.7, 50.0, 3.0);
            }
            w.beam[0] = w.beam[2] = false;
            fireworks(*this, w, 0, w.aimX[0], w.aimY[0]);
            fireworks(*this, w, 1, w.aimX[1], w.aimY[1]);
            soundPlayer.play("FireworkB", 0.5f);
            soundPlayer.play("FireworkC", 0.5f);
            phase = 5;
        }
        break;
    case 5:
        wLiftCamera(1.5, y0, 0.25);
        // The craft rises freely from the release until this height, where the two grab links tie
        // it to the car. Clearing the stop byte lets the car run until phase 7 sets it again
        // beyond the second shaft.
        if (y0 > 170.0) {
            craft.reassignConstraint(kGrabLeft, kPokey, kCarLeft);
            craft.reassignConstraint(kGrabRight, kPokey, kCarRight);
            block.commandFlags[kStopByte] = 0;
            phase = 6;
        }
        break;
    case 6:
        wLiftCamera(1.5, y0, 0.25);
        block.commandFlags[kStopByte] = 0;
        w.carMarker[0] = false;
        phase = 7;
        break;
    case 7:
        wLiftCamera(1.5, y0, 0.7);
        if (x0 > kShaft2X) {
            block.commandFlags[kStopByte] = 1;
            w.laserState = 0;
            w.panelShown = false;
            phase = 8;
            // In about half of the runs the laser fires as soon as phase 8 begins; otherwise it
            // waits for a full swing of the pad.
            w.laserAtOnce = random.floatRange(0.0f, 1.0f) < 0.5f;
        }
        break;
    case 8:
        wLiftCamera(1.5, y0, 0.7);
        if (w.laserAtOnce) {
            if (w.laserState != 2) {
                w.laserState = 2;
                w.beam[2] = true;
                soundPlayer.play("Laser", 0.5f);
            }
        } else if (w.laserState == 0 && w.swingAngle < -3.05) {
            w.laserState = 1;
        } else if (w.laserState == 1 && w.swingAngle > -2.2) {
            w.laserState = 2;
            w.beam[2] = true;
            soundPlayer.play("Laser", 0.5f);
        }
        // The link is cut a little before the pad hangs straight down, as -1.9 is about 0.33 short
        // of -1.571 on the way back from the left.
        if (w.laserState == 2 && w.swingAngle > -1.9) {
            craft.deactivateConstraint(kLiftLink);
            w.beam[2] = false;
            fireworks(*this, w, 0, w.aimX[1], w.aimY[1]);
            soundPlayer.play("FireworkB", 1.0f);
            w.handOverTime = t;
            phase = 9;
            // Crony has no second leg: this replaces the phase 9 set just above, starts the car
            // again and leaves the lift index at 0, so lift 1 goes on moving.
            if (w.level == Crony) {
                block.commandFlags[kStopByte] = 0;
                w.carMarker[1] = false;
                phase = 26;
            }
        }
        break;
    case 9:
        wLiftCamera(1.5, y0, 0.7);
        // The craft stays on the car for 3.9 seconds after the release before the second leg
        // begins.
        if (t - w.handOverTime > 3.9) {
            craft.deactivateConstraint(kGrabLeft);
            craft.deactivateConstraint(kGrabRight);
            w.gateTime = t;
            // From here on wLiftUpdate drives the second lift and its platform. The grab and gate
            // flags are shared by both legs, so they have to be cleared before phase 20 reads
            // them.
            w.liftIndex = 1;
            w.nearPad = false;
            w.armed = false;
            w.gateState = 0;
            // The readings have to describe the second payload before the next equation step.
            // Smarty takes the present height as yA; for the other levels the readings stay zero
            // until a gate sets them.
            w.readings.mP = kPokeyMass;
            w.readings.mC = w.draws.payload2;
            w.readings.mL = kLiftPadMass;
            w.readings.Fb = w.draws.buoyancy2;
            w.readings.yA = w.level == Smarty ? y0 : 0.0;
            w.readings.vA = w.readings.yB = w.readings.vB = 0.0;
            simpleItf.resetInputs();
            phase = 20;
        }
        break;
    // The miss was decided by the gate methods, but it is logged only once the craft has risen far
    // enough. The camera height is capped below that, so the craft is seen flying away first.
    case 16:
    case 36: {
        const bool first = phase == 16;
        wLiftCamera(1.5, std::min(y0, first ? 147.5 : 138.0), 0.7);
        if (y0 > (first ? 170.0 : 160.0)) {
            soundPlayer.playRandomDeath(1.0f);
            keyManager.createLogEntryCoords(first ? 2 : 4, true, 0.0, 0.0, 0.0);
            if (first) {
                mileStone.addLocAchievement(MissFirstPayload);
                mileStone.surveyMinder(MissFirstPayload);
                levelFailure(*this, w.level);
                mileStone.writeLocData();
            } else {
                mileStone.addLocAchievement(MissSecondPayload);
                mileStone.writeLocData();
                mileStone.surveyMinder(MissSecondPayload);
            }
            mission::enterFadeOut(*this);
        }
        break;
    }
    case 22: {
        const double since = t - w.dockTime;
        // Same easing as on the first leg but over 8 seconds: 0.7 until 4 seconds, 0.5 at 8 and
        // 0.3 from 12 on.
        const double fraction = since < 4.0 ? 0.7 : since < 12.0 ? 0.7 - 0.05 * (since - 4.0) : 0.3;
        wLiftCamera(1.5, y0, fraction);
        if (y0 > 96.0 && !w.grabCounted) {
            w.grabCounted = true;
            mileStone.addLocAchievement(GrabSecondPayload);
            keyManager.createLogEntryEvent(2, false, 0.0);
        }
        if (y0 > 100.0) {
            w.panelShown = false;
        }
        if (y0 > 140.0) {
            w.beam[1] = w.beam[2] = true;
            soundPlayer.play("Laser", 1.0f);
            phase = 23;
        }
        break;
    }
    case 23:
        wLiftCamera(1.5, y0, 0.3);
        if (y0 > 144.0) {
            w.beam[1] = w.beam[2] = false;
            // Constraints 12 and 13 return in phase 24, where they are reassigned to hang the pad
            // on the car.
            craft.deactivateConstraint(12);
            craft.deactivateConstraint(13);
            fireworks(*this, w, 0, w.aimX[1], w.aimY[1]);
            fireworks(*this, w, 1, w.aimX[2], w.aimY[2]);
            soundPlayer.play("FireworkC", 0.5f);
            soundPlayer.play("FireworkD", 0.5f);
            phase = 24;
        }
        break;
    case 24:
        // The height of the left balloon decides for both. The active check comes first, so the
        // mass is not read again after its removal.
        if (craft.checkMassActive(kBalloon2L) && massAt(craft, kBalloon2L).y > 175.0) {
            craft.deactivateMass(kBalloon2L);
            craft.deactivateMass(kBalloon2R);
        }
        if (y0 > 150.75) {
            // Three links tie the pad to the car: its left mass to both car masses and its right
            // mass to the right one.
            craft.reassignConstraint(10, kPad2L, kCarRight);
            craft.reassignConstraint(12, kPad2L, kCarLeft);
            craft.reassignConstraint(13, kPad2R, kCarRight);
            // The sweep starts from the angle laser 1 has now. The end angle lies below -pi, so
            // from a start such as -2 the laser turns through the left side and not back across
            // zero.
            w.laser1Start = w.laserAngle[1];
            w.laser1End = -4.188786666666666;
            block.commandFlags[kStopByte] = 0;
            w.carMarker[1] = false;
            w.handOverTime = t;
            phase = 25;
        }
        break;
    case 25:
        if (x0 < 61.6) {
            w.laserAngle[1] = w.laser1Start;
        } else if (x0 > 65.6) {
            w.laserAngle[1] = w.laser1End;
        } else {
            // The sweep follows the position of the craft, not time. The factor 0.25 is one over
            // the 4 units from 61.6 to 65.6, so at 63.6 the laser is halfway and both ends join
            // without a jump.
            w.laserAngle[1] = w.laser1Start + (w.laser1End - w.laser1Start) * (x0 - 61.6) * 0.25;
        }
        if (!w.beam[2] && x0 > 70.0) {
            w.beam[2] = true;
            soundPlayer.play("Laser", 0.5f);
        }
        if (x0 > 71.5) {
            craft.deactivateConstraint(kLiftLink);
            w.beam[2] = false;
            fireworks(*this, w, 0, w.aimX[1], w.aimY[1]);
            soundPlayer.play("FireworkB", 0.5f);
            phase = 26;
        }
        break;
    // Both endings meet here: Crony directly from phase 8, the other levels after the second pad
    // is released. Moving on to phase 27 makes the completion count only once.
    case 26:
        if (x0 > 95.0) {
            block.commandFlags[kStopByte] = 1;
            phase = 27;
            soundPlayer.play("Cheer", 1.0f);
            w.panelShown = false;
            keyManager.createLogEntryMission(0, nullptr, 0, nullptr, 0, nullptr, false);
            mileStone.addLocAchievement(completionEvent(w.level));
            mileStone.addEvComplete(kWorld, completionValue(w.level));
            mileStone.writeLocData();
            w.completeTime = t;
        }
        break;
    case 27:
        // The survey waits 4.5 seconds after completion. Phase 27 has no exit, so the flag is what
        // keeps the call from repeating every frame.
        if (!w.minderCalled && t - w.completeTime > 4.5) {
            w.minderCalled = true;
            mileStone.surveyMinder(completionEvent(w.level));
        }
        break;
    default:
        break; // unlisted phases leave the mission idle
    }
    return false;
}

// Runs every frame while the pad links are held, on either leg, and compares the craft with the
// lift pad. On success it links the two and moves to phase 3 or 22; otherwise it leaves the phase
// alone and the gate methods decide about a miss.
void Zelvane::wLiftDocking(double step, double pokeyVy) {
    (void)step;
    WorldValues& w = liftMission;
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;
    int& phase = playClock.phase;
    const bool first = phase == 2;
    const int leg = first ? 0 : 1;
    const double sinceGrab = t - (first ? w.grabTime : w.grab2Time);
    // The easing grows with the square of the time since the grab: 0.4375 after 0.6 seconds and
    // 1.75 at 1.2. After that it keeps the last value written.
    if (sinceGrab >= 0.0 && sinceGrab <= 1.2) {
        w.easing[leg] = 1.75 * sinceGrab * sinceGrab / 1.44;
    }
    const MassAt pokey = massAt(craft, kPokey);
    const MassAt pad = massAt(craft, first ? kLiftPad1 : kLiftPad2);
    const double d2 = (pad.x - pokey.x) * (pad.x - pokey.x) + (pad.y - pokey.y) * (pad.y - pokey.y);
    if (d2 < 36.0) {
        w.nearPad = true;
        // The sound plays once per leg, even if the craft leaves the radius of 6 and comes back.
        if (!w.anticipation[leg]) {
            w.anticipation[leg] = true;
            soundPlayer.play("Anticipation", 0.75f);
        }
    } else {
        w.nearPad = false;
    }
    // Error in squared distance, negative when the craft is closer than 5. At a distance of 5.02
    // it is about 0.2, which is within the 0.25 for Crony but not within the 0.06 of the other
    // levels.
    const double e = d2 - kDockDistanceSq;
    w.smallestError = std::min(w.smallestError, e);
    if (!docks(e, pokeyVy - pad.vy, phase, w.level, simpleItf.getScriptIdx(0))) {
        return;
    }
    w.liftLabel[leg] = first ? "Bingo!" : "Bravo!";
    soundPlayer.playRandomGleeLong(1.0f);
    craft.reassignConstraint(kLiftLink, kPokey, first ? kLiftPad1 : kLiftPad2);
    w.dockTime = t;
    // Resets the values that the next leg or the phase after docking starts from; with the large
    // number, the first error measured there becomes the new minimum.
    w.smallestError = 99.9;
    w.nearPad = false;
    w.grabCounted = false;
    phase = first ? 3 : 22;
    if (first) {
        resetBoard(billboards[1],
                   {text("Go for", -2.78, 138.5, 0.97, 1), text("a ride!", -2.78, 136, 0.97, 1)});
        switch (w.level) {
        case Rookie:
        case Smarty:
            resetBoard(billboards[2], {text("Good Job!", 2.61, 105, 1.1)});
            break;
        case Wily:
            resetBoard(billboards[2], {text("Up, Up!", 2.61, 105, 1.2)});
            resetBoard(billboards[6], {text("Good Job!", 2.61, 100.1, 1.1)});
            break;
        case Crony: {
            static const char* const kUp[] = {"Up, Up!", "Arriba!", "Montez!", "Nostaa!",
                                              "Khuphuka!"};
            static const char* const kGood[] = {"Good Job!", "Bien Hecho!", "Bien Fait!",
                                                "Hyvin Tehty!"};
            // The clamp keeps the index inside the five entries of kUp. kGood has only four, so
            // index 4 must take the separate two-line branch below.
            const int k = std::clamp(random.intRange(0, 4), 0, 4);
            resetBoard(billboards[2], {text(kUp[k], 2.61, 105, 1.2)});
            if (k == 4) {
                resetBoard(billboards[6],
                           {text("Kwenziwe", 2.61, 101.1, 1.1), text("Kahle!", 2.61, 99.1, 1.1)});
            } else {
                resetBoard(billboards[6], {text(kGood[k], 2.61, 100.1, k == 3 ? 1.0 : 1.1)});
            }
            break;
        }
        }
    } else {
        resetBoard(billboards[4], {text(random.exclamation(), 75.06, 99.9, 1.1)});
        if (w.level == Wily) {
            resetBoard(billboards[7], {text(random.exclamation(), 75.06, 95, 1.1)});
        }
    }
}

// Watches the descent toward the lift. State 0 waits for gate A, state 1 is below A, and state 2
// is below gate B on the levels that have two gates. Rising back above the last gate without
// docking is a miss.
void Zelvane::wLiftGatesFirst(double step, double y0, double vy) {
    WorldValues& w = liftMission;
    if (playClock.phase != 2) {
        return; // docked this frame
    }
    Readings& r = w.readings;
    const double t = playClock.playTime;
    const double since = t - w.gateTime;
    const auto zoom = [&] {
        // Moves the camera in over 2 seconds after the last gate: after 1 second the zoom is 1.75
        // and the fraction 0.675, and at 2 seconds both reach the fixed values without a jump.
        if (since < 2.0) {
            wLiftCamera(2.0 - 0.25 * since, y0, 0.65 + 0.025 * since);
        } else {
            wLiftCamera(1.5, y0, 0.7);
        }
    };
    const auto missing = [&] {
        resetBoard(billboards[1],
                   {text("Missing", -2.78, 138.5, 0.9, 1), text("something?", -2.78, 136, 1.0, 0)});
        resetBoard(billboards[2], {text("???", 2.61, 105, 0.9)});
        playClock.phase = 16;
    };
    const double gateA = w.level == Rookie || w.level == Smarty ? 108.2 : 108.1;
    const bool twoGates = w.level == Wily || w.level == Crony;
    // The wide view stays until the last gate of the level has been passed; after that the lambda
    // above takes over.
    if (w.gateState == 0 || (twoGates && w.gateState == 1)) {
        wLiftCamera(2.0, y0, 0.65);
    }
    if (w.gateState == 0) {
        if (y0 < gateA) {
            // Crony gets height and time at the gate instead of height and speed. The time is that
            // of the end of this step.
            if (w.level == Crony) {
                r.yA = y0;
                r.vA = 0.0;
                r.tA = t + step;
                resetBoard(billboards[2],
                           {text(formatHudLine("yA=%.2f m", r.yA), 2.61, 106, 0.9),
                            text(formatHudLine("tA=%.2f sec", r.tA), 2.61, 104, 0.9)});
            } else if (w.level != Smarty) {
                r.yA = y0;
                r.vA = vy;
                resetBoard(billboards[2], {text(formatHudLine("vA=%.2f m/s", r.vA), 2.61, 104, 0.9),
                                           text(formatHudLine("yA=%.2f m", r.yA), 2.61, 106, 0.9)});
            }
            // For Crony the gate time is left alone here and set at gate B, which is where its
            // camera move starts.
            if (w.level != Crony) {
                w.gateTime = t;
            }
            w.gateState = 1;
        }
        return;
    }
    if (!twoGates) {
        zoom();
        if (y0 > gateA) {
            missing();
        }
        return;
    }
    // Between the gates no miss is declared. A craft that rises above gate A again simply stays in
    // this state until it drops below gate B.
    if (w.gateState == 1) {
        if (y0 < 97.2) {
            r.yB = y0;
            if (w.level == Crony) {
                r.tB = t + step;
                resetBoard(billboards[6], {text(formatHudLine("tB=%.2f sec", r.tB), 2.61, 99, 0.9),
                                           text(formatHudLine("yB=%.2f m", r.yB), 2.61, 101, 0.9)});
            } else {
                r.vB = vy;
                resetBoard(billboards[6], {text(formatHudLine("vB=%.2f m/s", r.vB), 2.61, 99, 0.9),
                                           text(formatHudLine("yB=%.2f m", r.yB), 2.61, 101, 0.9)});
            }
            w.gateTime = t;
            w.gateState = 2;
        }
        return;
    }
    zoom();
    if (y0 > 97.2) {
        missing();
        resetBoard(billboards[6], {text("???", 2.61, 100, 0.9)});
    }
}

// The second-leg counterpart, with two gates only for Wily and phase 36 for a miss. It reuses the
// gate state and gate time that phase 9 prepared.
void Zelvane::wLiftGatesSecond(double y0, double vy) {
    WorldValues& w = liftMission;
    if (playClock.phase != 21) {
        return;
    }
    Readings& r = w.readings;
    const double t = playClock.playTime;
    wLiftCamera(1.5, y0, 0.7);
    const double gateA = w.level == Wily ? 103.04 : 103.1;
    if (w.gateState == 0) {
        if (y0 < gateA) {
            if (w.level != Smarty) {
                r.yA = y0;
                r.vA = vy;
                resetBoard(billboards[4], {text(formatHudLine("v=%.2f m/s", r.vA), 75, 98.9, 0.9),
                                           text(formatHudLine("y=%.2f m", r.yA), 75, 100.9, 0.9)});
            }
            w.gateTime = t;
            w.gateState = 1;
        }
        return;
    }
    // Every level except Wily is settled at gate A: once below it, rising above it again without
    // having docked is the miss.
    if (w.level != Wily) {
        if (w.gateState == 1 && y0 > gateA) {
            if (w.level == Smarty) {
                resetBoard(billboards[4], {text("???", 75, 99.9, 1.1)});
            }
            playClock.phase = 36;
        }
        return;
    }
    if (w.gateState == 1) {
        if (y0 < 92.11) {
            r.yB = y0;
            r.vB = vy;
            resetBoard(billboards[7], {text(formatHudLine("v=%.2f m/s", r.vB), 75, 93.9, 0.9),
                                       text(formatHudLine("y=%.2f m", r.yB), 75, 95.9, 0.9)});
            w.gateTime = t;
            w.gateState = 2;
        }
        return;
    }
    // Reached only in state 2, so Wily is judged at the lower gate alone.
    if (y0 > 92.11) {
        resetBoard(billboards[4], {text("???", 75, 99.9, 1.1)});
        resetBoard(billboards[7], {text("???", 75, 95, 1.1)});
        playClock.phase = 36;
    }
}

// The control tick fills the text lines, feeds the plot and handles the dump button. It only
// prepares data and returns false on every path.
bool Zelvane::wLiftPreItf(double step) {
    (void)step;
    WorldValues& w = liftMission;
    if (w.menuShowing || crafts == nullptr) {
        return false;
    }
    locRecorder.update();
    TinkerToy& craft = *crafts[0];
    const MassAt pokey = massAt(craft, kPokey);
    w.hud[0].format("x: %+.2f m", pokey.x);
    w.hud[1].format("y: %+.2f m", pokey.y);
    // The tiny offset keeps a value a hair below zero from being shown as -0.00; it is far too
    // small to change the two decimals otherwise, except right at a rounding edge.
    w.hud[2].format("vx: %+.2f m/s", pokey.vx + 0.00001);
    w.hud[3].format("vy: %+.2f m/s", pokey.vy);
    w.hud[4].format("ax: %+.2f m/s", pokey.ax + 0.000001);
    w.hud[5].format("ay: %+.2f m/s", pokey.ay);
    const int phase = playClock.phase;
    const double moving = w.liftIndex == 0 ? w.lift1 : w.lift2;
    // The labels follow the lift height only until docking. Afterwards they are left alone, so the
    // word that wLiftDocking puts there stays visible.
    if (phase == 20 || phase == 21) {
        w.liftLabel[1] = heightLabel(moving);
    } else if (phase <= 2) {
        w.liftLabel[0] = heightLabel(moving);
    }
    // Zeroed first, so that a failed parse shows no lines from an earlier tick; the clamp keeps
    // the count within four display lines.
    w.displayLines = 0;
    if (parseOk) {
        w.displayLines = std::clamp(simpleItf.nDisplays, 0, 4);
        for (int i = 0; i < w.displayLines; ++i) {
            w.displays[i].format("%s: %.2f", simpleItf.getDisplayName(i).c_str(),
                                 simpleItf.getDisplayVal(i));
        }
    }
    DataPlot& plot = pilotItf.plots[0];
    // No samples are taken during the fade-in or while paused, so the curves contain only time
    // that was really flown.
    if (worldState != 1 && pilotItf.names.paused == 0) {
        const float time = static_cast<float>(playClock.playTime);
        plot.input(3, time, static_cast<float>(pokey.vy));
        plot.input(4, time, static_cast<float>(pokey.ay));
        plot.input(1, time, static_cast<float>(pokey.y));
    }
    const auto button = pilotItf.callbacks.pilotJoystickButton;
    const bool down = button != nullptr && button(0, mission::kDumpButton) != 0;
    // One dump per press: the button has to be released before the next one, because a held button
    // stays disarmed.
    if (w.dumpArmed && down) {
        // A dump that waited takes its name first, so the one shown is the one this dump gets.
        keyManager.records().writeWaiting();
        const std::optional<std::string> name =
            freeDumpPath(dataFolder, w.dumpLetter, keyManager.records());
        if (!name) {
            consoleLine("Dump Data: no free file name (liftDatA.txt to liftDatZ.txt are taken).");
        } else {
            const std::string path = dataFolder + *name;
            consoleLine("Dump Data: " + path);
            // The prefix "data/liftDat" has 12 characters, so index 12 is the letter:
            // "data/liftDatC.txt" gives C. A change to the prefix in freeDumpPath has to change
            // this index too.
            const char letter = (*name)[12];
            plot.dumpNamed(DataPlot::namesFrom(dataFolder + "data/liftDat", letter), true,
                           keyManager.records());
            w.dumpNote = formatHudLine("Data file: liftDat%c.txt", letter);
            // The next search starts after the letter just used, so successive dumps get
            // successive names.
            w.dumpLetter = static_cast<char>(letter + 1);
            w.sinceDump = 0.0;
        }
        // Disarmed even when no name was free, so that holding the button does not print the
        // message on every tick.
        w.dumpArmed = false;
    } else if (!down) {
        w.dumpArmed = true;
    }
    w.triggerLines = 0;
    if (parseOk) {
        w.script.format("Script: %s", simpleItf.getScriptName().c_str());
        // Both arrays have the size the interface declares as its maximum, and only as many lines
        // are formatted as the call returns.
        std::string names[SimpleItf::maxTriggerDisplays];
        double values[SimpleItf::maxTriggerDisplays] = {};
        w.triggerLines = simpleItf.getArmedTriggerDisplays(names, values);
        for (int i = 0; i < w.triggerLines; ++i) {
            w.triggers[i].format("%s: %.2f", names[i].c_str(), values[i]);
        }
    }
    return false;
}
