// The notice of records that cannot be saved, in the hub and in a real world, as a student sees
// them: a band across the top of the window, over everything the world draws
// (artefacts/records-notice-world.png, artefacts/records-notice-hub.png).
#include "game/Entry.h"
#include "game/Zelvane.h"
#include "support/ScriptedRun.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// What a shot shows at the top of the window: the colour at its left end, how many pixels of
// the band's rows are light (the notice's white text), and the notice the game holds.
std::string bandSeen(Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
    const int bandRows = shot.height / 20;
    int light = 0;
    for (int y = 0; y < bandRows; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t rgb = shot.rgb(x, y);
            light +=
                ((rgb >> 16) & 0xFF) > 0xB0 && ((rgb >> 8) & 0xFF) > 0xB0 && (rgb & 0xFF) > 0xB0
                    ? 1
                    : 0;
        }
    }
    std::ostringstream seen;
    seen << std::hex << shot.rgb(3, 3) << " " << std::dec << light << " "
         << game.keyManager.unsavedNotice();
    return seen.str();
}

void expectTheBand(const std::string& seen) {
    std::istringstream band(seen);
    std::uint32_t colour = 0;
    int light = 0;
    band >> std::hex >> colour >> std::dec >> light;
    std::string notice;
    std::getline(band >> std::ws, notice);
    EXPECT_EQ(notice, "Your records could not be saved: No such file or directory. Tell your "
                      "course staff.");
    const int red = static_cast<int>((colour >> 16) & 0xFF);
    const int green = static_cast<int>((colour >> 8) & 0xFF);
    const int blue = static_cast<int>(colour & 0xFF);
    EXPECT_GT(red, green + 0x40) << std::hex << colour;
    EXPECT_GT(red, blue + 0x40) << std::hex << colour;
    EXPECT_GT(light, 200) << "the notice's text";
}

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
                       run.keep("world",
                                std::to_string(game.currentWorld) + " " + bandSeen(game, shot));
                   });
    run.screenshot(kHubShot, "records-notice-hub",
                   [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
                       run.keep("hub",
                                std::to_string(game.currentWorld) + " " + bandSeen(game, shot));
                   });
    run.closeWindow(kHubShot);
    ASSERT_TRUE(run.play(kHubShot + 50).endedWith(kRecordsNotSavedStatus));

    const std::string world = run.kept("world");
    ASSERT_EQ(world.rfind("20 ", 0), 0u) << world;
    expectTheBand(world.substr(3));
    const std::string hub = run.kept("hub");
    ASSERT_EQ(hub.rfind("0 ", 0), 0u) << hub;
    expectTheBand(hub.substr(2));
}

} // namespace
