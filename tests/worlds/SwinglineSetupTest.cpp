// Swingline's set-up without the game object: the level menu's rules and badges, the levels'
// boundaries and views, the design values, the survey minder's decision, the interface over the
// shipped default parse file, and the shipped courses and pictures.
#include "game/KeyManager.h"
#include "game/MileStone.h"
#include "game/PilotItf.h"
#include "physics/BoundaryDef.h"
#include "support/Capture.h"
#include "support/PngWriter.h"
#include "support/ScriptedRandom.h"
#include "support/Settled.h"
#include "support/TempDir.h"
#include "toolkit/Random.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace swing2;

// Builds an achievement list as the record would hold it: one entry per event, 1 for those given
// and 0 for the rest. Listing an event twice still gives 1. The index is not checked, so the
// events must lie in 0 to EventCount - 1.
std::vector<int> counts(std::initializer_list<int> achievedEvents) {
    std::vector<int> c(EventCount, 0);
    for (int e : achievedEvents) {
        c[static_cast<std::size_t>(e)] = 1;
    }
    return c;
}

TEST(SwinglineMenu, LevelsOpenByTheEventsBeforeThem) {
    // Each success opens levels by itself, with no need for the ones before it: SuccessLvl2 alone
    // opens Stride while Hide stays shut. SuccessLvl3 opens both Glide and Bona Fide. In the last
    // row the list ends after index 2, which still covers SuccessLvl1 and SuccessLvl2; an event
    // beyond the end counts as not achieved, so the last two levels stay shut.
    const struct {
        std::vector<int> achieved;
        std::array<bool, kLevels> enabled;
    } rows[] = {
        {counts({}), {true, true, false, false, false, false}},
        {counts({SuccessLvl1}), {true, true, true, false, false, false}},
        {counts({SuccessLvl2}), {true, true, false, true, false, false}},
        {counts({SuccessLvl3}), {true, true, false, false, true, true}},
        {std::vector<int>(3, 1), {true, true, true, true, false, false}}, // too few events
    };
    const char* names[] = {"0. Practice", "1. Slide", "2. Hide",
                           "3. Stride",   "4. Glide", "5. Bona Fide"};
    for (const auto& row : rows) {
        const mission::LevelMenu menu = levelMenu(row.achieved);
        // An assertion that ends the test, because the next line takes a reference to the first
        // category.
        ASSERT_EQ(menu.categories.size(), 1u);
        const mission::LevelCategory& levels = menu.categories[0];
        EXPECT_EQ(levels.heading, "Level:");
        EXPECT_DOUBLE_EQ(levels.columnX, 0.22);
        EXPECT_EQ(menu.cursorImage, kCursorSlot);
        ASSERT_EQ(levels.choices.size(), 6u);
        for (int l = 0; l < kLevels; ++l) {
            EXPECT_EQ(levels.choices[l].text, names[l]);
            // The value stored with a choice is the level number itself, so text, value and
            // enabled flag must keep the same order.
            EXPECT_EQ(levels.choices[l].value, l);
            EXPECT_EQ(levels.choices[l].enabled, row.enabled[l]) << names[l];
        }
    }
}

TEST(SwinglineMenu, BadgesForAchievedEventsAndStoredLevelsOutsideTheTable) {
    const std::vector<int> achieved = counts({PracticeWork, SuccessLvl2, SuccessLvl5});
    // Practice gets the circle for PracticeWork, whereas levels 2 and 5 get the check mark for
    // their success events. The value -1 means no badge and is tested below as a badge count of 0.
    const int expected[] = {kCircleSlot, -1, kCheckSlot, -1, -1, kCheckSlot};
    for (int l = 0; l < kLevels; ++l) {
        EXPECT_EQ(badgeSlot(l, achieved), expected[l]) << l;
    }
    // The badge callback works on a submenu that already has its elements, so one is built here
    // with a row per level. The text "x" has no bearing on the badges; the element's position
    // does.
    Submenu submenu;
    submenu.setNumberOfCategories(1);
    submenu.setCategory(0, "Level:", kLevels);
    for (int l = 0; l < kLevels; ++l) {
        submenu.setElement(0, l, "x", l, true);
    }
    levelMenu(achieved).badges(submenu);
    for (int l = 0; l < kLevels; ++l) {
        const Submenu::Element& element = submenu.categories[0].elements[l];
        ASSERT_EQ(element.badgeCount, expected[l] < 0 ? 0 : 1) << l;
        if (expected[l] >= 0) {
            EXPECT_EQ(element.badges[0].image, expected[l]);
            EXPECT_DOUBLE_EQ(element.badges[0].xOffset, 0.22);
            EXPECT_DOUBLE_EQ(element.badges[0].scaleSelected, 0.8);
        }
    }
    // A stored level outside 0 to 5 selects element 0, so a stale or damaged value cannot index
    // past the table; a level inside it maps to its own element.
    EXPECT_EQ(elementOf(7), 0);
    EXPECT_EQ(elementOf(-1), 0);
    EXPECT_EQ(elementOf(4), 4);
}

