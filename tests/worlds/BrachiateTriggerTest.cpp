// Sling's triggers: arming by their buttons, firing on a change of sign, and the grippers.
#include "physics/BdyPatch.h"
#include "worlds/wBrachiate.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace {

using brachiate::kGripH;
using brachiate::kGripV;

// A parse file read from lines, the grippers' bytes and a game pad, stepped frame by frame with
// xP (variable 0) as the value every test expression reads.
struct Triggers {
    explicit Triggers(std::initializer_list<const char*> lines) {
        std::ostringstream console;
        for (const char* line : lines) {
            file.readLine(line, console);
        }
        EXPECT_EQ(console.str(), "");
    }

    void frame(double xP, std::initializer_list<int> buttonsDown = {}, unsigned char hat = 0) {
        double values[brachiate::kVariableCount] = {};
        values[0] = xP;
        brachiate::PadState pad;
        for (int b : buttonsDown) {
            pad.buttons[static_cast<std::size_t>(b)] = true;
        }
        pad.hat = hat;
        brachiate::testTriggers(file, values, pad, flags, grips);
    }

    brachiate::ParseFile file;
    unsigned char flags[4] = {};
    brachiate::GripButtons grips;
};

struct CrossingCase {
    const char* line;
    std::vector<double> values; // after the frame that arms it at -1 or 1
    int firesAt;                // index into values, -1 never
};

// An armed "HR" trigger opens gripper H at the frame its value changes sign the way its
// crossing allows; a value that reaches exactly 0 crosses nothing.
TEST(BrachiateTriggers, FireOnlyOnTheirCrossing) {
    const CrossingCase cases[] = {
        {"Trigger:HR:B1:P:xP", {-0.5, 2.0}, 1},
        {"Trigger:HR:B1:P:xP", {1.0, -2.0, -1.0}, -1},
        {"Trigger:HR:B1:P:xP", {-1.0, 0.0, 1.0, 0.0, -1.0}, -1},
        {"Trigger:HR:B1:N:xP", {1.0, -2.0}, 1},
        {"Trigger:HR:B1:N:xP", {-1.0, 3.0, 2.0}, -1},
        {"Trigger:HR:B1:Z:xP", {-1.0, -2.0, 3.0}, 2},
        {"Trigger:HR:B1:Z:xP", {1.0, 2.0, -3.0}, 2},
        // Division by zero: not a number, never a crossing.
        {"Trigger:HR:B1:Z:1/(xP-xP)", {-1.0, 1.0}, -1},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " firesAt " << c.firesAt);
        Triggers t{c.line};
        t.flags[kGripH] = 1;
        t.frame(c.values.front() < 0 ? -1.0 : 1.0, {1}); // B1 arms it
        ASSERT_TRUE(t.file.triggers[0].armed);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            t.frame(c.values[i]);
            const bool open = t.flags[kGripH] == 0;
            EXPECT_EQ(open, c.firesAt >= 0 && static_cast<int>(i) >= c.firesAt) << "frame " << i;
        }
    }
}

// A value from before the trigger had any does not count as a crossing.
TEST(BrachiateTriggers, TheFirstFrameDoesNotFire) {
    Triggers t{"Trigger:HR:B1:Z:xP"};
    t.flags[kGripH] = 1;
    t.file.triggers[0].armed = true;
    t.frame(5.0);
    EXPECT_EQ(t.flags[kGripH], 1);
}

