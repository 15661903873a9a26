// The set-up and read operations: their refusals and messages.
#include "ParseFixture.h"
#include "support/Capture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace eqntest;

// Holds one setter call and the name it reports. The name is placed between "SimpleItf::" and ":
// Must call this function before parsing.", so it has to match the printed text letter for letter.
struct Refusal {
    const char* line;
    std::function<void(SimpleItf&)> call;
};

// These constants stand at namespace scope, so the lambdas in the table can use them without a
// capture. The name "c" is also the script that the end of the first test parses.
const std::string kName = "c";
const double kValue = 1.0;
// The call to setPblaConsts passes no count, unlike the other constant setters, so both arrays are
// kept at four entries.
const std::string kPblaNames[4] = {"a", "b", "c", "d"};
const double kPblaValues[4] = {1, 2, 3, 4};

// Every setter that works only before parsing.
const std::vector<Refusal> kSetters = {
    {"setConsts", [](SimpleItf& s) { s.setConsts(1, &kName, &kValue); }},
    {"setCtxConsts", [](SimpleItf& s) { s.setCtxConsts(0, 1, &kName, &kValue); }},
    {"setFuncConsts", [](SimpleItf& s) { s.setFuncConsts(1, &kName, &kValue); }},
    {"setTrigConsts", [](SimpleItf& s) { s.setTrigConsts(1, &kName, &kValue); }},
    {"setDispConsts", [](SimpleItf& s) { s.setDispConsts(1, &kName, &kValue); }},
    {"setPblaConsts", [](SimpleItf& s) { s.setPblaConsts(kPblaNames, kPblaValues); }},
    {"setVars", [](SimpleItf& s) { s.setVars(1, "x"); }},
    {"setCtxVars", [](SimpleItf& s) { s.setCtxVars(0, 1, "x"); }},
    {"setFuncVars", [](SimpleItf& s) { s.setFuncVars(1, "x"); }},
    {"setTrigVars", [](SimpleItf& s) { s.setTrigVars(1, "x"); }},
    {"setDispVars", [](SimpleItf& s) { s.setDispVars(1, "x"); }},
    {"setPblaVars", [](SimpleItf& s) { s.setPblaVars("x,y"); }},
    {"initContexts", [](SimpleItf& s) { s.initContexts(2, "a,b,c,d", true); }},
    {"setCtxResultAliases", [](SimpleItf& s) { s.setCtxResultAliases("a,b,c,d,e,f,g,h,i,j,k,l"); }},
};

// Runs each setter twice: after a parse, where the refusal line must be the whole output, and
// after clear, where nothing may be printed. A parse that fails ends the test, because without it
// there is no refusal to see.
TEST_F(ParseTest, SettersAreRefusedAfterParsingAndWorkAgainAfterClear) {
    for (const Refusal& setter : kSetters) {
        SCOPED_TRACE(setter.line);
        // The round before ended with its setter applied. After initContexts, for example, two
        // contexts would be left over while kMinimal declares none.
        itf.clear();
        ASSERT_TRUE(parseText(kMinimal));
        {
            // The capture starts after the parse, so only the setter's own output is compared, and
            // the block ends it before the second capture begins.
            zeltest::StdoutCapture console;
            setter.call(itf);
            EXPECT_EQ(console.text(), std::string("SimpleItf::") + setter.line +
                                          ": Must call this function before parsing.\n");
        }
        itf.clear();
        // setCtxConsts and setCtxVars address context 0, so one context must exist. Without it
        // setCtxConsts prints its index message and the check for empty output fails.
        itf.initContexts(1, "a,b,c,d", true);
        zeltest::StdoutCapture console;
        setter.call(itf);
        EXPECT_EQ(console.text(), "");
    }
    // A refused constant stays unknown; after clear the same call takes effect.
    itf.clear();
    ASSERT_TRUE(parseText(kMinimal));
    itf.setConsts(1, &kName, &kValue);
    itf.clear();
    // The script "c" parses only if that name is known, so the parse result shows whether
    // setConsts took effect.
    EXPECT_FALSE(parseText(withScript("c")));
    itf.clear();
    itf.setConsts(1, &kName, &kValue);
    EXPECT_TRUE(parseText(withScript("c")));
}

