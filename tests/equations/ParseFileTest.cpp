// The parse-file reader: its log, its reports and what it stores.
#include "ParseFixture.h"
#include "support/Fifo.h"
#include "support/ScopedCalendar.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace eqntest;

TEST_F(ParseTest, MinimalFileParsesWithItsWholeLog) {
    zeltest::ScopedCalendar calendar(2026, 3, 5, 9, 7, 3);
    ASSERT_TRUE(parseText(kMinimal));
    EXPECT_TRUE(itf.isParsed());
    // The time as asctime writes it, its own line break, then an empty line.
    EXPECT_EQ(log().rfind("Log file created: Thu Mar  5 09:07:03 2026\n\nUsing default parse "
                          "file.\n",
                          0),
              0u)
        << log();
    EXPECT_EQ(body(), "Using default parse file.\n"
                      "Successfully retreived time tag.\n"
                      "\n"
                      "Context-specific functions to be evaluated before pilot functions.\n"
                      "Number of contexts = 0\n"
                      "Number of pilot functions = 0\n"
                      "\n"
                      "Number of Inputs = 1\n"
                      "Number of discrete inputs = 0\n"
                      "\n"
                      "Input0: Thrust\n"
                      "Number of scripts = 1\n"
                      "Script0: Plain\n"
                      "Parse success. \n"
                      "\n"
                      "Number of triggers = 0\n"
                      "\n"
                      "Number of switches = 0\n"
                      "\n"
                      "Number of displays = 0\n"
                      "\n"
                      "Number of plots = 0\n"
                      "\n"
                      "No parabola\n"
                      "\n"
                      "PARSE FILE PROCESSED SUCCESSFULLY\n");
    EXPECT_EQ(itf.getScriptName(), "Plain");
}

// A world's configuration for a case: the counts it asks for and what it sets up first.
struct World {
    int nInputs = 1;
    int nDiscrete = 0;
    std::function<void(SimpleItf&)> setUp = [](SimpleItf&) {};
};

const World oneContext{1, 0, [](SimpleItf& s) { s.initContexts(1, "a,b,c,d", true); }};

const std::string kContextHead = "timeTag:0\nctxFirst:Y\nnFunctionContexts:1\n"
                                 "nFunctionPerContext:4\nctxFunc00:1\nctxFunc01:2\n"
                                 "ctxFunc02:3\nctxFunc03:4\nnPilotFuncs:0\n";

struct Failure {
    const char* what;
    std::string file;
    std::string logEnd;
    World world = {};
};

