// Swingline's levels Stride and Glide (worlds/wSwing2Stride.h): the course's rules over plain
// values, and the level logic the frame runs every running frame of levels 3 and 4.
#include "worlds/wSwing2Stride.h"

#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace swing2::stride {

std::optional<double> gustVolume(double eventX, double mass0X) {
    const double distance = std::fabs(eventX - mass0X);
    // The limit itself counts as out of range, so a returned volume is above zero: 5 away gives
    // 0.4 x (1 - 0.25) = 0.3, while exactly 20 gives no value and the caller plays nothing.
    if (distance >= 20.0) {
        return std::nullopt;
    }
    return 0.4 * (1.0 - distance / 20.0);
}

double hangZoom(double cgY) {
    // The two branches meet without a jump: at y 20 the second gives 9.14 - 110 x 2.3 / 110 =
    // 6.84, which is kCourseZoom. It grows with height, to 9.14 at y 130, and is not capped above
    // that.
    return cgY < 20.0 ? kCourseZoom : 9.14 - (130.0 - cgY) * 2.3 / 110.0;
}

void followStep(Follow& follow, bool grabHeld, bool grabHeldBefore, double runTime, double cgX) {
    if (grabHeld) {
        return;
    }
    // Checked after the held case, so it runs only with the grab clear. The view stands still on
    // this frame, and x is kept as the fixed start of the glide that the next frames compute.
    if (grabHeldBefore) {
        follow.releaseTime = runTime;
        follow.fromX = follow.x;
        return;
    }
    // s runs from 0 to 1 in half a second: 0.25 s after the release it is 0.5, halfway between
    // fromX and the centre of mass. The blend aims at the current cgX, so there is no jump when s
    // passes 1. With the default releaseTime of -1, a run time from 0 on gives s of at least 2 and
    // x follows the craft directly.
    const double s = 2.0 * (runTime - follow.releaseTime);
    follow.x = s > 1.0 ? cgX : (1.0 - s) * follow.fromX + s * cgX;
}

