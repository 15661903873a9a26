// World 16, Zig: its rules as free functions (the level, the first side, the course of level 0
// with its dials, the cut rules of level 2) and the texts of a won level.
#include "game/HudText.h"
#include "toolkit/Rotator.h"
#include "worlds/wZig.h"

#include <algorithm>
#include <cmath>

namespace zig {

namespace {

constexpr double kDialOpeningTime = 4.0 / 10.0; // the dials open ten times as fast as they close
constexpr const char* kSmallFont = "WhiteOnBlack18";
constexpr const char* kLargeFont = "WhiteOnBlack26";

// Both dials open at once with the run-down time's closing rate.
void openDials(const Dials& dials, double runDownTime) {
    // setOpen puts each dial at open without the turning that open() starts. The dials then stay
    // open until the caller closes them, so each use in stepCourse is followed by close().
    for (Rotator* dial : {&dials.left, &dials.right}) {
        dial->setOpen();
        // The field takes a signed rate, negative for closing: 3.7 s gives about -1.70 rad/s and 4
        // s gives -1.57. It stays in force until set again, so a failed stop has to restore the 4
        // s rate.
        dial->closingRate = -kDialOpen / runDownTime;
    }
}

// The needle (slots 16 and 17) is drawn 2.7 m wide: its 54-pixel picture at 0.05 m a pixel.
const std::vector<carts::SceneImage> kScene = {
    {0, "IMAGE_BG_ZIPLINE", 60.0, 1024.0},
    {1, "IMAGE_HGEAR_ORANGE", 3.6, 160.0},
    {2, "IMAGE_HGEAR_ORANGE", 3.6, 160.0},
    {3, "IMAGE_ZIGBILLBOARD", 5.0, 100.0},
    {4, "IMAGE_TRI_O", 1.0, 64.0},
    {5, "IMAGE_CART1WALLLEFT", 5.0, 72.0},
    {6, "IMAGE_CART1WALLRIGHT", 5.0, 72.0},
    {7, "IMAGE_ZIGTRUSS", 5.0, 100.0},
    {8, "IMAGE_ZIGTRUSSFLIP", 5.0, 100.0},
    {9, "IMAGE_ZIGLIGHT", 5.0, 72.0},
    {10, "IMAGE_ZIGLIGHTFLIP", 5.0, 72.0},
    {11, "IMAGE_ZIGLIGHTRED", 5.0, 72.0},
    {12, "IMAGE_ZIGLIGHTREDFLIP", 5.0, 72.0},
    {13, "IMAGE_ZIGLIGHTTOP", 5.0, 72.0},
    {14, "IMAGE_BG_ROPR_GRAY", 65.0, 8.0},
    {15, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0},
    {16, "IMAGE_ZIGNEEDLE", 2.7, 54.0},
    {17, "IMAGE_ZIGNEEDLE", 2.7, 54.0},
    {18, "IMAGE_FLOR1", 1.5, 127.0},
    {19, "IMAGE_FLOR2", 1.5, 127.0},
    {20, "IMAGE_FLOR3", 1.5, 127.0},
    {21, "IMAGE_FLOR4", 1.5, 127.0},
    {22, "IMAGE_FLOR5", 1.5, 127.0},
    {23, "IMAGE_FLOR6", 1.5, 127.0},
    {24, "IMAGE_BLADE", 2.0, 100.0},
};

} // namespace

// Hands out a reference to the one constant table, not a copy.
const std::vector<carts::SceneImage>& sceneImages() {
    return kScene;
}

// Out-of-range commands fall to the nearest level: -3 gives 0 and 7 gives 2.
int levelFrom(int command) {
    return std::clamp(command, 0, 2);
}

// The cast truncates, so u = 0.49 gives 0 and the left side, and u = 0.5 gives 1 and the right. A
// u of exactly 1 would give 2 and so the left.
int firstSide(double u) {
    return static_cast<int>(2.0 * u) == 1 ? 1 : -1;
}

void setUpDials(const Dials& dials) {
    for (Rotator* dial : {&dials.left, &dials.right}) {
        // The rates come to 1.57 rad/s for closing and 15.7 for opening, both passed as positive
        // numbers here.
        dial->setTypeOpenClose(1, 0.0, kDialOpen, kDialOpen / kDialTime,
                               kDialOpen / kDialOpeningTime);
    }
}

void startCourse(Course& course, const Dials& dials) {
    course.segmentStart = 0.0;
    Rotator& dial = dials.of(course.side);
    // A dial that is already closed is left alone; the first stepCourse then reports TooSlow.
    if (dial.state != Rotator::kClosed) {
        dial.close();
    }
}

// One call can return two events: if the dial is found closed in the very step that reaches the
// side, TooSlow is followed by LateArrival.
std::vector<CourseEvent> stepCourse(Course& course, const Dials& dials, double x0, double t) {
    std::vector<CourseEvent> events;
    if (course.stopped) {
        return events;
    }
    if (!course.inStopPhase()) {
        // The tooSlow flag keeps this event to one per segment. The cart must still reach the side
        // before the course goes on.
        if (!course.tooSlow && dials.of(course.side).state == Rotator::kClosed) {
            course.tooSlow = true;
            events.push_back(CourseEvent::TooSlow);
        }
        // The limits are strict: x = 12.0 exactly has not reached the right side.
        const bool reached = course.side > 0 ? x0 > kSideThreshold : x0 < -kSideThreshold;
        if (!reached) {
            return events;
        }
        // The dial behind stops closing and opens again; the one ahead starts running down.
        Rotator& behind = dials.of(course.side);
        Rotator& ahead = dials.of(-course.side);
        behind.open();
        ahead.close();
        course.segmentStart = t;
        // The side is turned after both references are bound, since they are chosen from the side
        // just reached.
        course.side = -course.side;
        // The side has turned and the next dial is already running, so the count restarts from
        // where the cart is. toMake is kept: after a failed stop a late arrival still leaves three
        // to make, not eight.
        if (course.tooSlow) {
            course.crossings = 0;
            course.tooSlow = false;
            events.push_back(CourseEvent::LateArrival);
            return events;
        }
        ++course.crossings;
        if (course.inStopPhase()) {
            // This overrides the opening and closing begun above, so both dials start level and
            // run down together in 3.7 s.
            openDials(dials, kStopDialTime);
            dials.left.close();
            dials.right.close();
            events.push_back(CourseEvent::StopPhase);
        } else {
            events.push_back(CourseEvent::Crossed);
        }
        return events;
    }

    // Testing the left dial is enough because in this phase the two are opened, closed and stopped
    // as a pair. The test comes before the target check, so arriving in the step that finds the
    // dial closed still fails.
    if (dials.left.state == Rotator::kClosed) {
        course.crossings = 0;
        // With 0 of 3 crossings made, inStopPhase() is false again and the next step takes the
        // crossing branch.
        course.toMake = kCrossingsAfterFailedStop;
        course.onTarget = false;
        openDials(dials, kDialTime);
        // The side was turned at the last crossing, so it already names the next one to reach.
        dials.of(course.side).close();
        events.push_back(CourseEvent::StopFailed);
        return events;
    }
    if (!course.onTarget) {
        if (std::fabs(x0) < kTargetHalfWidth) {
            course.onTarget = true;
            course.onTargetSince = t;
            // Stopping the dials keeps the time that is left, and close() in the GoBack case lets
            // them run on from there.
            dials.left.stop();
            dials.right.stop();
            events.push_back(CourseEvent::OnTarget);
        }
        return events;
    }
    // Entering needs less than 1 m and leaving more than 1 m, so at exactly 1 m the state does not
    // change. Coming back sets a new onTargetSince, so separate stays do not add up.
    if (std::fabs(x0) > kTargetHalfWidth) {
        course.onTarget = false;
        dials.left.close();
        dials.right.close();
        events.push_back(CourseEvent::GoBack);
    } else if (t - course.onTargetSince > kHoldTime) {
        course.stopped = true;
        events.push_back(CourseEvent::Won);
    }
    return events;
}

int byteToCut(double x0, double lastFlowerX, bool cut0, bool cut1) {
    if (cut0 && cut1) {
        return -1;
    }
    // With x0 = -5 and the last flower at 3 the first choice is byte 1, and byte 0 if that is
    // already cut. Equal positions choose byte 0. The early return ensures that the other byte is
    // still uncut.
    const int first = x0 < lastFlowerX ? 1 : 0;
    const bool firstCut = first == 0 ? cut0 : cut1;
    return firstCut ? 1 - first : first;
}

bool thrustCut(bool partLost, bool byteCut, double vx, double vy) {
    // Squares are compared, so no root is needed; the limit is about 22.36 m/s. Speeds of 20 and
    // 10 give exactly 500, which does not cut.
    return (partLost || byteCut) && vx * vx + vy * vy > kThrustCutSpeedSquared;
}

std::string timeText(double seconds) {
    constexpr std::size_t kLongest = 15;
    return formatHudLine("%.2f", seconds).substr(0, kLongest);
}

// Gives an empty list until the win, and also for a won level 1, which has no texts here. The list
// is rebuilt on each call, so it follows the record's current flags.
std::vector<OverlayText> completeTexts(const ZigMission& w) {
    std::vector<OverlayText> texts;
    if (!w.stopped()) {
        return texts;
    }
    if (w.level == 0) {
        texts.push_back({{"Level 0 Complete.", kLargeFont, 0.5, 0.5, 1.0}, 0});
        if (w.showTimer) {
            // The label ends at 0.49 and the time starts at 0.51, so the gap stays centred however
            // long the number is.
            texts.push_back({{"Your Time:", kSmallFont, 0.49, 0.45, 1.0}, -1});
            texts.push_back({{w.finalText, kSmallFont, 0.51, 0.45, 1.0}, 1});
            if (w.dumpsWritten) {
                texts.push_back({{"Data files have been written in zelNoDelete/data:", kSmallFont,
                                  0.5, 0.4, 1.0},
                                 0});
                texts.push_back({{"zigdat0a.txt, zigdat0b.txt", kSmallFont, 0.5, 0.35, 1.0}, 0});
            } else {
                texts.push_back(
                    {{"Data files could not be written.", kSmallFont, 0.5, 0.4, 1.0}, 0});
            }
        }
    } else if (w.level == 2) {
        texts.push_back({{"Mission Complete.", kLargeFont, 0.5, 0.5, 1.0}, 0});
        texts.push_back({{w.passLine, kSmallFont, 0.5, 0.45, 1.0}, 0});
    }
    return texts;
}

} // namespace zig
