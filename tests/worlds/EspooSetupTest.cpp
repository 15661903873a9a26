// The Espoo world's set-up without the game object: the two index maps, the menu's enable and
// badge rules, the survey minder's decision, and the shipped data (the nine boundaries against
// the level tables, the default parse file).
#include "equations/SimpleItf.h"
#include "physics/BoundaryDef.h"
#include "support/Capture.h"
#include "support/TempDir.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tarzan;

TEST(EspooMaps, EveryIndexBothWaysAndTheDefaultsWithTheirWarnings) {
    // Position is the menu index and value the event, so element 4 is event 9 and element 7 is
    // event 5. Each of 1 to 10 occurs once, which is what lets the loop below check the way back
    // with the same table.
    const int events[kMenuElements] = {1, 2, 3, 4, 9, 10, 8, 5, 6, 7};
    const char* texts[kMenuElements] = {
        "1. Ahchoo",  "2. Buckaroo", "3. Vindaloo", "4. Gentoo", "5. Gentoo Paluu",
        "6. Shampoo", "7. Bugaboo",  "8. Ballyhoo", "9. Voodoo", "10. Voodoo-Paluu"};
    // Held over the loop so that the empty-text check after it proves no valid index prints a
    // warning.
    zeltest::StdoutCapture quiet;
    for (int i = 0; i < kMenuElements; ++i) {
        EXPECT_EQ(menuToEvent(i), events[i]) << i;
        EXPECT_EQ(eventToMenu(events[i]), i) << events[i];
        EXPECT_STREQ(menuText(i), texts[i]);
    }
    EXPECT_EQ(quiet.text(), "");
    // One value past each end of both ranges: menu indices run 0 to 9, events 1 to 10. The two
    // defaults, event 1 and menu index 0, are each other's partner.
    const struct {
        bool menu;
        int value;
        int answer;
        const char* line;
    } wrong[] = {
        {true, -1, 1,
         "WARNING - mapTarzanMenuIdx2EventIdx: unknown menu index -1. Using default.\n"},
        {true, 10, 1,
         "WARNING - mapTarzanMenuIdx2EventIdx: unknown menu index 10. Using default.\n"},
        {false, 0, 0,
         "WARNING - mapTarzanEventIdx2MenuIdx: unknown menu index 0. Using default.\n"},
        {false, 11, 0,
         "WARNING - mapTarzanEventIdx2MenuIdx: unknown menu index 11. Using default.\n"},
    };
    for (const auto& row : wrong) {
        // A new capture per row, so the text compared is that row's warning alone. The outer
        // capture is still alive here, so captures have to nest.
        zeltest::StdoutCapture printed;
        EXPECT_EQ(row.menu ? menuToEvent(row.value) : eventToMenu(row.value), row.answer);
        EXPECT_EQ(printed.text(), row.line);
    }
}

// Builds the flag list the menu functions take: kEvents zeros with a 1 at each given event.
// Indexing is unchecked, so every event must lie in 0 to kEvents - 1; an empty set gives all
// zeros.
std::vector<int> achievedEvents(const std::set<int>& events) {
    std::vector<int> achieved(kEvents, 0);
    for (const int e : events) {
        achieved[static_cast<std::size_t>(e)] = 1;
    }
    return achieved;
}

