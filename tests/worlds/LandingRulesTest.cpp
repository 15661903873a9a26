// The landing mission's rules without the game object: the mixer, the crash table, the roof's
// timing, the landing force and its rating, the panel's row rule and the taunt on the bridge.
#include "framework/Graphics.h"
#include "game/MissionText.h"
#include "support/RecordingGraphics.h"
#include "support/ScriptedRandom.h"
#include "toolkit/Billboard.h"
#include "toolkit/ScreenWriter.h"
#include "toolkit/ViewManager.h"
#include "worlds/wFFallS11.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(freeFallS11Rules, MixerTable) {
    struct Case {
        double F, tilt;
        bool damaged;
        double right, left;
    };
    const Case cases[] = {
        {0.9, 0.3, false, 1.0, 0.4},  // past full: the right side held at 1
        {0.1, -0.2, false, 0.0, 0.4}, // below zero: the right side held at 0
        {0.5, 0.1, false, 0.6, 0.4},  // in range: F + t and F - t
        {0.9, -0.3, false, 0.4, 1.0}, // past full the other way
        {0.1, 0.2, false, 0.4, 0.0},  // below zero the other way
        {0.7, 0.3, false, 1.0, 0.4},  // exactly full: still in range
        {0.5, 0.4, true, 0.5, 0.5},   // damaged: every channel F
        {0.2, -0.9, true, 0.2, 0.2},
    };
    for (const Case& c : cases) {
        const landing::Mix mix = landing::mixThrust(c.F, c.tilt, c.damaged);
        EXPECT_DOUBLE_EQ(mix.main, c.F);
        EXPECT_NEAR(mix.right, c.right, 1e-12) << c.F << " " << c.tilt;
        EXPECT_NEAR(mix.left, c.left, 1e-12) << c.F << " " << c.tilt;
    }
}

TEST(freeFallS11Rules, CrashTable) {
    using namespace landing;
    struct Case {
        const char* what;
        CrashFacts facts;
        int event;
        int code;
    };
    // stage, h, roof angle, damaged, seconds since damage, trigger used
    const Case cases[] = {
        {"legs broke long before, on the pad", {11, 5, 0, true, 2.5, false}, BreakLegsOnPad, 1},
        {"legs broke long before, higher", {5, 20, 0, true, 2.5, true}, BreakLegsCrashLater, 1},
        {"legs broke just now: by stage", {3, 300, 0, true, 2.0, false}, CrashOnBridgeNoSpark, 2},
        {"before the spark", {0, 370, 0, false, 0, false}, CrashOnBridgeNoSpark, 2},
        {"with the spark", {6, 232, 0, false, 0, false}, CrashOnBridge, 3},
        {"roof open, high, trigger", {11, 21, 1.0, false, 0, true}, CrashBottomWTrigger, 5},
        {"roof open, high", {11, 21, 1.0, false, 0, false}, RoofCrashesIntoSideOfCraft, 4},
        {"roof open, low, trigger", {12, 20, 1.0, false, 0, true}, CrashBottomWTrigger, 7},
        {"roof open, low", {11, 20, 1.0, false, 0, false}, CrashOnPad, 6},
        {"roof closed, on top, trigger", {12, 34, 0.93, false, 0, true}, CrashBottomWTrigger, 9},
        {"roof closed, on top", {12, 34, 0.5, false, 0, false}, CrashOnTopOfRoof, 8},
        {"roof closed, under it, trigger", {11, 33, 0.0, false, 0, true}, CrashBottomWTrigger, 11},
        {"roof closed, under it", {11, 25, 0.0, false, 0, false}, CrashIntoUndersideOfRoof, 10},
        {"roof closed, pad, trigger", {12, 20, 0.0, false, 0, true}, CrashBottomWTrigger, 13},
        {"roof closed, pad", {12, 3, 0.0, false, 0, false}, CrashOnPad, 12},
    };
    for (const Case& c : cases) {
        const Crash crash = classifyCrash(c.facts);
        EXPECT_EQ(crash.event, c.event) << c.what;
        EXPECT_EQ(crash.code, c.code) << c.what;
    }
    // The spark falling, the fuse, the pad's settling and the finished mission count nothing.
    for (int stage : {8, 9, 10, 13, 14, 15, 16}) {
        const Crash crash = classifyCrash({stage, 10, 0, false, 0, true});
        EXPECT_EQ(crash.event, -1) << stage;
        EXPECT_EQ(crash.code, 0) << stage;
    }
}