TEST(SwinglineLevels, BoundariesAndViewsByLevel) {
    // Levels 7 and -1 show the two fallbacks: the boundary falls back to that of Practice, but
    // there is no view at all. Their zoom, y and top are placeholders that the loop does not read.
    const struct {
        int level;
        const char* boundary;
        bool view;
        double zoom, y, top;
    } rows[] = {
        {0, "res/brachiate/boundarySwing.bnd", true, 4.5, 40.0, 137.0},
        {1, "res/brachiate/boundarySwingEly.bnd", true, 9.14, 70.0, 78.0},
        {2, "res/brachiate/boundarySwingEly.bnd", true, 9.14, 70.0, 78.0},
        {3, "res/brachiate/boundarySwing3.bnd", true, 9.14, 130.0, 137.0},
        {4, "res/brachiate/boundarySwing4.bnd", true, 9.14, 130.0, 137.0},
        {5, "res/brachiate/boundarySwing5.bnd", true, 9.14, 70.0, 78.0},
        {7, "res/brachiate/boundarySwing.bnd", false, 0, 0, 0},
        {-1, "res/brachiate/boundarySwing.bnd", false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        EXPECT_STREQ(boundaryFile(row.level), row.boundary) << row.level;
        const auto view = viewFor(row.level);
        // Compared before the view is opened, so a level that wrongly has or lacks a view ends the
        // test here instead of passing with its numbers unchecked.
        ASSERT_EQ(view.has_value(), row.view) << row.level;
        if (view) {
            EXPECT_DOUBLE_EQ(view->zoom, row.zoom);
            EXPECT_DOUBLE_EQ(view->x, 147.0);
            EXPECT_DOUBLE_EQ(view->y, row.y);
            EXPECT_DOUBLE_EQ(view->top, row.top);
            EXPECT_DOUBLE_EQ(view->left, -18.5);
            EXPECT_DOUBLE_EQ(view->right, 435.4);
        }
    }
}

TEST(SwinglineDesign, MassesDrawnInTheOrderPSMAsSinglePrecision) {
    Random random;
    random.reseed(-7);
    // The copy starts in the same state as the original, so its draws foretell those of drawDesign
    // without using them up. Three separate statements fix the order P, S, M; drawing in another
    // order would give the masses each other's values.
    Random copy = random;
    const float uP = copy.uniform();
    const float uS = copy.uniform();
    const float uM = copy.uniform();
    const Design d = drawDesign(random);
    // Compared exactly, not within a tolerance: the expected value is worked out in single
    // precision too, so arithmetic done in double could differ in the last bits. A draw of 0.5
    // gives a mass of 2.5.
    EXPECT_EQ(d.mP, uP * 3.0f + 1.0f);
    EXPECT_EQ(d.mS, uS * 3.0f + 1.0f);
    EXPECT_EQ(d.mM, uM * 3.0f + 1.0f);
    EXPECT_DOUBLE_EQ(d.mH, 0.6);
    EXPECT_DOUBLE_EQ(d.mD, 0.6);
    EXPECT_DOUBLE_EQ(d.P.x, -4.0);
    EXPECT_DOUBLE_EQ(d.S.y, 0.0);
    EXPECT_DOUBLE_EQ(d.M.y, 4.0);
    // The cast makes the whole sum run in double, and 1.2 stands for mH and mD at 0.6 each.
    EXPECT_DOUBLE_EQ(d.total(), double(d.mP) + d.mS + d.mM + 1.2);
}

// A generator whose first uniform draw lies in [low, high).
Random firstDrawIn(float low, float high) {
    // Only the first draw is bound to the interval. A rule that draws again gets whatever comes
    // next, which is why the tests below make a new generator for each decision they want to
    // steer.
    return zeltest::scriptedRandom([low, high](Random& r) {
        const float u = r.uniform();
        return u >= low && u < high;
    });
}

// Takes the decision through a first play, where neither a survey nor a counter moves for any
// event, and then through the successes of a second play. The counter list is passed to each call
// and compared at the end, since successes must leave it alone.
TEST(SwinglineMinder, FirstPlaySuccessesAndSlide) {
    MinderFacts facts;
    facts.plays = 1;
    facts.secondsSinceSurvey = 60;
    facts.surveys.assign(EventCount, 0);
    std::vector<int> counters(kIntScores, 0);
    // Left unscripted on purpose to the rule under test: on the first play the answer must not
    // depend on the draw.
    Random any;
    for (int e = 0; e < EventCount; ++e) {
        const MinderDecision d = minderDecision(e, facts, counters, any);
        EXPECT_EQ(d.survey, Survey::None) << e;
        EXPECT_EQ(d.counter, -1) << e;
    }
    EXPECT_EQ(counters, std::vector<int>(kIntScores, 0));

    facts.plays = 2;
    Random low = firstDrawIn(0.0f, 0.05f);
    EXPECT_EQ(minderDecision(SuccessLvl1, facts, counters, low).survey, Survey::None);
    // A first Hide success: a full survey with chance 0.85, whatever the last survey's time.
    Random below = firstDrawIn(0.8f, 0.85f);
    // This draw and the one below it close in on the chance from both sides: 0.8 to 0.85 gives the
    // survey, 0.85 and up does not. Only 60 seconds have passed since the last survey, so the time
    // limit plainly does not hold for a first Hide success.
    EXPECT_EQ(minderDecision(SuccessLvl2, facts, counters, below).survey, Survey::Full);
    Random above = firstDrawIn(0.85f, 1.0f);
    EXPECT_EQ(minderDecision(SuccessLvl2, facts, counters, above).survey, Survey::None);
    // A later one within 500 s says "No survey".
    facts.surveys[SuccessLvl2] = 1;
    // The limit is strict: 500 seconds still refuses and 501 allows. With a survey already given
    // after this event, the one allowed is short, not full.
    facts.secondsSinceSurvey = 500;
    Random tiny = firstDrawIn(0.0f, 0.05f);
    const MinderDecision later = minderDecision(SuccessLvl2, facts, counters, tiny);
    EXPECT_EQ(later.survey, Survey::None);
    EXPECT_TRUE(later.noSurveyLine);
    facts.secondsSinceSurvey = 501;
    Random again = firstDrawIn(0.0f, 0.05f);
    EXPECT_EQ(minderDecision(SuccessLvl2, facts, counters, again).survey, Survey::Short);
    EXPECT_EQ(counters, std::vector<int>(kIntScores, 0));
}

// Follows the counters of the ending families. A call raises its family's counter first and then
// compares it with a limit that grows with the surveys already given, so each expected counter
// value includes the current call. The time since the last survey starts at 501 so that it does
// not interfere until the last case.
TEST(SwinglineMinder, EndingCountersAndTheirThresholds) {
    MinderFacts facts;
    facts.plays = 3;
    facts.secondsSinceSurvey = 501;
    facts.surveys.assign(EventCount, 0);
    std::vector<int> counters(kIntScores, 0);
    // Hide endings without surveys: the fourth can start a short survey, the first three not.
    for (int call = 1; call <= 4; ++call) {
        // A new generator for each pass, so that the draw is low every time and the counter alone
        // decides: 1, 2 and 3 refuse, 4 allows.
        Random low = firstDrawIn(0.0f, 0.05f);
        const MinderDecision d = minderDecision(HideLvlTimeZap, facts, counters, low);
        EXPECT_EQ(d.counter, 3);
        EXPECT_EQ(counters[3], call);
        EXPECT_EQ(d.survey, call == 4 ? Survey::Short : Survey::None) << call;
        EXPECT_FALSE(d.noSurveyLine);
    }
    // Three surveys after Stride endings: none before the counter exceeds 21.
    facts.surveys[MatchLvlDeathBelt2] = 2;
    facts.surveys[MatchLvlDeathBelt3] = 1;
    counters[4] = 20;
    Random low = firstDrawIn(0.0f, 0.05f);
    MinderDecision d = minderDecision(MatchLvlDeathBelt3, facts, counters, low);
    EXPECT_EQ(counters[4], 21);
    EXPECT_EQ(d.survey, Survey::None);
    EXPECT_TRUE(d.noSurveyLine);
    Random low2 = firstDrawIn(0.0f, 0.05f);
    d = minderDecision(MatchLvlDeathBelt2, facts, counters, low2);
    EXPECT_EQ(counters[4], 22);
    EXPECT_EQ(d.survey, Survey::Short);
    // Bona Fide's chance is 0.5 with one survey after it; a recent survey stops every family.
    facts.surveys[IPendLvlDeathObstacle] = 1;
    counters[6] = 10;
    Random mid = firstDrawIn(0.5f, 0.75f);
    EXPECT_EQ(minderDecision(IPendLvlDeathObstacle, facts, counters, mid).survey, Survey::None);
    // The counter rises although the draw refused the survey.
    EXPECT_EQ(counters[6], 11);
    Random under = firstDrawIn(0.0f, 0.5f);
    EXPECT_EQ(minderDecision(IPendLvlDeathObstacle, facts, counters, under).survey, Survey::Short);
    // Even with the counter far up and a low draw, 500 seconds is too recent. The ending is still
    // counted, from 30 to 31.
    facts.secondsSinceSurvey = 500;
    counters[5] = 30;
    Random low3 = firstDrawIn(0.0f, 0.05f);
    EXPECT_EQ(minderDecision(FullLvlDeathBelt1, facts, counters, low3).survey, Survey::None);
    EXPECT_EQ(counters[5], 31);
}

// The shipped default parse file, in a program folder of the test's own.
std::string shippedDefault() {
    // A file that cannot be opened gives an empty string here, not an error.
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/swing2.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A program folder and a data folder of the test's own, with an interface pointed at them. Without
// a student's text no student file is written and the shipped default is what loads. The folder is
// declared before the interface, so it is destroyed after it.
struct InterfaceRig {
    explicit InterfaceRig(const std::string& student = "") {
        dir.write("program/parseDefaults/swing2.txt", shippedDefault());
        dir.write("data/.keep", "");
        if (!student.empty()) {
            dir.write("data/parseFiles/swing2.txt", student);
        }
        itf.setFolders(dir.file("program") + "/", dir.file("data") + "/");
    }
    // Returns the loader's verdict and keeps what it printed in printed; another call replaces
    // that text.
    bool load() {
        zeltest::StdoutCapture out;
        const bool parsed = loadInterface(itf, Design{}, &pilot, nullptr);
        printed = out.text();
        return parsed;
    }
    zeltest::TempDir dir;
    SimpleItf itf;
    PilotItf pilot;
    std::string printed;
};

TEST(SwinglineMilestones, TheParseTimeTagMovesOnlyForANewFileAndARecordNotWrittenWaits) {
    zeltest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "persistence");
    KeyManager keys;
    keys.setProfile("key42", "Ada", "ada@example.org", 7, 6);
    MileStone record;
    record.initTools(nullptr, nullptr, &keys, 1024.0f, "./", dir.path().string() + "/");
    const std::string file = dir.file(std::string("persistence/") + kMilestoneFile);
    zeltest::StdoutCapture console;
    // The events and the starting scores are set before the file is read. No file exists yet in
    // the new folder, so the record begins with these values.
    record.clearLoc();
    record.setLocMilestones(eventNames());
    record.setLocScores(std::vector<double>(kRealScores, -1.0), std::vector<int>(kIntScores, 0));
    record.readLocData(file);
    const auto updates = [&record] { return record.getMilestones()[UpdatePilot].achieved; };

    // Two new files: each moves the stored tag to the previous one and counts "UpdatePilot".
    EXPECT_TRUE(recordParseTimeTag(record, 300));
    EXPECT_TRUE(recordParseTimeTag(record, 500));
    EXPECT_EQ(updates(), 2);
    // Nothing is left unsaved because recordParseTimeTag starts the write itself.
    EXPECT_FALSE(record.hasUnsavedChanges());
    // The same file again leaves both tags and the count alone, in memory and in the file.
    EXPECT_FALSE(recordParseTimeTag(record, 500));
    EXPECT_EQ(record.getLocParseTimeTag(), 500);
    EXPECT_EQ(record.getLocPrevParseTimeTag(), 300);
    EXPECT_EQ(updates(), 2);
    // The achievement is a change of its own, so the write that follows carries the tags as they
    // stand after the repeated call, and the file can be checked for them.
    record.addLocAchievement(SuccessLvl1);
    record.writeLocData();
    zeltest::settled(keys.records());
    // Opened as binary because the lines are coded: a text stream may translate some bytes on
    // certain platforms.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (keys.readCodedLine(in, line)) {
        lines.push_back(line);
    }
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], "locParseTimeTag:500");
    EXPECT_EQ(lines[4], "locPrevParseTimeTag:300");

    // With the file out of reach, the write fails, is said once, and the record waits.
    std::filesystem::remove_all(dir.path() / "persistence");
    console.text();
    zeltest::StdoutCapture failing;
    // The result tells that the parse file is new, not that the record reached the disk, so it is
    // true even though this write fails.
    EXPECT_TRUE(recordParseTimeTag(record, 700));
    zeltest::settled(keys.records());
    EXPECT_EQ(zeltest::countOf(failing.text(), "MileStone::writeLocData: cannot write " + file +
                                                   ": No such file or directory\n"),
              1);
    EXPECT_TRUE(keys.records().failing(file));
}