// Rows are given by level but answered in menu indices, which differ from index 4 on: level 10 is
// element 5, and finishing it opens elements 6 and 7, that is levels 8 and 5.
TEST(EspooMenu, ElementsOpenWithTheLevelsBeforeThem) {
    const struct {
        std::set<int> events;  // success events achieved
        std::vector<int> open; // menu indices enabled
    } rows[] = {
        {{}, {0}},
        {{successEvent(1)}, {0, 1}},
        {{successEvent(10)}, {0, 6, 7}},              // 6. Shampoo done: 7. and 8. open
        {{successEvent(4)}, {0, 4}},                  // 5. Gentoo Paluu opens with level 4
        {{successEvent(5), successEvent(8)}, {0, 8}}, // 9. Voodoo needs levels 5 and 8
        {{successEvent(8)}, {0}},
        {{successEvent(6)}, {0, 9}},
    };
    for (const auto& row : rows) {
        const std::array<bool, kMenuElements> enabled = menuEnabled(achievedEvents(row.events));
        // All ten elements are compared in each row, so one that opens wrongly fails just as one
        // that stays shut does.
        for (int i = 0; i < kMenuElements; ++i) {
            const bool open = std::find(row.open.begin(), row.open.end(), i) != row.open.end();
            EXPECT_EQ(enabled[static_cast<std::size_t>(i)], open) << menuText(i);
        }
    }
    const mission::LevelMenu menu = levelMenu(achievedEvents({}), {});
    // Stops the test here if the count is wrong, since the lines below index the first category.
    ASSERT_EQ(menu.categories.size(), 1u);
    EXPECT_EQ(menu.categories[0].heading, "Level:");
    EXPECT_DOUBLE_EQ(menu.categories[0].columnX, 0.22);
    EXPECT_EQ(menu.cursorImage, 28);
    ASSERT_EQ(menu.categories[0].choices.size(), 10u);
    // A choice carries the event, not its place in the list: choice 4 has value 9, the same
    // pairing as menuToEvent(4).
    EXPECT_EQ(menu.categories[0].choices[4].value, 9);
}