TEST_F(ParseTest, FailuresEndTheLogWithTheirReport) {
    const std::string trigger = "nTriggers:1\nNewTrigger0:1\neqn:t:stickVR>1\n";
    const std::vector<Failure> cases = {
        {"closing line with a trailing blank", replaced(kMinimal, "EndInput0:", "EndInput0: "),
         "PARSE ERROR: line 12: EndInput0: is followed by 1 blank; nothing may follow the "
         "colon.\n"},
        {"closing line with blanks and a tab", replaced(kMinimal, "EndScript0:", "EndScript0:  \t"),
         "PARSE ERROR: line 11: EndScript0: is followed by 3 blanks; nothing may follow the "
         "colon.\n"},
        {"closing line with more text", replaced(kMinimal, "EndScript0:", "EndScript0:end"),
         "PARSE ERROR: line 11: EndScript0: is followed by \"end\"; nothing may follow the "
         "colon.\n"},
        {"closing line missing", replaced(kMinimal, "EndScript0:\n", ""),
         "INTERNAL ERROR: line 11: got EndInput0:; expected EndScript0:\n"},
        {"colon-less line", replaced(kMinimal, "nScripts:1", "nScripts 1"),
         "PARSE ERROR: line 8 has no colon: \"nScripts 1\"; expected nScripts\n"},
        {"colon-less line shown by its start",
         replaced(kMinimal, "nScripts:1", "nScripts 1 and a comment that runs on past forty"),
         "PARSE ERROR: line 8 has no colon: \"nScripts 1 and a comment that runs on pa...\"; "
         "expected nScripts\n"},
        // It would parse the line before it a second time.
        {"colon-less pilot function", replaced(kMinimal, "nPilotFuncs:0", "nPilotFuncs:1\nx+1"),
         "PARSE ERROR: line 5 has no colon: \"x+1\"; expected pilot function 0\n"},
        {"line starting with its colon", replaced(kMinimal, "nPlots:0", ":nPlots"),
         "PARSE ERROR: line 16 starts with its colon: \":nPlots\"; expected nPlots\n"},
        {"empty line at the end", kMinimal + "\n",
         "PARSE ERROR: line 18 is empty: a parse file has no empty lines.\n"},
        {"empty line ended by CR LF", replaced(kMinimal, "nScripts:1\n", "nScripts:1\n\r\n"),
         "PARSE ERROR: line 9 is empty: a parse file has no empty lines.\n"},
        {"lines ending with CR alone", withLineEnds(kMinimal, "\r"),
         "PARSE ERROR: line 1, \"timeTag:0\", ends with a carriage return alone (CR); a parse "
         "file's lines end with a line feed (LF, or CR LF).\n"},
        {"one line ending with CR alone", replaced(kMinimal, "nInputs:1\n", "nInputs:1\r"),
         "PARSE ERROR: line 5, \"nInputs:1\", ends with a carriage return alone (CR); a parse "
         "file's lines end with a line feed (LF, or CR LF).\n"},
        {"blank between a key and its colon", replaced(kMinimal, "nScripts:1", "nScripts :1"),
         "PARSE ERROR: line 8: the key \"nScripts \" holds blanks; nothing may stand before the "
         "key or between it and its colon.\n"},
        {"blank before a key", replaced(kMinimal, "nScripts:1", "\tnScripts:1"),
         "PARSE ERROR: line 8: the key \"\tnScripts\" holds blanks; nothing may stand before the "
         "key or between it and its colon.\n"},
        {"wrong first keyword", replaced(kMinimal, "timeTag", "timetag"),
         "INTERNAL ERROR: line 1: got timetag; expected timeTag\n"},
        {"evaluation order against the world's", replaced(kMinimal, "ctxFirst:Y", "ctxFirst:N"),
         "Pilot functions to be evaluated before context-specific functions.\n"
         "INTERNAL ERROR: line 2: got Mismatch; expected ctxFirst\n"},
        {"number of contexts", replaced(kMinimal, "nFunctionContexts:0", "nFunctionContexts:1"),
         "Number of contexts = 1\nINTERNAL ERROR: line 3: got 1; expected nFunctionContexts "
         "mismatch\n"},
        {"functions per context", replaced(kContextHead, "PerContext:4", "PerContext:3"),
         "Number of functions per context = 3\n"
         "INTERNAL ERROR: line 4: got 3; expected nFuncsPerCtx mismatch\n",
         oneContext},
        {"functions-per-context line in a world without contexts",
         replaced(kMinimal, "nPilotFuncs", "nFunctionPerContext:4\nnPilotFuncs"),
         "INTERNAL ERROR: line 4: got nFunctionPerContext; expected nPilotFuncs\n"},
        {"context function out of order", replaced(kContextHead, "ctxFunc01", "ctxFunc10"),
         "Parse success: ctxFunc00\nINTERNAL ERROR: line 6: got ctxFunc10; expected ctxFunc01\n",
         oneContext},
        {"input count",
         kMinimal,
         "Number of Inputs = 1\n"
         "ERROR: line 5: Number of inputs in parse file does not match that "
         "requested by world.\n",
         {2, 0}},
        {"discrete input count",
         kMinimal,
         "Number of discrete inputs = 0\nERROR: line 6: Number of discrete inputs in parse file "
         "does "
         "not match that requested.\n",
         {1, 1}},
        {"discrete input keyword", replaced(kMinimal, "nCatInputs", "nDiscInputs"),
         "INTERNAL ERROR: line 6: got nDiscInputs; expected (nBoolInputs||nCatInputs)\n"},
        {"trigger action count",
         replaced(kMinimal, "nTriggers:0\n", trigger + "nAction:1\naction0:0:0\nEndTrigger0:\n"),
         "eqn:1: Parse success. \nINTERNAL ERROR: line 16: got nAction; expected "
         "(nActions||nActionsByType\n"},
        {"switch action count",
         replaced(kMinimal, "nSwitches:0\n", "nSwitches:1\nNewSwitch0:2\nActions:0\n"),
         "INTERNAL ERROR: line 16: got Actions; expected (nActions||nActionsByType)\n"},
        {"switch closing line",
         replaced(kMinimal, "nSwitches:0\n",
                  "nSwitches:1\nNewSwitch0:2\nnActions:0\nEndSwitch1:\n"),
         "Switch 0 with 0 actions.\nINTERNAL ERROR: line 17: got EndSwitch1:; expected "
         "EndSwitch0:\n"},
        {"category action key",
         replaced(kMinimal, "nSwitches:0\n",
                  "nSwitches:1\nNewSwitch0:2\nnActionsByType:1:1\naction0:0:1\naction1:0:1\n"),
         "Processed Action on input 0 of type 1\n"
         "INTERNAL ERROR: line 18: got action1; expected catAction0\n"},
        {"parabola keyword", replaced(kMinimal, "defParabola", "parabola"),
         "INTERNAL ERROR: line 17: got parabola; expected defParabola or nParabolas\n"},
        {"parabola coefficient key",
         replaced(kMinimal, "defParabola:N", "defParabola:Y\npblaCoeff00:1\npblaCoeff1:2"),
         "1: Parse success. \nINTERNAL ERROR: line 19: got pblaCoeff1; expected pblaCoeff01\n"},
        {"settings keyword", kMinimal + "nSettings:1\n",
         "INTERNAL ERROR: line 18: got nSettings; expected nCtsSettings\n"},
        // After the settings as after the parabola section: the file ends there.
        {"empty line at the end after the settings",
         kMinimal + "nCtsSettings:0\nnDiscSettings:1\ndiscSetting0:1\n\n",
         "PARSE ERROR: line 21 is empty: a parse file has no empty lines.\n"},
        {"a line after the settings", kMinimal + "nCtsSettings:0\nnDiscSettings:0\nnPlots:0\n",
         "INTERNAL ERROR: line 20: got nPlots; expected the end of the file\n"},
        {"a colon-less line after the settings", kMinimal + "nCtsSettings:0\nnDiscSettings:0\nend",
         "PARSE ERROR: line 20 has no colon: \"end\"; expected the end of the file\n"},
        // The expression reader would stop at the NUL byte and run "stickVR" alone.
        {"a NUL byte in a line", withScript(std::string("stickVR\0+1", 10)),
         "Script0: Plain\nPARSE ERROR: line 10 holds a NUL byte; a parse file is plain text.\n"},
        {"a NUL byte in a closing line",
         replaced(kMinimal, "EndInput0:", std::string("EndInput0:\0", 11)),
         "PARSE ERROR: line 12 holds a NUL byte; a parse file is plain text.\n"},
        {"caret at position 0", withScript("*x"),
         "PARSE ERROR: line 10: Syntax error\n   *x\n   ^\n"},
        {"caret under the offending character", withScript("stickVR + 2)"),
         "PARSE ERROR: line 10: Syntax error: Operator expected\n   stickVR + 2)\n"
         "              ^\n"},
        {"a name that is not a variable", withScript("ArrowLeft"),
         "PARSE ERROR: line 10: Syntax error: Unknown identifier\n   ArrowLeft\n   ^\n"},
        {"a trigger reports its rewritten equation",
         replaced(kMinimal, "nTriggers:0\n", "nTriggers:1\nNewTrigger0:1\neqn:t:q<1\n"),
         "Trigger 0\nPARSE ERROR: line 15: Syntax error: Unknown identifier\n   q - (1)\n   ^\n"},
        {"a display is labelled by its name",
         replaced(kMinimal, "nDisplays:0", "nDisplays:1\nDisplay:Height:stickVR+"),
         "PARSE ERROR: line 16: Height: Syntax error\n   stickVR+\n           ^\n"},
        {"a display without its inner colon",
         replaced(kMinimal, "nDisplays:0", "nDisplays:1\nDisplay:H"),
         "PARSE ERROR: line 16: : Syntax error\n   \n   ^\n"},
        {"a parabola coefficient is labelled by itself",
         replaced(kMinimal, "defParabola:N", "defParabola:1\npblaCoeff00:1+"),
         "PARSE ERROR: line 18: 1+: Syntax error\n   1+\n     ^\n"},
        {"a pilot function is labelled by its key",
         replaced(kMinimal, "nPilotFuncs:0", "nPilotFuncs:2\nfirst:1\nsecond:pf2"),
         "Parse success: first\n"
         "PARSE ERROR: line 6: second: Syntax error: Unknown identifier\n   pf2\n   ^\n"},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        c.world.setUp(itf);
        EXPECT_FALSE(parseText(c.file, c.world.nInputs, c.world.nDiscrete));
        EXPECT_FALSE(itf.isParsed());
        EXPECT_TRUE(endsWith(log(), c.logEnd)) << log();
    }
}

