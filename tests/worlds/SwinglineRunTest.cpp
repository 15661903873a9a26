// Swingline's frame and run rules: the plain rules as tables, then the game object on a fresh
// volume with the shipped "swing2.txt" as the student's file: the hanging start and the energy
// reference, the grab switch, the pellet release, the trigger-time search, the goal with its
// success record, the pellet step and the ending recorder.
#include "framework/Keyboard.h"
#include "physics/TinkerToy.h"
#include "support/FakePadCallbacks.h"
#include "support/FakeSoundEngine.h"
#include "support/TempDir.h"
#include "worlds/MissionGame.h"
#include "worlds/wSwing2.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace swing2;

constexpr double kFrame = 0.005;

// ---- Plain rules ----

TEST(SwinglineRules, EndingRecordByLevelCauseStageAndIntactness) {
    struct Row {
        int level, cause, stage;
        bool intact;
        int event, writes;
    };
    const Row rows[] = {
        {Practice, 0, 3, false, -1, 0},
        {Slide, 1, 2, false, -1, 1},
        {Hide, 0, 2, true, -1, 0}, // a quit before the goal: nothing at all
        {Hide, 1, 2, false, HideLvlCrash, 1},
        {Hide, 2, 2, false, HideLvlCrash, 1},
        {Hide, 3, 2, true, HideLvlTimeZap, 1},
        {Hide, 4, 2, true, HideLvlLowErgZap, 1},
        {Hide, 5, 2, false, -1, 0},
        {Stride, 0, 3, true, -1, 1}, // a quit with all masses: nothing counted
        {Stride, 0, 3, false, MatchLvlDeathBelt2, 2},
        {Stride, 0, 4, false, MatchLvlDeathBelt3, 2},
        {Stride, 0, 5, false, -1, 1},
        {Glide, 0, 5, false, FullLvlDeathDeadEnd, 2},
        {Glide, 0, 20, false, FullLvlDeathDeadEnd, 2},
        {Glide, 0, 21, false, FullLvlDeathBelt2bOr3b, 2},
        {Glide, 0, 22, false, FullLvlDeathBelt2bOr3b, 2},
        {Glide, 0, 23, false, FullLvlDeathBelt1, 2},
        {Glide, 0, 23, true, -1, 1},
        {BonaFide, 6, 2, false, IPendLvlDeathObstacle, 2},
        {BonaFide, 5, 2, false, -1, 1},
    };
    for (const Row& row : rows) {
        const EndingRecord r = endingRecord(row.level, row.cause, row.stage, row.intact);
        EXPECT_EQ(r.event, row.event) << row.level << " " << row.cause << " " << row.stage;
        EXPECT_EQ(r.writes, row.writes) << row.level << " " << row.cause << " " << row.stage;
    }
}

TEST(SwinglineRules, BeltMatchingStartStagesAndBestTime) {
    const int stages[] = {2, 3, 4, 5, 20, 21, 22, 23, 24};
    const int belts[] = {-1, 1, 2, -1, -1, 2, 1, 0, -1};
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        EXPECT_EQ(matchedBelt(stages[i]), belts[i]) << stages[i];
    }
    // A crossing of V, in either direction; touching or staying on one side is none.
    EXPECT_TRUE(crossesSpeed(1.0, 2.0, 3.0));
    EXPECT_TRUE(crossesSpeed(3.0, 2.0, 1.0));
    EXPECT_FALSE(crossesSpeed(1.0, 2.0, 2.0));
    EXPECT_FALSE(crossesSpeed(2.5, 2.0, 3.0));

    for (int level : {Practice, Stride, Glide}) {
        EXPECT_EQ(startStages(level).hang, 2);
        EXPECT_EQ(startStages(level).reference, 3);
    }
    for (int level : {Slide, Hide, BonaFide}) {
        EXPECT_EQ(startStages(level).hang, 200);
        EXPECT_EQ(startStages(level).reference, 2);
    }

    // A first success stores its time without comparing; a later one stores only a new best.
    const BestTime first = bestTimeRule(false, 0.0, 50.0);
    EXPECT_FALSE(first.newBest);
    EXPECT_TRUE(first.store);
    const BestTime beaten = bestTimeRule(true, 50.0, 40.0);
    EXPECT_TRUE(beaten.newBest);
    EXPECT_TRUE(beaten.store);
    const BestTime slower = bestTimeRule(true, 40.0, 45.0);
    EXPECT_FALSE(slower.newBest);
    EXPECT_FALSE(slower.store);
}