// One case: a label for the failure trace, the calls to make, and their exact console output. An
// empty output means that the calls must be accepted silently.
struct Message {
    const char* what;
    std::function<void(SimpleItf&)> call;
    std::string output;
};

TEST_F(ParseTest, OutOfRangeCallsAreRefusedWithTheirLine) {
    // With three contexts the valid indices are 0 to 2, so 3 and -1 lie just outside on either
    // side.
    const auto threeContexts = [](SimpleItf& s) { s.initContexts(3, "a,b,c,d", true); };
    const std::vector<Message> unparsed = {
        {"active context without contexts", [](SimpleItf& s) { s.setActiveCtx(0); },
         "SimpleItf::setActiveCtx: no contexts to activate.\n"},
        {"active context past the last",
         [&](SimpleItf& s) {
             threeContexts(s);
             s.setActiveCtx(3);
         },
         "SimpleItf::setActiveCtx: context index out of range.\n"},
        {"active context negative",
         [&](SimpleItf& s) {
             threeContexts(s);
             // Two calls but one expected line: -1 is refused, and the last valid index, 2, must
             // print nothing.
             s.setActiveCtx(-1);
             s.setActiveCtx(2);
         },
         "SimpleItf::setActiveCtx: context index out of range.\n"},
        {"context constants", [](SimpleItf& s) { s.setCtxConsts(0, 1, &kName, &kValue); },
         "SimpleItf::setCtxConsts: Index out of range.\n"},
        {"context variables",
         [&](SimpleItf& s) {
             threeContexts(s);
             s.setCtxVars(3, 1, "x");
         },
         "SimpleItf::setCtxVars: Context index out of range.\n"},
        {"script before parsing", [](SimpleItf& s) { s.setScriptIdx(0, 0); },
         "SimpleItf::setScriptIdx: Must parse first.\n"},
        {"context value without contexts", [](SimpleItf& s) { EXPECT_EQ(s.getCtxVal(0), 0.0); },
         "SimpleItf::getCtxVal: index out of range.\n"},
        {"context value past the four",
         [&](SimpleItf& s) {
             threeContexts(s);
             // The index counts the four results of a context, not the contexts. With three
             // contexts 3 is still accepted and 4 is refused, so only one line is expected.
             EXPECT_EQ(s.getCtxVal(4), 0.0);
             EXPECT_EQ(s.getCtxVal(3), 0.0);
         },
         "SimpleItf::getCtxVal: index out of range.\n"},
        {"discrete input past the count", [](SimpleItf& s) { s.setDiscreteInputActiveIdx(0, 0); },
         "SimpleItf::setDiscreteInputActiveIdx: catInpIdx out of range\n"},
        {"discrete settings before parsing",
         [](SimpleItf& s) { EXPECT_EQ(s.getDiscreteSettings(), 0); },
         "SimpleItf::getDiscreteSettings: Must parse first.\n"},
        {"parabola not defined",
         [](SimpleItf& s) {
             // Filled with 7 beforehand, so a write to the first coefficient by the refused call
             // would show.
             double coeffs[3] = {7, 7, 7};
             s.getParabolaCoeffs(coeffs);
             EXPECT_EQ(coeffs[0], 7);
         },
         "SimpleItf::getParabolaCoeffs: No parabola defined\n"},
        {"display name", [](SimpleItf& s) { EXPECT_EQ(s.getDisplayName(0), ""); },
         "SimpleItf::getDisplayName: index out of range.\n"},
        {"display value", [](SimpleItf& s) { EXPECT_EQ(s.getDisplayVal(-1), 0.0); },
         "SimpleItf::getDisplayVal: index out of range.\n"},
        {"script name before parsing", [](SimpleItf& s) { EXPECT_EQ(s.getScriptName(), ""); }, ""},
    };
    for (const Message& m : unparsed) {
        SCOPED_TRACE(m.what);
        // Some cases leave three contexts behind. The later case "context value without contexts"
        // relies on this clear to remove them.
        itf.clear();
        zeltest::StdoutCapture console;
        m.call(itf);
        EXPECT_EQ(console.text(), m.output);
    }

    // After parsing a world with one discrete input of two categories.
    const std::string file =
        replaced(replaced(kMinimal, "nCatInputs:0", "nCatInputs:1"), "EndInput0:\n",
                 "EndInput0:\nNewCatInput0:Gear\nnCats:2\ncat0:5:Low\ncat1:9:High\ndefault:0\n");
    // The file has one input with one script and one discrete input with categories 0 and 1. So
    // index 1 is the first refused for inputs, scripts and discrete inputs, and 2 the first
    // refused for categories.
    const std::vector<Message> parsed = {
        {"input index", [](SimpleItf& s) { s.setScriptIdx(1, 0); },
         "SimpleItf::setScriptIdx: input index out of range: 1\n"},
        {"script index", [](SimpleItf& s) { s.setScriptIdx(0, 1); },
         "SimpleItf::setScriptIdx: script index out of range: 1\n"},
        {"script in range", [](SimpleItf& s) { s.setScriptIdx(0, 0); }, ""},
        {"discrete input index", [](SimpleItf& s) { s.setDiscreteInputActiveIdx(1, 0); },
         "SimpleItf::setDiscreteInputActiveIdx: catInpIdx out of range\n"},
        {"category index", [](SimpleItf& s) { s.setDiscreteInputActiveIdx(0, 2); },
         "SimpleItf::setDiscreteInputActiveIdx: actvIdx out of range\n"},
        {"category in range", [](SimpleItf& s) { s.setDiscreteInputActiveIdx(0, 1); }, ""},
        {"no discrete settings", [](SimpleItf& s) { EXPECT_EQ(s.getDiscreteSettings(), 0); },
         "SimpleItf::getDiscreteSettings: Index out of range.\n"},
    };
    for (const Message& m : parsed) {
        SCOPED_TRACE(m.what);
        itf.clear();
        // The counts passed here agree with nInputs:1 and nCatInputs:1 in the file. Parsing again
        // for each case keeps a script or category chosen by one from reaching the next.
        ASSERT_TRUE(parseText(file, 1, 1)) << log();
        zeltest::StdoutCapture console;
        m.call(itf);
        EXPECT_EQ(console.text(), m.output);
    }
}

