// The frame test world in a scripted run of the whole game in the real window, 0.4 s into its
// fade-in: the mission veil half drawn over the scene (artefacts/mission-frame-fade.png).
#include "game/Zelvane.h"
#include "support/FrameTestWorld.h"
#include "support/ScriptedRun.h"
#include "worlds/missionFrame.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

using zeltest::FrameTestWorld;

TEST(MissionFrameDisplay, HalfVeiledFourTenthsIntoTheFadeIn) {
    // Entered at frame 1, the world's first Update (frame 2) stamps its fade-in; 80 frames of
    // 5 ms later it is 0.4 s in.
    constexpr int kShot = 82;
    zeltest::ScriptedRun run;
    auto world = std::make_shared<FrameTestWorld>();
    run.fileWorld(FrameTestWorld::kIndex, [world](Zelvane& game) { return world->entries(game); });
    run.enterWorld(1, FrameTestWorld::kIndex);
    run.drawFrom = kShot - 2;
    run.screenshot(
        kShot, "mission-frame-fade", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            const PlayClock& clock = game.playClock;
            std::ostringstream seen;
            seen << game.currentWorld << " " << game.worldState << " "
                 << clock.worldClock - clock.introStart << " " << mission::missionVeilAlpha(game)
                 << " " << shot.rgb(2, 2) << " " << shot.rgb(shot.width / 2, shot.height / 2);
            run.keep("seen", seen.str());
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));

    int current = -1;
    int state = -1;
    double elapsed = -1.0;
    unsigned alpha = 0;
    std::uint32_t corner = 0;
    std::istringstream(run.kept("seen")) >> current >> state >> elapsed >> alpha >> corner;
    EXPECT_EQ(current, FrameTestWorld::kIndex);
    EXPECT_EQ(state, 1); // still fading in: the fade-in lasts 3 s
    EXPECT_NEAR(elapsed, 0.4, 0.006);
    // (1 - 0.4 / 0.8) x 255, truncated: half veiled.
    EXPECT_NEAR(static_cast<int>(alpha), 127, 2);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEL_BINARY_DIR) / "artefacts" /
                                        "mission-frame-fade.png"));
    // Over the dark window the veil's colour (0x58 blue) shows at about half its strength.
    EXPECT_LT(corner >> 8 & 0xFFFFu, 0x0808u) << std::hex << corner;
    EXPECT_NEAR(static_cast<int>(corner & 0xFF), 0x58 * 127 / 255, 4) << std::hex << corner;
}

} // namespace