TEST(SwinglineRules, PelletLandsOnlyOnABeltTop) {
    const std::array<Belt, 3> belts = beltsFor({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 2.0, 2.0);
    struct Row {
        double top, x, y;
        int belt;
    };
    const Row rows[] = {
        {10.48, 200.0, 10.48, 1},  {10.48, 200.0, 10.29, 1},  {10.48, 200.0, 10.28, -1},
        {10.48, 200.0, 10.49, -1}, {10.48, 27.5, 10.4, 0},    {10.48, 415.4, 10.4, 2},
        {10.48, 147.0, 10.4, -1},  {-30.0, 200.0, 10.48, -1}, {-30.0, 200.0, -30.1, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(landingBelt(belts, row.top, row.x, row.y), row.belt) << row.x << " " << row.y;
    }
    EXPECT_TRUE(overBelts(belts, 140.0));
    EXPECT_FALSE(overBelts(belts, 140.1));
    EXPECT_FALSE(overBelts(belts, 27.4));
    EXPECT_FALSE(overBelts(belts, 300.0));
    EXPECT_FALSE(overBelts(belts, 415.5));
}

// ---- The game ----

class SwinglineRun : public zeltest::MissionGame {
protected:
    // The level entered through the registry with the menu, then chosen as the menu does; the
    // student's file is the shipped default unless given.
    Zelvane& enterLevel(int level, const std::string& own = "") {
        Zelvane& game = loadGame();
        if (own.empty()) {
            shippedParseFileAsOwn(kParseFile);
        } else {
            placeParseFiles(kParseFile, own);
        }
        zeltest::StdoutCapture out;
        game.selectOnEntry = true;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        EXPECT_EQ(game.currentWorld, kWorld);
        World& w = state();
        EXPECT_TRUE(w.menuActive);
        w.menuActive = false;
        w.menu->active = false;
        w.level = level;
        game.wSwing2Init2();
        console += out.text();
        EXPECT_TRUE(game.parseOk) << console;
        return game;
    }
    TinkerToy& craft() { return *game_->crafts[0]; }
    struct Motion {
        double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    };
    Motion mass(int i) {
        Motion m;
        craft().getMassDat(0, i, m.x, m.y, m.vx, m.vy, m.ax, m.ay);
        return m;
    }
    static int played(const zeltest::FakeSoundEngine& sounds, const std::string& event) {
        return static_cast<int>(std::count(sounds.events.begin(), sounds.events.end(), event));
    }
    int achieved(int event) const {
        return game_->mileStone.getMilestones()[static_cast<std::size_t>(event)].achieved;
    }
    // Enter held for two frames, then released for two.
    void pressEnter() { pressKey(Tarn::Keyboard::kEnter); }
    void pressSpace() {
        Tarn::env().getKeyboard(0)->keyDown(' ', -1, 0);
        frame(2);
        Tarn::env().getKeyboard(0)->keyUp(' ', -1, 0);
        frame(2);
    }
    // Runs until the craft hangs with its energy reference taken.
    void runUntilReference(int referenceStage) {
        runUntilRunning();
        runUntil([&] { return state().stage == referenceStage && state().energyTracking; }, 4000);
    }
};

// The first running frame does not step the craft; the craft falls until mass 1 reaches the
// line at y 20, where the start grip closes (stage 2), and 0.1 s later the energy reference is
// taken: the reference height is the lowest the centre of mass can reach below mass 1, and the
// gauges show.
TEST_F(SwinglineRun, PracticeHangsFromTheLineAndTakesTheEnergyReference) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    runUntil([&] { return game.worldState == 2; });
    ASSERT_EQ(w.stage, 1);
    const Motion before = mass(1);

    int frames = 0;
    while (w.stage == 1 && frames < 4000) {
        const Motion s = mass(1);
        frame();
        ++frames;
        if (frames == 1) {
            EXPECT_LT(mass(1).y, before.y) << "the craft falls from the second running frame";
        }
        if (w.stage == 2) {
            // Closed at the first frame at which mass 1 was at the line or below it.
            EXPECT_GT(s.y, kLineY);
            EXPECT_LE(mass(1).y, kLineY);
        }
    }
    ASSERT_EQ(w.stage, 2);
    EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[0], 1);
    // The play clock advances after the world's update.
    EXPECT_NEAR(game.playClock.playTime - w.stageStart, kFrame, 1e-6);
    EXPECT_FALSE(w.showEnergyBars);

    runUntil([&] { return w.stage == 3; }, 100);
    EXPECT_GT(game.playClock.playTime - w.stageStart, 0.1);
    EXPECT_LT(game.playClock.playTime - w.stageStart, 0.1 + 2 * kFrame + 1e-6);
    EXPECT_TRUE(w.energyTracking);
    EXPECT_TRUE(w.showEnergyBars);
    Motion cg;
    craft().getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    const Motion s = mass(1);
    EXPECT_NEAR(craft().energyRefHeight, s.y - std::hypot(cg.x - s.x, cg.y - s.y), 1e-9);
    // Energy then stays near the start energy while the craft hangs and swings.
    frame(200);
    double kinetic = 0, potential = 0;
    craft().getBodyEnergy(0, kinetic, potential);
    EXPECT_GT(w.startEnergy, 0.0);
    EXPECT_NEAR((kinetic + potential) / w.startEnergy, 1.0, 0.05);
}

