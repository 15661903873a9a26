// The names each kind of expression knows, checked by what parses.
#include "ParseFixture.h"
#include "support/Capture.h"

#include <string>
#include <vector>

namespace {

using namespace eqntest;

// The context block of a world with the given number of contexts, each function the constant 1.
std::string contextBlock(int contexts) {
    std::string block = "nFunctionContexts:" + std::to_string(contexts) + "\n";
    // Four functions per context match the four result names that the tests give to initContexts.
    block += "nFunctionPerContext:4\n";
    for (int c = 0; c < contexts; ++c) {
        for (int f = 0; f < 4; ++f) {
            // The first digit is the context and the second the function, both from 0:
            // contextBlock(2) runs from ctxFunc00 to ctxFunc03 and then from ctxFunc10 to
            // ctxFunc13.
            block += "ctxFunc" + std::to_string(c) + std::to_string(f) + ":1\n";
        }
    }
    return block;
}

TEST_F(ParseTest, EveryExpressionKnowsTheSixteenPilotVariables) {
    // One sum names all sixteen, so a single unknown name fails the parse. Names are matched
    // letter by letter and by case: ArroLeft is known, while ArrowLeft is refused below.
    const std::string all = "stickHL+stickVL+stickHR+stickVR+stickLH+stickLV+stickRH+stickRV+"
                            "arrowLeft+arrowRight+arrowDown+arrowUp+ArroLeft+ArrowRight+"
                            "ArrowDown+ArrowUp";
    EXPECT_TRUE(parseText(withScript(all))) << log();
    // pf1 is refused here because the minimal file declares no pilot functions.
    for (const char* unknown : {"ArrowLeft", "arrowleft", "stickhl", "pf1"}) {
        itf.clear();
        EXPECT_FALSE(parseText(withScript(unknown))) << unknown;
        // The unknown name is the whole script, so the caret stands under its first letter, after
        // the same three spaces of indent.
        EXPECT_TRUE(endsWith(log(), "Unknown identifier\n   " + std::string(unknown) + "\n   ^\n"))
            << log();
    }
}

TEST_F(ParseTest, ContextResultsAndTheirAliases) {
    itf.initContexts(1, "xNow,yNow,vxNow,vyNow", true);
    // The twelve aliases form three groups of four, each in the order of the names given to
    // initContexts. The script below uses the third name of each group: vxnow, vxN and vxn.
    itf.setCtxResultAliases("xnow,ynow,vxnow,vynow,xN,yN,vxN,vyN,xn,yn,vxn,vyn");
    const std::string file =
        replaced(withScript("vxNow + vxnow + vxN + vxn"), "nFunctionContexts:0\n", contextBlock(1));
    EXPECT_TRUE(parseText(file)) << log();

    // Without aliases only the result names are known; a context function knows neither.
    itf.clear();
    // Clear drops the contexts and the aliases, so the contexts are set up again before each parse
    // and the aliases are left out on purpose.
    itf.initContexts(1, "xNow,yNow,vxNow,vyNow", true);
    EXPECT_TRUE(parseText(replaced(withScript("vxNow"), "nFunctionContexts:0\n", contextBlock(1))));
    itf.clear();
    itf.initContexts(1, "xNow,yNow,vxNow,vyNow", true);
    EXPECT_FALSE(parseText(replaced(withScript("vxn"), "nFunctionContexts:0\n", contextBlock(1))));
    itf.clear();
    itf.initContexts(1, "xNow,yNow,vxNow,vyNow", true);
    EXPECT_FALSE(parseText(replaced(replaced(kMinimal, "nFunctionContexts:0\n", contextBlock(1)),
                                    "ctxFunc02:1", "ctxFunc02:xNow")));
    EXPECT_TRUE(endsWith(log(), "PARSE ERROR: line 7: ctxFunc02: Syntax error: Unknown identifier\n"
                                "   xNow\n   ^\n"))
        << log();
}

TEST_F(ParseTest, PilotFunctionsSeeTheOnesBeforeThem) {
    // Formulas refer to earlier functions by position, counted from 1, as pf1 and pf2. The names
    // fa, fb and fc are what the log reports.
    const std::string three = "nPilotFuncs:3\nfa:stickHL\nfb:2*pf1\nfc:pf1+pf2\n";
    EXPECT_TRUE(parseText(replaced(withScript("pf1+pf2+pf3"), "nPilotFuncs:0\n", three))) << log();
    EXPECT_NE(log().find("Number of pilot functions = 3\nParse success: fa\nParse success: fb\n"
                         "Parse success: fc\n\nNumber of Inputs"),
              std::string::npos)
        << log();

    itf.clear();
    EXPECT_FALSE(parseText(replaced(kMinimal, "nPilotFuncs:0\n", "nPilotFuncs:3\na:1\nb:pf2\n")));
    // With contexts first, a pilot function knows the context results; pilot first, it doesn't.
    for (const bool contextFirst : {true, false}) {
        itf.clear();
        // The order is stated twice, by this flag and by the ctxFirst line of the file, and the
        // two are changed together so that they agree in both rounds.
        itf.initContexts(1, "xNow,yNow,vxNow,vyNow", contextFirst);
        const std::string file =
            replaced(replaced(replaced(kMinimal, "nFunctionContexts:0\n", contextBlock(1)),
                              "nPilotFuncs:0\n", "nPilotFuncs:1\nf:yNow\n"),
                     "ctxFirst:Y", contextFirst ? "ctxFirst:Y" : "ctxFirst:N");
        // The pilot-first round prints messages to the console. They are captured to keep them out
        // of the test output, and the next test checks their text.
        zeltest::StdoutCapture console;
        EXPECT_EQ(parseText(file), contextFirst) << log();
    }
}

TEST_F(ParseTest, PilotFirstOrderIsReportedOncePerContextFunction) {
    itf.initContexts(2, "a,b,c,d", false);
    const std::string file = replaced(replaced(kMinimal, "ctxFirst:Y", "ctxFirst:N"),
                                      "nFunctionContexts:0\n", contextBlock(2));
    zeltest::StdoutCapture console;
    EXPECT_TRUE(parseText(file)) << log();
    std::string expected;
    // Two contexts of four functions each give eight lines, and the parse still succeeds.
    for (int k = 0; k < 8; ++k) {
        expected += "Can't handle ctx not being first right now.\n";
    }
    EXPECT_EQ(console.text(), expected);
}

// The set-up is a plain function pointer, so only a lambda without captures fits.
struct KindCase {
    const char* what;
    void (*setUp)(SimpleItf&);
    std::string file;
};

TEST_F(ParseTest, EachKindKnowsItsOwnVariablesAndConstants) {
    // Static, because the set-up lambdas capture nothing and could not use ordinary locals.
    static const std::string g = "g";
    static const double nine = 9.8;
    static const std::string pblaNames[4] = {"p0", "p1", "p2", "p3"};
    static const double pblaValues[4] = {1, 2, 3, 4};
    // The replaced text leaves out its line feed, so the one already in the minimal file ends the
    // added display line.
    const std::string display = replaced(kMinimal, "nDisplays:0", "nDisplays:1\nDisplay:D:v*g");
    const std::string trigger =
        replaced(kMinimal, "nTriggers:0\n",
                 "nTriggers:1\nNewTrigger0:1\neqn:t:v*g>1\nnActions:0\nEndTrigger0:\n");
    // Uses both variables, the first and last of the four constants, and a pilot variable, which
    // needs no set-up.
    const std::string parabola =
        replaced(kMinimal, "defParabola:N",
                 "defParabola:Y\npblaCoeff00:u+p0\npblaCoeff01:w*p3\npblaCoeff02:stickHL");
    const std::string pilot = replaced(kMinimal, "nPilotFuncs:0", "nPilotFuncs:1\nf:v*g");
    const std::vector<KindCase> good = {
        {"input variables and constants",
         [](SimpleItf& s) {
             s.setVars(2, "x,v");
             s.setConsts(1, &g, &nine);
         },
         withScript("x+v*g")},
        {"display variables and constants",
         [](SimpleItf& s) {
             s.setDispVars(1, "v");
             s.setDispConsts(1, &g, &nine);
         },
         display},
        {"trigger variables and constants",
         [](SimpleItf& s) {
             s.setTrigVars(1, "v");
             s.setTrigConsts(1, &g, &nine);
         },
         trigger},
        {"pilot function variables and constants",
         [](SimpleItf& s) {
             s.setFuncVars(1, "v");
             s.setFuncConsts(1, &g, &nine);
         },
         pilot},
        {"parabola variables and constants",
         [](SimpleItf& s) {
             s.setPblaVars("u,w");
             s.setPblaConsts(pblaNames, pblaValues);
         },
         parabola},
    };
    for (const KindCase& c : good) {
        SCOPED_TRACE(c.what);
        itf.clear();
        c.setUp(itf);
        EXPECT_TRUE(parseText(c.file)) << log();
        // Another kind's set-up does not reach this kind.
        itf.clear();
        // The input setters now define v and g. The display, trigger and pilot function files use
        // just these names, so they would parse if the kinds shared one list.
        itf.setVars(2, "u,v");
        itf.setConsts(1, &g, &nine);
        // The first case is skipped because it is the input kind itself, whose setters were just
        // called. The files differ from each other, so comparing the text is enough to recognise
        // it.
        if (c.file != good.front().file) {
            EXPECT_FALSE(parseText(c.file)) << log();
        }
    }

    // A list whose count is 0 is not given to the expression parser.
    itf.clear();
    itf.setVars(0, "x");
    EXPECT_FALSE(parseText(withScript("x")));
    // A second call replaces the first.
    itf.clear();
    itf.setVars(1, "x");
    itf.setVars(1, "y");
    EXPECT_FALSE(parseText(withScript("x")));
    // There is no clear after the failed parse: a failure neither blocks the next parse nor loses
    // the variable list.
    EXPECT_TRUE(parseText(withScript("y")));
}

TEST_F(ParseTest, ContextFunctionsKnowTheirOwnContextsNames) {
    static const std::string k = "k";
    static const double two = 2;
    itf.initContexts(2, "a,b,c,d", true);
    // The first argument is the context, counted from 0, and the second the number of names. So m
    // belongs to the second context only.
    itf.setCtxVars(1, 1, "m");
    itf.setCtxConsts(1, 1, &k, &two);
    // ctxFunc13 is the last function of context 1, the one that was given m and k.
    const std::string block = replaced(contextBlock(2), "ctxFunc13:1", "ctxFunc13:m*k+stickHL");
    EXPECT_TRUE(parseText(replaced(kMinimal, "nFunctionContexts:0\n", block))) << log();
    itf.clear();
    itf.initContexts(2, "a,b,c,d", true);
    itf.setCtxVars(1, 1, "m");
    // ctxFunc03 belongs to context 0, so m is unknown there although context 1 has it.
    const std::string wrong = replaced(contextBlock(2), "ctxFunc03:1", "ctxFunc03:m");
    EXPECT_FALSE(parseText(replaced(kMinimal, "nFunctionContexts:0\n", wrong)));
}

} // namespace