TEST(BrachiateTriggers, EachFiresOnItsOwnGripper) {
    const struct {
        const char* line;
        unsigned char hBefore, vBefore, hAfter, vAfter;
    } cases[] = {
        {"Trigger:HR:B1:Z:xP", 1, 1, 0, 1},
        {"Trigger:HG:B1:Z:xP", 0, 1, 1, 1},
        {"Trigger:VR:B1:Z:xP", 1, 1, 1, 0},
        {"Trigger:VG:B1:Z:xP", 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Triggers t{c.line};
        t.flags[kGripH] = c.hBefore;
        t.flags[kGripV] = c.vBefore;
        t.frame(-1.0, {1});
        t.frame(1.0);
        EXPECT_EQ(t.flags[kGripH], c.hAfter);
        EXPECT_EQ(t.flags[kGripV], c.vAfter);
    }
}

// While H is closed only its releasing triggers take part, while it is open only its gripping
// ones: a press of the other kind's button arms nothing.
TEST(BrachiateTriggers, OnlyTheGrippersPresentStateTakesPart) {
    Triggers t{"Trigger:HR:B1:P:xP", "Trigger:HG:B2:P:xP"};
    t.flags[kGripH] = 1;
    t.frame(-1.0, {1, 2});
    EXPECT_TRUE(t.file.triggers[0].armed);
    EXPECT_FALSE(t.file.triggers[1].armed);

    // Released by its crossing: every H trigger is disarmed, and now only HG can be armed.
    t.frame(1.0);
    EXPECT_EQ(t.flags[kGripH], 0);
    EXPECT_FALSE(t.file.triggers[0].armed);
    t.frame(-1.0, {1, 2});
    EXPECT_FALSE(t.file.triggers[0].armed);
    EXPECT_TRUE(t.file.triggers[1].armed);
    t.frame(1.0);
    EXPECT_EQ(t.flags[kGripH], 1);
}

// A trigger's button toggles its arming on each press, not while held.
TEST(BrachiateTriggers, AButtonPressTogglesArming) {
    Triggers t{"Trigger:VR:DU:P:xP"};
    t.flags[kGripV] = 1;
    const struct {
        unsigned char hat;
        bool armed;
    } frames[] = {{1, true}, {1, true}, {0, true}, {1 | 2, false}, {0, false}, {1, true}};
    for (const auto& f : frames) {
        t.frame(-1.0, {}, f.hat);
        EXPECT_EQ(t.file.triggers[0].armed, f.armed);
    }
}

TEST(BrachiateTriggers, DirectionPadCodesReadTheirHatBits) {
    const struct {
        int code;
        unsigned char bit;
    } cases[] = {{-4, 1}, {-3, 2}, {-2, 4}, {-1, 8}};
    for (const auto& c : cases) {
        brachiate::PadState pad;
        pad.hat = static_cast<unsigned char>(15 & ~c.bit);
        EXPECT_FALSE(pad.down(c.code)) << c.code;
        pad.hat = c.bit;
        EXPECT_TRUE(pad.down(c.code)) << c.code;
    }
}

// Buttons 7 and 8 toggle grippers H and V on their presses; a toggle by hand disarms every
// trigger of that gripper and no other.
TEST(BrachiateTriggers, ButtonsSevenAndEightToggleTheGrippers) {
    Triggers t{"Trigger:HR:B1:P:xP", "Trigger:HR:B2:N:xP", "Trigger:VR:B3:P:xP"};
    t.flags[kGripH] = 1;
    t.flags[kGripV] = 1;
    t.frame(-1.0, {1, 2, 3});
    for (const brachiate::Trigger& trigger : t.file.triggers) {
        if (trigger.signal != 0) {
            EXPECT_TRUE(trigger.armed) << trigger.label;
        }
    }
    t.frame(-1.0, {7});
    EXPECT_EQ(t.flags[kGripH], 0);
    EXPECT_FALSE(t.file.triggers[0].armed);
    EXPECT_FALSE(t.file.triggers[1].armed);
    EXPECT_TRUE(t.file.triggers[2].armed);
    t.frame(-1.0, {7}); // held: no second toggle
    EXPECT_EQ(t.flags[kGripH], 0);
    t.frame(-1.0);
    t.frame(-1.0, {7, 8});
    EXPECT_EQ(t.flags[kGripH], 1);
    EXPECT_EQ(t.flags[kGripV], 0);
    EXPECT_FALSE(t.file.triggers[2].armed);
}

// The mission's phases over three patches whose state the test sets, as the craft's contact
// pass would.
struct Recorder : brachiate::MissionEvents {
    void grantBudget(double metres, const std::string& consoleText,
                     const std::string& entry) override {
        budgets.push_back(metres);
        lines.push_back(consoleText);
        lines.push_back(entry);
    }
    void finalPatchEntered() override { ++anticipations; }
    void missionComplete() override { ++completions; }

    std::vector<double> budgets;
    std::vector<std::string> lines;
    int anticipations = 0;
    int completions = 0;
};

struct Course {
    Course() {
        for (BdyPatch* p : {&lower, &upper, &final}) {
            p->active = true;
        }
    }
    int step() { return phase = brachiate::advancePhase(phase, lower, upper, final, events); }

    BdyPatch lower;
    BdyPatch upper;
    BdyPatch final;
    Recorder events;
    int phase = brachiate::phaseFree;
};

TEST(BrachiatePhases, LowerOrUpperPatchThenTheFinalOne) {
    const struct {
        bool upperFirst;
        double budget;
        const char* console;
        const char* entry;
    } cases[] = {{false, 55.0, "Lower Patch Complete", "Event,Milestone,LowerPatch"},
                 {true, 500.0, "Upper Patch Complete", "Event,Milestone,UpperPatch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.console);
        Course course;
        BdyPatch& first = c.upperFirst ? course.upper : course.lower;
        EXPECT_EQ(course.step(), brachiate::phaseFree);
        first.occupied = true;
        EXPECT_EQ(course.step(), brachiate::onFirstPatch);
        EXPECT_EQ(course.step(), brachiate::onFirstPatch);
        first.complete = true;
        EXPECT_EQ(course.step(), brachiate::granted);
        EXPECT_EQ(course.events.budgets, std::vector<double>{c.budget});
        EXPECT_EQ(course.events.lines, (std::vector<std::string>{c.console, c.entry}));
        EXPECT_FALSE(course.lower.active);
        EXPECT_FALSE(course.upper.active);
        EXPECT_TRUE(course.final.active);

        first.occupied = false;
        EXPECT_EQ(course.step(), brachiate::granted);
        course.final.occupied = true;
        EXPECT_EQ(course.step(), brachiate::onFinalPatch);
        EXPECT_EQ(course.events.anticipations, 1);
        course.final.complete = true;
        EXPECT_EQ(course.step(), brachiate::complete);
        EXPECT_FALSE(course.final.active);
        EXPECT_EQ(course.events.completions, 1);
        EXPECT_EQ(course.step(), brachiate::complete);
        EXPECT_EQ(course.events.completions, 1);
    }
}

TEST(BrachiatePhases, LeavingAPatchGoesBack) {
    Course course;
    course.lower.occupied = true;
    course.step();
    course.lower.occupied = false;
    EXPECT_EQ(course.step(), brachiate::phaseFree);
    EXPECT_TRUE(course.events.budgets.empty());

    course.final.occupied = true;
    EXPECT_EQ(course.step(), brachiate::onFinalPatch);
    course.final.occupied = false;
    EXPECT_EQ(course.step(), brachiate::granted);
    EXPECT_TRUE(course.events.budgets.empty());
    EXPECT_EQ(course.events.anticipations, 1);
}

// Reaching the final patch first completes the mission without a budget.
TEST(BrachiatePhases, TheFinalPatchFirstCompletesDirectly) {
    Course course;
    course.final.occupied = true;
    EXPECT_EQ(course.step(), brachiate::onFinalPatch);
    course.final.complete = true;
    EXPECT_EQ(course.step(), brachiate::complete);
    EXPECT_TRUE(course.events.budgets.empty());
    EXPECT_EQ(course.events.completions, 1);
    EXPECT_TRUE(course.lower.active);
}

} // namespace