TEST_F(ParseTest, FoldersAndTimeTagSurviveClear) {
    // The tag differs from the 0 in kMinimal, so finding it again after clear shows that it was
    // kept and not reset to 0.
    ASSERT_TRUE(parseText(replaced(kMinimal, "timeTag:0", "timeTag:-1234567")));
    EXPECT_EQ(itf.timeTag, -1234567);
    const std::string program = itf.defaultFolder();
    itf.clear();
    EXPECT_EQ(itf.defaultFolder(), program);
    EXPECT_EQ(itf.dataFolder(), dir.file("data") + "/");
    EXPECT_EQ(itf.timeTag, -1234567);
    EXPECT_EQ(itf.maxDisplays, 8);
    EXPECT_FALSE(itf.isParsed());
}

TEST(SimpleItfLife, DefaultFoldersAndDestructorLines) {
    zeltest::StdoutCapture console;
    {
        // The inner block destroys the interface while the capture is still running, which is how
        // the destructor's two lines get into the text.
        SimpleItf itf;
        EXPECT_EQ(itf.defaultFolder(), "./");
        EXPECT_EQ(itf.dataFolder(), "../zelNoDelete/");
        // Clearing an interface that has parsed nothing, even twice in a row, must add no output
        // to the destructor's lines.
        itf.clear();
        itf.clear();
    }
    EXPECT_EQ(console.text(), "Entering SimpleItf destructor\nLeaving SimpleItf destructor\n");
}

TEST(SimpleItfLife, AnUnwritableProgramFolderStillParses) {
    zeltest::TempDir dir;
    // Only the data folder is created. The program folder named below does not exist, so the log
    // cannot be opened there, and the parse file has to come from the data side.
    dir.write("data/parseFiles/test.txt", kMinimal);
    SimpleItf itf;
    // The closing slash is needed: the folder is joined directly to "parseLog.txt" in the expected
    // message.
    const std::string missing = dir.file("missing") + "/";
    itf.setFolders(missing, dir.file("data") + "/");
    zeltest::StdoutCapture console;
    EXPECT_TRUE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(console.text(),
              "SimpleItf::parse: unable to open parse log: " + missing + "parseLog.txt\n");
}

} // namespace
