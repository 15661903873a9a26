// World 15, Spiro: the run. The polar state of the hub mass about the wheel's centre, the two
// assists, the needles, the slosh measure and the thrust sensor, the balloon pops and the stage
// machine (free functions), and the world's Update, equation step and PreItf.
//
// The polar state, with (dx, dy) the hub mass's position relative to the centre, w the wheel's
// angle:
//   r = |(dx, dy)|, theta = atan2(dy, dx), rDot = (dx vx + dy vy) / r,
//   thDot = (dx vy - vx dy) / r^2,
//   D = cos w dx + sin w dy (along the spoke), H = cos w dy - sin w dx (negated when D < 0).
// The Ring assist holds r at 66.2 m, the Ray assist holds the craft on the spoke turning with it:
//   ur = clamp(-0.5 (r - 66.2) - 0.9 rDot, -1, 1),  ut = clamp(-0.5 H - (thDot - 0.3) 0.9 r, -1, 1)
// and the side thrusters take them along x and y (command reals 6 and 7, their negatives on the
// opposite pairs 4 and 5, which one-way thrusters drop).
//
// The slosh: with T the total thrust level |(c0 + c2, c1 + c3)| and T' its value at the previous
// evaluation, a first-order filter y' = k (T - T')^2 - k y (k = 1 per second) is integrated on
// the play time, and the slosh integral grows by y dt; the slosh percent is 5000 times it.
#include "framework/TextNumbers.h"
#include "game/Console.h"
#include "game/HudText.h"
#include "game/KeyManager.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "toolkit/Explosion.h"
#include "toolkit/SoundPlayer.h"
#include "worlds/missionFrame.h"
#include "worlds/wSpiro.h"

#include <algorithm>
#include <cmath>