TEST(EspooMenu, ACheckThenTheCollectedTokensInTokenOrderEachFurtherOn) {
    // Level 3 (menu 2) done with tokens 1 and 7; level 10 (menu 5) done without tokens; level 2
    // has tokens but is not done.
    const std::vector<int> achieved = achievedEvents({successEvent(3), successEvent(10)});
    std::vector<int> asked;
    // Stands in for the score store and records each request. Level 3's mask has bits 1 and 7 set,
    // bit number being token number; 0xff for score 3 would bring more than the four expected
    // badges if it were used.
    const auto mask = [&asked](int score) {
        asked.push_back(score);
        return score == tokenMaskScore(3) ? (1 << 7) | (1 << 1) : score == 3 ? 0xff : 0;
    };
    const std::vector<MenuBadge> badges = menuBadges(achieved, mask);
    ASSERT_EQ(badges.size(), 4u);
    // Each element starts with image 29 at 0.22, and each token moves on by 0.034, or 0.045 when
    // selected: 0.22, 0.254, 0.288 against 0.22, 0.265, 0.31. Element 5 starts again at 0.22.
    const struct {
        int element, image;
        double x, xs;
    } expected[] = {
        {2, 29, 0.22, 0.22}, {2, 31, 0.254, 0.265}, {2, 41, 0.288, 0.31}, {5, 29, 0.22, 0.22}};
    for (std::size_t i = 0; i < badges.size(); ++i) {
        EXPECT_EQ(badges[i].element, expected[i].element) << i;
        EXPECT_EQ(badges[i].image, expected[i].image) << i;
        EXPECT_NEAR(badges[i].xOffset, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(badges[i].xOffsetSelected, expected[i].xs, 1e-12) << i;
        EXPECT_DOUBLE_EQ(badges[i].scale, 0.6);
        EXPECT_DOUBLE_EQ(badges[i].scaleSelected, 0.8);
    }
    // One request per finished level, in menu order, and none for unfinished ones.
    EXPECT_EQ(asked, (std::vector<int>{tokenMaskScore(3), tokenMaskScore(10)}));
}

TEST(EspooMinder, CrashTallyAndMissionRules) {
    using mission::SurveyAsked;
    // Most rows come in pairs on either side of a limit: for the sixth crash 301 passes and 300
    // does not, and a draw of 0.29 passes where 0.3 fails, so the draw must be strictly below its
    // limit.
    const struct {
        const char* name;
        MinderFacts facts;
        // A crash counts in the thousands and in the units at once. 5005 becomes 6006, and a
        // survey then clears the thousands and leaves 6; a mission clears both. The new badge rows
        // rely on the units: 4 is enough, 3 is not.
        int tally;
        SurveyAsked survey;
        // Compared exactly, including "No Survey" for crashes against "No survey" for missions. An
        // empty line goes with a survey in some rows and with none in others, so it does not tell
        // the outcome.
        const char* line;
    } rows[] = {
        // Crashes: +1001; a survey chance only from the sixth since the last survey or mission.
        {"first crash",
         {1, 0, 1000, false, false, false, 0.0},
         1001,
         SurveyAsked::None,
         "No Survey"},
        {"fifth crash",
         {1, 4004, 1000, false, false, false, 0.0},
         5005,
         SurveyAsked::None,
         "No Survey"},
        {"sixth crash", {1, 5005, 301, false, false, false, 0.29}, 6, SurveyAsked::Short, ""},
        {"sixth crash, survey too recent",
         {1, 5005, 300, false, false, false, 0.0},
         6006,
         SurveyAsked::None,
         "No Survey"},
        {"sixth crash, draw too high",
         {1, 5005, 301, false, false, false, 0.3},
         6006,
         SurveyAsked::None,
         "No Survey"},
        // Missions: the tally to 0.
        {"level 1 without all tokens",
         {2, 3003, 9999, false, false, false, 0.0},
         0,
         SurveyAsked::None,
         "No survey"},
        {"first survey at the event",
         {3, 0, 0, false, false, false, 0.84},
         0,
         SurveyAsked::Full,
         ""},
        {"first survey at the event, no luck",
         {3, 0, 0, false, false, false, 0.85},
         0,
         SurveyAsked::None,
         ""},
        {"level 1 full monty, first", {2, 0, 0, false, true, false, 0.5}, 0, SurveyAsked::Full, ""},
        {"full monty",
         {-4, 0, 0, true, true, true, 0.84},
         0,
         SurveyAsked::Full,
         "Full Monty Condition"},
        {"full monty, no luck", {-4, 0, 0, true, true, true, 0.9}, 0, SurveyAsked::None, ""},
        {"new badge",
         {-4, 4, 31, true, false, false, 0.29},
         0,
         SurveyAsked::Short,
         "New Badge Condition"},
        {"new badge, few crashes",
         {-4, 3, 31, true, false, false, 0.29},
         0,
         SurveyAsked::None,
         "No survey"},
        {"new badge, too soon",
         {-4, 4, 30, true, false, false, 0.29},
         0,
         SurveyAsked::None,
         "No survey"},
        {"no new token", {4, 4, 31, true, false, false, 0.29}, 0, SurveyAsked::None, "No survey"},
        {"long since", {4, 0, 501, true, false, false, 0.09}, 0, SurveyAsked::Short, ""},
        {"long since, no luck",
         {4, 0, 501, true, false, false, 0.1},
         0,
         SurveyAsked::None,
         "No survey"},
    };
    for (const auto& row : rows) {
        const MinderOutcome out = minderDecision(row.facts);
        // Expected even where the tally was 0 and stays 0, as in the "long since" rows: the flag
        // reports that a tally was set, not that its value differs.
        EXPECT_TRUE(out.tallyChanged) << row.name;
        EXPECT_EQ(out.tally, row.tally) << row.name;
        EXPECT_EQ(out.survey, row.survey) << row.name;
        EXPECT_EQ(out.line, row.line) << row.name;
    }
    // Event 0 is neither crash nor mission. The other facts would earn a survey on a sixth crash,
    // so this shows that the event alone holds everything back.
    const MinderOutcome none = minderDecision({0, 5005, 1000, false, false, false, 0.0});
    EXPECT_FALSE(none.tallyChanged);
    EXPECT_EQ(none.survey, mission::SurveyAsked::None);
    EXPECT_EQ(none.line, "");

    const struct {
        int k;
        std::vector<int> questions;
        bool workOrPlay;
    } sets[] = {{1, {0, 1, 2}, false}, {2, {3, 4, 5}, false}, {3, {6, 7}, true}};
    for (const auto& set : sets) {
        // Starts as the opposite of the expected answer, so the function must write the flag in
        // both cases to pass.
        bool workOrPlay = !set.workOrPlay;
        EXPECT_EQ(shortSurveyQuestions(set.k, workOrPlay), set.questions) << set.k;
        EXPECT_EQ(workOrPlay, set.workOrPlay) << set.k;
    }
}

// ---- The shipped data ----

std::string programFile(const std::string& relative) {
    return std::string(ZEL_PROGRAM_DIR) + "/" + relative;
}

// Projects the point on the line through a and b and limits the result to the segment. For (5, 3)
// and the segment (0, 0) to (4, 0), t is 20/16 = 1.25, cut to 1, and the distance is that to (4,
// 0), about 3.16.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 makes it the distance to its single
    // point.
    double t = len2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The distance from the point to the nearest segment of any chain.
double chainClearance(const BoundaryDef& boundary, double px, double py) {
    // Larger than any distance in these worlds, and the answer when there are no chains or they
    // have no points.
    double nearest = 1e9;
    for (const BdyChainClosed& chain : boundary.chains) {
        const std::size_t n = chain.x.size();
        for (std::size_t i = 0; i < n; ++i) {
            // Wraps from the last point to the first, so the closing segment counts too.
            const std::size_t j = (i + 1) % n;
            nearest = std::min(
                nearest, segmentDistance(px, py, chain.x[i], chain.y[i], chain.x[j], chain.y[j]));
        }
    }
    return nearest;
}

// Even-odd rule: counts the edges crossed by a ray from the point towards larger x. From (1, 1) in
// the square (0, 0) to (4, 4) it crosses just the side at x = 4; one crossing is odd, so the point
// is inside.
bool insidePolygon(const BdyChainClosed& chain, double px, double py) {
    bool inside = false;
    const std::size_t n = chain.x.size();
    // j trails i by one and starts at the last point, which takes in the closing edge. With no
    // points n - 1 wraps round, but the loop does not run and the answer is false.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        // Comparing both ends with the same strict test skips horizontal edges, so the division
        // below never has a zero divisor, and a corner shared by a rising pair of edges counts
        // once.
        if ((chain.y[i] > py) != (chain.y[j] > py) &&
            px < (chain.x[j] - chain.x[i]) * (py - chain.y[i]) / (chain.y[j] - chain.y[i]) +
                     chain.x[i]) {
            inside = !inside;
        }
    }
    return inside;
}