TEST_F(ParseTest, DisplaysBeyondTheMaximumAreNamedAndSkipped) {
    std::string displays = "nDisplays:6\n";
    for (int k = 1; k <= 6; ++k) {
        displays += "Display:D" + std::to_string(k) + ":stickHL*" + std::to_string(k) + "\n";
    }
    const std::string file = replaced(kMinimal, "nDisplays:0\n", displays);

    itf.maxDisplays = 4;
    ASSERT_TRUE(parseText(file));
    EXPECT_EQ(itf.nDisplays, 4);
    EXPECT_EQ(itf.getDisplayName(3), "D4");
    EXPECT_NE(log().find("Number of displays = 6\nD1: Parse success. \nD2: Parse success. \n"
                         "D3: Parse success. \nD4: Parse success. \n"
                         "D5: Maximum number of displays reached, ignoring.\n"
                         "D6: Maximum number of displays reached, ignoring.\n\n"),
              std::string::npos)
        << log();

    itf.clear();
    itf.maxDisplays = 0;
    ASSERT_TRUE(parseText(file));
    EXPECT_EQ(itf.nDisplays, 0);
    EXPECT_NE(log().find("D1: Maximum number of displays reached, ignoring.\n"), std::string::npos);
    EXPECT_EQ(log().find("Parse success: D"), std::string::npos);
}

