// Espoo (world 26, "Tarzan") end to end: each challenge, stored in a seeded world file and
// entered through the registry with the shipped default parse file, is flown by a closed-loop
// script to "Mission Complete": while the hand holds a ring (or the slide bar) the script presses
// Space when the hand's free path meets the next goal of the level's route (a ring, the bar or
// the net) clear of the rock; the level's own effects (lasers, fireworks, zappers, balloon) do
// the rest. "6. Shampoo" flies one leg by the aimed release instead (ring 5 clicked as the
// target, R held) with a student's parse file whose guide follows the balloon's lift, so the hand
// meets ring 5 dead centre and hangs still there. The success is counted once, the token mask and
// best score stored, the M entry written.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooScript.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Flight {
    std::string record; // the milestone record after the M entry: success count, mask, best
    std::string stages; // the stages the level passed through
    int crashes = 0;
    zeltest::ResearchLog log;
    bool ended = false;
    std::string tail;
    std::string trace;
};

Flight fly(const zeltest::EspooRoute& route) {
    zeltest::ScriptedRun run;
    zeltest::EspooScript script(run, route);
    script.prepare();
    run.everyFrame = [&](Zelvane& game, int frame) { script.step(game, frame); };
    run.endWhen = [&](Zelvane&) { return script.done(); };
    const zeltest::RunOutcome outcome = run.play(route.frames);
    Flight f;
    f.ended = outcome.endedWith(0);
    f.record = run.kept("record");
    f.stages = run.kept("stages");
    const std::string c = run.kept("crashes");
    f.crashes = c.empty() ? 0 : std::stoi(c);
    f.log = run.researchLog();
    f.tail = outcome.tail(5);
    f.trace = run.kept("trace");
    return f;
}

// A flown challenge: the success counted once, the token mask stored as earned, the best score
// the run's, and the M entry in the research log.
void flyToMissionComplete(int level) {
    const zeltest::EspooRoute route = zeltest::espooRoute(level);
    ASSERT_TRUE(route.goal) << level;
    const Flight f = fly(route);
    ASSERT_TRUE(f.ended) << f.stages << "\n" << f.trace << "\n" << f.tail;
    ASSERT_FALSE(f.record.empty()) << "stages " << f.stages << "\n" << f.tail;
    std::istringstream in(f.record);
    int achieved = 0, stored = 0, earned = 0, best = 0, scored = 0;
    in >> achieved >> stored >> earned >> best >> scored;
    EXPECT_EQ(achieved, 1);
    EXPECT_EQ(stored, earned);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(scored, 1);
    const std::vector<zeltest::LogEntry> missions = f.log.ofKind('M');
    ASSERT_EQ(missions.size(), 1u);
    EXPECT_EQ(missions[0].world(), tarzan::kWorld);
    EXPECT_EQ(missions[0].level(), level);
    EXPECT_EQ(f.crashes, 0) << f.stages;
}

TEST(TarzanE2E, Tarzan_Ahchoo) {
    flyToMissionComplete(1);
}
TEST(TarzanE2E, Tarzan_Buckaroo) {
    flyToMissionComplete(2);
}
TEST(TarzanE2E, Tarzan_Vindaloo) {
    flyToMissionComplete(3);
}
TEST(TarzanE2E, Tarzan_Gentoo) {
    flyToMissionComplete(4);
}
TEST(TarzanE2E, Tarzan_Ballyhoo) {
    flyToMissionComplete(5);
}
TEST(TarzanE2E, Tarzan_Voodoo) {
    flyToMissionComplete(6);
}
TEST(TarzanE2E, Tarzan_VoodooPaluu) {
    flyToMissionComplete(7);
}
TEST(TarzanE2E, Tarzan_Bugaboo) {
    flyToMissionComplete(8);
}
TEST(TarzanE2E, Tarzan_GentooPaluu) {
    flyToMissionComplete(9);
}
TEST(TarzanE2E, Tarzan_Shampoo) {
    flyToMissionComplete(10);
}

} // namespace