namespace spiro {

namespace {

// Advances the run and decides what it means for the mission. A running step measures the hub
// mass, alternates four equation evaluations with the craft's four integration stages, then gives
// a snapshot to the stage rules, which change only the mission record and append actions that the
// step carries out in order. PreItf prepares what the step reads: the side thrusters' commands,
// the balloon channels and the current and previous side. The parts meet in worldValues() and
// pilot block 0, while the free functions work on the values passed to them.
constexpr double kAtCentre = 1e-6;

// The orb bursts and the barrier bursts: particles, start and end radius, lifetime, particle
// radius and image pixels; gravity -2 for both.
struct BurstShape {
    int count;
    double startRadius;
    double endRadius;
    double lifetime;
    double particleRadius;
    double pixels;
};
constexpr BurstShape kOrbBurst{60, 2.5, 45.0, 2.0, 0.35, 16.0};
constexpr BurstShape kBarrierBurst{50, 2.5, 43.0, 1.5, 0.35, 16.0};
constexpr double kBurstGravity = -2.0;

// Compares squares to avoid a root; 24 square metres is a reach of about 4.9 m, and a distance
// exactly on the limit is a miss.
bool hit(double x, double y, double ox, double oy) {
    const double dx = x - ox;
    const double dy = y - oy;
    return dx * dx + dy * dy < kOrbHit2;
}

// This and the next helpers only queue work, leaving the rules free of game objects. The order of
// the calls is the order in which wSpiroRunStep acts on them.
void log(std::vector<Action>& actions, const std::string& text) {
    actions.push_back({Action::Log, 0, text});
}
void count(std::vector<Action>& actions, int event) {
    actions.push_back({Action::Count, event, ""});
}
void minder(std::vector<Action>& actions, int event) {
    actions.push_back({Action::Minder, event, ""});
}
void sound(std::vector<Action>& actions, const char* name) {
    actions.push_back({Action::Sound, 0, name});
}
// The index names a slot in the world's explosions. The rules give each burst a slot of its own,
// so one burst can still be running when the next starts.
void orbBurst(std::vector<Action>& actions, int index, bool cyan, double x, double y) {
    actions.push_back({Action::OrbBurst, index, "", cyan, x, y});
}
void barrierBurst(std::vector<Action>& actions, int index, bool cyan, double x, double y) {
    actions.push_back({Action::BarrierBurst, index, "", cyan, x, y});
}

// Barrier 1 blows in stages 1 and 2 once the hub mass is below y 70.
void barrierRule1(Mission& m, const StepFacts& f, std::vector<Action>& actions) {
    // The flag is cleared at once, so the two bursts and the sound come a single time although the
    // rule is tested on every step of its stages.
    if (m.barrier1 && f.y < kBarrierY) {
        m.barrier1 = false;
        barrierBurst(actions, 3, false, 147.0, 16.0);
        barrierBurst(actions, 4, false, 147.0, 10.0);
        sound(actions, "FireworkD");
    }
}

void firstPair(Mission& m, const StepFacts& f, std::vector<Action>& actions, double ax, double ay,
               double bx, double by) {
    // Leaving the hub area puts both orbs back, so the pair has to be popped within one stay in
    // the hub.
    if (f.side != 0) {
        m.orbA = true;
        m.orbB = true;
        return;
    }
    const double dx = f.x - kCentreX;
    const double dy = f.y - kCentreY;
    const bool nearCentre = dx * dx + dy * dy < kNearCentre2;
    // Each orb in turn: the first pop's entry once the hub mass is near the centre with the
    // other orb still to pop, then the orb's own hit.
    struct Orb {
        bool& armed;
        bool& other;
        double x;
        double y;
        int burst;
    };
    // Each entry refers to the mission's own flags, crosswise, so clearing one orb is seen at once
    // by the other entry in the same pass.
    Orb orbs[2] = {{m.orbA, m.orbB, ax, ay, 0}, {m.orbB, m.orbA, bx, by, 2}};
    for (Orb& orb : orbs) {
        if (!orb.armed) {
            continue;
        }
        // The first pop is not reported at the orb but later, near the centre. At the moment of
        // the hit the hub mass is at least 30 - 4.9 = 25.1 m out, beyond the 20 m limit, so the
        // entry waits until the craft heads inward with one orb left.
        if (!orb.other && m.pending && nearCentre) {
            log(actions, "Event,PopFirstOrb");
            count(actions, PoppedFirstOrb);
            minder(actions, PoppedFirstOrb);
            m.pending = false;
        }
        if (hit(f.x, f.y, orb.x, orb.y)) {
            orb.armed = false;
            orbBurst(actions, orb.burst, false, orb.x, orb.y);
            sound(actions, "FireworkB");
            // True only for the first orb of the pair, whose report is then owed. For the second,
            // the block after the loop sets the note.
            if (orb.other) {
                m.note = "Note: KEEP GOING!";
                m.pending = true;
            }
        }
    }
    if (!m.orbA && !m.orbB) {
        m.note = "Note: GO STARE AT BLINKING FLARE.";
        m.stage = 1;
        // The same flag is used again, now for the second pop's report, which stage 1 makes once
        // the craft is more than 38 m from the centre.
        m.pending = true;
    }
}

void secondPair(Mission& m, const StepFacts& f, std::vector<Action>& actions, double ax, double ay,
                double bx, double by) {
    // The stamp was set when stage 1 ended, so the reset is reported more than 1.5 s after the
    // orbs came back and only while stage 2 lasts.
    if (m.resetPending && f.t - m.stamp > kResetWait) {
        log(actions, "Event,ResetOrbs");
        count(actions, ResetOrbs);
        minder(actions, ResetOrbs);
        m.resetPending = false;
    }
    barrierRule1(m, f, actions);
    // As in the first round, going out to the ring restores both orbs.
    if (f.side != 0) {
        m.orbA = true;
        m.orbB = true;
    } else {
        if (m.orbA && hit(f.x, f.y, ax, ay)) {
            m.orbA = false;
            orbBurst(actions, 5, true, ax, ay);
            sound(actions, "FireworkB");
            m.note = "Note: YOU'RE ON YOUR WAY.";
        }
        if (m.orbB && hit(f.x, f.y, bx, by)) {
            m.orbB = false;
            orbBurst(actions, 7, true, bx, by);
            sound(actions, "FireworkB");
        }
    }
    if (!m.orbA && !m.orbB) {
        m.stage = 3;
    }
}

} // namespace

Polar polarOf(double x, double y, double vx, double vy, double w, double lastTheta) {
    Polar p;
    p.dx = x - kCentreX;
    p.dy = y - kCentreY;
    p.r = std::hypot(p.dx, p.dy);
    // The caller's angle stands in at the centre, where atan2 would give no useful direction and
    // the divisions by r would fail.
    p.theta = lastTheta;
    if (p.r >= kAtCentre) {
        p.theta = std::atan2(p.dy, p.dx);
        p.rDot = (p.dx * vx + p.dy * vy) / p.r;
        // Cross product over r squared. Example: at (66.2, 0) from the centre with vy 19.86 and vx
        // 0, this is 66.2 x 19.86 / 66.2^2 = 0.3 rad/s, the wheel's rate.
        p.thDot = (p.dx * vy - vx * p.dy) / (p.r * p.r);
    }
    const double c = std::cos(w);
    const double s = std::sin(w);
    p.along = c * p.dx + s * p.dy;
    p.lateral = c * p.dy - s * p.dx;
    // After the flip a positive lateral means ahead of the spoke, counterclockwise, on both
    // halves. The Ray assist can then push along the same tangential direction on either side.
    if (p.along < 0.0) {
        p.lateral = -p.lateral;
    }
    // Exactly on the line across the spoke (along 0) counts as -1. The hub test comes first, so
    // the sign matters only from 56.3 m outward.
    p.side = p.r < kHubRadius ? 0 : (p.along > 0.0 ? 1 : -1);
    return p;
}

Needles needlesOf(double ringError, double lateral) {
    Needles n;
    // A ring error of 3.1 m gives 0.2 x 0.16 = 0.032, so the needle stands at 0.132. The clamp
    // holds from about 7.6 m on, which keeps the needle between 0.0216 and 0.1784.
    n.vertical = 0.1 + (0.12 / 0.75) * std::clamp(0.4 * 0.5 * ringError / 3.1, -0.49, 0.49);
    // The sign is reversed against the radial needle: 2.3 m ahead of the spoke moves this one
    // left, from 0.07 to 0.046. It stops moving at about 5.6 m.
    n.lateral = 0.07 - 0.12 * std::clamp(0.4 * 0.5 * lateral / 2.3, -0.49, 0.49);
    return n;
}

SideCommands assistCommands(const Polar& p, bool ringOn, bool rayOn) {
    // Out of the ring by 2 m with no radial speed already gives the full -1. The rate term brakes
    // the approach, so the command can reverse before the radius is met.
    const double ur =
        ringOn ? std::clamp(-kAssistGainP * (p.r - kRingRadius) - kAssistGainD * p.rDot, -1.0, 1.0)
               : 0.0;
    // Multiplying the rate error by r turns it into a tangential speed, so the damping gain has
    // the same units as in the Ring assist.
    const double ut =
        rayOn ? std::clamp(-kAssistGainP * p.lateral - (p.thDot - kOmega) * (kAssistGainD * p.r),
                           -1.0, 1.0)
              : 0.0;
    const double c = std::cos(p.theta);
    const double s = std::sin(p.theta);
    SideCommands out;
    // Turns the radial and tangential commands into x and y by the hub mass's polar angle. With
    // both assists at their limits a component can reach about 1.41, as in ur 1, ut -1 at 45
    // degrees.
    out.c6 = c * ur - s * ut;
    out.c4 = -out.c6;
    out.c7 = c * ut + s * ur;
    out.c5 = -out.c7;
    return out;
}

void feedSlosh(Slosh& slosh, const double c[4], double t) {
    slosh.previousLevel = slosh.level;
    // Opposite thrusters are added, not subtracted: a pair that pushes against itself has no net
    // thrust but still counts as level, and a change in it still counts as slosh.
    slosh.level = std::hypot(c[0] + c[2], c[1] + c[3]);
    // The first evaluation only records its level and time; without this the step from the initial
    // level 0 would count as a jerk. Later, an evaluation at an unchanged t has dt 0 and adds
    // nothing, yet its level becomes the one the next is compared with.
    if (slosh.lastTime >= 0.0) {
        const double dt = t - slosh.lastTime;
        const double change = slosh.level - slosh.previousLevel;
        // Example from rest with dt 0.02 and the level going from 0.5 to 1.0: the filter becomes
        // 0.02 x 0.25 = 0.005, the integral grows by 0.0001 and the percent by 0.5. The integral
        // uses the filter's new value, so the order of these two lines matters.
        slosh.filter += dt * (kSloshRate * change * change - kSloshRate * slosh.filter);
        slosh.integral += slosh.filter * dt;
    }
    slosh.lastTime = t;
}

ThrustSensor thrustSensorOf(const double c[4], double theta) {
    ThrustSensor s;
    double limited[4];
    for (int i = 0; i < 4; ++i) {
        limited[i] = std::clamp(c[i], 0.0, 1.0);
        // Written as a negation so that a NaN also raises the flag. An ordinary command of 0.995
        // is shown as a full 1 and counts as saturated.
        if (!(limited[i] <= kSaturation)) {
            limited[i] = 1.0;
            s.saturated = true;
        }
        // Has to follow the saturation test, which would otherwise leave a NaN standing as full
        // thrust.
        if (std::isnan(c[i])) {
            limited[i] = 0.0;
        }
    }
    s.netX = limited[2] - limited[0];
    s.netY = limited[3] - limited[1];
    // Rotates the net thrust into the hub mass's radial and tangential directions, the inverse of
    // the turn made in assistCommands.
    s.radial = std::cos(theta) * s.netX + std::sin(theta) * s.netY;
    s.tangential = std::cos(theta) * s.netY - std::sin(theta) * s.netX;
    return s;
}

int popBalloons(double percent, bool challenge, std::array<bool, 4>& popped, double* commands) {
    if (!challenge) {
        return 0;
    }
    // Thresholds in order, with the command real of the balloon each one pops.
    const struct {
        double above;
        int index;
    } pops[4] = {{100.0, 2}, {104.0, 3}, {108.0, 1}, {112.0, 0}};
    int bits = 0;
    // A jump over several thresholds pops several balloons in one call: from 99 to 105 percent
    // clears indices 2 and 3 and answers binary 1100, which is 12. The popped flags stop a later
    // call from reporting them again.
    for (const auto& pop : pops) {
        if (percent > pop.above && !popped[static_cast<std::size_t>(pop.index)]) {
            popped[static_cast<std::size_t>(pop.index)] = true;
            commands[kBalloonFirst + pop.index] = 0.0;
            bits |= 1 << pop.index;
        }
    }
    return bits;
}

bool inKillZone(const Mission& m, double x, double y) {
    return m.barrier2 && y < kKillY && x > kKillX;
}

std::string resultsEntry(Level level, double sloshPercent) {
    return std::string(level == Practice ? "Event,CourseComplete,sloshPct,"
                                         : "Event,Success,sloshPct,") +
           Tarn::realText(sloshPercent);
}

std::string passCodeText(double sloshPercent) {
    return "PassCode,Spiro,sloshPct," + Tarn::realText(sloshPercent);
}

bool sloshLineShown(double sloshPercent, double blinkAngle) {
    // Between 85 and 100 percent, both ends excluded, the line blinks as a warning, hidden while
    // the blink angle is 4.5 or more. From 100 on it is shown steadily.
    return !(sloshPercent > 85.0 && sloshPercent < 100.0 && blinkAngle >= 4.5);
}

std::string practiceVerdict(double sloshPercent) {
    return sloshPercent < 100.0 ? "You're ready to try the CHALLENGE."
                                : "Work on reducing the slosh.";
}

void runStages(Mission& m, const StepFacts& f, std::vector<Action>& actions) {
    const double c = std::cos(f.w);
    const double s = std::sin(f.w);
    // Orb A rides at the wheel's angle and orb B diametrically opposite, both computed from the
    // same wheel angle as the rest of the step.
    const double ax = kCentreX + kOrbRadius * c;
    const double ay = kCentreY + kOrbRadius * s;
    const double bx = kCentreX - kOrbRadius * c;
    const double by = kCentreY - kOrbRadius * s;
    const double dx = f.x - kCentreX;
    const double dy = f.y - kCentreY;
    const double r = std::hypot(dx, dy);
    switch (m.stage) {
    case 0:
        firstPair(m, f, actions, ax, ay, bx, by);
        break;
    case 1:
        if (m.pending && r > kSecondPopRadius) {
            log(actions, "Event,PopSecondOrb");
            count(actions, PoppedSecondOrb);
            minder(actions, PoppedSecondOrb);
            m.pending = false;
        }
        barrierRule1(m, f, actions);
        // Passing from one half of the ring to the other, or coming back into the hub area, ends
        // the stage. A previous side of 0 is left out because merely going from the hub into the
        // ring must not count.
        if (f.previousSide != 0 && f.previousSide != f.side) {
            sound(actions, "Chime1");
            m.note = "Note: LATHER, RINSE, & REPEAT.";
            m.orbA = true;
            m.orbB = true;
            m.stamp = f.t;
            m.resetPending = true;
            m.stage = 2;
        }
        break;
    case 2:
        secondPair(m, f, actions, ax, ay, bx, by);
        break;
    case 3:
        if (m.barrier2 && f.y < kBarrierY) {
            m.barrier2 = false;
            barrierBurst(actions, 8, true, 138.0, 16.0);
            barrierBurst(actions, 9, true, 138.0, 10.0);
            sound(actions, "FireworkD");
            m.note = "Note: ESCAPE!!!";
            m.stamp = f.t;
            m.stage = 4;
        }
        break;
    // The last pop is reported more than 3 s after barrier 2 blew. Stage 5 then has no rule of its
    // own and waits for the finish.
    case 4:
        if (f.t - m.stamp > kResultsWait) {
            log(actions, "Event,PopLastOrb");
            count(actions, PoppedLastOrb);
            minder(actions, PoppedLastOrb);
            m.stage = 5;
        }
        break;
    // The stage moves on as the results are queued, so they are asked for once.
    case 6:
        if (f.t - m.stamp > kResultsWait) {
            m.stage = 7;
            actions.push_back({Action::Results, 0, resultsEntry(f.level, f.sloshPercent)});
        }
        break;
    default:
        break;
    }
    // Tested after the switch and in every stage, so crossing x 166 takes over from whatever stage
    // the mission is in. The finished flag keeps the stamp from being renewed, which would hold
    // stage 6 back for good.
    if (!m.finished && f.x > kFinishX) {
        m.stamp = f.t;
        m.stage = 6;
        if (f.level == Practice && f.sloshPercent >= 100.0) {
            m.note = "Note: OK, BUT YOU CAN DO BETTER.";
        } else {
            sound(actions, "Cheer");
            m.note = "Note: YIPPEE!!!";
            if (f.level == Challenge) {
                m.challengeFinished = true;
                m.finishTime = f.t;
            }
        }
        m.finished = true;
    }
}

} // namespace spiro