// Enter and button 8 each toggle the grab once per press, however long held; the fourth grab
// counts "PracticeWork" once, without writing it; later grabs count nothing more.
TEST_F(SwinglineRun, GrabTogglesOncePerPressAndTheFourthGrabCountsPractice) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    zeltest::FakePadCallbacks pad(game.pilotItf.callbacks);
    runUntilReference(3);
    const unsigned char& grab = game.pilotItf.blocks[0].commandFlags[1];
    EXPECT_EQ(grab, 0);

    Tarn::Keyboard* keyboard = Tarn::env().getKeyboard(0);
    keyboard->keyDown(0, Tarn::Keyboard::kEnter, 0);
    frame(20);
    EXPECT_EQ(grab, 1);
    EXPECT_TRUE(w.grabHeld);
    EXPECT_EQ(w.grabCount, 1);
    keyboard->keyUp(0, Tarn::Keyboard::kEnter, 0);
    frame(2);
    pad.buttons[8] = true;
    frame(20);
    EXPECT_EQ(grab, 0);
    EXPECT_FALSE(w.grabHeld);
    pad.buttons[8] = false;
    frame(2);
    EXPECT_EQ(w.grabCount, 1);

    for (int grabs = 2; grabs <= 4; ++grabs) {
        pressEnter();
        EXPECT_EQ(w.grabCount, grabs);
        EXPECT_EQ(achieved(PracticeWork), grabs == 4 ? 1 : 0);
        pressEnter();
    }
    EXPECT_TRUE(w.completionRecorded);
    EXPECT_TRUE(game.mileStone.hasUnsavedChanges()) << "stored by the run's next write";
    pressEnter();
    pressEnter();
    EXPECT_EQ(w.grabCount, 5);
    EXPECT_EQ(achieved(PracticeWork), 1);
}

