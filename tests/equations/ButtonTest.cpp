// Buttons, switches and triggers, through parse files and evaluations.
#include "EvalFixture.h"
#include "support/Capture.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace eqntest;

// Input 0 has scripts giving 0, 1, 2 (its script index); discrete input 0 has categories with
// values 0 and 10, default 0.
FileParts threeScriptsTwoCategories() {
    // Script a evaluates to a and category 1 has the value 10, so inputs[0] and discrete[0] show
    // which script and which category are active.
    FileParts parts;
    parts.inputs = inputBlock(0, {"0", "1", "2"});
    parts.nDiscrete = 1;
    parts.discrete = discreteBlock(0, 2, 0);
    return parts;
}

// The loop runs over scripts and reads categories at the same index, so both lists need the same
// length.
struct SwitchCase {
    const char* what;
    SwitchSpec control;
    std::vector<double> scripts; // input 0 after each click
    std::vector<int> categories; // discrete input 0 after each click
};

// An action value of -2 takes the next entry, -1 the previous one, and an index selects that
// entry. For categories, the count plus j toggles between category j and the default: with two
// categories, 3 is 2 + 1 and toggles category 1, while 4 is past the end and does nothing. Scripts
// have no toggle, so 3 is out of range for three scripts.
TEST_F(EvalTest, SwitchActionValues) {
    const std::vector<SwitchCase> cases = {
        {"next wraps to the first", {1, {{0, -2}}}, {1, 2, 0, 1}, {0, 0, 0, 0}},
        {"previous wraps to the last", {1, {{0, -1}}}, {2, 1, 0, 2}, {0, 0, 0, 0}},
        {"a given script", {1, {{0, 2}}}, {2, 2, 2, 2}, {0, 0, 0, 0}},
        {"next category", {1, {}, {{0, -2}}}, {0, 0, 0, 0}, {10, 0, 10, 0}},
        {"toggle between category 1 and the default",
         {1, {}, {{0, 3}}},
         {0, 0, 0, 0},
         {10, 0, 10, 0}},
        {"toggle to the default itself", {1, {}, {{0, 2}}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"values and inputs out of range do nothing",
         {1, {{0, 3}, {0, -3}, {1, 0}, {-1, 1}}, {{0, 4}, {0, -3}, {1, 1}}},
         {0, 0},
         {0, 0}},
        {"both lists in one switch", {1, {{0, -2}}, {{0, -1}}}, {1, 2, 0}, {10, 0, 10}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        FileParts parts = threeScriptsTwoCategories();
        parts.switches = switchSection({c.control});
        ASSERT_TRUE(parseParts(parts));
        for (std::size_t k = 0; k < c.scripts.size(); ++k) {
            // A press reports 1 only when it changes something. The first click is compared with
            // the starting state, where both values are 0, and later ones with the entry before.
            // Selecting script 2 four times therefore gives 1, 0, 0, 0.
            const bool changes = k == 0 ? (c.scripts[0] != 0 || c.categories[0] != 0)
                                        : (c.scripts[k] != c.scripts[k - 1] ||
                                           c.categories[k] != c.categories[k - 1]);
            EXPECT_EQ(click(1), changes ? 1 : 0) << k;
            EXPECT_EQ(inputs[0], c.scripts[k]) << k;
            EXPECT_EQ(discrete[0], c.categories[k]) << k;
        }
    }
}

TEST_F(EvalTest, APressActsOnceWhileHeld) {
    FileParts parts = threeScriptsTwoCategories();
    parts.switches = switchSection({{1, {{0, -2}}}});
    ASSERT_TRUE(parseParts(parts));
    // The button is set directly because press() would let it go after one tick. Only the change
    // from released to pressed acts, so three held ticks move the input one script on, to 1, and
    // not round to 0 again.
    FakePilot::buttons[1] = 1;
    EXPECT_EQ(tick(), 1);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(inputs[0], 1.0);
    FakePilot::buttons[1] = 0;
    // This tick shows the button released; without it the next press would look like the same hold
    // and do nothing.
    tick();
    EXPECT_EQ(press(1), 1);
    EXPECT_EQ(inputs[0], 2.0);
}

TEST_F(EvalTest, HatBitsAreSlotsThirteenToSixteen) {
    FileParts parts;
    // One script for the starting state and one for each hat direction, so the value tells which
    // slot acted.
    parts.inputs = inputBlock(0, {"0", "1", "2", "3", "4"});
    parts.switches =
        switchSection({{13, {{0, 1}}}, {14, {{0, 2}}}, {15, {{0, 3}}}, {16, {{0, 4}}}});
    ASSERT_TRUE(parseParts(parts));
    // Left 8, down 4, right 2, up 1.
    for (const auto& [bits, script] :
         std::vector<std::pair<unsigned char, double>>{{8, 1}, {4, 2}, {2, 3}, {1, 4}}) {
        FakePilot::hat = bits;
        EXPECT_EQ(tick(), 1);
        EXPECT_EQ(inputs[0], script);
        FakePilot::hat = 0;
        EXPECT_EQ(tick(), 0);
    }
    // Buttons outside 1 to 8 never press; logical button 9 has no slot.
    itf.clear();
    // Each of these switches would select script 1 if its button ever pressed, so an input still
    // at 0 after the clicks shows that none did.
    parts.switches = switchSection({{9, {{0, 1}}}, {0, {{0, 1}}}, {12, {{0, 1}}}, {-1, {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    // The clicks stop at 12, the last entry of FakePilot::buttons; a higher number would write
    // past the array.
    for (int b = 1; b <= 12; ++b) {
        EXPECT_EQ(click(b), 0) << b;
    }
    EXPECT_EQ(inputs[0], 0.0);
}

// The switch acts before the inputs are computed, so the tick of the press already uses script 1
// and gives 3 * 10 = 30. The display equation is h itself and reads dispVals, so it stays at 3.
TEST_F(EvalTest, ASwitchPressChangesThisTicksInputButNotItsDisplays) {
    // Variable names are set before parsing, because the parsed equations refer to them.
    itf.setDispVars(1, "h");
    FileParts parts = threeScriptsTwoCategories();
    parts.inputs = inputBlock(0, {"h0", "h0*10"});
    itf.setVars(1, "h0");
    parts.switches = switchSection({{2, {{0, 1}}}});
    parts.displays = "nDisplays:1\nDisplay:H:h\n";
    ASSERT_TRUE(parseParts(parts));
    inpVals[0] = 3.0;
    dispVals[0] = 3.0;
    EXPECT_EQ(press(2), 1);
    EXPECT_EQ(inputs[0], 30.0);
    EXPECT_EQ(itf.getDisplayVal(0), 3.0);
    EXPECT_EQ(itf.getScriptName(), "S1");
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Follows one trigger through successive values. The first value is in place during the press, so
// firesAt 0 means that it fires in the evaluation that arms it.
struct Crossing {
    const char* what;
    std::string condition;
    std::vector<double> values; // the trigger's value at the press, then at each later tick
    int firesAt;                // index into values, -1 for never
};

// The trigger is evaluated again in the evaluation that arms it, right after the press: a
// trigger of either direction armed at exactly zero fires there.
TEST_F(EvalTest, TriggersFireWhenTheirEquationCrossesZeroInTheirDirection) {
    // A trigger's value is the left side of its condition less the right side, so y>10 turns 0, 5,
    // 9 and 9.9 into -10, -5, -1 and about -0.1, which never reach zero. The sign picks the
    // crossing: < from above, > from below, = either way.
    const std::vector<Crossing> cases = {
        {"falling fires at the first value at or below",
         "y<0",
         {3.0, 2.0, 0.0, -1.0, 3.0, -1.0},
         2},
        {"falling, not from below", "y<0", {-3.0, -1.0, 2.0, -1.0}, 3},
        {"either direction from exactly zero", "y=0", {0.0, 5.0}, 0},
        {"either direction", "y=0", {-2.0, -1.0, 1.0}, 2},
        {"rising armed above waits for a value below first", "y>0", {2.0, 3.0, -1.0, 1.0}, 3},
        {"rising to exactly zero", "y>0", {-2.0, -1.0, 0.0}, 2},
        {"rising armed at zero", "y>0", {0.0, 1.0, -1.0, 0.5}, 3},
        {"never crossing", "y>10", {0.0, 5.0, 9.0, 9.9}, -1},
        // A value that is not a number crosses nothing, before or after it.
        {"not a number after the press", "y<0", {3.0, kNaN, -1.0, -2.0}, -1},
        {"not a number at the press", "y=0", {kNaN, 1.0, -1.0}, 2},
        {"not a number either way", "y=0", {1.0, kNaN, kNaN, 2.0, -2.0}, 4},
    };
    for (const Crossing& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        itf.setTrigVars(1, "y");
        FileParts parts = threeScriptsTwoCategories();
        // Firing selects script 2, so inputs[0] goes from 0 to 2 at that step and stays there.
        parts.triggers = triggerSection({{1, c.condition, {{0, 2}}}});
        ASSERT_TRUE(parseParts(parts));
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            trigVals[0] = c.values[k];
            const bool fires = static_cast<int>(k) == c.firesAt;
            // Arming alone gives 0 and a firing gives 2. In the first case the values go on to 3
            // and -1 after the firing at 0; that second crossing gives 0, since a fired trigger is
            // disarmed.
            EXPECT_EQ(k == 0 ? press(1) : tick(), fires ? 2 : 0) << k;
            EXPECT_EQ(inputs[0], c.firesAt >= 0 && static_cast<int>(k) >= c.firesAt ? 2.0 : 0.0)
                << k;
        }
        EXPECT_EQ(itf.anyTriggersArmed(), c.firesAt < 0);
    }
}

// One control tick of a sequence: the buttons pressed in it (released in the next), the two
// trigger values, and what the tick leaves.
struct Tick {
    // May hold several buttons, which press() cannot put down in one tick.
    std::vector<int> pressed;
    double y;
    double z;
    // 1 when a switch changed something, 2 when a trigger fired.
    int bits;
    double script; // input 0
    bool armed;
};

struct ButtonSequence {
    const char* what;
    std::vector<SwitchSpec> switches;
    std::vector<TriggerSpec> triggers;
    std::vector<Tick> ticks;
};

// Within one tick every pressed switch acts before any pressed trigger is armed, and a firing
// trigger carries its changes out for the other armed triggers as a switch does.
TEST_F(EvalTest, SwitchesActBeforeTriggersArmAndAFiringTriggerDropsWhatItDid) {
    // In the first two cases the switch moves to script 1 and the trigger takes next from there,
    // giving script 2; armed before the switch, it would have held script 1. In the last case both
    // triggers wait to select script 1. The first fires in the second tick and takes that action
    // from the other, so neither stays armed. Button 3 then selects script 2, and z falling below
    // zero in the fourth tick must not bring script 1 back.
    const std::vector<ButtonSequence> cases = {
        {"a switch and a trigger on one button: next is taken after the switch",
         {{1, {{0, 1}}}},
         {{1, "y<0", {{0, -2}}}},
         {{{1}, 1.0, 1.0, 1, 1.0, true}, {{}, -1.0, 1.0, 2, 2.0, false}}},
        {"a switch on another button pressed in the same tick",
         {{2, {{0, 1}}}},
         {{1, "y<0", {{0, -2}}}},
         {{{1, 2}, 1.0, 1.0, 1, 1.0, true}, {{}, -1.0, 1.0, 2, 2.0, false}}},
        {"two armed triggers with one pending action: the first to fire drops it from the other",
         {{3, {{0, 2}}}},
         {{1, "y<0", {{0, 1}}}, {2, "z<0", {{0, 1}}}},
         {{{1, 2}, 1.0, 1.0, 0, 0.0, true},
          {{}, -1.0, 1.0, 2, 1.0, false},
          {{3}, -1.0, 1.0, 1, 2.0, false},
          {{}, -1.0, -1.0, 0, 2.0, false}}},
    };
    for (const ButtonSequence& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        itf.setTrigVars(2, "y,z");
        FileParts parts = threeScriptsTwoCategories();
        parts.switches = switchSection(c.switches);
        parts.triggers = triggerSection(c.triggers);
        ASSERT_TRUE(parseParts(parts));
        for (std::size_t k = 0; k < c.ticks.size(); ++k) {
            const Tick& t = c.ticks[k];
            // Releases the buttons of the tick before, so that one pressed again later counts as a
            // new press.
            FakePilot::buttons.fill(0);
            for (const int button : t.pressed) {
                FakePilot::buttons[static_cast<std::size_t>(button)] = 1;
            }
            trigVals[0] = t.y;
            trigVals[1] = t.z;
            EXPECT_EQ(tick(), t.bits) << k;
            EXPECT_EQ(inputs[0], t.script) << k;
            EXPECT_EQ(itf.anyTriggersArmed(), t.armed) << k;
        }
    }
}

TEST_F(EvalTest, ArmingComputesPendingActionsFromTheStateAtThePress) {
    itf.setTrigVars(1, "y");
    FileParts parts = threeScriptsTwoCategories();
    // Arming needs at least one action that would change something at the press. Buttons 2, 3 and
    // 4 have none, so clicking them leaves nothing armed.
    parts.triggers = triggerSection({
        {1, "y<0", {{0, -2}}, {{0, 3}}}, // next script and the category toggle
        {2, "y<0", {}},                  // no actions
        {3, "y<0", {{0, 0}}},            // the script already active
        {4, "y<0", {{5, 1}, {0, 7}}},    // an input out of range, a value out of range
    });
    parts.switches = switchSection({{5, {{0, 1}}}, {6, {}, {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    trigVals[0] = 1.0;
    for (const int button : {2, 3, 4}) {
        click(button);
        EXPECT_FALSE(itf.anyTriggersArmed()) << button;
    }

    // Armed at script 0 and the default: fires to script 1 and category 1.
    click(1);
    EXPECT_TRUE(itf.anyTriggersArmed());
    // Pressed again after a switch moved to script 1: recomputed, so next is script 2.
    click(5);
    EXPECT_EQ(inputs[0], 1.0);
    // Next is now taken from script 1. Keeping the actions of the first press would leave the
    // input at script 1 when the trigger fires.
    click(1);
    trigVals[0] = -1.0;
    // One firing carries out both actions: script 2, and category 1 with its value 10.
    EXPECT_EQ(tick(), 2);
    EXPECT_EQ(inputs[0], 2.0);
    EXPECT_EQ(discrete[0], 10);

    // A switch that carries out a trigger's only pending action disarms it.
    itf.clear();
    parts.triggers = triggerSection({{1, "y<0", {{0, 1}}}});
    parts.switches = switchSection({{5, {{0, 1}}}});
    itf.setTrigVars(1, "y");
    ASSERT_TRUE(parseParts(parts));
    trigVals[0] = 1.0;
    click(1);
    EXPECT_TRUE(itf.anyTriggersArmed());
    // The result is 1 and not 3: the switch changed the script, and the trigger is disarmed
    // without firing.
    EXPECT_EQ(click(5), 1);
    EXPECT_FALSE(itf.anyTriggersArmed());

    // The same when a world sets the category the trigger would set.
    itf.clear();
    parts.triggers = triggerSection({{1, "y<0", {}, {{0, 1}}}});
    itf.setTrigVars(1, "y");
    ASSERT_TRUE(parseParts(parts));
    click(1);
    EXPECT_TRUE(itf.anyTriggersArmed());
    // No tick runs between this call and the check, so the pending action is dropped by the call
    // itself.
    itf.setDiscreteInputActiveIdx(0, 1);
    EXPECT_FALSE(itf.anyTriggersArmed());
}

TEST_F(EvalTest, ArmedTriggersAreShownByName) {
    itf.setTrigVars(1, "y");
    std::vector<TriggerSpec> triggers;
    // Triggers 0 to 8 are on button 1, 9 to 25 on button 3 and 26 on button 2. Button 1 thus arms
    // nine, one more than the eight that are returned, and button 2 arms just the first one past
    // the letters A to Z.
    for (int t = 0; t < 27; ++t) {
        triggers.push_back({t < 9 ? 1 : (t < 26 ? 3 : 2), "y<5", {{0, -2}}});
    }
    FileParts parts = threeScriptsTwoCategories();
    parts.triggers = triggerSection(triggers);
    ASSERT_TRUE(parseParts(parts));
    trigVals[0] = 7.0;
    click(1);
    std::string names[8];
    double shown[8] = {};
    ASSERT_EQ(itf.getArmedTriggerDisplays(names, shown), 8);
    EXPECT_EQ(names[0], "TrigA");
    EXPECT_EQ(names[7], "TrigH");
    // The shown value is the left side less the right side: 7 - 5 = 2.
    EXPECT_DOUBLE_EQ(shown[7], 2.0);

    itf.resetInputs();
    EXPECT_EQ(itf.getArmedTriggerDisplays(names, shown), 0);
    click(2);
    ASSERT_EQ(itf.getArmedTriggerDisplays(names, shown), 1);
    EXPECT_EQ(names[0], "Trig26");
    EXPECT_EQ(SimpleItf::triggerName(25), "TrigZ");
}

TEST_F(EvalTest, TestingTriggersChangesNothing) {
    itf.setTrigVars(1, "y");
    FileParts parts = threeScriptsTwoCategories();
    parts.triggers = triggerSection({{1, "y<0", {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    // No trigger is armed yet, so there is nothing to cross.
    EXPECT_FALSE(itf.testTriggers(values));
    trigVals[0] = 3.0;
    click(1);
    trigVals[0] = 2.0;
    EXPECT_FALSE(itf.testTriggers(values));
    trigVals[0] = -1.0;
    EXPECT_TRUE(itf.testTriggers(values));
    // Asked twice with the same answer: had the first call stored -1 as the last value, the second
    // would see no crossing, and neither would the tick below.
    EXPECT_TRUE(itf.testTriggers(values));
    std::string names[8];
    double shown[8] = {};
    ASSERT_EQ(itf.getArmedTriggerDisplays(names, shown), 1);
    EXPECT_DOUBLE_EQ(shown[0], 3.0);
    // The evaluation still sees the crossing from 3.
    EXPECT_EQ(tick(), 2);
    EXPECT_EQ(inputs[0], 1.0);
}

TEST_F(EvalTest, ResetPutsScriptsAndCategoriesBackAndDisarms) {
    itf.setTrigVars(1, "y");
    FileParts parts = threeScriptsTwoCategories();
    // The default is category 2 with the value 20, so going back to the default can be told from
    // going back to category 0.
    parts.discrete = discreteBlock(0, 3, 2);
    parts.switches = switchSection({{1, {{0, 2}}, {{0, 0}}}});
    parts.triggers = triggerSection({{2, "y<0", {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    // Evaluation fills discrete, so one tick is needed before it can be compared.
    tick();
    EXPECT_EQ(discrete[0], 20);
    click(1);
    // y is still 0 here, which does not fire a falling trigger, so this one stays armed.
    click(2);
    EXPECT_EQ(inputs[0], 2.0);
    EXPECT_EQ(discrete[0], 0);
    EXPECT_TRUE(itf.anyTriggersArmed());
    itf.resetInputs();
    // The reset changes the interface's own state; the arrays show it after the next evaluation.
    tick();
    EXPECT_EQ(inputs[0], 0.0);
    EXPECT_EQ(discrete[0], 20);
    EXPECT_FALSE(itf.anyTriggersArmed());
}

TEST_F(EvalTest, BothResultBitsInOneTick) {
    itf.setTrigVars(1, "y");
    FileParts parts = threeScriptsTwoCategories();
    parts.switches = switchSection({{2, {}, {{0, 1}}}});
    // The trigger changes the script and the switch the category, so the switch does not take away
    // the trigger's pending action and both can act in one tick.
    parts.triggers = triggerSection({{1, "y=0", {{0, 2}}}});
    ASSERT_TRUE(parseParts(parts));
    trigVals[0] = 1.0;
    click(1);
    trigVals[0] = -1.0;
    // 3 is bit 1 from the switch and bit 2 from the trigger, whose y goes from 1 to -1 in this
    // tick.
    EXPECT_EQ(press(2), 3);
    EXPECT_EQ(inputs[0], 2.0);
    EXPECT_EQ(discrete[0], 10);
}

TEST_F(EvalTest, IndicesOutOfRangeEvaluateSafely) {
    FileParts parts;
    parts.nInputs = 2;
    // Input 0 has no scripts and discrete input 0 no categories, so next and previous have nothing
    // to wrap round and even index 0 is out of range. Discrete input 1 has two categories and a
    // default of 7.
    parts.inputs = "NewInput0:Empty\nnScripts:0\nEndInput0:\n" + inputBlock(1, {"1"});
    parts.nDiscrete = 2;
    parts.discrete = discreteBlock(0, 0, 0) + discreteBlock(1, 2, 7);
    // Input 9 does not exist, and buttons 17, 1000000 and -5 lie outside the slots 1 to 16.
    parts.switches = switchSection({{1, {{0, -2}, {0, -1}, {0, 0}, {9, 0}}, {{0, -2}, {1, -1}}},
                                    {17, {{1, 0}}},
                                    {1000000, {{1, 0}}},
                                    {-5, {{1, 0}}}});
    parts.triggers = triggerSection({{1, "stickHL<1", {{0, -2}, {-7, 0}}, {{1, 2}, {0, 0}}}});
    ASSERT_TRUE(parseParts(parts));
    for (int k = 0; k < 4; ++k) {
        // The hat takes 0, 5, 10 and 15: centred, down with up, left with right, and all four
        // directions at once.
        FakePilot::hat = static_cast<unsigned char>(k * 5);
        click(1);
        EXPECT_EQ(inputs[0], 0.0);
        EXPECT_EQ(inputs[1], 1.0);
        EXPECT_EQ(discrete[0], 0);
    }
    // A default outside its categories yields 0; a toggle back to it goes there again.
    itf.resetInputs();
    tick();
    EXPECT_EQ(discrete[1], 0);
}

} // namespace