namespace {

// Stays squared to spare the root, so whatever it is compared with must be a squared distance too.
double distance2(const Point& a, const Point& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The last stretch's end: with every mass the goal, else the craft is destroyed.
void reachEnd(Course& course, CourseStep& out, bool allIntact, int doneStage) {
    if (allIntact) {
        out.goal = true;
        // Only the goal changes the stage. The next frame then takes the 300 or 400 case of
        // courseStep, so the goal is reported once.
        course.stage = doneStage;
    } else {
        out.destroy = true;
    }
}

void hangingTarget(Course& course, CourseStep& out, const CourseFacts& facts) {
    const double d2 = distance2(facts.mass2, kTarget);
    if (d2 < kTouchDistance2) {
        // One touch counts once however long mass 2 stays near. Between the two limits nothing
        // changes: squared distances of 1.2, 3, 1.2 count one touch, whereas 1.2, 6, 1.2 count
        // two, because 6 re-arms the target.
        if (course.targetArmed) {
            course.targetCount -= 1;
            course.targetArmed = false;
            out.targetLines = true;
            // The last touch gives no beep, as the reversal starts in the same call and brings its
            // own sound.
            out.beep = course.targetCount > 0;
        }
    } else if (d2 > kRearmDistance2) {
        course.targetArmed = true;
    }
    if (course.targetCount <= 0) {
        course.stage = 20;
        course.reversalStart = facts.runTime;
        // Belt 3 is put on its base speed because the ramp in reversal() starts from there.
        course.belts[2].speed = course.belts[2].baseSpeed;
        out.reversing = true;
        out.event = 3;
    }
}

void reversal(Course& course, CourseStep& out, double runTime) {
    const double elapsed = runTime - course.reversalStart;
    Belt& belt3 = course.belts[2];
    // Linear ramp from the base to the reversed speed: at 2.6 s belt 3 is halfway between them.
    // Belts 1 and 2 do not ramp; they switch in one step when the time is up.
    if (elapsed < kRampLength) {
        belt3.speed =
            belt3.baseSpeed + (belt3.reversedSpeed - belt3.baseSpeed) * elapsed / kRampLength;
        out.belt3Ramp = true;
        return;
    }
    course.belts[0].speed = course.belts[0].reversedSpeed;
    course.belts[1].speed = course.belts[1].reversedSpeed;
    course.reversalStart = runTime;
    course.stage = 21;
    out.reversed = true;
}

// A stage change on the way back: below x, to the next stage with its E entry (0 none).
void backBelow(Course& course, CourseStep& out, double cgX, double x, int event) {
    if (cgX < x) {
        // Relies on stages 21 to 24 being numbered in the order they are passed. Only one step is
        // taken per call, so a craft already beyond several limits still goes through each stage
        // and its log entry on successive frames.
        course.stage += 1;
        out.event = event;
    }
}

} // namespace

CourseStep courseStep(Course& course, const CourseFacts& facts) {
    CourseStep out;
    const bool glide = facts.level == Glide;
    // The case is chosen by the stage at entry, so a stage set here takes effect on the next
    // frame. Stride goes 3, 4, 5, 300; Glide goes 3, 4, 5, then 20 to 25 and 400. The function
    // changes only the course and reports the rest in the returned flags, which the caller carries
    // out.
    switch (course.stage) {
    case 3:
        // A craft that has lost a mass does not advance from stage 3 or 4, wherever it swings.
        if (facts.allIntact && facts.cgX > kBelt3ReachX) {
            course.stage = 4;
            out.event = 1;
        }
        break;
    case 4:
        if (facts.allIntact && facts.cgX > kLastStretchX) {
            course.stage = 5;
            out.event = 2;
            // The countdown is set up on entering the last stretch, already armed, so the first
            // touch counts without the craft having to move away first.
            if (glide) {
                course.targetCount = kTargetTouches;
                course.targetArmed = true;
                out.targetLines = true;
            }
        }
        break;
    case 5:
        if (!glide) {
            if (facts.cgX > kStrideGoalX) {
                reachEnd(course, out, facts.allIntact, 300);
            }
        } else {
            hangingTarget(course, out, facts);
        }
        break;
    case 20:
        if (glide) {
            reversal(course, out, facts.runTime);
        }
        break;
    case 21:
        // The steps of the way back do not ask for an intact craft; that is checked only at the
        // end, by reachEnd in stage 25.
        backBelow(course, out, facts.cgX, kBackOverBelt2X, 4);
        break;
    case 22:
        backBelow(course, out, facts.cgX, kBackOverBelt1X, 5);
        break;
    case 23:
        backBelow(course, out, facts.cgX, kBackLastX, 6);
        break;
    case 24:
        if (facts.cgX < kKeepGoingX) {
            course.stage = 25;
            out.keepGoing = true;
        }
        break;
    case 25:
        if (facts.cgX < kGlideGoalX) {
            reachEnd(course, out, facts.allIntact, 400);
        }
        break;
    case 300:
    case 400:
        // Raised on every frame from the goal on, since no case leaves these two stages.
        out.recordSuccess = true;
        break;
    default:
        break;
    }
    return out;
}

GoalBoard goalBoard(int level) {
    return level == Glide ? GoalBoard{8, 14.05, 42.8, 1.3} : GoalBoard{7, 404.8, 43.2, 1.4};
}

std::vector<BeltText> currentBeltTexts(const std::array<Belt, 3>& belts) {
    // The current speeds go into the base speeds of a copy handed to beltTexts. The real baseSpeed
    // must stay as it is, because the reversal ramp starts from it.
    std::array<Belt, 3> now = belts;
    for (Belt& belt : now) {
        belt.baseSpeed = belt.speed;
    }
    return beltTexts(now);
}

std::vector<RotatorRate> beltRotators(const std::array<Belt, 3>& belts, int belt) {
    static const std::vector<int> kOfBelt[3] = {{0, 1, 10}, {2, 3, 11, 12}, {4, 5, 13, 14, 15, 16}};
    std::vector<RotatorRate> rates;
    if (belt < 0 || belt > 2) {
        return rates;
    }
    const std::vector<int>& mine = kOfBelt[belt];
    // The rates of all belts are computed and then filtered by the belt's rotator numbers, so the
    // result keeps the order of rotatorRates. A belt outside 0 to 2 has returned an empty list
    // before this.
    for (const RotatorRate& rate : rotatorRates(belts[0].speed, belts[1].speed, belts[2].speed)) {
        for (int r : mine) {
            if (r == rate.rotator) {
                rates.push_back(rate);
            }
        }
    }
    return rates;
}

void showBeltRotators(PlayClock& clock, const std::array<Belt, 3>& belts, int belt) {
    for (const RotatorRate& rate : beltRotators(belts, belt)) {
        Rotator& rotator = clock.rotators[rate.rotator];
        rotator.type = Rotator::kContinuous;
        rotator.active = true;
        rotator.rate = rate.rate;
        rotator.wrap = rate.wrap;
    }
}

float RandomDraws::uniform() {
    return random.uniform();
}
int RandomDraws::intRange(int a, int b) {
    return random.intRange(a, b);
}
float RandomDraws::floatRange(float a, float b) {
    return random.floatRange(a, b);
}

int stretchOf(double x) {
    static constexpr double kStretches[3][2] = {{35.9, 106.0}, {186.0, 274.0}, {310.0, 393.0}};
    for (int s = 0; s < 3; ++s) {
        // Both ends are exclusive, and an x in a gap, such as 150, belongs to no stretch, so
        // spawnDrop makes nothing there.
        if (x > kStretches[s][0] && x < kStretches[s][1]) {
            return s;
        }
    }
    return -1;
}

int powderKind(int slot) {
    switch (slot) {
    case 31:
    case 32:
        return 2;
    case 34:
    case 36:
        return 3;
    default:
        return 0;
    }
}

int spawnDrop(Drops& drops, DropSchedule& schedule, const SpawnFacts& facts, DrawSource& draws) {
    // The draws below come in a fixed order: position, cancellation, turning rate, image slot. An
    // early return skips the later ones, so moving a draw or a return changes the sequence a
    // scripted source must supply.
    if (!(facts.runTime > schedule.nextTime)) {
        return -1;
    }
    // kLookAhead equals kDropStartY / kDropFallSpeed, 55 / 15 s, the time a drop needs to fall to
    // y 0. The window is thus centred where the craft would be by then at its present speed: cgX
    // 100 and cgVx 3 give centre 111 and an x from 37.4 to 184.6.
    const double centre = facts.cgX + kLookAhead * facts.cgVx;
    const double x = centre - kDropWindow / 2.0 + kDropWindow * draws.uniform();
    const int stretch = stretchOf(x);
    // A miss leaves nextTime alone, so the next frame draws again instead of waiting out an
    // interval.
    if (stretch < 0) {
        return -1;
    }
    // Set before the cancellation below, so a cancelled drop still uses up its interval. It counts
    // from the current run time, so a long frame is not made up for with extra drops.
    schedule.nextTime = facts.runTime + (stretch == 0 ? kFastDropInterval : kDropInterval);
    if (stretch == 1 && (facts.stage == 3 || facts.stage == 4) && draws.intRange(1, 3) == 2) {
        return -1;
    }
    double rate = draws.floatRange(-10.0f, 10.0f);
    // Keeps each drop visibly turning by pushing slow rates away from zero: 0.4 becomes 1.4, -0.3
    // becomes -1.3 and 0 becomes 1.
    if (std::fabs(rate) < 1.0) {
        rate += rate < 0.0 ? -1.0 : 1.0;
    }
    const int slot = draws.intRange(31, 36);
    // A slot outside the records (never from the generator) starts again at the first.
    if (schedule.nextSlot < 0 || schedule.nextSlot >= kDrops) {
        schedule.nextSlot = 0;
    }
    const int index = schedule.nextSlot;
    Drop& drop = drops[static_cast<std::size_t>(index)];
    drop.x = x;
    drop.y = kDropStartY;
    drop.angle = 0.0;
    drop.rate = rate;
    drop.slot = slot;
    drop.kind = powderKind(slot);
    drop.active = true;
    // The records form a ring. After kDrops new drops the first record is used again, even if its
    // drop is still falling.
    schedule.nextSlot = (index + 1) % kDrops;
    return index;
}

void moveDrops(Drops& drops, double dt) {
    for (Drop& drop : drops) {
        if (!drop.active) {
            continue;
        }
        drop.y -= kDropFallSpeed * dt;
        drop.angle += drop.rate * dt;
        if (drop.y < kDropGoneY) {
            drop.active = false;
        }
    }
}

std::vector<Point> shieldDrops(Drops& drops, const Circle& halo) {
    std::vector<Point> powder;
    for (Drop& drop : drops) {
        // The comparison is strict, so a circle of radius 0 catches nothing.
        if (drop.active && distance2({drop.x, drop.y}, {halo.x, halo.y}) < halo.r * halo.r) {
            drop.active = false;
            powder.push_back({drop.x, drop.y});
        }
    }
    return powder;
}

std::vector<int> hitDrops(Drops& drops, double cgX, const std::array<Point, 5>& masses,
                          std::array<bool, 5>& active) {
    std::vector<int> hits;
    for (Drop& drop : drops) {
        // A cheap rejection before the distance tests; drops exactly at y 12 or 40 are left out,
        // those exactly 10 to the side are still tested.
        if (!drop.active || drop.y <= kHitBandLow || drop.y >= kHitBandHigh ||
            std::fabs(drop.x - cgX) > kHitReachX) {
            continue;
        }
        bool hit = false;
        for (std::size_t i = 0; i < masses.size(); ++i) {
            // Hits are written into active at once, so a mass struck by one drop is not reported
            // again for a later drop in the same call.
            if (!active[i] || distance2({drop.x, drop.y}, masses[i]) >= kHitDistance2) {
                continue;
            }
            hits.push_back(static_cast<int>(i));
            hit = true;
            if (i == 0) {
                // Mass 0 is tested first, so a drop that hits it reports only 0: with all masses
                // inactive, the rest of this loop and the later drops find nothing.
                active.fill(false);
            } else {
                active[i] = false;
            }
        }
        // The drop is removed only after the loop over the masses, which lets one drop break
        // several masses that lie close together.
        if (hit) {
            drop.active = false;
        }
    }
    return hits;
}

} // namespace swing2::stride

