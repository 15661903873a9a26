// Evaluation: the pilot's inputs, contexts and pilot functions, displays and the results.
#include "EvalFixture.h"
#include "support/Capture.h"

#include <string>
#include <vector>

namespace {

using namespace eqntest;

// Runs small parse files through the evaluator and checks the numbers that come out. A test names
// its world's variables first, then parses, then sets the fake axes, buttons, keys and value
// arrays, and evaluates through tick() or press(). Names have to come before the parse, since an
// equation with an unknown identifier is refused; values can change between evaluations without a
// new parse. The tests check the values written to the input arrays, and often the returned bits,
// the context, display and parabola results, or the console text.
TEST_F(EvalTest, MinimalFileGivesTheRightStickUpDown) {
    ASSERT_TRUE(parseText(kMinimal));
    // Only entry 5 differs in sign and size from the rest, so a script reading a wrong axis could
    // not pass by chance.
    FakePilot::axes = {0.9, 0.9, 0.9, 0.9, 0.3, -0.7};
    EXPECT_EQ(tick(), 0);
    EXPECT_DOUBLE_EQ(inputs[0], -0.7);
}

TEST_F(EvalTest, EachPilotVariableReadsItsSource) {
    // The order matters to the checks below: two spellings of the four stick axes in entries 0 to
    // 7, then two spellings of left, right, down, up in 8 to 15. "ArroLeft" is spelled as the
    // parser knows it; "ArrowLeft" is an unknown identifier.
    const std::vector<std::string> names = {"stickHL",   "stickVL",    "stickHR",   "stickVR",
                                            "stickLH",   "stickLV",    "stickRH",   "stickRV",
                                            "arrowLeft", "arrowRight", "arrowDown", "arrowUp",
                                            "ArroLeft",  "ArrowRight", "ArrowDown", "ArrowUp"};
    FileParts parts;
    parts.nInputs = static_cast<int>(names.size());
    parts.inputs.clear();
    for (std::size_t w = 0; w < names.size(); ++w) {
        parts.inputs += inputBlock(static_cast<int>(w), {names[w]});
    }
    ASSERT_TRUE(parseParts(parts));
    std::vector<double> results(names.size());
    // Entries 0 and 1 (the left stick) are not among the sixteen.
    FakePilot::axes = {9.0, 9.0, 0.1, 0.2, 0.3, 0.4};
    keys.bytes[KeyState::Left] = 1;
    // One arrow is held per pass, so a name bound to the wrong key shows up as a 1 in the wrong
    // place. This relies on the four IsDown keys being consecutive, in the order of the names.
    for (int arrow = 0; arrow < 4; ++arrow) {
        keys.bytes.fill(0);
        keys.bytes[static_cast<std::size_t>(KeyState::LeftIsDown + arrow)] = 1;
        itf.eval(values, results.data(), nullptr, true);
        const std::vector<double> expected = {0.1, 0.2, 0.3, 0.4, 0.1, 0.2, 0.3, 0.4};
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_DOUBLE_EQ(results[k], expected[k]) << names[k];
        }
        for (int a = 0; a < 4; ++a) {
            const double held = a == arrow ? 1.0 : 0.0;
            EXPECT_EQ(results[static_cast<std::size_t>(8 + a)], held) << names[8 + a];
            EXPECT_EQ(results[static_cast<std::size_t>(12 + a)], held) << names[12 + a];
        }
    }
}

