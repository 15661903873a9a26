// The gymnast world in the game object, headless, over a recording sound engine: Hole in ONE's
// sounds for a figure let go over the hole, once each, and none for a figure that has lost a
// mass before it passes -10 m.
#include "physics/TinkerToy.h"
#include "worlds/MissionGame.h"
#include "worlds/wGymnast.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

int seen(const zeltest::FakeSoundEngine& engine, const std::string& event) {
    return static_cast<int>(std::count(engine.events.begin(), engine.events.end(), event));
}

class GymnastGame : public zeltest::MissionGame {
protected:
    // Enters the world and takes Hole in ONE as the submenu would, then runs to the run.
    void enterHoleInOne(Zelvane& game) {
        {
            zeltest::StdoutCapture out;
            game.nextWorld = gymnast::kWorld;
            game.restartWorld = false;
            game.switchWorld();
            ASSERT_EQ(game.currentWorld, gymnast::kWorld);
            gymnast::WorldValues& w = gymnast::worldValues();
            ASSERT_TRUE(w.menu && w.menu->active);
            game.mileStone.setLocIScore(0, gymnast::HoleInOne);
            w.menu->active = false;
            game.wGymnastInit2();
            console += out.text();
        }
        runUntilRunning();
    }
    // Lets go, then places the figure at rest with its centre of mass over the hole at (45, 5).
    void dropOverTheHole(Zelvane& game) {
        game.pilotItf.blocks[0].commandFlags[gymnast::kGripByte] = 0;
        frame();
        ASSERT_TRUE(gymnast::worldValues().released);
        TinkerToy& craft = *game.crafts[0];
        double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
        craft.getCGDat(0, x, y, vx, vy, ax, ay);
        const TTMass& head = craft.masses[0];
        craft.shiftMassRangeTo(0, 0, gymnast::kFigureMasses - 1, head.x + 45.0 - x,
                               head.y + 5.0 - y);
        for (int m = 0; m < gymnast::kFigureMasses; ++m) {
            craft.masses[static_cast<std::size_t>(m)].vx = 0.0;
            craft.masses[static_cast<std::size_t>(m)].vy = 0.0;
        }
    }
};

TEST_F(GymnastGame, AnIntactFigureAnticipatesAtMinus10AndCheersAtMinus80Once) {
    Zelvane& game = loadGame();
    zeltest::FakeSoundEngine& engine = recordSounds();
    enterHoleInOne(game);
    EXPECT_EQ(std::count_if(engine.events.begin(), engine.events.end(),
                            [](const std::string& e) {
                                return e.find("DWTD2") != std::string::npos &&
                                       e.find(" loop") != std::string::npos;
                            }),
              1);
    dropOverTheHole(game);
    const gymnast::WorldValues& w = gymnast::worldValues();
    runUntil([&] { return w.hole.anticipated; });
    EXPECT_EQ(seen(engine, "play SOUND_ANTICIPATION"), 1);
    EXPECT_EQ(seen(engine, "play SOUND_CHEER"), 0);
    runUntil([&] { return w.hole.cheered; });
    const double y = game.crafts[0]->masses[0].y;
    frame(200);
    // Frozen after the cheer, every sound played once.
    EXPECT_EQ(game.crafts[0]->masses[0].y, y);
    EXPECT_EQ(seen(engine, "play SOUND_ANTICIPATION"), 1);
    EXPECT_EQ(seen(engine, "play SOUND_CHEER"), 1);
    EXPECT_FALSE(w.hole.failed);
    EXPECT_EQ(game.worldState, 2);
}

TEST_F(GymnastGame, AFigureMissingAMassAtMinus10FailsForGood) {
    Zelvane& game = loadGame();
    zeltest::FakeSoundEngine& engine = recordSounds();
    enterHoleInOne(game);
    dropOverTheHole(game);
    {
        zeltest::StdoutCapture quiet;
        game.crafts[0]->deactivateMass(4);
    }
    const gymnast::WorldValues& w = gymnast::worldValues();
    runUntil([&] { return w.hole.failed; });
    // On past -80 m: no sound, no completion.
    runUntil([&] { return game.crafts[0]->masses[0].y < -100.0; });
    EXPECT_FALSE(w.hole.anticipated);
    EXPECT_FALSE(w.hole.cheered);
    EXPECT_EQ(seen(engine, "play SOUND_ANTICIPATION"), 0);
    EXPECT_EQ(seen(engine, "play SOUND_CHEER"), 0);
}

} // namespace
