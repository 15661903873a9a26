// The turning wheel (world 15, "spiro") played by the harness: the real game in a child process,
// headless, on a fresh data folder with the default parse file, checked against the records it
// writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "support/SpiroPilot.h"
#include "worlds/wSpiro.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSpiro = spiro::kWorld;

bool inSpiro(Zelvane& game) {
    return game.currentWorld == kSpiro && game.worldLive;
}

// The events counted in the world's file, by index.
std::vector<std::string> achieved(const zeltest::ScriptedRun& run) {
    return run.persistence("spiro.zvp").values("locNAchieved");
}

// Entered from the hub, the world loads its group, reads the default file (no settings: Challenge),
// counts a play and says hello; its fade-in ends 3 s after the first Update, and Q goes back to
// the hub and unloads the group.
TEST(SpiroE2E, spiro_EntersAsChallengeFadesInForThreeSecondsAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    run.enterWorld(1, kSpiro);
    int firstUpdate = -1;
    int running = -1;
    bool quit = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game)) {
            return;
        }
        if (firstUpdate < 0 && game.playClock.introStart >= 0.0f) {
            firstUpdate = frame;
            run.keep("note", spiro::worldValues().mission.note);
            run.keep("level", std::to_string(spiro::worldValues().level));
        }
        if (running < 0 && game.worldState == 2) {
            running = frame;
            run.keep("fade", std::to_string(running - firstUpdate));
        }
        if (running > 0 && !quit && frame > running + 20) {
            quit = true;
            run.sendKey(true, SDLK_q, 'q');
        } else if (quit) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) { return quit && game.currentWorld == 0 && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_EQ(zeltest::countOf(out, "Loading Spiro resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Event Type = 0\n"), 1);
    EXPECT_EQ(zeltest::countOf(out, "SimpleItf::getDiscreteSettings: Index out of range."), 1);
    EXPECT_EQ(zeltest::countOf(out, "NewWorld,SpiroChallenge,parseTag,0,nFuncs,0,nDisplays,2,"
                                    "nTriggers,0,nSwitches,0\n"),
              1);
    EXPECT_EQ(zeltest::countOf(out, "Unloading Spiro resources\n"), 1);
    EXPECT_EQ(run.kept("note"), "Note: ORBS MAKE BARRIERS BLOW.");
    EXPECT_EQ(run.kept("level"), "0");
    // 3 s of 5 ms frames from the stamping Update to the one that enters running.
    EXPECT_EQ(run.kept("fade"), "600");

    const zeltest::KeyValueFile milestones = run.persistence("spiro.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> names = milestones.values("locDescr");
    ASSERT_EQ(names.size(), 9u);
    for (std::size_t e = 0; e < names.size(); ++e) {
        EXPECT_EQ(names[e], std::to_string(e) + ":" + spiro::eventNames()[e]);
    }
    EXPECT_EQ(milestones.values("locNAchieved"), std::vector<std::string>(9, "0"));
}

// The whole mission flown with the right stick: both pairs of orbs, the ring's half changed by
// the turning wheel, the barriers, the corridor; the results and the pass code 3 s after the
// finish, and the world frozen until Q.
TEST(SpiroE2E, spiro_ChallengeFlownToTheExitWritesThePassCodeAndTheCompletion) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSpiro);
    zeltest::SpiroPilot pilot;
    int resultsFrame = -1;
    bool quit = false;
    double frozenX = 0.0;
    std::ostringstream trace;
    int lastStage = -1;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game)) {
            return;
        }
        pilot.fly(game, run.pad(0));
        const spiro::WorldValues& w = spiro::worldValues();

        if (w.mission.stage != lastStage) {
            lastStage = w.mission.stage;
            const MassMotion hub = game.crafts[0]->getMassMotion(0, 0);
            trace << "stage " << lastStage << " at " << game.playClock.playTime << " (" << hub.x
                  << ", " << hub.y << ") slosh " << w.slosh.percent() << "\n";
            run.keep("trace", trace.str());
        }
        if (resultsFrame < 0 && w.mission.stage == 7) {
            resultsFrame = frame;
            frozenX = game.crafts[0]->getMassMotion(0, 0).x;
            run.keep("slosh", std::to_string(w.slosh.percent()));
            run.keep("written", std::to_string(w.passCodeWritten));
        }
        if (resultsFrame > 0 && !quit && frame == resultsFrame + 100) {
            run.keep("frozen", std::to_string(game.crafts[0]->getMassMotion(0, 0).x == frozenX));
            quit = true;
            run.sendKey(true, SDLK_q, 'q');
        } else if (quit) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) { return quit && game.currentWorld == 0 && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("trace");
    const std::string& out = outcome.console;
    const std::size_t first = out.find("Event,PopFirstOrb");
    const std::size_t second = out.find("Event,PopSecondOrb");
    const std::size_t reset = out.find("Event,ResetOrbs");
    const std::size_t last = out.find("Event,PopLastOrb");
    ASSERT_NE(first, std::string::npos) << run.kept("trace");
    ASSERT_NE(last, std::string::npos) << run.kept("trace");
    EXPECT_LT(first, second);
    EXPECT_LT(second, reset);
    EXPECT_LT(reset, last);
    EXPECT_EQ(zeltest::countOf(out, "Event,Success,sloshPct,"), 1) << run.kept("trace");
    EXPECT_EQ(zeltest::countOf(out, "Unable to include file"), 1);
    EXPECT_EQ(zeltest::countOf(out, "Event,Crash"), 0);
    EXPECT_EQ(run.kept("written"), "1");
    EXPECT_EQ(run.kept("frozen"), "1");

    const zeltest::PassCode code = run.passCode("passcodes/passSpiro.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.userName(), run.profile.userName);
    EXPECT_EQ(code.text().rfind("PassCode,Spiro,sloshPct,", 0), 0u) << code.text();
    EXPECT_TRUE(code.included.empty());
    EXPECT_EQ(run.persistence("main.zvp").value("evComplete"), "15:0");
    const std::vector<std::string> counts = achieved(run);
    ASSERT_EQ(counts.size(), 9u);
    for (const int e : {spiro::PoppedFirstOrb, spiro::PoppedSecondOrb, spiro::ResetOrbs,
                        spiro::PoppedLastOrb, spiro::MissionComplete}) {
        EXPECT_EQ(counts[static_cast<std::size_t>(e)], "1") << e;
    }
    EXPECT_EQ(counts[spiro::Crash], "0");
    // A smooth flight keeps every balloon.
    EXPECT_LT(std::stod(run.kept("slosh")), 100.0) << run.kept("trace");
    EXPECT_EQ(counts[spiro::PoppedBalloon], "0");
}

} // namespace
