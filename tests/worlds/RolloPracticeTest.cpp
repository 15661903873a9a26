// Rollo Practice (world 11): the pad stages, over journeys of the craft given step by step; the
// equations' results and values; and the course in the game: its entry with the default parse
// file, the craft standing on the small pad, lifting by the up arrow, and a landing on the big pad
// cheered.
#include "framework/windows/WinEnvironment.h"
#include "physics/TinkerToy.h"
#include "support/CraftsimRun.h"
#include "support/ParseErrorBlock.h"
#include "support/TempDir.h"
#include "worlds/MissionGame.h"
#include "worlds/wRolloP.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using rolloP::PadAction;
using rolloP::PadView;

struct Step {
    double x1, y1;
    int contacts, before;
    double thrust, speed, now;
    int stage;
    PadAction action;
};

// Runs the steps from stage 0; each row's stage and action are what that step must give.
void journey(const std::vector<Step>& steps) {
    int stage = 0;
    double stageTime = -1.0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        PadView in;
        in.x1 = s.x1;
        in.y1 = s.y1;
        in.contacts = s.contacts;
        in.contactsBefore = s.before;
        in.thrust = s.thrust;
        in.maxSpeed = s.speed;
        in.now = s.now;
        PadAction action = PadAction::None;
        stage = rolloP::stepPads(stage, stageTime, in, action);
        EXPECT_EQ(stage, s.stage) << "step " << i;
        EXPECT_EQ(action, s.action) << "step " << i;
    }
}

constexpr PadAction kNone = PadAction::None;

TEST(RolloPracticePads, TheBigPadCheersAfterTheClimbTheTouchdownAndTheSettling) {
    journey({
        {18.5, 13.46, 2, 2, 0.0, 0.0, 0.1, 0, kNone}, // on the start pad: not yet
        {25.0, 40.0, 0, 0, 1.0, 2.0, 3.0, 0, kNone},  // high but not far enough right
        {31.0, 35.0, 0, 0, 1.0, 2.0, 4.0, 1, kNone},  // above x 30 and y 34
        {55.0, 6.0, 2, 0, 0.0, 0.5, 10.0, 1, kNone},  // touchdown: the clock starts
        {55.0, 6.0, 2, 2, 0.0, 0.3, 10.4, 1, kNone},  // 0.4 s
        {55.0, 6.0, 2, 2, 0.0, 0.3, 10.6, 2, kNone},  // 0.6 s: landed
        {55.0, 6.0, 2, 2, 0.0, 0.1, 10.7, 2, kNone},  // still rolling
        {55.0, 6.0, 2, 2, 0.01, 0.05, 11.0, 3, PadAction::Anticipate},
        {55.0, 6.0, 2, 2, 0.01, 0.05, 12.2, 3, kNone}, // 1.2 s settled
        {55.0, 6.0, 2, 2, 0.01, 0.05, 12.4, 4, PadAction::CheerBig},
        {55.0, 6.0, 2, 2, 0.5, 0.05, 13.0, 4, kNone}, // thrust alone does not undo it
        {55.0, 7.0, 1, 2, 1.0, 1.0, 14.0, 0, PadAction::ClearBillboard},
    });
}

TEST(RolloPracticePads, TheSmallPadAndTheWaysBack) {
    journey({
        {31.0, 35.0, 0, 0, 1.0, 2.0, 1.0, 1, kNone},
        {20.0, 11.0, 1, 0, 0.0, 0.5, 5.0, 1, kNone}, // one pad down, below y 20: waits
        {20.0, 11.0, 2, 1, 0.0, 0.5, 5.1, 1, kNone}, // both: the clock starts
        {20.0, 11.0, 2, 2, 0.0, 0.5, 5.7, 2, kNone},
        {20.0, 11.0, 1, 2, 0.0, 0.5, 5.8, 1, kNone}, // a bounce: back to waiting
        {20.0, 11.0, 2, 1, 0.0, 0.5, 6.0, 1, kNone},
        {20.0, 11.0, 2, 2, 0.0, 0.5, 6.6, 2, kNone},
        {20.0, 11.0, 2, 2, 0.0, 0.0, 6.7, 3, PadAction::Anticipate},
        {20.0, 11.0, 2, 2, 0.05, 0.0, 6.8, 2, PadAction::StopAnticipate}, // thrust on
        {20.0, 11.0, 2, 2, 0.0, 0.0, 6.9, 3, PadAction::Anticipate},
        {20.0, 11.0, 1, 2, 0.0, 0.0, 7.0, 1, PadAction::StopAnticipate}, // lifted a foot
        {20.0, 11.0, 2, 1, 0.0, 0.0, 7.1, 1, kNone},
        {20.0, 11.0, 2, 2, 0.0, 0.0, 7.7, 2, kNone},
        {20.0, 11.0, 2, 2, 0.0, 0.0, 7.8, 3, PadAction::Anticipate},
        {20.0, 11.0, 2, 2, 0.0, 0.0, 9.2, 4, PadAction::CheerSmall},
    });
}