// Open space: inside the room (chain 0), outside every island, and at least r from every chain.
bool open(const BoundaryDef& boundary, double x, double y, double r) {
    // The emptiness test must come first, as it guards the access to chain 0.
    if (boundary.chains.empty() || !insidePolygon(boundary.chains[0], x, y)) {
        return false;
    }
    for (std::size_t c = 1; c < boundary.chains.size(); ++c) {
        if (insidePolygon(boundary.chains[c], x, y)) {
            return false;
        }
    }
    // Needed besides the inside tests, which look at the centre alone: a disc of radius r can
    // still cut a wall. Touching at exactly r counts as open.
    return chainClearance(boundary, x, y) >= r;
}

// Points on the rim are outside, for both shapes. Every shape other than a circle is treated as a
// box given by its half sizes.
bool inGrip(const BdyGrip& grip, double x, double y) {
    if (grip.shape == BdyGrip::circle) {
        return std::hypot(x - grip.centerX, y - grip.centerY) < grip.radius;
    }
    return std::fabs(x - grip.centerX) < grip.halfWidth &&
           std::fabs(y - grip.centerY) < grip.halfHeight;
}

TEST(EspooData, EachBoundaryLeavesItsLevelsRingsHeldAndTheirSpaceOpen) {
    for (int level = 0; level < kEventLevels; ++level) {
        // The same index picks the level's row from the views, rings, counts and nets, so these
        // tables must stay in step.
        const LevelView& v = levelViews()[static_cast<std::size_t>(level)];
        SCOPED_TRACE(std::string("level ") + std::to_string(level) + " " + v.boundary);
        BoundaryDef boundary;
        {
            zeltest::StdoutCapture quiet;
            // The rest of the pass reads the loaded chains and grips, so a failed load ends the
            // test.
            ASSERT_TRUE(boundary.init(programFile(v.boundary)));
        }
        EXPECT_EQ(boundary.nPatches, 0);
        // The walls lie just outside the view clamps.
        const BdyChainClosed& room = boundary.chains[0];
        EXPECT_LT(*std::min_element(room.x.begin(), room.x.end()), v.left);
        EXPECT_GT(*std::max_element(room.x.begin(), room.x.end()), v.right);
        EXPECT_LT(*std::min_element(room.y.begin(), room.y.end()), v.bottom);
        EXPECT_GT(*std::max_element(room.y.begin(), room.y.end()), v.top);
        const std::vector<RingRow>& rings = levelRings()[static_cast<std::size_t>(level)];
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const RingRow& ring = rings[i];
            SCOPED_TRACE("ring " + std::to_string(i + 1));
            int holding = -1;
            // Stops at the first grip that contains the ring, so the lowest index wins where grips
            // overlap.
            for (std::size_t g = 0; g < boundary.grips.size() && holding < 0; ++g) {
                if (inGrip(boundary.grips[g], ring.at.x, ring.at.y)) {
                    holding = static_cast<int>(g);
                }
            }
            // Must stop the test, since -1 turned into an index would read far outside the grips.
            ASSERT_GE(holding, 0);
            EXPECT_EQ(boundary.grips[static_cast<std::size_t>(holding)].shape, BdyGrip::circle);
            // The hand's own radius is added to the catch radius so that a hand caught at the
            // limit of reach still clears the walls.
            EXPECT_TRUE(open(boundary, ring.at.x, ring.at.y, ring.catchRadius + kHandRadius));
        }
        const Point start = levelCounts()[static_cast<std::size_t>(level)].handStart;
        // Follows the straight drop from the start down to the first ring's height in steps of
        // 0.1. The level needs at least one ring; a start below that ring would check nothing.
        for (double y = start.y; y >= rings[0].at.y; y -= 0.1) {
            ASSERT_TRUE(open(boundary, start.x, y, kHandRadius)) << "the hand's fall at y " << y;
        }
        const NetRow& net = levelNets()[static_cast<std::size_t>(level)];
        if (net.present) {
            // Twenty-one points, both anchors included; each needs 5 of clearance.
            for (int k = 0; k <= 20; ++k) {
                const double s = k / 20.0;
                const double x = net.anchor1.x + s * (net.anchor2.x - net.anchor1.x);
                const double y = net.anchor1.y + s * (net.anchor2.y - net.anchor1.y);
                EXPECT_TRUE(open(boundary, x, y, 5.0)) << "the net at " << s;
            }
        }
        // These four levels have a second chain, the barrier, which open() treats as an island.
        // The rings, the fall and the net above are therefore checked with the barrier in place.
        const bool barrier = level == 4 || level == 9 || level == 6 || level == 7;
        EXPECT_EQ(boundary.chains.size(), barrier ? 2u : 1u);
        if (level == 10) {
            // The slide bar's grip after the ring grips: its line inside, no ring in it.
            const BdyGrip& bar = boundary.grips.back();
            EXPECT_EQ(bar.shape, BdyGrip::rectangle);
            EXPECT_EQ(boundary.grips.size(), rings.size() + 1);
            // Samples the line y = 12 from x 66.25 to 119.75; the step of 0.5 is exact in binary,
            // so no error builds up.
            for (double x = 66.25; x < 120.0; x += 0.5) {
                EXPECT_TRUE(inGrip(bar, x, 12.0)) << x;
            }
            for (const RingRow& ring : rings) {
                // Were a ring inside the bar, taking hold there could mean either grip.
                EXPECT_FALSE(inGrip(bar, ring.at.x, ring.at.y));
            }
        }
    }
}

