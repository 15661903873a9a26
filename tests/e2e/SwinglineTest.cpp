// Swingline (world 12) end to end: each level, stored in a seeded world file, entered through the
// registry builds its craft and widgets, fades in and is drawn every frame without a missing
// image or slot; Q leaves for the hub through the world's tear-down.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// What one level shows once running: its level, masses, waves, tracer, powder path and the
// live sensors.
std::string levelFacts(const Zelvane& game) {
    const swing2::World& w = swing2::state();
    std::ostringstream seen;
    seen << w.level << " " << game.crafts[0]->nMasses << " " << w.waves.size() << " "
         << (w.tracer != nullptr) << " " << (w.powder && w.powder->initialized) << " "
         << w.sensorsLive << " " << game.boundary.grips.size();
    return seen.str();
}

TEST(SwinglineE2E, swing2_EveryLevelBuildsFadesInAndLeavesWithQ) {
    const char* expected[] = {"0 5 0 1 0 1 1", "1 5 1 0 0 1 1", "2 5 2 0 0 1 1",
                              "3 5 0 0 1 1 1", "4 5 0 0 1 1 1", "5 44 1 1 0 1 1"};
    for (int level = 0; level < swing2::kLevels; ++level) {
        zeltest::ScriptedRun run;
        run.drawHeadless = true;
        zeltest::shipSwingDefault(run);
        run.writeCodedData("persistence/swing2.zvp",
                           zeltest::swingRecord(run.profile.userName, level, {}));
        run.enterWorld(1, swing2::kWorld);
        int stage = 0;
        run.everyFrame = [&](Zelvane& game, int) {
            if (stage == 0 && game.currentWorld == swing2::kWorld && game.worldState == 2 &&
                game.crafts != nullptr && game.playClock.playTime > 0.2) {
                run.keep("facts", levelFacts(game));
                run.sendKey(true, SDLK_q, 'q');
                stage = 1;
            } else if (stage == 1) {
                run.sendKey(false, SDLK_q, 'q');
                stage = 2;
            } else if (stage == 2 && game.currentWorld == 0 && game.worldLive) {
                stage = 3;
            }
        };
        run.endWhen = [&](Zelvane&) { return stage == 3; };
        const zeltest::RunOutcome outcome = run.play(2000);
        ASSERT_TRUE(outcome.endedWith(0)) << level;
        EXPECT_EQ(run.kept("facts"), expected[level]) << outcome.tail(30);
        // Nothing missing from the world's entry on (the game's own start says other things).
        const std::size_t entry = outcome.console.find("Loading Swingline resources");
        ASSERT_NE(entry, std::string::npos) << level;
        const std::string world = outcome.console.substr(entry);
        EXPECT_EQ(world.find("not found"), std::string::npos) << level << world;
        EXPECT_EQ(world.find("ImageManager::"), std::string::npos) << level << world;
        EXPECT_EQ(world.find("PowderPath"), std::string::npos) << level;
        EXPECT_NE(outcome.console.find("Unloading Swingline resources"), std::string::npos);
        EXPECT_EQ(outcome.errors.find("LeakSanitizer"), std::string::npos) << outcome.errors;
    }
}

} // namespace
