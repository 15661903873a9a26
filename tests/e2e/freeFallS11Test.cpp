// The landing mission (world 13, "freeFallS11") played by the harness: the real game in a child
// process, headless, on a fresh data folder, checked against the records it writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "worlds/wFFallS11.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kLanding = 13;

std::string shippedDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(freeFallS11E2e, ParseErrorLeavesTheCraftPausedAndIsLogged) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    // The student's own file, stopping short: it is read first and fails.
    run.writeData("parseFiles/freeFall.txt",
                  "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n");
    run.enterWorld(1, kLanding);
    run.at(700, [&run](Zelvane& game) {
        const double y = game.crafts != nullptr ? game.crafts[0]->masses[1].y : 0.0;
        run.keep("state", std::to_string(game.parseOk) + "," +
                              std::to_string(game.pilotItf.names.paused) + "," +
                              std::to_string(game.playClock.quitEnabled) + "," + std::to_string(y));
    });
    // Paused, the play time stands still: the run ends by the window.
    run.closeWindow(720);
    ASSERT_TRUE(run.play(2000).endedWith(0));

    // Not loaded, paused, quit disabled; the craft held where it stood (one running step before
    // the pause took hold moves it by micrometres).
    const std::string state = run.kept("state");
    EXPECT_EQ(state.substr(0, 6), "0,1,0,") << state;
    EXPECT_NEAR(std::stod(state.substr(6)), 393.0, 1e-3) << state;
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].world(), kLanding);
    ASSERT_EQ(log.ofKind('P').size(), 1u); // the tag changed from none to 77
    EXPECT_EQ(log.ofKind('R').size(), 1u);
    EXPECT_EQ(run.persistence("freeFall.zvp").value("locParseTimeTag"), "77");
}

TEST(freeFallS11E2e, FallFromTheBridgeCrashesOnThePadAndReenters) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    std::string noThrust = shippedDefault();
    for (const std::string script : {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                                     "inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))"}) {
        noThrust.replace(noThrust.find(script), script.size(), "inp0:0*m");
    }
    run.writeData("parseFiles/freeFall.txt", noThrust);
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kLanding);
    run.tapKey(4, SDLK_DOWN);
    run.tapKey(8, SDLK_RETURN);
    run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    // Entered again after the crash without loading the group again.
    const std::string loading = "Loading FreeFall resources";
    const std::size_t first = outcome.console.find(loading);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(outcome.console.find(loading, first + 1), std::string::npos);

    const zeltest::KeyValueFile milestones = run.persistence("freeFall.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 18u);
    EXPECT_EQ(achieved[landing::LandOnBridge], "1");
    EXPECT_EQ(achieved[landing::CrashOnPad], "1");
    EXPECT_EQ(achieved[landing::SkipBridge], "2");
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('C').size(), 1u);
    // On the pad with the roof still open (6), or, for the lightest bodies, just closed past
    // 0.93 rad (12).
    const std::string code = log.ofKind('C')[0].rest()[0];
    EXPECT_TRUE(code == "6" || code == "12") << code;
    ASSERT_EQ(log.ofKind('E').size(), 1u);
    EXPECT_EQ(log.ofKind('E')[0].rest()[0], "2");
    EXPECT_EQ(log.ofKind('S').size(), 2u);
}

} // namespace