TEST_F(ParseTest, SettingsAreOptionalAndHeldToTheirRoom) {
    // Without settings, with the last line's break missing, and with a settings count that is
    // the file's last line.
    for (const std::string& file :
         {kMinimal, kMinimal.substr(0, kMinimal.size() - 1), kMinimal + "nCtsSettings:3"}) {
        itf.clear();
        EXPECT_TRUE(parseText(file)) << file;
        EXPECT_EQ(itf.nCtsSettings, 0);
        EXPECT_EQ(itf.nDiscSettings, 0);
    }

    std::string settings = "nCtsSettings:20\n";
    for (int i = 0; i < 20; ++i) {
        settings += "ctsSetting" + std::to_string(i) + ":" + std::to_string(i) + ".5\n";
    }
    settings += "nDiscSettings:2\ndiscSetting0:7\ndiscSetting1:-3\n";
    itf.clear();
    ASSERT_TRUE(parseText(kMinimal + settings));
    EXPECT_EQ(itf.nCtsSettings, 16);
    EXPECT_DOUBLE_EQ(itf.ctsSettings[15], 15.5);
    EXPECT_EQ(itf.nDiscSettings, 2);
    EXPECT_EQ(itf.discSettings[1], -3);
    EXPECT_EQ(itf.getDiscreteSettings(), 7);
    EXPECT_NE(log().find("No parabola\n\nNumber of continuous settings = 20\nctsSetting0:0.5\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("ctsSetting15:15.5\n"
                         "ctsSetting16: Maximum number of settings reached, ignoring.\n"),
              std::string::npos)
        << log();
    EXPECT_TRUE(endsWith(log(), "ctsSetting19: Maximum number of settings reached, ignoring.\n"
                                "\nNumber of discrete settings = 2\n"
                                "discSetting0:7\ndiscSetting1:-3\n\n"
                                "PARSE FILE PROCESSED SUCCESSFULLY\n"))
        << log();
}

struct Variant {
    const char* what;
    std::string file;
    World world = {};
};