// The shipped default with its grab's categories as given (lines 13 to 16 of the file).
std::string withGrabCategories(const std::string& categories) {
    std::string text =
        zeltest::readFile(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/" + kParseFile);
    const std::string shipped = "nCats:2\ncat0:0:Release\ncat1:1:Hold\ndefault:0\n";
    const std::size_t at = text.find(shipped);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? text : text.replace(at, shipped.size(), categories);
}

// Enter moves the grab to the file's category of the value it wants, wherever the file lists
// it: from a start on a category of value 0, eight presses give four grabs, the line held after
// each odd press, in either order; a file that starts on its category of value 1 holds the line
// from the start, and then lets go at each odd press.
TEST_F(SwinglineRun, EnterGrabsAndLetsGoWhicheverOrderTheFileListsTheGrabsCategories) {
    const struct {
        const char* categories;
        bool startsHeld;
    } files[] = {
        {"nCats:2\ncat0:0:Release\ncat1:1:Hold\ndefault:0\n", false},
        {"nCats:2\ncat0:1:Hold\ncat1:0:Let go\ndefault:1\n", false},
        {"nCats:2\ncat0:1:Hold\ncat1:0:Let go\ndefault:0\n", true},
        {"nCats:3\ncat0:5:Other\ncat1:1:Hold\ncat2:0:Let go\ndefault:2\n", false},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.categories);
        game_.reset();
        Zelvane& game = enterLevel(Practice, withGrabCategories(file.categories));
        World& w = state();
        runUntilReference(3);
        const unsigned char& grab = game.pilotItf.blocks[0].commandFlags[1];
        EXPECT_EQ(w.grabHeld, file.startsHeld);
        const int startGrabs = w.grabCount;
        for (int press = 1; press <= 8; ++press) {
            pressEnter();
            const bool held = (press % 2 == 1) != file.startsHeld;
            EXPECT_EQ(w.grabHeld, held) << "press " << press;
            EXPECT_EQ(grab, held ? 1 : 0) << "press " << press;
            EXPECT_EQ(w.grabCount - startGrabs, (press + (file.startsHeld ? 0 : 1)) / 2)
                << "press " << press;
        }
        EXPECT_EQ(console.find("NOTICE"), std::string::npos);
    }
}

// A file whose grab has no category of value 1 (or 0) flies, and says so as it loads: the parse
// log names the category input's line and what the world cannot do, and so does the console.
// Enter then cannot move the grab to the value that is missing.
TEST_F(SwinglineRun, AGrabWithoutACategoryOfValueOneOrZeroIsNamedWhenTheFileLoads) {
    const struct {
        const char* categories;
        const char* missing; // the parse log's line, after the line number
        bool held;           // after a press of Enter
    } files[] = {
        {"nCats:2\ncat0:0:Release\ncat1:2:Hold\ndefault:0\n",
         "category input 0 (\"Grab\") has no category of value 1; the world cannot set it to 1 "
         "to hold the line.",
         false},
        {"nCats:1\ncat0:1:Hold\ndefault:0\n",
         "category input 0 (\"Grab\") has no category of value 0; the world cannot set it to 0 "
         "to let go.",
         true},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.categories);
        game_.reset();
        console.clear();
        Zelvane& game = enterLevel(Practice, withGrabCategories(file.categories));
        const std::string log = zeltest::readFile(game.programFolder + "parseLog.txt");
        EXPECT_NE(log.find(std::string("NOTICE: line 12: ") + file.missing + "\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(console.find(std::string("swing2.txt, line 12: ") + file.missing),
                  std::string::npos)
            << console;
        runUntilReference(3);
        pressEnter();
        pressEnter();
        EXPECT_EQ(state().grabHeld, file.held);
    }
}