TEST(freeFallS11Rules, RoofTiming) {
    // m = 17.2: a = 2 m K / 120 = 66.659, u = K - a = 165.873, w = 120/m - 2 = 4.9767;
    // T = sqrt(u) + (2 sqrt(u) - sqrt(4u - 2w(a - 40.12)))/w = 12.879 + (25.758 - 19.984)/4.9767
    //   = 14.039 s; start angle 1.24 + 0.255 T = 4.820 rad.
    // m = 26.2: a = 101.539, u = 130.993, w = 2.5802; T = 11.445 + (22.890 - 14.389)/2.5802
    //   = 14.740 s; start angle 4.999 rad.
    struct Case {
        double m, T, start;
    };
    for (const Case& c : {Case{17.2, 14.039, 4.820}, Case{26.2, 14.740, 4.999}}) {
        const landing::RoofTiming roof = landing::roofTiming(c.m);
        EXPECT_NEAR(roof.T, c.T, 0.002) << c.m;
        EXPECT_NEAR(roof.startAngle, c.start, 0.001) << c.m;
        EXPECT_DOUBLE_EQ(roof.rate, -0.255);
        // The roof passes 1.24 at T and is closed 1.24 / 0.255 = 4.863 s later.
        EXPECT_NEAR(roof.startAngle + roof.rate * roof.T, 1.24, 1e-12);
        EXPECT_NEAR((roof.startAngle - 1.24) / -roof.rate, roof.T, 1e-12);
        EXPECT_NEAR(1.24 / -roof.rate, 4.863, 0.001);
    }
    // A mass the formula cannot take starts closing at once from 1.24.
    const landing::RoofTiming heavy = landing::roofTiming(60.0);
    EXPECT_DOUBLE_EQ(heavy.startAngle, 1.24);
}