// The width in the PNG header (big-endian at byte 16), or 0.
int pngWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach through the width and height: 8 of signature, 8 of chunk length and type,
    // then 4 for each size.
    unsigned char header[24] = {};
    // A missing file or one under 24 bytes gives 0, which matches no row, so the test reports it
    // by name.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) {
        return 0;
    }
    // Highest byte first: 0, 0, 4, 74 gives 4 * 256 + 74 = 1098.
    return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST(EspooData, EachImageIsAsWideAsItsPixels) {
    const struct {
        const char* file;
        int width;
    } rows[] = {
        {"Tarzan/flake1o.png", 150},
        {"Tarzan/flake2b.png", 150},
        {"Tarzan/linkringig.png", 152},
        {"Tarzan/marker_r.png", 64},
        {"Tarzan/encoderg.png", 150},
        {"Tarzan/encoderstatoroffr.png", 150},
        {"Tarzan/encoderstatoronr.png", 150},
        {"Tarzan/bg_zipline_short.png", 32},
        {"Tarzan/springr.png", 128},
        {"Tarzan/bg_tarzan_l1.png", 1098},
        {"Tarzan/bg_tarzan_l4d.png", 1098},
        {"Tarzan/bg_tarzan_l5h.png", 1098},
        {"Tarzan/bg_tarzan_l10c.png", 1098},
        {"common/bar_o.png", 64},
        {"common/bar_r.png", 64},
        {"common/bar_g.png", 64},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(pngWidth(programFile(std::string("res/images/") + row.file)), row.width)
            << row.file;
    }
}