// The shipped trigger "AtBottom" (vPy > 0, release the grab), armed by button 2 while the grab
// holds: the frame whose step contains P's vertical velocity rising through 0 ends within dt/512
// after the crossing with the grab still closed, and the next equation step fires the trigger.
TEST_F(SwinglineRun, TheTriggerSearchStopsTheFrameAtTheCrossing) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    zeltest::FakePadCallbacks pad(game.pilotItf.callbacks);
    runUntilReference(3);
    pressEnter();
    ASSERT_TRUE(w.grabHeld);
    // Wait until P is on its way down, so that the crossing lies ahead.
    runUntil([&] { return mass(0).vy < -0.2; }, 4000);
    pad.buttons[2] = true;
    frame();
    pad.buttons[2] = false;
    ASSERT_TRUE(game.simpleItf.anyTriggersArmed());

    bool crossed = false;
    for (int i = 0; i < 4000 && !crossed; ++i) {
        const double vyBefore = mass(0).vy;
        const double t0 = game.playClock.playTime;
        frame();
        EXPECT_NEAR(game.playClock.playTime - t0, kFrame, 1e-6) << "the clock takes the full step";
        const Motion p = mass(0);
        if (vyBefore <= 0.0 && p.vy > 0.0) {
            crossed = true;
            // vy rises at about ay: within dt/512 after the crossing, vy <= ay x dt/512.
            EXPECT_LE(p.vy, std::fabs(p.ay) * kFrame / 512.0 * 1.5 + 1e-9);
            EXPECT_LT(w.frameStep, kFrame);
            EXPECT_TRUE(w.grabHeld) << "the search fires nothing";
            EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[1], 1);
        }
    }
    ASSERT_TRUE(crossed);
    // The trigger fires with the grab value 0 in the next equation step: in stage 21 it matches
    // belt 3 to the centre of mass's x velocity when that crosses the belt's speed.
    Motion cg;
    craft().getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    ASSERT_NE(cg.vx, w.vPrev);
    w.stage = 21;
    w.belts[2].speed = (cg.vx + w.vPrev) / 2.0;
    const double V = w.belts[2].speed;
    console.clear();
    frame();
    w.stage = 3;
    EXPECT_DOUBLE_EQ(w.belts[2].speed, cg.vx);
    // Every rotator of belt 3 turns at the new speed: wheel, loop and the four gears.
    const struct {
        int rotator;
        double rate;
    } belt3[] = {{4, -0.25 * cg.vx},         {5, 2.0 * 3.14159265 * cg.vx / 113.5},
                 {13, -0.75 * 0.25 * cg.vx}, {14, 1.1 * 0.25 * cg.vx},
                 {15, -3.0 * 0.25 * cg.vx},  {16, 2.1 * 0.25 * cg.vx}};
    for (const auto& r : belt3) {
        EXPECT_DOUBLE_EQ(game.playClock.rotators[r.rotator].rate, r.rate) << r.rotator;
    }
    std::ostringstream line;
    line << "Changing belt speed from " << V << " to " << cg.vx;
    EXPECT_EQ(zeltest::countOf(console, line.str()), 1) << console;
    EXPECT_EQ(w.grabValue, 0);
    EXPECT_FALSE(w.grabHeld);
    EXPECT_EQ(game.pilotItf.blocks[0].commandFlags[1], 0);
    EXPECT_NEAR(w.frameStep, kFrame, 1e-6) << "no trigger armed: the whole step";
}

// Space throws the pellet in Practice once, with "Whistle"; in Slide it is never thrown. In
// Practice, where there are no belts, the pellet falls past the belts' height and is gone below
// y 4, each step a closed-form ballistic step (x += vx dt, y += vy dt, vy -= 8 dt).
TEST_F(SwinglineRun, PracticeThrowsThePelletOnceAndItFallsPastTheBeltHeight) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilReference(3);
    Tarn::env().getKeyboard(0)->keyDown(' ', -1, 0);
    const Motion d = mass(3);
    frame();
    Tarn::env().getKeyboard(0)->keyUp(' ', -1, 0);
    ASSERT_EQ(w.pelletState, 1);
    EXPECT_EQ(played(sounds, "play SOUND_WHISTLE"), 1);
    EXPECT_NEAR(w.pelletLaunch.x, d.x, 1e-9);
    pressSpace();
    EXPECT_EQ(played(sounds, "play SOUND_WHISTLE"), 1) << "no second throw while it flies";

    // The pellet step alone from a known state.
    w.pelletState = 1;
    w.pellet = {200.0, 12.0};
    w.pelletVelocity = {1.0, 0.0};
    int n = 0;
    bool passed = false;
    while (w.pelletState == 1 && n < 1000) {
        game.wSwing2CheckPowerUp(kFrame);
        ++n;
        const double y = 12.0 - 8.0 * kFrame * kFrame * n * (n - 1) / 2.0;
        if (w.pelletState == 1) {
            EXPECT_NEAR(w.pellet.y, y, 1e-9);
            EXPECT_NEAR(w.pellet.x, 200.0 + n * kFrame, 1e-9);
            passed = passed || w.pellet.y < 10.28;
        } else {
            EXPECT_LT(y, 4.0);
        }
    }
    EXPECT_TRUE(passed);
    EXPECT_EQ(w.pelletState, 0);
}

// Button 7 throws the pellet on its press only: held on, it throws once.
TEST_F(SwinglineRun, Button7ThrowsThePelletOncePerPress) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    zeltest::FakePadCallbacks pad(game.pilotItf.callbacks);
    runUntilReference(3);
    pad.buttons[7] = true;
    frame();
    ASSERT_EQ(w.pelletState, 1);
    w.pelletState = 0; // as if it had come to rest
    frame(5);
    EXPECT_EQ(w.pelletState, 0) << "still the same press";
    pad.buttons[7] = false;
    frame();
    pad.buttons[7] = true;
    frame();
    EXPECT_EQ(w.pelletState, 1);
}