TEST(freeFallS11Rules, LandingForceAndRating) {
    // Standing still, the feet carry the weight m g: 100 % of it.
    EXPECT_NEAR(landing::landingForce(17.2, 17.2, 17.2), 100.0, 1e-12);
    EXPECT_NEAR(landing::landingForce(-30.0, -22.4, 26.2), 100.0, 1e-12);
    struct Case {
        double peak;
        const char* text;
    };
    const Case cases[] = {{0.0, "Smoooooth!"},        {149.99, "Smoooooth!"},
                          {150.0, "Not bad."},        {199.9, "Not bad."},
                          {200.0, "A little rough."}, {249.99, "A little rough."},
                          {250.0, "Whoa Nelly!"},     {900.0, "Whoa Nelly!"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(landing::rating(c.peak), c.text) << c.peak;
    }
}

TEST(freeFallS11Rules, PanelRowsStepByTheRule) {
    zeltest::RecordingGraphics g;
    ViewManager view;
    view.setScreenResolution(968, 726);
    ScreenWriter writer;
    writer.init(&view, 968.0f);
    PanelWriter panel(g, writer, 0.9f);
    // The landing panel's rows, with the landing-force block, then the pilot's data.
    const std::pair<float, float> rows[] = {
        {PanelWriter::kHeading, 0.9f},
        {PanelWriter::kLabel, 0.861f},
        {PanelWriter::kLine, 0.826f},
        {PanelWriter::kLine, 0.791f},
        {PanelWriter::kLabel, 0.752f},
        {PanelWriter::kLine, 0.717f},
        {PanelWriter::kLine, 0.682f},
        {PanelWriter::kLabel, 0.643f},
        {PanelWriter::kLine, 0.608f},
        {PanelWriter::kLine, 0.573f},
        {PanelWriter::kLabel, 0.534f},
        {PanelWriter::kLabel, 0.495f},
        {PanelWriter::kLabel, 0.456f},
        {PanelWriter::kLabel, 0.417f},
        // "Data from Pilot" at Y - 0.049 with Y = 0.378, its first line 0.039 lower.
        {PanelWriter::kHeading, 0.329f},
        {PanelWriter::kLine, 0.290f},
        {PanelWriter::kLine, 0.255f},
    };
    for (const auto& [size, y] : rows) {
        EXPECT_NEAR(panel.row("row", 0.8f, size), y, 1e-5) << y;
    }
}

// The taunt on settling on the bridge, over the milestones' counts and the two draws (k from
// {0, 1}, then r for the welcome's word), the generator scripted to draw them.
TEST(freeFallS11Rules, TauntTable) {
    const std::vector<std::string> rock = {"Drop like a", "ROCK!", "... but remember ...",
                                           "You're not a", "rock."};
    const std::vector<std::string> lucky = {"Hey Lucky,", "betcha can't to it again."};
    const auto welcome = [](const char* word) {
        std::vector<std::string> lines = {"Welcome Back,"};
        if (word != nullptr) {
            lines.emplace_back(word);
        }
        return lines;
    };
    struct Case {
        const char* what;
        landing::TauntFacts facts; // pad landings with a trigger, without one, bridge landings
        int k;
        float rLow, rHigh; // r drawn in [rLow, rHigh) for a welcome
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"first time on the bridge", {0, 0, 0}, 0, 0, 0, rock},
        {"three bridges, k 1", {0, 0, 3}, 1, 0, 0, rock},
        {"four bridges, k 0", {0, 0, 4}, 0, 0, 0, rock},
        {"four bridges, k 1: none", {0, 0, 4}, 1, 0, 0, {}},
        {"lucky, k 0", {0, 1, 9}, 0, 0, 0, lucky},
        {"lucky, k 1: none", {0, 1, 9}, 1, 0, 0, {}},
        {"one pad landing: no word", {1, 3, 9}, 0, 0.5f, 0.6f, welcome(nullptr)},
        {"r below 0.2: no word", {2, 0, 9}, 1, 0.0f, 0.2f, welcome(nullptr)},
        {"show-off", {2, 0, 9}, 0, 0.2f, 0.4f, welcome("Show-Off.")},
        {"wisenheimer", {2, 0, 9}, 1, 0.4f, 0.6f, welcome("Wisenheimer.")},
        {"swagmeister", {5, 0, 9}, 0, 0.6f, 0.75f, welcome("Swagmeister.")},
        {"smarmalade", {5, 0, 9}, 1, 0.75f, 0.88f, welcome("Smarmalade.")},
        {"chalupa", {5, 2, 9}, 0, 0.88f, 0.98f, welcome("Chalupa.")},
        {"dork", {5, 2, 9}, 1, 0.98f, 1.0f, welcome("Dork.")},
    };
    for (const Case& c : cases) {
        const bool welcomes = c.facts.padLandings > 0;
        Random random = zeltest::scriptedRandom([&c, welcomes](Random& r) {
            if (r.intRange(0, 1) != c.k) {
                return false;
            }
            if (!welcomes) {
                return true;
            }
            const float u = r.uniform();
            return u >= c.rLow && u < c.rHigh;
        });
        Billboard board;
        board.reset();
        landing::taunt(board, c.facts, random);
        std::vector<std::string> lines;
        for (int i = 0; i < board.stringCount; ++i) {
            lines.push_back(board.strings[static_cast<std::size_t>(i)].text);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        // Only the rock message cycles through stages.
        EXPECT_EQ(board.stageCount, c.lines == rock ? 3 : 0) << c.what;
    }
}

} // namespace