// The tiny pad: one pad mass in contact at or above y 20 counts, rest below 0.2 m/s is settled,
// and the cheer needs 2.3 s of it.
TEST(RolloPracticePads, TheTinyPadNeedsOneContactAndLongerRest) {
    journey({
        {31.0, 35.0, 0, 0, 1.0, 2.0, 1.0, 1, kNone},
        {32.0, 34.5, 1, 0, 0.0, 0.5, 2.0, 1, kNone},
        {32.0, 34.5, 1, 1, 0.0, 0.5, 2.6, 12, kNone},
        {32.0, 34.5, 1, 1, 0.0, 0.1, 2.7, 13, PadAction::Anticipate}, // 0.1 m/s: tiny limits
        {32.0, 34.5, 1, 1, 0.0, 0.3, 2.8, 12, PadAction::StopAnticipate},
        {32.0, 34.5, 1, 1, 0.0, 0.1, 3.0, 13, PadAction::Anticipate},
        {32.0, 34.5, 1, 1, 0.0, 0.1, 5.2, 13, kNone}, // 2.2 s
        {32.0, 34.5, 1, 1, 0.0, 0.1, 5.4, 14, PadAction::CheerTiny},
        {32.0, 34.5, 2, 1, 0.0, 0.1, 6.0, 14, kNone},
        {32.0, 36.0, 0, 1, 1.0, 1.0, 7.0, 0, PadAction::ClearBillboard},
    });
}

// Command reals 0 to 4 take the results 0, 2, 1, 4 and 3 (lift, right, left, down, spare from
// the inputs lift, left, right, spare, down); the 20 values are the centre of mass, the two feet
// and the pokey.
TEST(RolloPracticeRules, ResultsToCommandsAndTheValuesOfTheScripts) {
    const double results[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    double commands[6] = {9, 9, 9, 9, 9, 9};
    rolloP::commandsFromResults(results, commands);
    const double expected[6] = {0.1, 0.3, 0.2, 0.5, 0.4, 9};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(commands[i], expected[i]) << i;
    }
    const auto motion = [](double base) {
        MassMotion m;
        m.x = base;
        m.y = base + 1;
        m.vx = base + 2;
        m.vy = base + 3;
        m.ax = base + 4;
        m.ay = base + 5;
        return m;
    };
    double values[rolloP::kVariableCount] = {};
    rolloP::gatherValues(motion(10), motion(20), motion(30), motion(40), values);
    const double wanted[rolloP::kVariableCount] = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23,
                                                   24, 25, 30, 31, 32, 33, 34, 35, 40, 41};
    for (int i = 0; i < rolloP::kVariableCount; ++i) {
        EXPECT_EQ(values[i], wanted[i]) << i;
    }
}