TEST_F(ParseTest, KeywordVariantsThatParse) {
    const World pilotFirst{1, 0, [](SimpleItf& s) { s.initContexts(1, "a,b,c,d", false); }};
    const std::string contexts = "nFunctionContexts:1\nnFunctionPerContext:4\nctxFunc00:1\n"
                                 "ctxFunc01:2\nctxFunc02:3\nctxFunc03:4\n";
    const std::string discrete = "EndInput0:\nNewCatInput0:Gear\nnCats:2\ncat0:5:Low\n"
                                 "cat1:9:High\ndefault:1\n";
    const std::vector<Variant> cases = {
        {"lower-case n means contexts first", replaced(kMinimal, "ctxFirst:Y", "ctxFirst:n")},
        {"N means pilot functions first",
         replaced(replaced(kMinimal, "ctxFirst:Y", "ctxFirst:N"), "nFunctionContexts:0\n",
                  contexts),
         pilotFirst},
        {"nParabolas for defParabola", replaced(kMinimal, "defParabola", "nParabolas")},
        {"nBoolInputs for nCatInputs, with a discrete input",
         replaced(replaced(kMinimal, "nCatInputs:0", "nBoolInputs:1"), "EndInput0:\n", discrete),
         {1, 1}},
    };
    for (const Variant& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        c.world.setUp(itf);
        EXPECT_TRUE(parseText(c.file, c.world.nInputs, c.world.nDiscrete)) << log();
    }
    EXPECT_NE(log().find("\nDiscrete Input0: Gear\nCategory0: Low: val = 5\n"
                         "Category1: High: val = 9\n"),
              std::string::npos)
        << log();
}

TEST_F(ParseTest, OnlyCapitalYOrOneDefinesTheParabola) {
    const std::string coefficients = "pblaCoeff00:1\npblaCoeff01:2\npblaCoeff02:3\n";
    const struct {
        std::string value;
        bool defined;
    } cases[] = {{"Y", true}, {"1", true}, {"y", false}, {"N", false}, {"Yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        itf.clear();
        const std::string file =
            replaced(kMinimal, "defParabola:N\n",
                     "defParabola:" + c.value + "\n" + (c.defined ? coefficients : ""));
        ASSERT_TRUE(parseText(file)) << log();
        EXPECT_NE(log().find(c.defined ? "\nParabola Defined\n1: Parse success. \n"
                                         "2: Parse success. \n3: Parse success. \n"
                                       : "\nNo parabola\n"),
                  std::string::npos)
            << log();
    }
}

TEST(TriggerCondition, RewrittenToCrossZero) {
    const struct {
        const char* condition;
        const char* expression;
        int direction;
    } cases[] = {
        {"x>=2", "x> - (2)", 0},
        {"a<b", "a - (b)", -1},
        {"y>2.5", "y - (2.5)", 1},
        {"x=y", "x - (y)", 0},
        {"h-1", "h-1", 0},
        {"a<b>c", "a<b - (c)", 1},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        int direction = 7;
        EXPECT_EQ(SimpleItf::convertTriggerCondition(c.condition, direction), c.expression);
        EXPECT_EQ(direction, c.direction) << c.condition;
    }
}

TEST_F(ParseTest, TriggerAndSwitchBlocksAreLogged) {
    const std::string blocks = "nTriggers:1\nNewTrigger0:3\neqn:low:stickVR<0.5\n"
                               "nActionsByType:1:1\naction0:0:-2\ncatAction0:4:3\nEndTrigger0:\n"
                               "nSwitches:1\nNewSwitch0:13\nnActions:1\naction0:0:0\nEndSwitch0:\n";
    ASSERT_TRUE(parseText(replaced(kMinimal, "nTriggers:0\nnSwitches:0\n", blocks))) << log();
    EXPECT_NE(log().find("\nNumber of triggers = 1\nTrigger 0\neqn:-1: Parse success. \n"
                         "Processed Action on input 0 of type -2\n"
                         "Processed Discrete Action on input 4 of type 3\n"
                         "\nNumber of switches = 1\nSwitch 0 with 1 actions.\n"
                         "Processed Action on input 0 of type 0\n"),
              std::string::npos)
        << log();
}

TEST_F(ParseTest, CustomFileBeforeTheDefault) {
    writeDefault(kMinimal);
    writeCustom(replaced(kMinimal, "NewScript0:Plain", "NewScript0:Mine"));
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(itf.getScriptName(), "Mine");
    const std::string custom = dir.file("data") + "/parseFiles/test.txt";
    EXPECT_NE(body().find("Custom parse file found: " + custom +
                          "\nIt is a computer-generated file. Do not edit it directly.\n"
                          "Successfully retreived time tag.\n"),
              std::string::npos)
        << body();

    // Not looked for: the default, without the custom file's line.
    itf.clear();
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, false));
    EXPECT_EQ(itf.getScriptName(), "Plain");
    EXPECT_EQ(body().rfind("Using default parse file.\n", 0), 0u) << body();

    itf.clear();
    ASSERT_TRUE(itf.parse("other.txt", 1, 0, true) == false);
    const std::string fallback = dir.file("program") + "/parseDefaults/other.txt";
    EXPECT_EQ(body(), "No custom parse file found.  Looking for default\n"
                      "Unable to find default parse file: " +
                          fallback + "\n");

    writeDefault(kMinimal, "other.txt");
    itf.clear();
    ASSERT_TRUE(itf.parse("other.txt", 1, 0, true));
    EXPECT_EQ(body().rfind("No custom parse file found.  Looking for default\n"
                           "Using default parse file.\n",
                           0),
              0u)
        << body();
}

