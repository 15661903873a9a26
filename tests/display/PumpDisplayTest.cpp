// Pump (world 17) in scripted runs of the whole game on the real window. A game-pad player pumps
// the first bob up and lets it go; a moment later the frame with the bob in flight toward the
// catcher, the arm, the catcher and the pendulum panel with "Data from Pilot" is kept as
// artefacts/pump-swing.png. With a student's parse file that does not parse, the running world's
// frame with the parse-error overlay is kept as artefacts/pump-parse-error.png.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/PumpPlayer.h"
#include "support/ScriptedRun.h"
#include "worlds/wPump.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using zeltest::PumpPlayer;

constexpr int kBudget = 20000;
constexpr int kFlight = 50; // frames from the release to the shot

bool artefactSaved(const std::string& name) {
    return fs::exists(fs::path(ZEL_BINARY_DIR) / "artefacts" / (name + ".png"));
}

// The brightest of the pixels within r of (x, y).
std::uint32_t brightestNear(const zeltest::ScriptedRun::Shot& shot, int x, int y, int r) {
    std::uint32_t best = 0;
    for (int j = y - r; j <= y + r; ++j) {
        for (int i = x - r; i <= x + r; ++i) {
            const std::uint32_t c = shot.rgb(i, j);
            const std::uint32_t sum = (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
            best = std::max(best, sum);
        }
    }
    return best;
}

TEST(PumpDisplay, Pump_TheFirstBobInFlightTowardTheCatcher) {
    zeltest::ScriptedRun run;
    PumpPlayer player(run);
    const auto check = [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
        const pump::BobCycle& cycle = game.pumpWorld.cycle;
        const TTMass& bob = game.crafts[0]->masses[static_cast<std::size_t>(cycle.currentBob)];
        const int x = static_cast<int>(game.view.screenX(bob.x));
        const int y = static_cast<int>(game.view.screenY(bob.y));
        std::ostringstream seen;
        seen << (cycle.bobOnArm ? 1 : 0) << (cycle.caught ? 1 : 0) << " " << bob.x << " "
             << brightestNear(shot, x, y, 4) << " " << brightestNear(shot, 4, 4, 2);
        run.keep("shot", seen.str());
    };
    int shotFrame = 0;
    int lastFrame = 0;
    run.everyFrame = [&](Zelvane& game, int frame) {
        lastFrame = frame;
        if (player.play(game, frame) == PumpPlayer::Event::Released && shotFrame == 0) {
            shotFrame = frame + kFlight;
            run.drawFrom = shotFrame - 5;
            run.screenshot(shotFrame, "pump-swing", check);
        }
    };
    // A run on the window needs a shot asked for before it starts; the real one is asked for
    // once the bob is let go. Nothing is drawn until shortly before it.
    run.screenshot(kBudget + 1, "pump-swing-unused");
    run.drawFrom = kBudget + 1;
    run.endWhen = [&](Zelvane&) { return shotFrame > 0 && lastFrame > shotFrame; };
    ASSERT_TRUE(run.play(kBudget).endedWith(0));
    std::istringstream seen(run.kept("shot"));
    std::string state;
    double x = 0.0;
    std::uint32_t atBob = 0;
    std::uint32_t corner = 0;
    seen >> state >> x >> atBob >> corner;
    EXPECT_EQ(state, "00") << "let go, not caught yet";
    EXPECT_GT(x, 10.0) << "to the right of the arm, on its way to the catcher";
    EXPECT_GT(atBob, corner + 150) << "the bob shows against the room";
    EXPECT_TRUE(artefactSaved("pump-swing"));
}

TEST(PumpDisplay, Pump_ParseErrorOverlayOverTheRunningWorld) {
    zeltest::ScriptedRun run;
    run.writeData("parseFiles/pump.txt", "timeTag:0\nctxFirst:Y\nnFunctionContexts:oops\n");
    PumpPlayer player(run);
    constexpr int kShot = 900; // the 3 s fade-in is over
    run.drawFrom = kShot - 5;
    run.screenshot(
        kShot, "pump-parse-error", [&run](Zelvane& game, const zeltest::ScriptedRun::Shot& shot) {
            // The heading "PARSE ERROR:" centred a quarter down the window.
            const int x = shot.width / 2;
            const int y = shot.height / 4;
            std::ostringstream seen;
            seen << game.currentWorld << " " << game.worldState << " " << (game.parseOk ? 1 : 0)
                 << " " << brightestNear(shot, x, y, shot.height / 40);
            run.keep("shot", seen.str());
        });
    run.closeWindow(kShot);
    ASSERT_TRUE(run.play(kShot + 50).endedWith(0));
    int world = 0;
    int state = 0;
    int parsed = 1;
    std::uint32_t heading = 0;
    std::istringstream(run.kept("shot")) >> world >> state >> parsed >> heading;
    EXPECT_EQ(world, PumpPlayer::kPump);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(parsed, 0);
    EXPECT_GT(heading, 600u) << "white text of the heading";
    EXPECT_TRUE(artefactSaved("pump-parse-error"));
}

} // namespace
