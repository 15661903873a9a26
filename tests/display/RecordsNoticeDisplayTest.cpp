// What a student is told of the records on the screen: the notice of records that cannot be
// saved, in the hub and in a real world, a band across the top of the window over everything the
// world draws (artefacts/records-notice-world.png, artefacts/records-notice-hub.png); and the
// notice of a world entry that waits for a data folder that is gone
// (artefacts/data-folder-gone.png).
#include "game/Entry.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"
#include "support/UnsavedBand.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// The data folder's "persistence/" is gone as Zag Balance is entered, and again as the hub is:
// each entry's milestone file waits, and the band shows over the world's own picture (its sky
// and walls reach the window's top) and over the hub's room.
TEST(RecordsNoticeDisplay, TheBandShowsOverARealWorldAndTheHub) {
    constexpr int kWorldShot = 150;
    constexpr int kHubEntry = 160;
    constexpr int kHubShot = 320;
    zeltest::ScriptedRun run;
    const std::filesystem::path persistence = run.dataFolder() / "persistence";
    run.at(1, [persistence](Zelvane&) {
        std::filesystem::rename(persistence, persistence.string() + ".away");
    });
    run.enterWorld(1, 20);
    run.enterWorld(kHubEntry, 0);
    run.drawFrom = kWorldShot;
    run.screenshot(kWorldShot, "records-notice-world",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       run.keep("world", std::to_string(game.currentWorld) + " " +
                                             zeltest::unsavedBandSeen(game, shot));
                   });
    run.screenshot(kHubShot, "records-notice-hub",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       run.keep("hub", std::to_string(game.currentWorld) + " " +
                                           zeltest::unsavedBandSeen(game, shot));
                   });
    run.closeWindow(kHubShot);
    ASSERT_TRUE(run.play(kHubShot + 50).endedWith(kRecordsNotSavedStatus));

    const std::string world = run.kept("world");
    ASSERT_EQ(world.rfind("20 ", 0), 0u) << world;
    zeltest::expectTheUnsavedBand(world.substr(3));
    const std::string hub = run.kept("hub");
    ASSERT_EQ(hub.rfind("0 ", 0), 0u) << hub;
    zeltest::expectTheUnsavedBand(hub.substr(2));
}

// The data folder gone (its drive pulled) as the hub asks for Zag Balance: the entry waits, the
// hub standing still under a strip that says so and asks for the folder back; once it is back,
// the world is entered.
TEST(RecordsNoticeDisplay, AWorldEntryWaitsForTheDataFolderWithItsNoticeOnTheScreen) {
    constexpr int kShot = 150;
    zeltest::ScriptedRun run;
    const std::filesystem::path data = run.dataFolder();
    const std::filesystem::path away = data.string() + ".away";
    run.at(100, [data, away](Zelvane&) { std::filesystem::rename(data, away); });
    run.enterWorld(101, 20);
    run.drawFrom = kShot;
    run.screenshot(
        kShot, "data-folder-gone", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            // The strip's light pixels (its text) in the window's middle fifth.
            int light = 0;
            for (int y = 2 * shot.height / 5; y < 3 * shot.height / 5; ++y) {
                for (int x = 0; x < shot.width; ++x) {
                    const std::uint32_t rgb = shot.rgb(x, y);
                    light += (rgb & 0xFF) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0 &&
                                     ((rgb >> 16) & 0xFF) > 0xB0
                                 ? 1
                                 : 0;
                }
            }
            run.keep("waiting", std::to_string(game.currentWorld) + " " + std::to_string(light));
        });
    run.at(kShot + 1, [data, away](Zelvane&) { std::filesystem::rename(away, data); });
    run.endWhen = [](Zelvane& game) { return game.currentWorld == 20; };
    const zeltest::RunOutcome outcome = run.play(kShot + 200);
    ASSERT_TRUE(outcome.endedWith(0));
    std::istringstream waiting(run.kept("waiting"));
    int world = -1;
    int light = 0;
    waiting >> world >> light;
    EXPECT_EQ(world, 0) << "the hub, standing still";
    EXPECT_GT(light, 400) << "the notice's two lines";
    EXPECT_NE(outcome.console.find("The data folder " + std::filesystem::canonical(data).string() +
                                   "/ is gone. Plug its drive in again to go on: the game waits "
                                   "for it.\n"),
              std::string::npos)
        << outcome.tail(30);
}

} // namespace