// The world's own function.

namespace {

using namespace swing2;
using namespace swing2::stride;

void writeBoard(Billboard& board, std::initializer_list<ColumnText> lines) {
    // Clearing first makes each call replace the whole board, so a caller passes all the lines it
    // wants shown.
    board.reset();
    for (const ColumnText& line : lines) {
        const int font = std::string(line.font) == "WhiteOnBlack18" ? 0 : 1;
        board.addToMessage(line.text, font, 0, line.x, line.y, line.scale);
    }
}

constexpr const char* kLarge = "WhiteOnBlack26";
constexpr const char* kSmall = "WhiteOnBlack18";

} // namespace

void Zelvane::wSwing2UpdateStrideGlide(double step) {
    World& w = state();
    if (crafts == nullptr) {
        return;
    }
    TinkerToy& craft = *crafts[0];
    const double t = playClock.playTime;
    std::array<Point, 5> masses{};
    std::array<bool, 5> active{};
    // The masses and the centre of mass are read once, before any rule runs. The course, the gusts
    // and the drop hits below all use these same values.
    for (int i = 0; i < 5; ++i) {
        double vx = 0, vy = 0, ax = 0, ay = 0;
        const auto k = static_cast<std::size_t>(i);
        craft.getMassDat(0, i, masses[k].x, masses[k].y, vx, vy, ax, ay);
        active[k] = craft.checkMassActive(i);
    }
    Point cg;
    Point cgV;
    {
        double ax = 0, ay = 0;
        craft.getCGDat(0, cg.x, cg.y, cgV.x, cgV.y, ax, ay);
    }

    // Powder gusts.
    if (w.powder && w.powder->initialized) {
        double gx = 0.0, gy = 0.0;
        if (w.powder->update(gx, gy, step)) {
            if (const auto volume = gustVolume(gx, masses[0].x)) {
                soundPlayer.playRandomGust(static_cast<float>(*volume));
            }
        }
    }

    // Stages.
    if (w.stage == 1) {
        // Hanging: the course's own state starts over with the run.
        w.targetArmed = false;
        w.dropHitLogged = false;
        w.nextDropSlot = 0;
        w.reversalStart = 0.0;
        view.placeFOV(hangZoom(cg.y), cg.x, cg.y, 0.5, 0.5);
        w.followX = cg.x;
        w.followFromX = cg.x;
        wSwing2StartRules(2, 3);
    } else if (w.stage == 2) {
        wSwing2StartRules(2, 3);
        // True only on the frame in which the start rules move the stage from 2 to 3, so the
        // opening board is written once per run.
        if (w.stage == 3) {
            w.reversalStart = t;
            if (w.level == Glide) {
                writeBoard(billboards[6], {{"Maintain your", kSmall, 128.97, 38.5, 1.2},
                                           {"Mojo!", kLarge, 128.97, 35.2, 1.0}});
            } else {
                writeBoard(billboards[6], {{"Whoa, belts!", kLarge, 128.97, 36.7, 1.0}});
            }
        }
    } else {
        Course course;
        course.stage = w.stage;
        course.targetCount = w.targetCount;
        course.targetArmed = w.targetArmed;
        course.reversalStart = w.reversalStart;
        course.belts = w.belts;
        CourseFacts facts;
        facts.level = w.level;
        facts.runTime = t;
        facts.cgX = cg.x;
        facts.allIntact = w.allIntact;
        facts.mass2 = masses[2];
        const CourseStep s = courseStep(course, facts);
        // The course goes back into the world before the flags are acted on, since the countdown
        // text, belt texts and rotators below read w.
        w.stage = course.stage;
        w.targetCount = course.targetCount;
        w.targetArmed = course.targetArmed;
        w.reversalStart = course.reversalStart;
        w.belts = course.belts;
        if (s.event > 0) {
            keyManager.createLogEntryEvent(s.event, false, 0.0);
        }
        if (s.targetLines) {
            char count[32];
            formatHudText(count, sizeof count, "Countdown: %i", w.targetCount);
            writeBoard(billboards[7], {{"Hit the", kLarge, 404.8, 46.0, 1.2},
                                       {"hanging target.", kLarge, 404.8, 43.0, 1.2},
                                       {count, kLarge, 404.8, 39.5, 1.0}});
        }
        if (s.beep) {
            soundPlayer.play("ElectricBeep", 1.0f);
        }
        // Must stay after the target lines: the fifth touch sets both flags, and both write
        // billboard 7, so the later text is the one that remains.
        if (s.reversing) {
            writeBoard(billboards[7], {{"Reversing...", kLarge, 404.8, 43.2, 1.4}});
            showBeltRotators(playClock, w.belts, 2);
            soundPlayer.setMusicVolume(0.0f);
            soundPlayer.play("DownAndUp", 1.0f);
        }
        if (s.belt3Ramp) {
            showBeltRotators(playClock, w.belts, 2);
            const BeltText text = currentBeltTexts(w.belts)[5];
            writeBoard(billboards[text.billboard], {{text.text, kSmall, text.x, 6.36, 1.0}});
        }
        if (s.reversed) {
            showBeltRotators(playClock, w.belts, 0);
            showBeltRotators(playClock, w.belts, 1);
            for (const BeltText& text : currentBeltTexts(w.belts)) {
                writeBoard(billboards[text.billboard], {{text.text, kSmall, text.x, 6.36, 1.0}});
            }
            writeBoard(billboards[6], {{"Do you have", kLarge, 128.97, 38.5, 1.0},
                                       {"what it takes?", kLarge, 128.97, 35.2, 0.92}});
            writeBoard(billboards[7], {{"Bon Voyage", kLarge, 404.8, 43.2, 1.2}});
            soundPlayer.setMusicVolume(0.25f);
        }
        if (s.keepGoing) {
            consoleLine("tm.localState = 25");
            writeBoard(billboards[8], {{"Keep Going!", kLarge, 14.05, 42.8, 1.3}});
        }
        if (s.goal) {
            if (w.level == Glide) {
                consoleLine("Winner");
            }
            const GoalBoard board = goalBoard(w.level);
            wSwing2ReachGoal(board.billboard, board.x, board.y, board.scale);
        }
        if (s.destroy) {
            craft.destroyCraft();
            w.allIntact = false;
        }
        if (s.recordSuccess) {
            wSwing2RecordSuccess();
        }
    }

    // Drops.
    if (w.stage > 2) {
        DropSchedule schedule{w.nextDropSlot, w.nextDropTime};
        RandomDraws draws(random);
        spawnDrop(w.drops, schedule, {t, cg.x, cgV.x, w.stage}, draws);
        w.nextDropSlot = schedule.nextSlot;
        w.nextDropTime = schedule.nextTime;
        // Drops move before the shield or hit test, so a drop made on this frame has already
        // fallen one step when it is tested.
        moveDrops(w.drops, step);
        if (w.shieldOn) {
            // Without a halo the circle keeps radius 0, so a shield that is on then stops no drop,
            // and the hit test is skipped as well.
            Circle halo;
            if (w.halo) {
                halo = {w.halo->centerX, w.halo->centerY, w.halo->currentRadius};
            }
            for (const Point& p : shieldDrops(w.drops, halo)) {
                // Truncation gives 0 to 5; the minimum covers a draw of exactly 1, which would
                // otherwise give 6.
                const int type = std::min(5, static_cast<int>(6.0f * random.uniform()));
                if (w.powder) {
                    w.powder->start(type, p.x, p.y, 0.0, -15.0);
                }
                soundPlayer.play(random.uniform() < 0.5f ? "Splat1" : "Splat2", 0.7f);
            }
        } else {
            for (int hit : hitDrops(w.drops, cg.x, masses, active)) {
                // The craft is no longer whole from this frame on (the ending recorder reads
                // it, also when the craft's step ends the run at the next frame).
                w.allIntact = false;
                if (hit == 0) {
                    craft.destroyCraft();
                } else {
                    craft.pruneMass(hit, true);
                }
                // Only the first hit of a run is logged; the flag is cleared again while the craft
                // hangs in stage 1.
                if (!w.dropHitLogged) {
                    keyManager.createLogEntryCoords(5, true, w.massPX, w.massPY, 0.0);
                    w.dropHitLogged = true;
                }
            }
        }
    }

    // The view along the course.
    if (w.stage > 1) {
        Follow follow{w.followX, w.followFromX, w.followReleaseTime};
        // Runs after the rules, so from stage 2 on the course view takes over from the hanging
        // view that stage 1 places.
        followStep(follow, w.grabHeld, w.grabHeldBefore, t, cg.x);
        w.followX = follow.x;
        w.followFromX = follow.fromX;
        w.followReleaseTime = follow.releaseTime;
        view.placeFOV(kCourseZoom, w.followX, kCourseViewY, 0.5, 0.5);
    }

    wSwing2CheckPowerUp(step);
}