// The trigger's equation is evaluated as stickHL - (0.5) and must rise through zero. Disabled
// input makes the stick read 0, not its last value, which gives the -0.5 below.
TEST_F(EvalTest, DisabledInputHidesSticksAndArrowsFromEveryExpression) {
    FileParts parts;
    parts.inputs = inputBlock(0, {"stickHL + arrowUp", "100"});
    parts.triggers = triggerSection({{1, "stickHL>0.5", {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    FakePilot::axes[2] = 0.25;
    keys.bytes[KeyState::UpIsDown] = 1;
    tick(false);
    EXPECT_EQ(inputs[0], 0.0);
    tick(true);
    EXPECT_DOUBLE_EQ(inputs[0], 1.25);

    // Armed with input disabled, the trigger sees -0.5 however the stick moves.
    FakePilot::buttons[1] = 1;
    tick(false);
    // Letting go of the button does not disarm the trigger: it stays armed until its condition is
    // met.
    FakePilot::buttons[1] = 0;
    EXPECT_TRUE(itf.anyTriggersArmed());
    FakePilot::axes[2] = 1.0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tick(false), 0);
    }
    // With input enabled the stick reads 1.0, so the equation goes from -0.5 to 0.5 and the
    // trigger fires, moving input 0 to its second script, "100".
    EXPECT_EQ(tick(true), 2);
    EXPECT_EQ(inputs[0], 100.0);
}

TEST_F(EvalTest, AWorldWithoutInputsStillGetsItsResultBits) {
    FileParts parts;
    parts.nInputs = 0;
    parts.inputs.clear();
    parts.nDiscrete = 1;
    parts.discrete = discreteBlock(0, 2, 0);
    parts.switches = switchSection({{1, {}, {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    // A marker value: with no inputs in the world, evaluation must leave this array untouched
    // while still applying the switch to the discrete input.
    inputs.fill(42.0);
    EXPECT_EQ(press(1), 1);
    EXPECT_EQ(inputs[0], 42.0);
    EXPECT_EQ(discrete[0], 10);
}

TEST_F(EvalTest, ContextResultsReachInputsUnderEveryName) {
    // The last argument has to agree with the file's ctxFirst line (true with Y), or the parse
    // fails with a mismatch.
    itf.initContexts(2, "xNow,yNow,vxNow,vyNow", true);
    // Twelve aliases for four results: the list repeats in groups of four, so vxnow, vxN and vxn
    // all name result 2, as vxNow does.
    itf.setCtxResultAliases("xnow,ynow,vxnow,vynow,xN,yN,vxN,vyN,xn,yn,vxn,vyn");
    itf.setCtxVars(0, 1, "m");
    itf.setCtxVars(1, 1, "m");
    FileParts parts;
    parts.head = "timeTag:0\nctxFirst:Y\nnFunctionContexts:2\nnFunctionPerContext:4\n"
                 "ctxFunc00:1\nctxFunc01:2\nctxFunc02:m*3\nctxFunc03:4\n"
                 "ctxFunc10:-1\nctxFunc11:-2\nctxFunc12:m*5\nctxFunc13:stickHL\nnPilotFuncs:0\n";
    parts.inputs = inputBlock(0, {"vxNow + vxn"});
    ASSERT_TRUE(parseParts(parts));
    ctxVals[0] = 5.0;
    tick();
    EXPECT_DOUBLE_EQ(itf.getCtxVal(2), 15.0);
    // Context 0 is active, so result 2 is m*3 = 15, and the script adds it to itself under two
    // names.
    EXPECT_DOUBLE_EQ(inputs[0], 30.0);

    // Switching contexts needs no new parse: m is still 5, but result 2 now comes from ctxFunc12,
    // 5*5 = 25.
    itf.setActiveCtx(1);
    FakePilot::axes[2] = 0.5;
    tick();
    EXPECT_DOUBLE_EQ(itf.getCtxVal(2), 25.0);
    EXPECT_DOUBLE_EQ(itf.getCtxVal(3), 0.5);
    EXPECT_DOUBLE_EQ(inputs[0], 50.0);
}

TEST_F(EvalTest, PilotFunctionsChainThroughTheirResults) {
    itf.setFuncVars(1, "k");
    FileParts parts;
    // Each function may use the results of those before it. With stickHL and k both 1: pf1 = 2,
    // pf2 = 4, pf3 = 2 + 4 = 6.
    parts.head = replaced(kHead, "nPilotFuncs:0\n",
                          "nPilotFuncs:3\nfa:stickHL+k\nfb:pf1*2\n"
                          "fc:pf1+pf2\n");
    parts.inputs = inputBlock(0, {"pf1+pf2+pf3"});
    ASSERT_TRUE(parseParts(parts));
    funcVals[0] = 1.0;
    FakePilot::axes[2] = 1.0;
    // The second pass shows that results are computed afresh and do not build up from one
    // evaluation to the next.
    for (int k = 0; k < 2; ++k) {
        tick();
        EXPECT_DOUBLE_EQ(inputs[0], 2.0 + 4.0 + 6.0);
    }
}

TEST_F(EvalTest, PilotFirstOrderPrintsItsBannerAtEveryEvaluation) {
    itf.initContexts(1, "a,b,c,d", false);
    FileParts parts;
    parts.head = "timeTag:0\nctxFirst:N\nnFunctionContexts:1\nnFunctionPerContext:4\n"
                 "ctxFunc00:1\nctxFunc01:2\nctxFunc02:3\nctxFunc03:4\nnPilotFuncs:1\nf:7\n";
    parts.inputs = inputBlock(0, {"pf1 + a"});
    {
        // Captured apart, so that whatever the parse prints stays out of the text compared below.
        zeltest::StdoutCapture console;
        ASSERT_TRUE(parseParts(parts));
    }
    const std::string stars(36, '*');
    std::string banner = stars + "\n Not equipped to handle pilot first.\n";
    for (int k = 0; k < 6; ++k) {
        banner += stars + "\n";
    }
    zeltest::StdoutCapture console;
    tick();
    tick();
    EXPECT_EQ(console.text(), banner + banner);
    // The banner does not stop the evaluation: pf1 = 7 and a = 1 still reach the script.
    EXPECT_DOUBLE_EQ(inputs[0], 8.0);
}

TEST_F(EvalTest, DisplaysAndParabolaAreEvaluatedWithTheirOwnValues) {
    itf.setDispVars(2, "h,v");
    itf.setPblaVars("x0,y0");
    const std::string names[4] = {"p", "q", "r", "s"};
    const double constants[4] = {1, 2, 3, 4};
    // Constants are matched to names by position, so p = 1, q = 2 and s = 4 in the coefficients
    // below; r goes unused.
    itf.setPblaConsts(names, constants);
    FileParts parts;
    parts.displays = "nDisplays:2\nDisplay:Height:h*2\nDisplay:Speed:v+stickVR\n";
    parts.parabola = "defParabola:Y\npblaCoeff00:x0*p\npblaCoeff01:y0*s\npblaCoeff02:-q\n";
    ASSERT_TRUE(parseParts(parts));
    dispVals = {3.0, 4.0};
    pblaVals = {5.0, 6.0};
    FakePilot::axes[5] = 0.5;
    tick();
    EXPECT_DOUBLE_EQ(itf.getDisplayVal(0), 6.0);
    EXPECT_DOUBLE_EQ(itf.displayValues[1], 4.5);
    double coeffs[3] = {};
    itf.getParabolaCoeffs(coeffs);
    EXPECT_DOUBLE_EQ(coeffs[0], 5.0);
    EXPECT_DOUBLE_EQ(coeffs[1], 24.0);
    EXPECT_DOUBLE_EQ(coeffs[2], -2.0);
}

TEST_F(EvalTest, WorldValuesAreTakenForTheSmallerOfCountAndNames) {
    // Three claimed, two named: the parser's two names get the first two values.
    itf.setVars(3, "a,b");
    FileParts parts;
    parts.inputs = inputBlock(0, {"a*10+b+stickHL"});
    ASSERT_TRUE(parseParts(parts));
    inpVals = {1.0, 2.0, 3.0};
    FakePilot::axes[2] = 0.5;
    tick();
    // a = 1 and b = 2 give 10 + 2, plus 0.5 from the stick; the third value has no name to go to.
    EXPECT_DOUBLE_EQ(inputs[0], 12.5);

    // Two named, one claimed: the second stays 0; a null array reads as zeros.
    itf.clear();
    itf.setVars(1, "a,b");
    ASSERT_TRUE(parseParts(parts));
    tick();
    EXPECT_DOUBLE_EQ(inputs[0], 10.5);
    values.inpVals = nullptr;
    tick();
    EXPECT_DOUBLE_EQ(inputs[0], 0.5);
}

TEST_F(EvalTest, WithoutACallbackTableSticksAndButtonsReadZero) {
    FileParts parts;
    parts.inputs = inputBlock(0, {"stickVR + arrowDown", "5"});
    parts.switches = switchSection({{1, {{0, 1}}}});
    ASSERT_TRUE(parseParts(parts));
    // Both sources are removed after the parse, so the button press cannot reach the switch
    // either: input 0 keeps its first script, which reads 0, instead of moving to "5".
    itf.pilotItf = nullptr;
    itf.keyState = nullptr;
    FakePilot::axes[5] = 1.0;
    EXPECT_EQ(press(1), 0);
    EXPECT_EQ(inputs[0], 0.0);
}

TEST_F(EvalTest, MessagesOfAnUnparsedInterfaceAndTheRetiredForms) {
    // Sevens show that an evaluation before any parse returns 0 without writing to either array.
    inputs.fill(7.0);
    discrete.fill(7);
    zeltest::StdoutCapture console;
    EXPECT_EQ(tick(), 0);
    EXPECT_FALSE(itf.anyTriggersArmed());
    EXPECT_FALSE(itf.testTriggers(values));
    itf.evalDisplays();
    EXPECT_EQ(itf.eval(inputs.data(), discrete.data()), 0);
    EXPECT_EQ(console.text(),
              "SimpleItf::eval: Must parse before interface can be evaluated.\n"
              "SimpleItf::anyTriggersArmed: Must parse before triggers can be tested.\n"
              "SimpleItf::testTriggers: Must parse before triggers can be tested.\n"
              "SimpleItf::evalDisplays:  Not used any more\n"
              "Outdated use of SimpleItf::eval: must update to SimpleVarVals version.\n");
    EXPECT_EQ(inputs[0], 7.0);
    EXPECT_EQ(discrete[0], 7);
}

} // namespace
