// Swingline's frame and run rules (worlds/wSwing2.h): the Update with the craft's step cut back
// to the moment a trigger of the student's file fires, the trigger test, the equation step (grab
// switch, pellet release, belt matching), the rules every level shares (the hanging start with
// the energy reference, the goal, the success record, the one way into the fade-out), the
// practice level, the pellet step and the ending recorder.
#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "worlds/stepBisection.h"
#include "worlds/wSwing2.h"
#include "worlds/wSwing2Stride.h"

#include <cmath>
#include <sstream>

namespace swing2 {

// Turns the way a run ended into an event to count and a number of writes for wSwing2RecordCrash.
// Hide goes by the ending's cause alone, Stride and Glide by the stage once a mass is lost, Bona
// Fide by cause 6 alone. Outside Hide a counted ending asks for two writes and an uncounted one
// for a single write.
EndingRecord endingRecord(int level, int endingCause, int stage, bool allIntact) {
    EndingRecord record;
    switch (level) {
    case Hide:
        if (endingCause == 1 || endingCause == 2) {
            record.event = HideLvlCrash;
        } else if (endingCause == 3) {
            record.event = HideLvlTimeZap;
        } else if (endingCause == 4) {
            record.event = HideLvlLowErgZap;
        }
        // Hide writes once with a counted ending and not at all without one.
        record.writes = record.event >= 0 ? 1 : 0;
        return record;
    case Stride:
        if (!allIntact && stage == 3) {
            record.event = MatchLvlDeathBelt2;
        } else if (!allIntact && stage == 4) {
            record.event = MatchLvlDeathBelt3;
        }
        break;
    case Glide:
        if (!allIntact && (stage == 5 || stage == 20)) {
            record.event = FullLvlDeathDeadEnd;
        } else if (!allIntact && (stage == 21 || stage == 22)) {
            record.event = FullLvlDeathBelt2bOr3b;
        } else if (!allIntact && stage == 23) {
            record.event = FullLvlDeathBelt1;
        }
        break;
    case BonaFide:
        if (endingCause == 6) {
            record.event = IPendLvlDeathObstacle;
        }
        break;
    case Slide:
        break;
    default:
        return record; // Practice (and any other level) writes nothing
    }
    record.writes = record.event >= 0 ? 2 : 1;
    return record;
}

// Gives the zero-based index into the belts whose speed the craft is matching at this stage. The
// -1 means no belt is being matched, and callers must test for it before indexing.
int matchedBelt(int stage) {
    switch (stage) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 21:
        return 2;
    case 22:
        return 1;
    case 23:
        return 0;
    default:
        return -1;
    }
}

bool crossesSpeed(double vPrev, double V, double vCG) {
    return (vPrev - V) * (vCG - V) < 0.0;
}

// The pair is the stage entered when the craft takes hold and the stage entered once the energy
// reference is set. The first group hangs in stage 200, so that stage 2 already means the
// reference exists; the other levels hang in 2 and go on to 3.
StartStages startStages(int level) {
    if (level == Slide || level == Hide || level == BonaFide) {
        return {200, 2};
    }
    return {2, 3};
}

BestTime bestTimeRule(bool bestTimeKnown, double bestTime, double completionTime) {
    if (!bestTimeKnown) {
        return {false, true};
    }
    // The comparison is strict, so equalling the best time is no new best and stores nothing.
    const bool beaten = completionTime < bestTime;
    return {beaten, beaten};
}

// Finds the belt a falling pellet has reached, or -1. The height band is 0.2 deep, open at the
// bottom and closed at the top: with the top at 10, a height of 9.9 lands and 9.7 does not. Only
// the position counts, not the direction of travel, and where belts share an edge the lower index
// wins.
int landingBelt(const std::array<Belt, 3>& belts, double beltTop, double x, double y) {
    if (!(y <= beltTop && y > beltTop - 0.2)) {
        return -1;
    }
    for (int k = 0; k < 3; ++k) {
        const Belt& belt = belts[static_cast<std::size_t>(k)];
        if (x >= belt.startX && x <= belt.endX) {
            return k;
        }
    }
    return -1;
}