// A crash in the frame's full step: no halo, blink, waves or level logic in that frame, and the
// fade-out entered with the restart flag kept and the sensors off.
TEST_F(SwinglineRun, ACrashInTheFullStepEntersTheFadeOut) {
    Zelvane& game = enterLevel(Practice);
    World& w = state();
    runUntilReference(3);
    frame(3);
    const double phase = w.blinkPhase;
    const int stage = w.stage;
    craft().destroyCraft();
    frame();
    EXPECT_EQ(game.worldState, 3);
    EXPECT_EQ(w.blinkPhase, phase);
    EXPECT_EQ(w.stage, stage);
    EXPECT_FALSE(w.sensorsLive);
    EXPECT_TRUE(game.restartWorld);
    EXPECT_TRUE(w.allIntact) << "the crash frame skips the intactness check";
}

TEST_F(SwinglineRun, SlideNeverThrowsThePellet) {
    enterLevel(Slide);
    World& w = state();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    frame(10);
    pressSpace();
    EXPECT_EQ(w.pelletState, 0);
    EXPECT_EQ(played(sounds, "play SOUND_WHISTLE"), 0);
}

// Stride, 5 ms frames: a pellet thrown over belt 2 lands on its top, rides at the landing speed,
// raises the shield (halo, twinkle, "PowerUp") when mass 4 comes within 0.45 m and lowers it
// again when it leaves.
TEST_F(SwinglineRun, StridePelletLandsRidesAndRaisesTheShield) {
    Zelvane& game = enterLevel(Stride);
    World& w = state();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    frame();
    const double V = w.belts[1].speed;
    w.pelletState = 1;
    w.pellet = {200.0, 12.0};
    w.pelletVelocity = {0.5, 0.0};
    int n = 0;
    while (w.pelletState == 1 && n < 1000) {
        game.wSwing2CheckPowerUp(kFrame);
        ++n;
    }
    ASSERT_EQ(w.pelletState, 2);
    // It lands at the first step at which y is at most 10.48.
    const int landing = static_cast<int>(
        std::ceil((1.0 + std::sqrt(1.0 + 8.0 * (12.0 - 10.48) / (8.0 * kFrame * kFrame))) / 2.0));
    EXPECT_NEAR(n, landing, 1);
    EXPECT_DOUBLE_EQ(w.pellet.y, 10.48);
    EXPECT_DOUBLE_EQ(w.pelletVelocity.x, V);
    const double x0 = w.pellet.x;
    game.wSwing2CheckPowerUp(kFrame);
    EXPECT_NEAR(w.pellet.x, x0 + V * kFrame, 1e-12);

    // Mass 4 within reach, belt 1 stretched to lie under it.
    const Motion h = mass(4);
    w.belts[0].startX = h.x - 10.0;
    w.belts[0].endX = h.x + 10.0;
    w.pellet.x = h.x + 0.3;
    w.pelletVelocity.x = 0.0;
    ASSERT_TRUE(overBelts(w.belts, w.pellet.x)) << h.x;
    game.wSwing2CheckPowerUp(kFrame);
    EXPECT_TRUE(w.shieldOn);
    EXPECT_TRUE(w.halo->shown);
    EXPECT_TRUE(w.twinkle.lit);
    EXPECT_EQ(played(sounds, "play SOUND_POWERUP"), 1);
    game.wSwing2CheckPowerUp(kFrame);
    EXPECT_EQ(played(sounds, "play SOUND_POWERUP"), 1) << "once while it stays";
    w.pellet.x = h.x + 2.0;
    game.wSwing2CheckPowerUp(kFrame);
    EXPECT_FALSE(w.shieldOn);
    EXPECT_GE(played(sounds, "stop SOUND_POWERUP"), 1);
    // Far away: gone.
    w.pellet.x = h.x + 61.0;
    game.wSwing2CheckPowerUp(kFrame);
    EXPECT_EQ(w.pelletState, 0);
}