// A student's own file that is there but cannot be read flies the default, with a notice for
// the screen that says so and why; a missing one flies the default without a word, as it
// always has. What the records copy is the text that flew, whichever it was.
TEST_F(ParseTest, AnOwnFileThatCannotBeReadFliesTheDefaultWithANotice) {
    namespace fs = std::filesystem;
    const std::string own = replaced(kMinimal, "NewScript0:Plain", "NewScript0:Mine");
    writeDefault(kMinimal);
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(itf.parsedText(), kMinimal);
    EXPECT_EQ(itf.fallbackNotice(), "");
    writeCustom(own);
    itf.clear();
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(itf.parsedText(), own);
    EXPECT_EQ(itf.fallbackNotice(), "");

    const std::string custom = dir.file("data/parseFiles/test.txt");
    const struct {
        const char* what;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"a folder in its place",
         [&] {
             fs::remove(custom);
             fs::create_directory(custom);
         },
         "it is a folder"},
        {"a file of 100 MB, refused by its size unread",
         [&] {
             fs::remove(custom);
             writeCustom(own);
             fs::resize_file(custom, 100 << 20);
         },
         "it holds 104857600 bytes, more than the 1048576 such a file may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        itf.clear();
        ASSERT_TRUE(itf.parse("test.txt", 1, 0, true));
        EXPECT_EQ(itf.getScriptName(), "Plain");
        EXPECT_EQ(itf.parsedText(), kMinimal);
        EXPECT_EQ(itf.fallbackNotice(),
                  "Your test.txt cannot be read (" + c.reason + "): flying the default");
        EXPECT_NE(body().find("Custom parse file " + custom + " cannot be read: " + c.reason +
                              ".\nNo custom parse file found.  Looking for default\n"
                              "Using default parse file.\n"),
                  std::string::npos)
            << body();
    }
    // The game forgets the notice when it enters another world.
    itf.forgetFallbackNotice();
    EXPECT_EQ(itf.fallbackNotice(), "");

    // A default that does not parse flies nothing: no notice, and the text it read is kept.
    writeDefault(withScript("*x"));
    itf.clear();
    EXPECT_FALSE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(itf.fallbackNotice(), "");
    EXPECT_EQ(itf.parsedText(), withScript("*x"));
    // Nothing read, nothing kept.
    fs::remove(dir.file("program/parseDefaults/test.txt"));
    itf.clear();
    EXPECT_FALSE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(itf.parsedText(), "");
}

// Some editors start a UTF-8 file with a byte-order mark: it is passed over, as the carriage
// return of a CR LF line end is, and the log says so. The text kept for the records has none.
TEST_F(ParseTest, AByteOrderMarkIsPassedOverAndSaid) {
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::string& file : {mark + kMinimal, mark + withLineEnds(kMinimal, "\r\n")}) {
        itf.clear();
        ASSERT_TRUE(parseText(file)) << log();
        EXPECT_EQ(body().rfind("Using default parse file.\nThe file starts with a UTF-8 byte-order "
                               "mark, which is no text: passed over.\nSuccessfully retreived "
                               "time tag.\n",
                               0),
                  0u)
            << body();
        EXPECT_EQ(itf.parsedText(), file.substr(mark.size()));
    }
    // Further on it is no mark but a part of the line.
    itf.clear();
    EXPECT_FALSE(parseText(replaced(kMinimal, "nInputs", mark + "nInputs")));
    EXPECT_TRUE(
        endsWith(log(), "INTERNAL ERROR: line 5: got " + mark + "nInputs; expected nInputs\n"))
        << log();
}