using spiro::worldValues;

void Zelvane::wSpiroUpdate(double step) {
    using namespace spiro;
    if (mission::surveyHolds(*this)) {
        return;
    }
    // With no usable equations the craft never runs; the view just rests on the start.
    if (!parseOk) {
        view.placeFOV(1.0, kStartX, kStartY, 0.5, 0.5);
        return;
    }
    mission::FrameHooks hooks;
    hooks.firstUpdate = [this] { soundPlayer.loopMusic("N2", 0.4f, true); };
    // A quit keeps the run's events (a balloon's pop is counted but not yet written).
    hooks.quitWrites = [this] { mileStone.writeLocData(); };
    // While the fade-in lasts, the view zooms out from 4.0 to 1.1 in proportion to the elapsed
    // part: halfway it is 2.55. A zero intro length goes straight to the run's zoom and avoids a
    // division by zero.
    if (worldState == 1 && !mission::runFadeIn(*this, hooks)) {
        const PlayClock& clock = playClock;
        const double f = clock.introLength > 0.0f
                             ? (clock.worldClock - clock.introStart) / clock.introLength
                             : 1.0;
        view.placeFOV(kIntroZoom - (kIntroZoom - kRunZoom) * f, kStartX, kStartY, 0.5, 0.5);
        return;
    }
    // The state is read afresh, not taken from the branch above, so a fade-in that ends by
    // changing it can go on to the run in this same update.
    if (worldState == 2) {
        const bool intact = wSpiroRunStep(step);
        const mission::Ending ending =
            mission::endRunningStep(*this, mission::FrameRules{}, intact, hooks);
        if (ending != mission::Ending::None) {
            soundPlayer.fadeMusic(playClock.outroLength);
        }
    }
    mission::runFadeOut(*this);
}