TEST(SwinglineInterface, TheDefaultFilePlacesThePelletAndSensorOfTheDesign) {
    InterfaceRig rig;
    ASSERT_TRUE(rig.load()) << rig.printed;
    EXPECT_NE(rig.printed.find("Simple Swing2 interface successfully loaded.\n"),
              std::string::npos);
    EXPECT_EQ(rig.itf.timeTag, 0);
    EXPECT_EQ(rig.itf.nDisplays, 2);
    EXPECT_EQ(rig.itf.getDisplayName(0), "vPx");
    EXPECT_EQ(rig.itf.getDisplayName(1), "belt1");
    std::array<double, kContextCount> context = contextValues(Design{});
    std::array<double, kVariableCount> vars{};
    vars[0] = -4.0; // xP, yP, ..., as the builder hands them
    vars[6] = -4.0;
    vars[7] = 4.0;
    double main = 0.0;
    // The structure is handed pointers to local arrays, which must therefore live until eval has
    // run. Functions, triggers and displays all read the same list of variables.
    SimpleVarVals values;
    values.ctxVals = context.data();
    values.inpVals = &main;
    values.funcVals = vars.data();
    values.trigVals = vars.data();
    values.dispVals = vars.data();
    // Starts at a value that the file's grab does not use, so the 0 expected below must have been
    // written by eval.
    int grab = -1;
    rig.itf.setActiveCtx(0);
    rig.itf.eval(values, nullptr, &grab, false);
    EXPECT_DOUBLE_EQ(rig.itf.getCtxVal(0), -0.8);
    EXPECT_DOUBLE_EQ(rig.itf.getCtxVal(1), 3.2);
    EXPECT_DOUBLE_EQ(rig.itf.getCtxVal(2), -4.0);
    EXPECT_DOUBLE_EQ(rig.itf.getCtxVal(3), -3.2);
    EXPECT_EQ(grab, 0);
}