// A named pipe in a parse file's place held the game in open() at the world's entry, beyond any
// stop signal: it is refused unopened, as an unreadable file, and named in the log.
TEST_F(ParseTest, ANamedPipeInAParseFilesPlaceIsRefusedUnopened) {
    writeDefault(kMinimal);
    const zeltest::Fifo custom(dir.path() / "data" / "parseFiles" / "test.txt");
    ASSERT_TRUE(custom.made());
    ASSERT_TRUE(itf.parse("test.txt", 1, 0, true));
    EXPECT_EQ(body().rfind("Custom parse file " + dir.file("data") +
                               "/parseFiles/test.txt cannot be read: it is not a regular file.\n"
                               "No custom parse file found.  Looking for default\n"
                               "Using default parse file.\n",
                           0),
              0u)
        << body();
    EXPECT_EQ(itf.fallbackNotice(),
              "Your test.txt cannot be read (it is not a regular file): flying the default");

    std::filesystem::remove(dir.file("program/parseDefaults/test.txt"));
    const zeltest::Fifo fallback(dir.path() / "program" / "parseDefaults" / "test.txt");
    ASSERT_TRUE(fallback.made());
    itf.clear();
    EXPECT_FALSE(itf.parse("test.txt", 1, 0, false));
    EXPECT_EQ(body(), "Unable to read default parse file: " + dir.file("program") +
                          "/parseDefaults/test.txt: it is not a regular file\n");
}

TEST_F(ParseTest, ASecondParseWritesAFreshLog) {
    EXPECT_FALSE(parseText(withScript("*x")));
    itf.clear();
    ASSERT_TRUE(parseText(kMinimal));
    EXPECT_EQ(log().find("PARSE ERROR"), std::string::npos);
    EXPECT_EQ(log().find("Log file created: "), 0u);
    EXPECT_EQ(log().find("Log file created: ", 1), std::string::npos);
}

TEST_F(ParseTest, CarriageReturnsBeforeLineFeedsAreDropped) {
    EXPECT_TRUE(parseText(withLineEnds(kMinimal, "\r\n"))) << log();
}

TEST_F(ParseTest, BadFilesFailWithAReport) {
    const struct {
        const char* what;
        std::string file;
        std::string logEnd;
    } cases[] = {
        {"truncated in a block", kMinimal.substr(0, kMinimal.find("NewScript0")),
         "INTERNAL ERROR: line 9: got end of file; expected NewScript0\n"},
        {"truncated at a closing line", kMinimal.substr(0, kMinimal.find("EndInput0")),
         "INTERNAL ERROR: line 12: got end of file; expected EndInput0:\n"},
        {"empty", "", "INTERNAL ERROR: line 1: got end of file; expected timeTag\n"},
        {"huge trigger count", replaced(kMinimal, "nTriggers:0\n", "nTriggers:2000000000\n"),
         "INTERNAL ERROR: line 14: got nSwitches; expected NewTrigger0\n"},
        {"huge trigger count at the end",
         kMinimal.substr(0, kMinimal.find("nTriggers")) + "nTriggers:2000000000\n",
         "INTERNAL ERROR: line 14: got end of file; expected NewTrigger0\n"},
        {"huge display count at the end",
         kMinimal.substr(0, kMinimal.find("nDisplays")) + "nDisplays:2000000000\n",
         "INTERNAL ERROR: line 16: got end of file; expected Display\n"},
        {"huge pilot function count at the end",
         kHead.substr(0, kHead.find("nPilotFuncs")) + "nPilotFuncs:99999999999999999999\n",
         "INTERNAL ERROR: line 5: got end of file; expected pilot function 0\n"},
        {"huge script and category counts",
         replaced(replaced(kMinimal, "nScripts:1", "nScripts:-2147483648"), "EndScript0:\n", ""),
         "INTERNAL ERROR: line 9: got NewScript0:Plain; expected EndInput0:\n"},
        {"random bytes", std::string("\x01\xff:\x7f\n\n::\r\r\n\xc3\x28", 14),
         "INTERNAL ERROR: line 1: got \x01\xff; expected timeTag\n"},
        {"random bytes with a NUL", std::string("\x01\xff:\x00\x7f\n\n::\r\r\n\xc3\x28", 15),
         "PARSE ERROR: line 1 holds a NUL byte; a parse file is plain text.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        itf.clear();
        EXPECT_FALSE(parseText(c.file));
        EXPECT_TRUE(endsWith(log(), c.logEnd)) << log();
    }
}

} // namespace