bool Zelvane::wSpiroRunStep(double step) {
    using namespace spiro;
    WorldValues& w = worldValues();
    Mission& m = w.mission;
    PilotItfBlock& block = pilotItf.blocks[0];
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;

    block.commands[kWobbleChannel] = playClock.rotators[kWobbleRotator].angle;
    // Taken before the craft is stepped, so the view, the kill zone and the stage rules below all
    // work with the position at the start of the step.
    const MassMotion hub = craft.getMassMotion(0, 0);
    const double wheel = playClock.rotators[kWheelRotator].angle;
    const Polar here = polarOf(hub.x, hub.y, hub.vx, hub.vy, wheel, w.theta);
    w.theta = here.theta;
    // The hub wall must turn with the wheel, and it is placed before the craft moves so that the
    // step meets it at this step's angle.
    for (int c = kHubWallFirst; c <= kHubWallLast; ++c) {
        boundary.chains[static_cast<std::size_t>(c)].setDynamicRef(kCentreX, kCentreY, wheel);
    }
    view.placeFOV(kRunZoom, hub.x, hub.y, 0.5, 0.5);
    // Must be saved before the evaluations below overwrite the flag, since the alarm compares the
    // two.
    w.previousSaturated = w.saturated;

    bool intact = true;
    // After the finish the craft is no longer stepped or evaluated here, but the stage rules still
    // run so that the results can follow.
    if (!m.finished) {
        // Each integration stage is preceded by an evaluation, so its thrust answers to the state
        // reached so far. Only the first passes flag 0, which also refreshes the display values.
        wSpiroEvalItf(0);
        craft.stepStage1(step, t);
        wSpiroEvalItf(1);
        craft.stepStage2(step);
        wSpiroEvalItf(1);
        craft.stepStage3(step);
        wSpiroEvalItf(1);
        intact = craft.stepStage4(step, t);
    }
    if (!intact) {
        keyManager.createLogEntry("Event,Crash");
        mileStone.addLocAchievement(Crash);
        mileStone.writeLocData();
        mileStone.surveyMinder(Crash);
        // PreItf logs and counts the balloon's pop but leaves its survey until the run is over, so
        // a crash after a pop asks for it here.
        if (w.popped[kFirstPopBit]) {
            mileStone.surveyMinder(PoppedBalloon);
        }
    }
    for (auto& explosion : w.explosions) {
        if (explosion && explosion->running) {
            explosion->update(t);
        }
    }
    // Acts on changes only, so the alarm is started once when saturation begins and stopped once
    // when it ends. The flag comes from the last evaluation of the step.
    if (w.saturated && !w.previousSaturated) {
        soundPlayer.play("DigitalAlarm", 1.0f, true);
    } else if (!w.saturated && w.previousSaturated) {
        soundPlayer.stop("DigitalAlarm");
    }
    // The value returned was settled above, so destroying the craft here does not change this
    // step's answer.
    if (inKillZone(m, hub.x, hub.y)) {
        craft.destroyCraft();
    }

    StepFacts facts;
    facts.x = hub.x;
    facts.y = hub.y;
    facts.w = wheel;
    // Both sides are those PreItf stored last, while the slosh percent already includes this
    // step's evaluations.
    facts.side = w.side;
    facts.previousSide = w.previousSide;
    facts.t = t;
    facts.level = w.level;
    facts.sloshPercent = w.slosh.percent();
    std::vector<Action> actions;
    runStages(m, facts, actions);
    for (const Action& action : actions) {
        switch (action.kind) {
        case Action::Log:
            keyManager.createLogEntry(action.text);
            break;
        case Action::Count:
            mileStone.addLocAchievement(action.value);
            break;
        case Action::Minder:
            mileStone.surveyMinder(action.value);
            break;
        case Action::Sound:
            soundPlayer.play(action.text, 1.0f);
            break;
        case Action::OrbBurst:
        case Action::BarrierBurst: {
            // The slot is used without a test, so the set-up has to have created an explosion for
            // each index the rules hand out.
            Explosion& burst = *w.explosions[static_cast<std::size_t>(action.value)];
            const BurstShape& shape = action.kind == Action::OrbBurst ? kOrbBurst : kBarrierBurst;
            burst.initAtRest(shape.count, action.cyan ? w.dotCyan : w.dotMagenta, &view, &random,
                             shape.startRadius, shape.endRadius, shape.lifetime,
                             shape.particleRadius, shape.pixels, action.x, action.y, kBurstGravity);
            burst.start(t);
            break;
        }
        case Action::Results:
            keyManager.createLogEntry(action.text);
            if (w.level == Practice) {
                mileStone.addLocAchievement(CompleteCourse);
                mileStone.writeLocData();
                mileStone.surveyMinder(CompleteCourse);
            } else {
                mileStone.addLocAchievement(MissionComplete);
                mileStone.writeLocData();
                mileStone.surveyMinder(MissionComplete);
                // The pass code carries the same slosh figure as the log entry, and the outcome
                // decides what the overlay says about the file. Practice never gets here.
                w.passCodeWritten = keyManager.genPassCode(dataFolder + kPassCodeFile,
                                                           passCodeText(facts.sloshPercent),
                                                           simpleItf.parsedText());
                mileStone.addEvComplete(kWorld, 0);
            }
            break;
        }
    }
    return intact;
}