TEST(SwinglineInterface, FilesThatDoNotFitTheWorldFail) {
    std::string oneInput = shippedDefault();
    // The count, 9 here and 19 below, is the length of the text replaced. If the default no longer
    // held that text, find would give npos and replace would throw, so the test could not pass on
    // an unchanged file.
    oneInput.replace(oneInput.find("nInputs:0"), 9, "nInputs:1");
    std::string noContext = shippedDefault();
    noContext.replace(noContext.find("nFunctionContexts:1"), 19, "nFunctionContexts:0");
    for (const std::string& student : {oneInput, noContext}) {
        // The default's first line is cut off and a time tag of 5 put in its place; the shipped
        // default itself loads with tag 0.
        InterfaceRig rig("timeTag:5\n" + student.substr(student.find('\n') + 1));
        EXPECT_FALSE(rig.load());
        EXPECT_NE(rig.printed.find("Unable to load interface.\n"), std::string::npos);
        std::ifstream log(rig.dir.file("program") + "/parseLog.txt");
        // The extra parentheses around the first iterator are needed: without them this line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(log)),
                               std::istreambuf_iterator<char>());
        EXPECT_FALSE(text.empty());
    }
}

TEST(SwinglineData, TheCoursesHoldTheLineAndTheirFloors) {
    // The floor of 10.48 in the courses of Stride and Glide is the height of the belt tops on
    // which the pellet comes to rest in the run tests; the other courses reach down to 0.
    const struct {
        const char* file;
        double floor;
    } rows[] = {
        {"boundarySwing.bnd", 0.0},    {"boundarySwingEly.bnd", 0.0}, {"boundarySwing3.bnd", 10.48},
        {"boundarySwing4.bnd", 10.48}, {"boundarySwing5.bnd", 0.0},
    };
    for (const auto& row : rows) {
        BoundaryDef boundary;
        {
            // The capture lives only in this block, so output is back to normal for the checks
            // after it.
            zeltest::StdoutCapture quiet;
            ASSERT_TRUE(boundary.init(std::string(ZEL_PROGRAM_DIR) + "/res/brachiate/" + row.file))
                << row.file;
        }
        ASSERT_EQ(boundary.chains.size(), 1u) << row.file;
        const auto& chain = boundary.chains[0];
        EXPECT_LE(*std::min_element(chain.x.begin(), chain.x.end()), -60.0) << row.file;
        EXPECT_GE(*std::max_element(chain.x.begin(), chain.x.end()), 500.0) << row.file;
        EXPECT_GT(*std::max_element(chain.y.begin(), chain.y.end()), 151.37) << row.file;
        EXPECT_NEAR(*std::min_element(chain.y.begin(), chain.y.end()), row.floor, 1e-9) << row.file;
        // The swing line's grip holds mass 1 anywhere along y 20, and only near it.
        ASSERT_EQ(boundary.grips.size(), 1u) << row.file;
        BdyGrip& grip = boundary.grips[0];
        // The outer points lie just inside the -60 to 500 that the chain must span at the least.
        for (double x : {-59.0, 0.0, 147.0, 499.0}) {
            EXPECT_TRUE(grip.check(1, x, 20.0)) << row.file << " x " << x;
            // A successful check takes hold of mass 1, so it is let go before the next point; the
            // two refusals below also start from a free grip.
            grip.release(1);
        }
        EXPECT_FALSE(grip.check(1, 147.0, 23.0)) << row.file;
        EXPECT_FALSE(grip.check(1, 147.0, 17.0)) << row.file;
    }
}