// The shipped craft on the shipped course, flown by craftsim: placed at the start it stands on
// the small pad, its feet resting on the pad's top (10.26455 plus their 0.4 m radius, the springs
// pressed by the craft's weight), all six masses kept; lifted by 60 N on 20.2 kg under 2 m/s^2 it
// leaves the pad and, clear of it, climbs at (60 - 40.4) / 20.2 m/s^2.
TEST(RolloPracticeData, CraftsimStandsOnTheSmallPadAndRisesUnderLift) {
    const std::string course =
        "--craft res/roll/craftRollo.ttm --boundary res/roll/boundaryRoPr.bnd "
        "--gravity -2 --place 18.5,13.46 --time 3 --every 0.5";
    const zeltest::CraftsimRun standing = zeltest::craftsim(course);
    ASSERT_EQ(standing.status, 0) << standing.errors;
    EXPECT_EQ(standing.errors, "");
    ASSERT_EQ(standing.columns.size(), 1u + 6u * 4u + 2u);
    ASSERT_EQ(standing.rows.size(), 7u);
    for (const char* foot : {"4", "5"}) {
        EXPECT_NEAR(standing.at(-1, std::string("y") + foot), 10.26455 + 0.4, 0.1) << foot;
    }
    for (int m = 0; m < 6; ++m) {
        const std::string i = std::to_string(m);
        EXPECT_NEAR(standing.at(-1, "x" + i), standing.at(0, "x" + i), 0.05) << m;
        EXPECT_NEAR(standing.at(-1, "vx" + i), 0.0, 0.01) << m;
        EXPECT_NEAR(standing.at(-1, "vy" + i), 0.0, 0.01) << m;
    }

    const zeltest::CraftsimRun rising = zeltest::craftsim(course + " --set 0=0.6");
    ASSERT_EQ(rising.status, 0) << rising.errors;
    EXPECT_EQ(rising.errors, "");
    ASSERT_EQ(rising.rows.size(), 7u);
    const double a = (60.0 - 20.2 * 2.0) / 20.2;
    // Between 2 s and 3 s the feet are well above the pad.
    EXPECT_GT(rising.at(-3, "y4"), 10.26455 + 1.0);
    for (int m = 0; m < 6; ++m) {
        const std::string i = std::to_string(m);
        EXPECT_NEAR(rising.at(-1, "vy" + i) - rising.at(-3, "vy" + i), a * 1.0, 0.01) << m;
        EXPECT_NEAR(rising.at(-1, "vx" + i), 0.0, 0.01) << m;
    }
}

class RolloPracticeGame : public zeltest::MissionGame {
protected:
    // Enters the course from the hub with the shipped default parse file in the program folder.
    // A student's own file, when given, is read first.
    Zelvane& enterCourse(const std::string& student = "") {
        return enterWithParseFiles(rolloP::kWorld, "rolloP.txt", student);
    }
    TinkerToy& craft() { return *game_->crafts[0]; }
    // Body 0 moved so that mass 1 is at (x, y), at rest.
    void place(double x, double y) {
        TinkerToy& c = craft();
        c.shiftMassRangeTo(1, 0, 5, x, y);
        for (int i = 0; i < 6; ++i) {
            c.masses[static_cast<std::size_t>(i)].vx = 0.0;
            c.masses[static_cast<std::size_t>(i)].vy = 0.0;
        }
    }
};

