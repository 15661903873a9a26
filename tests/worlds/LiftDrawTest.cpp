// The lift mission's drawing on the recording devices: the gate beams as the pokey passes the
// gates, the chain links with the platforms, and a world whose parse file failed.
#include "framework/windows/WinEnvironment.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ParseErrorBlock.h"
#include "support/RecordingGraphics.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "worlds/LiftGame.h"
#include "worlds/wLift.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace lift;
using zeltest::LiftGame;
using zeltest::RecordingGraphics;
using Call = RecordingGraphics::Call;

// The images of one slot in a recording, in order.
std::vector<Call> slotImages(const RecordingGraphics& g, const Zelvane& game, int slot) {
    std::vector<Call> found;
    const Tarn::Image* image = game.imageManager.slot(slot).image;
    for (const Call& call : g.of(RecordingGraphics::Kind::Image)) {
        if (call.image == image) {
            found.push_back(call);
        }
    }
    return found;
}

// A gate beam: its height, the beam's x and the dot's x at blink 0.
struct Gate {
    double y, beamX, dotX;
};

// The pokey goes down past the gates of a leg; after each height the scene shows the beams of
// the gates not yet passed, each with its dot moved on by 6 m a second of the blink timer.
// "Smarty" shows none.
TEST_F(LiftGame, GateBeamsGoOneByOneAsThePokeyPassesAndNeverForSmarty) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    const Gate a1{108.2, 21.0, 21.0}, a2{108.1, 21.0, 21.0}, b2{97.2, 15.0, 11.0};
    const Gate c1{103.1, 60.0, 58.0}, c2{103.04, 60.0, 58.0}, d2{92.11, 62.0, 60.0};
    const struct {
        Level level;
        int phase;
        double heights[3]; // above every gate, past the first, past the second
        std::vector<Gate> shown[3];
    } rows[] = {
        {Rookie, 2, {108.3, 108.0, 97.0}, {{a1}, {}, {}}},
        {Wily, 2, {108.3, 108.0, 97.0}, {{a2, b2}, {b2}, {}}},
        {Crony, 2, {108.3, 108.0, 97.0}, {{a2, b2}, {b2}, {}}},
        {Smarty, 2, {108.3, 108.0, 97.0}, {{}, {}, {}}},
        {Rookie, 21, {103.2, 103.0, 92.0}, {{c1}, {}, {}}},
        {Wily, 21, {103.2, 103.0, 92.0}, {{c2, d2}, {d2}, {}}},
        {Smarty, 21, {103.2, 103.0, 92.0}, {{}, {}, {}}},
    };
    w.blink = 0.25;
    for (const auto& row : rows) {
        w.level = row.level;
        w.gateState = 0;
        game.playClock.phase = row.phase;
        for (int step = 0; step < 3; ++step) {
            SCOPED_TRACE(std::string(levelName(row.level)) + " phase " + std::to_string(row.phase) +
                         " step " + std::to_string(step));
            zeltest::StdoutCapture quiet;
            if (row.phase == 2) {
                game.wLiftGatesFirst(0.005, row.heights[step], -3.0);
            } else {
                game.wLiftGatesSecond(row.heights[step], -3.0);
            }
            ASSERT_EQ(game.playClock.phase, row.phase);
            RecordingGraphics g;
            game.wLiftDraw(g);
            const std::vector<Call> beams = slotImages(g, game, 26);
            const std::vector<Call> dots = slotImages(g, game, 27);
            const std::vector<Gate>& shown = row.shown[step];
            ASSERT_EQ(beams.size(), shown.size());
            ASSERT_EQ(dots.size(), shown.size());
            const ViewManager& v = game.view;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                EXPECT_NEAR(beams[i].y, v.screenY(shown[i].y), 1e-2);
                EXPECT_NEAR(beams[i].x, v.screenX(shown[i].beamX), 1e-2);
                EXPECT_NEAR(dots[i].y, v.screenY(shown[i].y), 1e-2);
                EXPECT_NEAR(dots[i].x, v.screenX(shown[i].dotX + 1.5), 1e-2);
            }
        }
    }
}