bool overBelts(const std::array<Belt, 3>& belts, double x) {
    for (const Belt& belt : belts) {
        if (x >= belt.startX && x <= belt.endX) {
            return true;
        }
    }
    return false;
}

} // namespace swing2

namespace {

using namespace swing2;

constexpr int kGrabButton = 8;
constexpr int kPelletButton = 7;
constexpr int kTracerToggleButton = 6;
constexpr int kTracerClearButton = 12;

// Reports the button's present level, not its press, so each caller keeps its own latch to find
// the press. Without a joystick callback every button reads as up.
bool padButton(const Zelvane& game, int button) {
    const auto read = game.pilotItf.callbacks.pilotJoystickButton;
    return read != nullptr && read(0, button) != 0;
}

struct RunMass {
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
};

RunMass massAt(TinkerToy& craft, int i) {
    RunMass m;
    craft.getMassDat(0, i, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
    return m;
}

// The craft's present state in the interface's values (the 38 values, the 12 context values and
// the main value), pointed to by the world's value record; answers the x velocity of body 0's
// centre of mass.
double fillValues(TinkerToy& craft, World& w) {
    const RunMass P = massAt(craft, 0);
    const RunMass S = massAt(craft, 1);
    const RunMass M = massAt(craft, 2);
    const RunMass D = massAt(craft, 3);
    const RunMass H = massAt(craft, 4);
    RunMass cg;
    craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    const double v1 = w.belts[0].speed, v2 = w.belts[1].speed, v3 = w.belts[2].speed;
    // The order is the interface: values are found by position, and functions, triggers and
    // display all read this one array. The repeated entries are therefore deliberate places in the
    // list, and adding or moving one shifts the meaning of those after it.
    w.variableValues = {P.x,  P.y, P.vx, P.vy, S.x,  S.y,  M.x, M.y, M.vx, M.vy, v1,   v2,   v3,
                        P.x,  P.y, P.vx, P.vx, P.vy, P.vy, S.x, S.y, M.x,  M.y,  M.vx, M.vx, M.vy,
                        M.vy, v1,  v2,   v3,   D.x,  D.y,  H.x, H.y, D.x,  D.y,  H.x,  H.y};
    w.contextVals = contextValues(w.design);
    w.mainValue = 0.0;
    if (!w.values) {
        w.values = std::make_unique<SimpleVarVals>();
    }
    SimpleVarVals& values = *w.values;
    // The record holds pointers into the world and no copies, so the next fill changes what an
    // earlier reader of the record would see. The world's arrays must outlive it.
    values.ctxVals = w.contextVals.data();
    values.inpVals = &w.mainValue;
    values.funcVals = w.variableValues.data();
    values.trigVals = w.variableValues.data();
    values.dispVals = w.variableValues.data();
    values.pblaVals = nullptr;
    return cg.vx;
}

// Sets belt b's current speed, its wheel and loop rotators and its two billboards.
void setBeltSpeed(Zelvane& game, World& w, int b, double speed) {
    Belt& belt = w.belts[static_cast<std::size_t>(b)];
    belt.speed = speed;
    // Every wheel, loop and gear of the belt turns at the new speed.
    stride::showBeltRotators(game.playClock, w.belts, b);
    // Each belt owns two neighbouring boards, and the same index picks the board and its x. Belt
    // index 1 writes boards 2 and 3, at 170.21 and 269.4, and shows itself as Belt 2.
    const double xs[6] = {44.43, 124.52, 170.21, 269.4, 319.4, 399.5};
    char text[64];
    formatHudText(text, sizeof text, "Belt %d, Speed = %.2f", b + 1, speed);
    for (int k = 2 * b; k < 2 * b + 2; ++k) {
        Billboard& board = game.billboards[k];
        board.reset();
        board.addToMessage(text, 0, 0, xs[k], 6.36, 1.0);
    }
}

// Clears the haloed shield: the halo retracts and the power-up sound stops.
void shieldDown(Zelvane& game, World& w) {
    // May be called every frame: without a shown halo it only clears the flag and leaves the sound
    // alone. The haloShown copy is read after the retraction so that it agrees with the halo.
    w.shieldOn = false;
    if (w.halo && w.halo->shown) {
        w.halo->retract();
        game.soundPlayer.stop("PowerUp");
    }
    w.haloShown = w.halo && w.halo->shown;
}

// Clears the timers, latches and recording marks of a run when its fade-in begins. It does not
// touch missionDone, allIntact, grabCount, grabHeld or pelletState, so a new run cannot count on
// this call for those.
void resetRun(World& w) {
    w.massPX = w.massPY = 0.0;
    w.frameStep = 0.0;
    w.stageStart = 0.0;
    w.completionRecorded = false;
    w.completionTime = 0.0;
    w.completionMark = 0.0;
    w.causeLogged = false;
    w.shieldOn = false;
    w.pelletVelocity = {};
    w.vPrev = 0.0;
    w.grabValue = 0;
    w.grabButtonLatch = false;
    w.grabKeyLatch = false;
    w.pelletButtonLatch = false;
    w.tracerClearButtonLatch = false;
    w.tracerToggleButtonLatch = false;
    w.tracerNextTime = 0.0;
}

} // namespace

void Zelvane::wSwing2Update(double step) {
    World& w = state();
    if (w.menuActive) {
        wSwing2LevelSelect(step);
        return;
    }
    // With a failed parse the fade-in never ends and no request is acted on.
    if (surveyActive() || !parseOk) {
        return;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    if (worldState == 1) {
        // A negative start time means the fade-in has not been seen yet, so the music and the
        // reset happen once, on its first frame.
        if (playClock.introStart < 0.0f) {
            playClock.introStart = playClock.worldClock;
            if (w.level > 0) {
                soundPlayer.loopMusic("KaptainPolka", 0.25f, true);
            }
            w.stage = 0;
            resetRun(w);
        }
        if (playClock.worldClock - playClock.introStart < playClock.introLength) {
            return;
        }
        // Play time starts from zero here, and the stage timers, trigger search and completion
        // time are all measured on it. Both craft commands are cleared so that the craft begins
        // neither holding the line nor grabbing.
        playClock.playTime = 0.0;
        secondFamilyFade().setState(2);
        block.commandFlags[0] = 0;
        block.commandFlags[1] = 0;
    }
    if (worldState == 2 && crafts != nullptr) {
        TinkerToy& craft = *crafts[0];
        // These are copies taken before the craft's step. The halo and the twinkle are placed from
        // them, and the log entries use mass 0's position at the start of the frame, even if the
        // craft is lost later in it.
        const RunMass P = massAt(craft, 0);
        const RunMass H = massAt(craft, 4);
        const RunMass S = massAt(craft, 1);
        w.massPX = P.x;
        w.massPY = P.y;

        // Must come before the craft's step, so that the step runs with the commands just
        // evaluated.
        wSwing2EvalItf();

        bool intact = true;
        double dt = step;
        if (w.stage == 0) {
            // The first running frame: the title, and no craft step.
            w.stage = 1;
            if (w.level > 0) {
                soundPlayer.playRandomGleeShort(1.0f);
            }
            const char* title = w.level == Slide      ? "Level 1: Slide"
                                : w.level == Hide     ? "Level 2: Hide"
                                : w.level == BonaFide ? "Level 5: Bona Fide"
                                                      : nullptr;
            if (title != nullptr) {
                billboards[1].reset();
                billboards[1].addToMessage(title, 1, 0, 122.22, 34.65, 1.0);
            }
        } else {
            // After the goal the craft is no longer stepped, but dt keeps the full step, so waves,
            // blinking and level rules go on and the success record can still be made. Otherwise
            // dt becomes the part of the step really taken, which may be shorter when a trigger
            // fires.
            if (!w.missionDone) {
                const StepBisection search = stepWithBisection(
                    craft, step, playClock.playTime, [this] { return wSwing2TestTriggers(); });
                intact = search.intact;
                dt = search.step;
            }
            if (intact) {
                if (w.halo) {
                    w.halo->update(S.x, kLineY, dt);
                    w.haloShown = w.halo->shown;
                }
                if (w.twinkle.lit) {
                    w.twinkle.updateAt(H.x, H.y, dt);
                }
                // A latch: once a mass among the first five is lost the loop no longer runs, and
                // allIntact stays false.
                for (int i = 0; i < 5 && w.allIntact; ++i) {
                    if (!craft.checkMassActive(i)) {
                        w.allIntact = false;
                    }
                }
            }
        }
        w.frameStep = dt;
        if (intact) {
            w.blinkPhase += 3.0 * dt;
            // The phase grows by 3 a second and restarts past 0.5, so one blink cycle lasts about
            // a sixth of a second.
            if (w.blinkPhase > 0.5) {
                w.blinkPhase = 0.0;
            }
            for (auto& wave : w.waves) {
                wave->update(dt);
            }
            if (w.level == Practice) {
                wSwing2UpdatePractice(dt);
            } else if (w.level == Slide || w.level == Hide || w.level == BonaFide || w.level < 0) {
                wSwing2UpdateSlideHideBonaFide();
            } else if (w.level == Stride || w.level == Glide) {
                wSwing2UpdateStrideGlide(dt);
            }
        }

        // The requests (the parse-OK flag is set here).
        if (pilotItf.names.quitRequest != 0) {
            mileStone.writeLocData();
            keyManager.createLogEntryExit();
            intact = false;
            restartWorld = false;
            selectOnEntry = false;
        }
        // Handled after the quit request, so if both arrive in one frame the restart into the
        // level selection wins.
        if (pilotItf.names.selectRequest != 0) {
            mileStone.writeLocData();
            restartWorld = true;
            selectOnEntry = true;
            wSwing2BeginFadeOut();
        }
        if (!intact) {
            wSwing2BeginFadeOut();
        }
    }
    if (worldState == 3) {
        if (playClock.outroStart < 0.0f) {
            playClock.outroStart = playClock.worldClock;
        }
        if (playClock.worldClock - playClock.outroStart >= playClock.outroLength) {
            // The ending takes two frames once the fade-out time is over: the first writes the
            // records, the next changes the state and silences the sound. The flag keeps the
            // records from being written twice.
            if (!w.endingRecorded) {
                wSwing2RecordCrash();
                w.endingRecorded = true;
            } else {
                secondFamilyFade().setState(4);
                soundPlayer.stopMusic();
                soundPlayer.stopAll();
            }
        }
    }
}

// The probe that the step search calls after moving the craft. It refills the values on every call
// because the craft's state differs each time; with no trigger armed it answers at once and leaves
// the values as they were.
bool Zelvane::wSwing2TestTriggers() {
    World& w = state();
    if (parseOk && !simpleItf.anyTriggersArmed()) {
        return false;
    }
    if (crafts == nullptr) {
        return false;
    }
    fillValues(*crafts[0], w);
    if (!parseOk) {
        return false;
    }
    simpleItf.setActiveCtx(0);
    return simpleItf.testTriggers(*w.values);
}

void Zelvane::wSwing2EvalItf() {
    World& w = state();
    if (crafts == nullptr) {
        return;
    }
    locRecorder.update();
    const double vCG = fillValues(*crafts[0], w);
    PilotItfBlock& block = pilotItf.blocks[0];
    if (parseOk) {
        simpleItf.setActiveCtx(0);
        int discrete[4] = {w.grabValue, 0, 0, 0};
        const int result = simpleItf.eval(*w.values, nullptr, discrete, false);
        w.grabValue = discrete[0];
        const bool fired = (result & 2) != 0;

        // A trigger that opens the grab as the craft's speed passes a belt's speed gives the
        // belt that speed.
        const int b = matchedBelt(w.stage);
        // The test needs the previous frame's speed, so vPrev is renewed only at the end of this
        // method. The belt takes the craft's speed at this frame, not the speed that was crossed:
        // passing 5.0 on the way from 4.8 to 5.1 leaves the belt at 5.1.
        if (fired && w.grabValue == 0 && b >= 0) {
            const double V = w.belts[static_cast<std::size_t>(b)].speed;
            if (crossesSpeed(w.vPrev, V, vCG)) {
                std::ostringstream line;
                if (w.stage == 21) {
                    line << "Changing belt speed from " << V << " to " << vCG;
                    consoleLine(line.str());
                } else if (w.stage == 22 || w.stage == 23) {
                    line << w.vPrev << "  " << V << "  " << vCG;
                    consoleLine(line.str());
                }
                setBeltSpeed(*this, w, b, vCG);
            }
        }

        // Remembering the held state here lets the comparison below catch a change from either
        // source, the file's own equations or the pilot's switch.
        w.grabHeldBefore = w.grabHeld;

        // The grab switch: each source toggles on its press only, moving the grab to the file's
        // category of the other value (a file without one, which its loading named, stays).
        const bool button = padButton(*this, kGrabButton);
        const bool buttonPress = button && !w.grabButtonLatch;
        w.grabButtonLatch = button;
        const bool key = keyState.held(KeyState::Return);
        const bool keyPress = key && !w.grabKeyLatch;
        w.grabKeyLatch = key;
        // A button press and a key press in the same frame are two toggles and cancel each other.
        for (int press = (buttonPress ? 1 : 0) + (keyPress ? 1 : 0); press > 0; --press) {
            const int wanted = w.grabValue == kGrabHold ? kGrabOpen : kGrabHold;
            if (simpleItf.setDiscreteInputValue(kGrabInput, wanted)) {
                w.grabValue = wanted;
            }
        }

        // Commands change only on the edge between open and held, so a grab kept for many frames
        // adds one to grabCount.
        if (w.grabValue == kGrabHold && !w.grabHeldBefore) {
            block.commandFlags[1] = 1;
            ++w.grabCount;
            w.grabHeld = true;
        } else if (w.grabValue == kGrabOpen && w.grabHeldBefore) {
            block.commandFlags[1] = 0;
            w.grabHeld = false;
        }

        // The pellet release.
        const bool pelletButton = padButton(*this, kPelletButton);
        bool release = pelletButton && !w.pelletButtonLatch;
        w.pelletButtonLatch = pelletButton;
        if (keyState.held(KeyState::Space)) {
            keyState.clearHeld(KeyState::Space);
            release = true;
        }
        const bool pelletLevel = w.level == Practice || w.level == Stride || w.level == Glide;
        // One pellet exists at a time, and it needs mass 3 still active because it starts with
        // that mass's position and velocity. The launch values are kept apart since the flight
        // overwrites the others.
        if (release && pelletLevel && w.pelletState == 0 && crafts[0]->checkMassActive(3)) {
            const RunMass D = massAt(*crafts[0], 3);
            w.pellet = {D.x, D.y};
            w.pelletVelocity = {D.vx, D.vy};
            w.pelletLaunch = w.pellet;
            w.pelletLaunchVelocity = w.pelletVelocity;
            w.pelletState = 1;
            soundPlayer.play("Whistle", 1.0f);
        }
    }
    w.vPrev = vCG;
}

void Zelvane::wSwing2StartRules(int hangStage, int referenceStage) {
    World& w = state();
    if (crafts == nullptr) {
        return;
    }
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;
    // The wait of 0.1 seconds starts on the frame the craft takes hold. Both tests may run in that
    // same call, but the elapsed time is then zero, so the reference is set on a later frame.
    if (w.stage == 1) {
        const RunMass S = massAt(craft, 1);
        if (S.y <= kLineY) {
            pilotItf.blocks[0].commandFlags[0] = 1;
            w.stageStart = t;
            w.stage = hangStage;
        }
    }
    if (w.stage == hangStage && t - w.stageStart > 0.1) {
        const RunMass S = massAt(craft, 1);
        RunMass cg;
        craft.getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
        // The lowest height the centre of mass can reach while hanging from mass 1.
        craft.energyRefHeight = S.y - std::hypot(cg.x - S.x, cg.y - S.y);
        // Read after the reference height is set, since this sum becomes the run's starting
        // energy. With mass 1 at height 40 and the centre of mass 3 across and 4 below it, the
        // reference is 40 - 5 = 35.
        double kinetic = 0.0, potential = 0.0;
        craft.getBodyEnergy(0, kinetic, potential);
        w.startEnergy = kinetic + potential;
        w.energyTracking = true;
        w.showEnergyBars = true;
        w.stage = referenceStage;
    }
}

void Zelvane::wSwing2ReachGoal(int billboard, double x, double y, double scale) {
    World& w = state();
    // The levels may call this on every frame past the goal; only the first call has an effect,
    // which also fixes the completion time.
    if (w.missionDone) {
        return;
    }
    soundPlayer.play("Cheer", 1.0f);
    w.missionDone = true;
    w.completionTime = playClock.playTime;
    w.completionMark = playClock.playTime;
    if (billboard >= 0 && billboard < kBillboards) {
        billboards[billboard].reset();
        billboards[billboard].addToMessage(w.cheer, 1, 0, x, y, scale);
    }
    if (w.level == Slide || w.level == Hide || w.level == BonaFide) {
        char text[32];
        formatHudText(text, sizeof text, "%.2f sec", w.completionTime);
        w.timeText = text;
        // The text shows the best time from before this run, as bestTime is not changed here.
        if (w.bestTimeKnown) {
            formatHudText(text, sizeof text, "%.2f sec", w.bestTime);
            w.bestTimeText = text;
        }
        const BestTime rule = bestTimeRule(w.bestTimeKnown, w.bestTime, w.completionTime);
        w.newBest = rule.newBest;
        if (rule.store) {
            mileStone.setLocDScore(w.level, w.completionTime);
        }
    }
}

void Zelvane::wSwing2RecordSuccess() {
    World& w = state();
    // The record waits until more than 2 seconds of play time have passed since the goal: one
    // reached at 30.0 is recorded on the first frame after 32.0. A run that fades out sooner does
    // not get it.
    if (!w.missionDone || w.completionRecorded || !(playClock.playTime - w.completionMark > 2.0)) {
        return;
    }
    const int L = w.level;
    mileStone.addLocAchievement(L);
    mileStone.writeLocData();
    wSwing2SurveyMinder(L);
    const int grabs[1] = {w.grabCount};
    const double reals[2] = {w.energyPercent, w.completionTime};
    keyManager.createLogEntryMission(0, nullptr, 1, grabs, 2, reals, false);
    if (L != Slide) {
        mileStone.writeLocData();
    }
    w.completionRecorded = true;
}

void Zelvane::wSwing2BeginFadeOut() {
    World& w = state();
    w.sensorsLive = false;
    mileStone.writeLocData();
    secondFamilyFade().beginFadeOut();
}

void swing2::tracerControls(Zelvane& game) {
    World& w = state();
    if (!w.tracer) {
        return;
    }
    Tracer& tracer = *w.tracer;
    const double t = game.playClock.playTime;
    const bool clearButton = padButton(game, kTracerClearButton);
    bool clear = clearButton && !w.tracerClearButtonLatch;
    w.tracerClearButtonLatch = clearButton;
    if (game.keyState.held(KeyState::C)) {
        game.keyState.clearHeld(KeyState::C);
        clear = true;
    }
    // Clearing restarts the point buffer but does not switch the tracer on or off.
    if (clear) {
        tracer.next = 0;
        tracer.filling = true;
        tracer.shown = true;
    }
    const bool toggleButton = padButton(game, kTracerToggleButton);
    bool toggle = toggleButton && !w.tracerToggleButtonLatch;
    w.tracerToggleButtonLatch = toggleButton;
    if (game.keyState.held(KeyState::T)) {
        game.keyState.clearHeld(KeyState::T);
        toggle = true;
    }
    if (toggle) {
        w.tracerOn = !w.tracerOn;
        // Switching on adds a point at once and restarts the interval. The next time is counted
        // from the present one, so a slow frame adds one point and no burst to catch up.
        if (w.tracerOn && game.crafts != nullptr) {
            const RunMass M = massAt(*game.crafts[0], 2);
            tracer.addPoint(M.x, M.y);
            w.tracerNextTime = t + w.tracerInterval;
        }
    } else if (w.tracerOn && t > w.tracerNextTime && game.crafts != nullptr) {
        const RunMass M = massAt(*game.crafts[0], 2);
        tracer.addPoint(M.x, M.y);
        w.tracerNextTime = t + w.tracerInterval;
    }
}

void Zelvane::wSwing2UpdatePractice(double step) {
    World& w = state();
    if (w.stage == 1 || w.stage == 2) {
        const StartStages stages = startStages(Practice);
        wSwing2StartRules(stages.hang, stages.reference);
    }
    if (w.stage >= 1) {
        tracerControls(*this);
    }
    // The fourth grab earns the practice event. completionRecorded serves here as the latch that
    // keeps it from being counted again.
    if (!w.completionRecorded && w.grabCount > 3) {
        // Counted now and stored by the run's next write.
        mileStone.addLocAchievement(PracticeWork);
        w.completionRecorded = true;
    }
    wSwing2CheckPowerUp(step);
}

void Zelvane::wSwing2CheckPowerUp(double step) {
    World& w = state();
    if (crafts == nullptr) {
        return;
    }
    TinkerToy& craft = *crafts[0];
    const double dt = step;
    RunMass H;
    if (craft.checkMassActive(4)) {
        H = massAt(craft, 4);
    } else {
        // One unit away is more than the 0.45 needed for contact and less than the 60 that retires
        // the pellet, so a lost mass 4 gets no shield while the pellet carries on.
        H.x = w.pellet.x + 1.0; // out of reach
    }
    if (w.pelletState == 1) {
        // The position moves with the old velocity before gravity changes it: released level with
        // a step of 0.01, the pellet keeps its height for that step and then falls at 0.08.
        w.pellet.x += w.pelletVelocity.x * dt;
        w.pellet.y += w.pelletVelocity.y * dt;
        w.pelletVelocity.y -= 8.0 * dt;
        const int b = landingBelt(w.belts, w.beltTop, w.pellet.x, w.pellet.y);
        if (b >= 0) {
            // The pellet keeps the speed the belt had at landing; a later change of the belt's
            // speed does not reach it.
            w.pelletVelocity = {w.belts[static_cast<std::size_t>(b)].speed, 0.0};
            w.pellet.y = w.beltTop;
            w.pelletState = 2;
        }
        if (w.pellet.y < 4.0 || w.pellet.y > 55.0) {
            w.pelletState = 0;
            return;
        }
    } else if (w.pelletState == 2) {
        w.pellet.x += w.pelletVelocity.x * dt;
        // Contact is judged along x alone. While it lasts, shieldOn keeps the halo, light and
        // sound from starting again each frame.
        if (std::fabs(H.x - w.pellet.x) <= 0.45) {
            if (!w.shieldOn) {
                w.shieldOn = true;
                if (w.halo && !w.halo->shown) {
                    w.halo->deployInTime(0.3);
                    w.twinkle.light(H.x, H.y, 6.0, 0.6);
                    soundPlayer.play("PowerUp", 0.35f);
                }
                w.haloShown = w.halo && w.halo->shown;
            }
        } else {
            shieldDown(*this, w);
        }
        if (!overBelts(w.belts, w.pellet.x)) {
            // Off the belt's end the pellet falls again from the belt's height with the belt's
            // speed, and may land on another belt.
            w.pelletState = 1;
            shieldDown(*this, w);
        }
    }
    // A pellet retired while riding has already lost its shield above, as this distance is far
    // beyond contact.
    if (std::fabs(w.pellet.x - H.x) > 60.0) {
        w.pelletState = 0;
    }
}

void Zelvane::wSwing2RecordCrash() {
    World& w = state();
    keyManager.writeLogEntries();
    // Runs for every ending, a success included, so the level, cause and stage must still be those
    // of the finished run.
    const EndingRecord record = endingRecord(w.level, w.endingCause, w.stage, w.allIntact);
    int writes = record.writes;
    if (record.event >= 0) {
        mileStone.addLocAchievement(record.event);
        mileStone.writeLocData();
        // The write just made is taken off the count and the rest follow the survey call. A Glide
        // craft that lost a mass in stage 23 has two: one before the survey and one after it.
        --writes;
        wSwing2SurveyMinder(record.event);
    }
    for (; writes > 0; --writes) {
        mileStone.writeLocData();
    }
}