TEST(EspooData, TheDefaultParseFileParsesWithTheWorldsCounts) {
    zeltest::TempDir data;
    // The data folder holds nothing but this empty directory, so the formulas parsed have to come
    // from the program folder.
    std::filesystem::create_directories(data.path() / "parseFiles");
    SimpleItf itf;
    itf.setFolders(std::string(ZEL_PROGRAM_DIR) + "/", data.path().string() + "/");
    // Two constants under two spellings each, matched to the values by position. The same pair of
    // arrays goes to contexts, functions, displays and parabola.
    const std::string names[4] = {"g", "G", "m", "M"};
    const double values[4] = {kGravity, kGravity, 3.0, 3.0};
    // Keeps the parser's output so that a failed parse can show it in the assertion's message.
    zeltest::StdoutCapture quiet;
    itf.initContexts(3, "xNow,yNow,vxNow,vyNow", true);
    // Three further spellings of the four results, in the same cycle of x, y, vx, vy.
    itf.setCtxResultAliases("xnow,ynow,vxnow,vynow,xN,yN,vxN,vyN,xn,yn,vxn,vyn");
    itf.setActiveCtx(0);
    itf.setFuncConsts(4, names, values);
    itf.setDispConsts(4, names, values);
    itf.setPblaConsts(names, values);
    // Each count must equal the number of names in its list, aliases included: context 0 has 4
    // names and 3 more spellings of each, 4 + 12 = 16.
    const int counts[3] = {16, 13, 20};
    const char* lists[3] = {"xP,yP,vxP,vyP,xp,Xp,XP,yp,Yp,YP,vxp,Vxp,VxP,vyp,Vyp,VyP",
                            "xB,yB,r,theta,thetaDot,xb,Xb,yb,Yb,R,Theta,thetadot,ThetaDot",
                            ("xB,yB,r1,r2,theta1,theta2,theta1Dot,theta2Dot,xb,Xb,yb,Yb,R1,R2,"
                             "thetaDot1,thetadot1,theta1dot,thetaDot2,thetadot2,theta2dot")};
    for (int c = 0; c < 3; ++c) {
        itf.setCtxConsts(c, 4, names, values);
        itf.setCtxVars(c, counts[c], lists[c]);
    }
    itf.setFuncVars(2, "B,b");
    itf.setPblaVars("B,b");
    itf.setDispVars(2, "B,b");
    itf.maxDisplays = 2;
    ASSERT_TRUE(itf.parse(kParseFile, 0, 0, true)) << quiet.text();
    EXPECT_EQ(itf.getDisplayName(0), "vx");
    EXPECT_EQ(itf.getDisplayName(1), "vy");
    // Context 0 passes the state through; the parabola is the projectile path under g.
    double ctx[16] = {2.0, 10.0, 3.0, 1.0, 2, 2, 2, 10, 10, 10, 3, 3, 3, 1, 1, 1};
    double b[2] = {0.0, 0.0}; // "B" and "b"
    SimpleVarVals vals;
    // The values follow the order of context 0's names: x 2, y 10, vx 3, vy 1, then each repeated
    // for its three aliases. A changed name list needs the same change in this array.
    vals.ctxVals = ctx;
    // One array serves functions, displays and parabola, because all three were given the names
    // "B,b".
    vals.funcVals = b;
    vals.dispVals = b;
    vals.pblaVals = b;
    itf.eval(vals, nullptr, nullptr, false);
    double coeffs[3] = {0, 0, 0};
    itf.getParabolaCoeffs(coeffs);
    // Three different x values fix a quadratic, so agreement here settles all three coefficients.
    // x = 2 is the starting point, where y must be 10.
    for (const double x : {2.0, 5.0, 9.0}) {
        // Time to reach x at the constant vx of 3: x = 5 gives t = 1 and a height of 11 - g/2.
        const double t = (x - 2.0) / 3.0;
        const double y = 10.0 + 1.0 * t - 0.5 * kGravity * t * t;
        // The coefficients run from the constant term up to the square.
        EXPECT_NEAR(coeffs[0] + coeffs[1] * x + coeffs[2] * x * x, y, 1e-9) << x;
    }
}

} // namespace