TEST(SwinglineData, ThePicturesAreAsWideAsTheirPixels) {
    const struct {
        const char* group;
        int width;
        std::vector<const char*> files;
    } rows[] = {
        {"Swingline",
         1099,
         {"bg_zip1", "bg_zip2", "bg_zip3a", "bg_zip3b", "bg_zip4", "bg_zipbelt13", "bg_zipbelt2",
          "bg_zipelya", "bg_swingpatha", "bg_swingpathb", "bg_swingpathc", "bg_swinglvl4",
          "bg_swinglvl5", "bg_swinglvl5b", "powderpipe_benta", "powderpipe_bentb"}},
        {"Swingline", 16, {"bg_gray_16by8"}},
        {"Swingline", 32, {"bg_ziplinesv", "starro"}},
        {"Swingline", 100, {"blade2"}},
        {"Swingline", 25, {"barrier1"}},
        {"Swingline", 64, {"wgy"}},
        {"common", 64, {"bar_o", "bar_r", "bar_g"}},
    };
    const std::string images = std::string(ZEL_PROGRAM_DIR) + "/res/images/";
    for (const auto& row : rows) {
        for (const char* file : row.files) {
            // The path is put together from group and name, so "starro" is looked up as
            // res/images/Swingline/starro.png and must be 32 pixels wide.
            EXPECT_EQ(zeltest::pngWidth(images + row.group + "/" + file + ".png"), row.width)
                << file;
        }
    }
}

} // namespace