TEST_F(RolloPracticeGame, EntryParsesTheDefaultFileAndTheCraftStandsOnTheSmallPad) {
    Zelvane& game = enterCourse();
    EXPECT_EQ(zeltest::countOf(console, "Loading Rollo resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "NewWorld,RolloPractice,parseTag,0,nFuncs,0,nDisplays,2"),
              1)
        << console;
    EXPECT_TRUE(game.parseOk) << zeltest::readFile(game.programFolder + "parseLog.txt");
    EXPECT_EQ(game.pilotItf.names.nameCount, 3);
    EXPECT_EQ(game.pilotItf.names.names[2], "Rollo Practice");
    ASSERT_EQ(craft().nMasses, 6);
    EXPECT_NEAR(craft().bodyMassInitial[0], 20.2, 1e-9);
    EXPECT_EQ(game.boundary.chains.size(), 4u);

    runUntilRunning();
    runUntil([&] { return game.playClock.playTime >= 3.0; }, 700);
    TinkerToy& c = craft();
    EXPECT_TRUE(c.intact);
    EXPECT_EQ(c.nLandContacts, 2);
    const MassMotion m1 = c.getMassMotion(0, 1);
    EXPECT_NEAR(m1.x, rolloP::kStartX, 0.05);
    EXPECT_NEAR(m1.y, rolloP::kStartY, 0.1);
    EXPECT_LT(c.getBodyMaxSpeed(0), 0.07);
    EXPECT_EQ(rolloP::worldValues().landingStage, 0); // not yet been up high
    // The equations' displays reach the panel's lines.
    EXPECT_EQ(game.hudLines[0], "lift: 0.00");
    EXPECT_EQ(game.hudLines[1], "side: 0.00");

    // The up arrow (held) lifts it through the lift input: 100 N on 20.2 kg under 2 m/s^2 climbs
    // a t^2 / 2 in t, within the control tick's delay and the feet's spring.
    game.keyState.bytes[KeyState::UpIsDown] = 1;
    const double y0 = c.getMassMotion(0, 1).y;
    frame(400);
    EXPECT_NEAR(game.pilotItf.blocks[0].commands[0], 1.0, 1e-12);
    const double a = 100.0 / 20.2 - 2.0;
    EXPECT_NEAR(c.getMassMotion(0, 1).y - y0, a * 2.0 * 2.0 / 2.0, 0.1 * a * 2.0);
    game.keyState.bytes[KeyState::UpIsDown] = 0;
}

// Up high once (x above 30, y above 34), then standing on the big pad: touchdown, settling and the
// cheer after 1.3 s, "Bravo!" over the craft.
TEST_F(RolloPracticeGame, ALandingOnTheBigPadIsCheered) {
    Zelvane& game = enterCourse();
    const zeltest::FakeSoundEngine& sounds = recordSounds();
    runUntilRunning();
    frame(5);
    place(35.0, 40.0);
    frame(2);
    EXPECT_EQ(rolloP::worldValues().landingStage, 1);
    // Feet 2.8 m below mass 1 with radius 0.4, on the pad's top at 6.49871.
    place(rolloP::kBigPad.x, 6.49871 + 0.4 + 2.8 + 0.02);
    runUntil([&] { return rolloP::worldValues().landingStage == 4; }, 1200);
    EXPECT_EQ(zeltest::countOf(console, "Event,LandBigPad"), 1) << console;
    EXPECT_TRUE(craft().intact);
    ASSERT_EQ(game.billboards[0].stringCount, 1);
    EXPECT_EQ(game.billboards[0].strings[0].text, "Bravo!");
    const std::vector<std::string> played = {"play SOUND_ANTICIPATION", "play SOUND_CHEER"};
    std::vector<std::string> seen;
    for (const std::string& e : sounds.events) {
        if (e == played[0] || e == played[1]) {
            seen.push_back(e);
        }
    }
    EXPECT_EQ(seen, played);
}

// Gravity switched off and on again by the "Gravity off" input: from then on no pad stage counts
// in this run, neither the climb above x 30 and y 34 nor a settled landing on the big pad.
TEST_F(RolloPracticeGame, NoPadStageCountsOnceGravityIsOnAgain) {
    Zelvane& game = enterCourse();
    runUntilRunning();
    game.simpleItf.setDiscreteInputActiveIdx(4, 1);
    frame(2);
    EXPECT_EQ(craft().gravity, 0.0);
    game.simpleItf.setDiscreteInputActiveIdx(4, 0);
    frame(2);
    EXPECT_EQ(craft().gravity, -2.0);
    ASSERT_TRUE(rolloP::worldValues().gravityOnAgain);
    place(35.0, 40.0);
    frame(2);
    EXPECT_EQ(rolloP::worldValues().landingStage, 0);
    place(rolloP::kBigPad.x, 6.49871 + 0.4 + 2.8 + 0.02);
    frame(800); // 4 s: settled and well past the cheer's 1.8 s
    EXPECT_EQ(craft().nLandContacts, 2);
    EXPECT_EQ(rolloP::worldValues().landingStage, 0);
    EXPECT_EQ(zeltest::countOf(console, "Event,Land"), 0) << console;
    EXPECT_EQ(game.billboards[0].stringCount, 0);
}

// A student's file that does not parse: the course fades in and runs all the same (the craft
// steps with every command 0) and its drawing shows the parse-error block at 0.4, 0.35, 0.31 and
// 0.27; the default file parsed shows none.
TEST_F(RolloPracticeGame, AFailedParseShowsTheParseErrorBlockAndTheCourseGoesOn) {
    Zelvane& game = enterCourse("timeTag:5\nctxFirst:Y\nnFunctionContexts:0\nnInputs:1\n");
    ASSERT_FALSE(game.parseOk);
    runUntilRunning();
    frame(100);
    EXPECT_EQ(game.worldState, 2);
    EXPECT_TRUE(craft().intact);
    EXPECT_EQ(game.pilotItf.blocks[0].commands[0], 0.0);
    ASSERT_TRUE(zeltest::loadParseErrorFonts(game));
    const double at[4] = {0.4, 0.35, 0.31, 0.27};
    video.device().forget();
    game.wRolloPDraw(*Tarn::winEnv().getGraphics());
    EXPECT_EQ(zeltest::parseErrorBlock(game, video.device(), at), std::vector<int>(4, 1));

    game.parseOk = true;
    video.device().forget();
    game.wRolloPDraw(*Tarn::winEnv().getGraphics());
    EXPECT_EQ(zeltest::parseErrorBlock(game, video.device(), at), std::vector<int>(4, 0));
}

} // namespace
