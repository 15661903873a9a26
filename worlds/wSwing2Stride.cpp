// Swingline's levels Stride and Glide (worlds/wSwing2Stride.h): the course's rules over plain
// values, and the level logic the frame runs every running frame of levels 3 and 4.
#include "worlds/wSwing2Stride.h"

#include "game/Console.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/Random.h"

#include <cmath>

namespace swing2::stride {

std::optional<double> gustVolume(double eventX, double mass0X) {
    const double distance = std::fabs(eventX - mass0X);
    if (distance >= 20.0) {
        return std::nullopt;
    }
    return 0.4 * (1.0 - distance / 20.0);
}

double hangZoom(double cgY) {
    return cgY < 20.0 ? kCourseZoom : 9.14 - (130.0 - cgY) * 2.3 / 110.0;
}

void followStep(Follow& follow, bool grabHeld, bool grabHeldBefore, double runTime, double cgX) {
    if (grabHeld) {
        return;
    }
    if (grabHeldBefore) {
        follow.releaseTime = runTime;
        follow.fromX = follow.x;
        return;
    }
    const double s = 2.0 * (runTime - follow.releaseTime);
    follow.x = s > 1.0 ? cgX : (1.0 - s) * follow.fromX + s * cgX;
}

namespace {

double distance2(const Point& a, const Point& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The last stretch's end: with every mass the goal, else the craft is destroyed.
void reachEnd(Course& course, CourseStep& out, bool allIntact, int doneStage) {
    if (allIntact) {
        out.goal = true;
        course.stage = doneStage;
    } else {
        out.destroy = true;
    }
}

void hangingTarget(Course& course, CourseStep& out, const CourseFacts& facts) {
    const double d2 = distance2(facts.mass2, kTarget);
    if (d2 < kTouchDistance2) {
        if (course.targetArmed) {
            course.targetCount -= 1;
            course.targetArmed = false;
            out.targetLines = true;
            out.beep = course.targetCount > 0;
        }
    } else if (d2 > kRearmDistance2) {
        course.targetArmed = true;
    }
    if (course.targetCount <= 0) {
        course.stage = 20;
        course.reversalStart = facts.runTime;
        course.belts[2].speed = course.belts[2].baseSpeed;
        out.reversing = true;
        out.event = 3;
    }
}

void reversal(Course& course, CourseStep& out, double runTime) {
    const double elapsed = runTime - course.reversalStart;
    Belt& belt3 = course.belts[2];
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
        course.stage += 1;
        out.event = event;
    }
}

} // namespace

CourseStep courseStep(Course& course, const CourseFacts& facts) {
    CourseStep out;
    const bool glide = facts.level == Glide;
    switch (course.stage) {
    case 3:
        if (facts.allIntact && facts.cgX > kBelt3ReachX) {
            course.stage = 4;
            out.event = 1;
        }
        break;
    case 4:
        if (facts.allIntact && facts.cgX > kLastStretchX) {
            course.stage = 5;
            out.event = 2;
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
    for (const RotatorRate& rate : rotatorRates(belts[0].speed, belts[1].speed, belts[2].speed)) {
        for (int r : mine) {
            if (r == rate.rotator) {
                rates.push_back(rate);
            }
        }
    }
    return rates;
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
    if (!(facts.runTime > schedule.nextTime)) {
        return -1;
    }
    const double centre = facts.cgX + kLookAhead * facts.cgVx;
    const double x = centre - kDropWindow / 2.0 + kDropWindow * draws.uniform();
    const int stretch = stretchOf(x);
    if (stretch < 0) {
        return -1;
    }
    schedule.nextTime = facts.runTime + (stretch == 0 ? kFastDropInterval : kDropInterval);
    if (stretch == 1 && (facts.stage == 3 || facts.stage == 4) && draws.intRange(1, 3) == 2) {
        return -1;
    }
    double rate = draws.floatRange(-10.0f, 10.0f);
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
        if (!drop.active || drop.y <= kHitBandLow || drop.y >= kHitBandHigh ||
            std::fabs(drop.x - cgX) > kHitReachX) {
            continue;
        }
        bool hit = false;
        for (std::size_t i = 0; i < masses.size(); ++i) {
            if (!active[i] || distance2({drop.x, drop.y}, masses[i]) >= kHitDistance2) {
                continue;
            }
            hits.push_back(static_cast<int>(i));
            hit = true;
            if (i == 0) {
                active.fill(false);
            } else {
                active[i] = false;
            }
        }
        if (hit) {
            drop.active = false;
        }
    }
    return hits;
}

} // namespace swing2::stride

// The world's own function.

void Zelvane::wSwing2UpdateStrideGlide(double step) {
    (void)step;
}