// The overlay's chains hang from the cable top at 97.5 m: links every 0.7 m on the lift's side
// from the platform's cable end (h + 7.3) up to the top, and on the counterweight's side from
// the mirror of the first height not drawn down to 10 m. The lift's cable spans the same part.
TEST_F(LiftGame, ChainLinksFollowThePlatform) {
    Zelvane& game = enterLift();
    WorldValues& w = mission();
    const struct {
        int lift; // 0 or 1
        double h;
        int liftLinks;
        double weightFirst;
        int weightLinks;
    } rows[] = {
        {0, 55.0, 51, 97.0, 125}, {0, 85.9, 7, 96.9, 125},  {0, 90.5, 0, 97.2, 125},
        {1, 70.0, 29, 97.4, 125}, {1, 4.0, 124, 96.9, 125},
    };
    const double liftX[] = {32.2, 44.33};
    const double weightX[] = {36.46, 40.07};
    for (const auto& row : rows) {
        SCOPED_TRACE("lift " + std::to_string(row.lift + 1) + " at " + std::to_string(row.h));
        w.lift1 = row.lift == 0 ? row.h : kLiftStart;
        w.lift2 = row.lift == 1 ? row.h : kLiftStart;
        RecordingGraphics g;
        game.wLiftDrawOverlay(g);
        const ViewManager& v = game.view;
        const auto atX = [&](const std::vector<Call>& calls, double x) {
            std::vector<Call> found;
            for (const Call& call : calls) {
                if (std::abs(call.x - v.screenX(x)) < 1e-2) {
                    found.push_back(call);
                }
            }
            return found;
        };
        const std::vector<Call> links = slotImages(g, game, 23);
        const std::vector<Call> liftSide = atX(links, liftX[row.lift]);
        const std::vector<Call> weightSide = atX(links, weightX[row.lift]);
        const double low = row.h + 7.3;
        ASSERT_EQ(liftSide.size(), static_cast<std::size_t>(row.liftLinks));
        for (std::size_t k = 0; k < liftSide.size(); ++k) {
            EXPECT_NEAR(liftSide[k].y, v.screenY(low + 0.7 * static_cast<double>(k)), 1e-2) << k;
        }
        ASSERT_EQ(weightSide.size(), static_cast<std::size_t>(row.weightLinks));
        for (std::size_t k = 0; k < weightSide.size(); ++k) {
            EXPECT_NEAR(weightSide[k].y, v.screenY(row.weightFirst - 0.7 * static_cast<double>(k)),
                        1e-2)
                << k;
        }
        if (low < 97.5) {
            const std::vector<Call> cable = atX(slotImages(g, game, 21), liftX[row.lift]);
            ASSERT_EQ(cable.size(), 1u);
            EXPECT_NEAR(cable[0].y, v.screenY((97.5 + low) / 2.0), 1e-2);
            EXPECT_NEAR(cable[0].scaleY / cable[0].scaleX, (97.5 - low) / 0.2, 1e-3);
        }
    }
}

// The fill rectangles of the fade veil (its colour 0x58 under the opacity).
std::vector<Call> veils(const RecordingGraphics& g) {
    std::vector<Call> found;
    for (const Call& call : g.of(RecordingGraphics::Kind::FillRect)) {
        if ((call.colour & 0xFFFFFFu) == 0x58u) {
            found.push_back(call);
        }
    }
    return found;
}

// A student's file that does not parse: the world stays in its fade-in, nothing moves, and once
// the first update has passed no veil hides the scene or the parse-error texts. The test fonts
// have one glyph for one letter of each text ("P", "Z", "L", "Y"; 10 to 13 wide, 20 high;
// "WhiteOnBlack26" at 1.5 times "WhiteOnBlack18").
TEST_F(LiftGame, AFailedParseDrawsTheStillSceneAndItsTextsWithoutAVeil) {
    Zelvane& game =
        enterLift(true, "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n");
    ASSERT_FALSE(game.parseOk);
    RecordingGraphics before;
    game.draw(before);
    ASSERT_EQ(veils(before).size(), 1u);
    EXPECT_EQ(veils(before)[0].colour >> 24, 255u) << "nothing shows before the first update";

    const double startY = game.crafts[0]->masses[kPokey].y;
    const double startVy = game.crafts[0]->masses[kPokey].vy;
    frame(200); // a second
    EXPECT_EQ(game.worldState, 1);
    EXPECT_LT(game.playClock.introStart, 0.0f);
    EXPECT_EQ(game.playClock.phase, 0);
    EXPECT_EQ(game.crafts[0]->masses[kPokey].y, startY);
    EXPECT_EQ(game.crafts[0]->masses[kPokey].vy, startVy);

    RecordingGraphics after;
    game.draw(after);
    EXPECT_TRUE(veils(after).empty());
    EXPECT_EQ(slotImages(after, game, 43).size(), 1u); // the ground
    EXPECT_EQ(slotImages(after, game, 7).size(), 1u);  // a background
    EXPECT_EQ(slotImages(after, game, 24).size(), 2u); // the lifts' top wheels

    ASSERT_TRUE(zeltest::loadParseErrorFonts(game));
    video.device().forget();
    game.wLiftDrawOverlay(*Tarn::winEnv().getGraphics());
    const double ys[] = {0.4, 0.35, 0.31, 0.27};
    EXPECT_EQ(zeltest::parseErrorBlock(game, video.device(), ys), std::vector<int>(4, 1));
}

} // namespace