// The goal in Slide: "Cheer", the craft frozen while the frame goes on, a first success's time
// stored as real score 1, the success counted only after 2 s with its mission entry; the quit
// then runs the ending recorder once at the end of the fade-out (Slide: no event, one write).
TEST_F(SwinglineRun, SlideGoalRecordsTheSuccessAfterTwoSeconds) {
    Zelvane& game = enterLevel(Slide);
    World& w = state();
    zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    frame(40);
    game.wSwing2ReachGoal(5, 160.0, 40.0, 1.4);
    EXPECT_TRUE(w.missionDone);
    EXPECT_EQ(played(sounds, "play SOUND_CHEER"), 1);
    EXPECT_DOUBLE_EQ(w.completionTime, game.playClock.playTime);
    EXPECT_DOUBLE_EQ(game.mileStone.getLocDScore(Slide), w.completionTime);
    EXPECT_FALSE(w.newBest);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f sec", w.completionTime);
    EXPECT_EQ(w.timeText, expected);
    game.wSwing2ReachGoal(5, 160.0, 40.0, 1.4);
    EXPECT_EQ(played(sounds, "play SOUND_CHEER"), 1) << "once per run";

    const Motion frozen = mass(0);
    const double phase = w.blinkPhase;
    int frames = 0;
    while (!w.completionRecorded && frames < 1000) {
        frame();
        ++frames;
        game.wSwing2RecordSuccess();
        if (game.playClock.playTime - w.completionMark <= 2.0) {
            EXPECT_EQ(achieved(SuccessLvl1), 0);
        }
    }
    EXPECT_EQ(mass(0).x, frozen.x);
    EXPECT_EQ(mass(0).y, frozen.y);
    EXPECT_NE(w.blinkPhase, phase);
    EXPECT_EQ(achieved(SuccessLvl1), 1);
    EXPECT_NEAR(frames * kFrame, 2.0, 2 * kFrame);

    game.pilotItf.names.quitRequest = 1;
    frame();
    game.pilotItf.names.quitRequest = 0;
    EXPECT_EQ(game.worldState, 3);
    EXPECT_FALSE(w.sensorsLive);
    runUntil([&] { return w.endingRecorded; }, 200);
    EXPECT_EQ(game.worldState, 3) << "the switch comes at a later update";
    frame();
    const std::vector<std::string> log = storedRecord("log.txt");
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find(",M,0,1,") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find(",X") != std::string::npos;
    }));
}

// Leaving within 2 s of the goal records no success.
TEST_F(SwinglineRun, LeavingWithinTwoSecondsOfTheGoalRecordsNoSuccess) {
    Zelvane& game = enterLevel(Hide);
    World& w = state();
    runUntilRunning();
    frame(10);
    game.wSwing2ReachGoal(5, 160.0, 40.0, 1.4);
    frame(100);
    game.wSwing2RecordSuccess();
    game.pilotItf.names.quitRequest = 1;
    frame();
    game.pilotItf.names.quitRequest = 0;
    runUntil([&] { return game.currentWorld != kWorld; }, 400);
    EXPECT_FALSE(w.completionRecorded);
    const std::vector<std::string> record = storedRecord("persistence/swing2.zvp");
    const auto at = std::find(record.begin(), record.end(), "locDescr:2:SuccessLvl2");
    ASSERT_NE(at, record.end());
    EXPECT_EQ(*(at + 1), "locNAchieved:0");
}

// A Stride crash over belts 1 and 2 (a mass lost, stage 3): the frame enters the fade-out and,
// 0.5 s later, the ending recorder counts "MatchLvlDeathBelt2" once, and the same world is
// entered again.
TEST_F(SwinglineRun, StrideCrashCountsItsEndingOnce) {
    Zelvane& game = enterLevel(Stride);
    World& w = state();
    runUntilRunning();
    frame(5);
    w.stage = 3;
    w.allIntact = false;
    game.wSwing2BeginFadeOut();
    EXPECT_EQ(game.worldState, 3);
    EXPECT_EQ(game.playClock.outroStart, -1.0f);
    runUntil([&] { return w.endingRecorded; }, 400);
    frame(2);
    EXPECT_EQ(game.currentWorld, kWorld);
    EXPECT_TRUE(state().menuActive) << "a run chosen in the menu brings the menu back";
    EXPECT_EQ(zeltest::countOf(console, "*** addLocAchievement: 17"), 0);
    EXPECT_EQ(zeltest::countOf(console, "*** addLocAchievement: 16"), 1);
}

} // namespace