// Runs the pilot's equations on the craft's state and turns their demands into main thruster
// commands. It also feeds the slosh and the sensor, so each of the four calls in a step counts
// there as an evaluation of its own.
void Zelvane::wSpiroEvalItf(int flag) {
    using namespace spiro;
    WorldValues& w = worldValues();
    if (crafts == nullptr) {
        return;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    double x = 0.0, y = 0.0, vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0;
    crafts[0]->getMassDat(flag == 0 ? 0 : 1, 0, x, y, vx, vy, ax, ay);
    const double dx = x - kCentreX;
    const double dy = y - kCentreY;
    fillVariables(dx, dy, vx, vy, w.variables.data());
    // All four lists share one array, so every kind of equation sees the same variables. The array
    // belongs to the world's record and outlives this call.
    w.values.inpVals = w.variables.data();
    w.values.funcVals = w.variables.data();
    w.values.trigVals = w.variables.data();
    w.values.dispVals = w.variables.data();

    double demands[4] = {0.0, 0.0, 0.0, 0.0};
    // If the step answers below 0 or the parse failed, the commands keep their earlier values, and
    // the slosh below then sees no change in thrust.
    if (mission::equationStep(*this, w.values, demands, nullptr, true) >= 0 && parseOk) {
        for (int i = 0; i < 4; ++i) {
            const double c = demands[i] / kMaxThrust;
            // A demand of 70 becomes 0.5; a negative or NaN demand becomes 0. There is no upper
            // limit here: 280 gives 2, which the sensor shows as 1 while the slosh uses the full
            // 2.
            block.commands[kMainFirst + i] = c > 0.0 ? c : 0.0;
        }
    }
    const double* c = block.commands + kMainFirst;
    feedSlosh(w.slosh, c, playClock.playTime);
    // The angle belongs to the state being evaluated, which may differ from the stored one; that
    // one serves only at the centre.
    const double theta = std::hypot(dx, dy) >= 1e-6 ? std::atan2(dy, dx) : w.theta;
    w.sensor = thrustSensorOf(c, theta);
    w.saturated = w.sensor.saturated;
    if (flag == 0) {
        // The copy is cut to the smallest of the declared count, the panel's limit and the values
        // really present, so the range cannot run past the end.
        const int n = std::min(simpleItf.nDisplays, kMaxDisplays);
        w.displayValues.assign(
            simpleItf.displayValues.begin(),
            simpleItf.displayValues.begin() +
                std::min<std::ptrdiff_t>(
                    n, static_cast<std::ptrdiff_t>(simpleItf.displayValues.size())));
    }
}

// Refreshes what the player sees and controls: the needles, the assists, the balloon pops and the
// panel's strings. The side commands written here hold for all four evaluations of a step, since
// the evaluations write only channels 0 to 3.
bool Zelvane::wSpiroPreItf(double step) {
    using namespace spiro;
    (void)step;
    WorldValues& w = worldValues();
    PilotItfBlock& block = pilotItf.blocks[0];
    const double t = playClock.playTime;
    block.sensors[kTimeSensor] = t;
    if (pilotItf.names.paused == 0 && pilotItf.plots != nullptr && pilotItf.plotCount > 0) {
        pilotItf.plots[0].input(1, static_cast<float>(t), static_cast<float>(w.slosh.level));
    }
    locRecorder.update();
    if (crafts == nullptr) {
        return false;
    }
    const MassMotion hub = crafts[0]->getMassMotion(0, 0);
    const double wheel = playClock.rotators[kWheelRotator].angle;
    w.polar = polarOf(hub.x, hub.y, hub.vx, hub.vy, wheel, w.theta);
    const Polar& p = w.polar;
    w.needles = needlesOf(p.r - kRingRadius, p.lateral);
    // The old side is saved first; stage 1 recognises the passage round the ring by the difference
    // between the two.
    w.previousSide = w.side;
    w.side = p.side;

    const auto button = pilotItf.callbacks.pilotJoystickButton;
    // Flips the assist on the press alone: holding the button changes nothing more until it has
    // been seen released. A missing callback counts as not pressed.
    const auto toggle = [&button](int logical, bool& released, bool& on) {
        const bool down = button != nullptr && button(0, logical) != 0;
        if (down && released) {
            on = !on;
        }
        released = !down;
    };
    toggle(kRingButton, w.ringReleased, w.ringOn);
    toggle(kRayButton, w.rayReleased, w.rayOn);
    const SideCommands side = assistCommands(p, w.ringOn, w.rayOn);
    block.commands[6] = side.c6;
    block.commands[4] = side.c4;
    block.commands[7] = side.c7;
    block.commands[5] = side.c5;

    const double percent = w.slosh.percent();
    // A popped balloon's channel is set to 0 in the pilot block, and the answer holds only the new
    // pops, so each gets its sound once.
    const int pops = popBalloons(percent, w.level == Challenge, w.popped, block.commands);
    for (int k = 0; k < 4; ++k) {
        if ((pops & (1 << k)) == 0) {
            continue;
        }
        soundPlayer.play("Pop", 1.0f);
        if (k == kFirstPopBit) {
            keyManager.createLogEntry("Event,PoppedBalloon");
            mileStone.addLocAchievement(PoppedBalloon);
        }
    }

    PanelTexts& texts = w.texts;
    texts.rDot = formatHudLine("rDot: %.2f m/s", p.rDot);
    texts.thDot = formatHudLine("thDot: %.2f rad/s", p.thDot);
    texts.slosh = formatHudLine("Slosh: %.2f %%", percent);
    texts.ring = w.ringOn ? "ON" : "OFF";
    texts.ray = w.rayOn ? "ON" : "OFF";
    const Mission& m = w.mission;
    // A Challenge finish freezes the clock at the finish time. Otherwise it shows the play time
    // during the run and 0 outside it.
    const double shown = m.challengeFinished ? m.finishTime : (worldState == 2 ? t : 0.0);
    texts.time = formatHudLine("Time: %.2f sec", shown);
    texts.displays.clear();
    for (std::size_t k = 0; k < w.displayValues.size(); ++k) {
        texts.displays.push_back(formatHudLine(
            "%s: %.2f", simpleItf.getDisplayName(static_cast<int>(k)).c_str(), w.displayValues[k]));
    }
    return false;
}
