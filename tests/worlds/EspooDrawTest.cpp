// Espoo's display: the control tick's energy, score and pilot texts, the per-level tables of the
// scene, the overlay's texts and the mission-complete panel, and what Draw and DrawOverlay put on
// a recording device in the game.
#include "framework/windows/WinEnvironment.h"
#include "physics/TinkerToy.h"
#include "support/EspooPilot.h"
#include "support/RecordingGraphics.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "toolkit/Parabola.h"
#include "worlds/MissionGame.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanDraw.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tarzan;
using zeltest::RecordingGraphics;
using Call = RecordingGraphics::Call;

// A text list as "text@x,y,scale<|>|c" lines, for comparing whole layouts.
std::string layout(const std::vector<HudText>& texts) {
    std::ostringstream out;
    for (const HudText& t : texts) {
        out << t.text << "@" << t.x << "," << t.y << "," << t.scale
            << (t.align == Align::Left    ? "<"
                : t.align == Align::Right ? ">"
                                          : "|")
            << (std::string(t.font) == kLargeFont ? "L" : "") << "\n";
    }
    return out.str();
}

// ---- The control tick's values ----

TEST(EspooDisplayRules, EnergyTextAndFraction) {
    const struct {
        double fraction;
        const char* text;
    } texts[] = {{1.0004, "100%"}, {0.999, "99.9%"}, {0.5, "50.0%"}, {1.25, "125%"}, {0.0, "0.0%"}};
    for (const auto& row : texts) {
        EXPECT_EQ(energyTextOf(row.fraction), row.text) << row.fraction;
    }
    // Before the reference (or with a reference of exactly 0) nothing is divided.
    EXPECT_EQ(energyFractionOf(3.0, 5.0, 8.0, false), 0.0);
    EXPECT_EQ(energyFractionOf(3.0, 5.0, 0.0, true), 0.0);
    EXPECT_EQ(energyFractionOf(3.0, 5.0, 16.0, true), 0.5);
    // An absurd fraction stays within the line's 31 characters.
    EXPECT_LE(energyTextOf(1e300).size(), 31u);
}

TEST(EspooDisplayRules, PilotLineAndScoreLines) {
    const std::string longName(40, 'n');
    const struct {
        std::vector<std::string> names;
        std::vector<double> values;
        std::string text;
    } rows[] = {
        {{"vx"}, {1.234}, "Pilot Data: vx: 1.23."},
        {{"vx", "height"}, {-0.5, 12.0}, "Pilot Data: vx: -0.50; height: 12.00."},
        {{"a", "b", "c"}, {1, 2, 3}, "Pilot Data: a: 1.00; b: 2.00."},
        {{longName, "b"}, {1, 2}, "Pilot Data: " + std::string(31, 'n') + "; b: 2.00."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(pilotDataTextOf(row.names, row.values), row.text);
    }
    EXPECT_EQ(scoreLines(1, 12.345), std::vector<std::string>{"Score: 12.35"});
    EXPECT_EQ(scoreLines(2, 0.5), (std::vector<std::string>{"Score:", "0.50"}));
}

// ---- The scene ----

TEST(EspooDisplayRules, ScenePicturesPerLevel) {
    const auto slots = [](const SceneFacts& f) {
        std::ostringstream out;
        for (const ScenePicture& p : scenePictures(f)) {
            out << (p.wave ? std::string("W") : std::to_string(p.slot)) << " ";
        }
        return out.str();
    };
    SceneFacts f;
    const struct {
        int level;
        bool running, barrier, zapperA, zapperB;
        const char* slots;
    } rows[] = {
        {0, true, false, false, false, ""},
        {1, true, false, false, false, "3 "},
        {2, true, false, false, false, "5 56 "},
        {4, true, true, false, false, "7 9 8 10 "},
        {9, true, false, false, false, "7 9 8 "},
        {5, true, false, false, false, "24 17 18 19 20 21 22 23 "},
        {6, true, false, true, true, "W 26 27 26 27 25 "},
        {7, true, false, false, true, "W 26 27 25 "},
        {6, false, false, true, true, "25 "},
        {8, true, false, false, false, "50 "},
        {10, true, false, false, false, "53 54 55 W "},
        {10, false, false, false, false, "53 54 55 "},
    };
    for (const auto& row : rows) {
        f.level = row.level;
        f.running = row.running;
        f.barrierShown = row.barrier;
        f.zapperA = row.zapperA;
        f.zapperB = row.zapperB;
        EXPECT_EQ(slots(f), row.slots) << "level " << row.level;
    }
    // The beam dots move with the phase: along x for zapper A, along y (turned) for zapper B.
    f = SceneFacts{};
    f.level = 6;
    f.running = f.zapperA = f.zapperB = true;
    f.beamPhase = 0.3;
    const std::vector<ScenePicture> p = scenePictures(f);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_DOUBLE_EQ(p[2].x, 33.9);
    EXPECT_DOUBLE_EQ(p[2].y, 12.0);
    EXPECT_DOUBLE_EQ(p[4].y, -6.7);
    EXPECT_DOUBLE_EQ(p[4].angle, 1.5708);
    EXPECT_DOUBLE_EQ(p[4].scaleY, 2.0);
}

TEST(EspooDisplayRules, TheLaserRunsFromNearThePivotToItsTarget) {
    // Straight down from the pivot at (44, 17) to (44, 4.2): it starts 2.8 m below the pivot.
    LaserBeam beam = laserBeamOf(44.0, 17.0, -M_PI / 2, 44.0, 4.2);
    EXPECT_NEAR(beam.midX, 44.0, 1e-12);
    EXPECT_NEAR(beam.midY, 9.2, 1e-12);
    EXPECT_NEAR(beam.length, 10.0, 1e-12);
    // A 3-4-5 direction.
    const double angle = std::atan2(-4.0, -3.0);
    beam = laserBeamOf(0.0, 0.0, angle, -6.0, -8.0);
    EXPECT_NEAR(beam.length, 10.0 - 2.8, 1e-12);
    EXPECT_NEAR(beam.midX, 0.5 * (-1.68 - 6.0), 1e-12);
}

// ---- The overlay's texts ----

TEST(EspooDisplayRules, HeadsUpTextsPerLevel) {
    OverlayFacts base;
    base.pilotData = "PD";
    base.energy = "E%";
    base.title = "T";
    base.hint = "H";
    const auto with = [&](int level, int stage, bool early, bool pilot, bool autoRelease,
                          bool ref) {
        OverlayFacts f = base;
        f.level = level;
        f.stage = stage;
        f.early = early;
        f.pilotLine = pilot;
        f.autoRelease = autoRelease;
        f.energyRefTaken = ref;
        return f;
    };
    const struct {
        const char* name;
        OverlayFacts facts;
        const char* texts;
    } rows[] = {
        {"1 early", with(1, 0, true, true, true, true),
         "PD@0.01,0.05,0.9<\nAuto Release@0.01,0.087,1<\nH@0.01,0.015,0.75<\n"},
        {"1 late, no pilot line", with(1, 0, false, false, true, true),
         "Auto Release@0.01,0.025,1<\n"},
        {"2 early", with(2, 0, true, true, true, false),
         "Auto Release@0.01,0.05,1<\nPD@0.4,0.02,0.9<\nH@0.01,0.015,0.75<\n"},
        {"2 late", with(2, 0, false, true, true, false),
         "Auto Release@0.01,0.062,1<\nPD@0.01,0.02,0.9<\n"},
        {"2 late, no pilot line", with(2, 0, false, false, true, false),
         "Auto Release@0.01,0.02,1<\n"},
        {"3 stage 3", with(3, 3, false, true, true, false),
         "PD@0.5,0.98,0.9|\nAuto Release@0.5,0.95,1|\n"},
        {"3 stage 2", with(3, 2, false, true, true, false),
         "PD@0.99,0.98,0.9>\nAuto Release@0.99,0.95,1>\n"},
        {"3 stage 2, no pilot line", with(3, 2, false, false, true, false),
         "Auto Release@0.99,0.98,1>\n"},
        {"4 stage 1", with(4, 1, false, true, true, true),
         "Energy@0.935,0.97,0.75<\nE%@0.935,0.94,0.85<\nKE@0.645,0.98,0.75>\n"
         "PE@0.645,0.955,0.75>\nTot@0.645,0.93,0.75>\nPD@0.01,0.025,0.9<\n"
         "Auto Release@0.01,0.062,1<\n"},
        {"9 stage 3 before the reference", with(9, 3, false, true, true, false),
         "Auto Release@0.075,0.118,1<\n"},
        {"9 stage 3", with(9, 3, false, true, false, true),
         "Energy@0.005,0.08,0.75<\nE%@0.005,0.05,0.85<\nKE@0.355,0.09,0.75<\n"
         "PE@0.355,0.065,0.75<\nTot@0.355,0.04,0.75<\n"},
        {"5 stage 1", with(5, 1, false, true, true, true),
         "PD@0.5,0.98,0.9|\nAuto Release@0.075,0.1,1<\nEnergy@0.005,0.06,0.75<\n"
         "E%@0.005,0.03,0.85<\nKE@0.355,0.07,0.75<\nPE@0.355,0.045,0.75<\n"
         "Tot@0.355,0.02,0.75<\n"},
        {"5 stage 2 early", with(5, 2, true, true, false, false), "H@0.99,0.015,0.75>\n"},
        {"6", with(6, 1, true, true, true, false), "Auto Release@0.075,0.1,1<\n"},
        {"7 before the reference", with(7, 1, true, true, true, false), ""},
        {"8", with(8, 1, true, true, true, true), "Auto Release@0.05,0.05,1<\n"},
        {"10", with(10, 1, false, true, true, true), "Auto Release@0.05,0.05,1<\n"},
        {"0", with(0, 1, true, true, true, true), ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(layout(overlayTexts(row.facts)), row.texts) << row.name;
    }
}

TEST(EspooDisplayRules, PauseTitleAndHintPerLevel) {
    for (int level = 0; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        OverlayFacts f;
        f.level = level;
        f.title = "T";
        f.hint = "H";
        f.paused = true;
        f.early = false;
        std::string pause;
        if (level == 1 || level == 2 || level == 6 || level == 7 || level == 8) {
            pause = "PAUSE@0.85,0.95,1.2<L\n";
        } else if (level == 3 || level == 4 || level == 9 || level == 10) {
            pause = "PAUSE@0.01,0.95,1.2<L\n";
        } else if (level == 5) {
            pause = "PAUSE@0.88,0.035,1.2<L\n";
        }
        EXPECT_EQ(layout(overlayTexts(f)), pause);
        f.paused = false;
        f.titleShown = true;
        EXPECT_EQ(layout(overlayTexts(f)), level < 6 ? "T@0.01,0.97,0.8<\n" : "T@0.12,0.97,0.8<\n");
        f.titleShown = false;
        f.early = true;
        const bool hinted = (level >= 1 && level <= 4) || level == 9 || level == 10;
        EXPECT_EQ(layout(overlayTexts(f)), hinted       ? "H@0.01,0.015,0.75<\n"
                                           : level == 5 ? "H@0.99,0.015,0.75>\n"
                                                        : "");
    }
    OverlayFacts early;
    early.level = 5;
    early.paused = true;
    EXPECT_EQ(layout(overlayTexts(early)), "PAUSE@0.88,0.065,1.2<L\n@0.99,0.015,0.75>\n");
}

// ---- The mission-complete panel ----

TEST(EspooDisplayRules, ThePanelPerLevel) {
    const struct {
        int level;
        const char* title;
        double ty, hy, ry;
    } rows[] = {
        {1, "Ahchoo Mission Complete", 0.55, 0.06, 0.65},
        {2, "Buckaroo Mission Complete", 0.35, 0.96, 0.45},
        {3, "Vindaloo Mission Complete", 0.47, 0.96, 0.57},
        {4, "Gentoo Mission Complete", 0.47, 0.96, 0.57},
        {5, "Ballyhoo Mission Complete", 0.63, 0.96, 0.73},
        {6, "Voodoo Mission Complete", 0.47, 0.96, 0.57},
        {7, "Voodoo Paluu Mission Complete", 0.47, 0.96, 0.57},
        {8, "Bugaboo Mission Complete", 0.6, 0.96, 0.7},
        {9, "Gentoo Paluu Mission Complete", 0.47, 0.96, 0.57},
        {10, "Shampoo Mission Complete", 0.47, 0.96, 0.57},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        PanelFacts f;
        f.level = row.level;
        f.scoreText = "3.25";
        f.bestText = "1.50";
        f.hint = "H";
        for (const bool newBest : {false, true}) {
            f.newBest = newBest;
            const Panel panel = completePanel(f);
            const double ty = row.ty;
            const double after = newBest ? 0.05 : 0.0; // the new-best line pushes the rest down
            std::ostringstream expected;
            expected << row.title << "@0.5," << ty << ",1|L\n"
                     << "Extra Achievements:@0.49," << ty - 0.05 << ",1>\n"
                     << "Score:@0.49," << ty - 0.09 << ",1>\n"
                     << "3.25@0.51," << ty - 0.09 << ",1<\n"
                     << "Previous Best:@0.49," << ty - 0.13 << ",1>\n"
                     << "1.50@0.51," << ty - 0.13 << ",1<\n";
            if (newBest) {
                expected << "New High Score@0.5," << ty - 0.18 << ",1|L\n";
            }
            expected << "Improve score by making@0.5," << ty - 0.18 - after << ",1|\n"
                     << "springs stretch more.@0.5," << ty - 0.22 - after << ",1|\n"
                     << "H@0.5," << row.hy << ",0.75|\n"
                     << "(0 of 0)@0.51," << ty - 0.05 << ",1<\n";
            // Compared at the printed precision: the heights are sums of steps.
            EXPECT_EQ(layout(panel.texts), expected.str());
            ASSERT_EQ(panel.images.size(), 1u); // the check alone
            EXPECT_EQ(panel.images[0].slot, kCheckSlot);
            EXPECT_DOUBLE_EQ(panel.images[0].x, 0.5);
            EXPECT_DOUBLE_EQ(panel.images[0].y, row.ry);
        }
    }
    EXPECT_TRUE(completePanel(PanelFacts{}).texts.empty()); // level 0 has no panel
}

TEST(EspooDisplayRules, TheTokenRowIsCentredAndTheExtrasCounted) {
    PanelFacts f;
    f.level = 3;
    f.levelTokens = 4;
    f.runMask = 0x12;    // tokens 1 and 4 in this run
    f.storedMask = 0x03; // tokens 0 and 1 from before
    Panel panel = completePanel(f);
    // The row: the check and two tokens, 0.095 apart, centred on 0.5, at scale 1.6.
    ASSERT_EQ(panel.images.size(), 3u + 3u);
    const int rowSlots[] = {kCheckSlot, tokenScreenSlot(1), tokenScreenSlot(4)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panel.images[i].slot, rowSlots[i]);
        EXPECT_NEAR(panel.images[i].x, 0.5 + (i - 1) * 0.095, 1e-12);
        EXPECT_DOUBLE_EQ(panel.images[i].y, 0.57);
        EXPECT_DOUBLE_EQ(panel.images[i].scale, 1.6);
    }
    // The extras: tokens 0, 1 and 4 from 0.528 by 0.04275 on the "Extra Achievements:" line.
    const int extraSlots[] = {tokenScreenSlot(0), tokenScreenSlot(1), tokenScreenSlot(4)};
    for (int i = 0; i < 3; ++i) {
        const PanelImage& image = panel.images[static_cast<std::size_t>(3 + i)];
        EXPECT_EQ(image.slot, extraSlots[i]);
        EXPECT_NEAR(image.x, 0.528 + i * 0.04275, 1e-12);
        EXPECT_NEAR(image.y, 0.42, 1e-12);
        EXPECT_DOUBLE_EQ(image.scale, 0.72);
    }
    EXPECT_EQ(panel.texts.back().text, "(3 of 4)");
    EXPECT_NEAR(panel.texts.back().x, 0.528 + 3 * 0.04275, 1e-12);
    f.fullMonty = true;
    EXPECT_EQ(completePanel(f).texts.back().text, "(Full Monty)");
}

// ---- In the game ----

class EspooDraw : public zeltest::MissionGame {
protected:
    // The event level entered from the hub with the shipped parse file as the student's own.
    Zelvane& enterLevel(int level, const std::string& parseFile = "") {
        Zelvane& game = loadGame();
        if (parseFile.empty()) {
            shippedParseFileAsOwn(kParseFile);
        } else {
            std::filesystem::create_directories(game.dataFolder + "parseFiles");
            std::ofstream(game.dataFolder + "parseFiles/" + kParseFile) << parseFile;
        }
        zeltest::StdoutCapture out;
        game.selectOnEntry = false;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        if (level != 1) {
            game.mileStone.setLocIScore(kLevelScore, level);
            game.mileStone.writeLocData();
            game.restartWorld = true;
            game.switchWorld();
        }
        console += out.text();
        EXPECT_EQ(game.currentWorld, kWorld);
        EXPECT_EQ(worldValues().tarzanLevel, level);
        return game;
    }
    // The image calls of a slot.
    std::vector<Call> slotImages(const RecordingGraphics& g, int slot) const {
        std::vector<Call> found;
        const Tarn::Image* image = game_->imageManager.slot(slot).image;
        for (const Call& call : g.of(RecordingGraphics::Kind::Image)) {
            if (image != nullptr && call.image == image) {
                found.push_back(call);
            }
        }
        return found;
    }
    static int veils(const RecordingGraphics& g) {
        int n = 0;
        for (const Call& call : g.of(RecordingGraphics::Kind::FillRect)) {
            n += (call.colour & 0xFFFFFFu) == 0x58u ? 1 : 0;
        }
        return n;
    }
    bool holding() const { return worldValues().handFlying[0] == 0; }
    void fallOntoRing1() {
        runUntil([&] { return holding(); }, 1200);
    }
    std::vector<std::string> boardTexts(int b) const {
        std::vector<std::string> texts;
        const Billboard& board = game_->billboards[b];
        for (int i = 0; i < board.stringCount; ++i) {
            texts.push_back(board.strings[static_cast<std::size_t>(i)].text);
        }
        return texts;
    }
};

// Before the first catch's reference the energy fraction is 0 and neither the bars nor the energy
// labels appear, whatever the bars' flag says; once the reference is taken the bars carry the
// kinetic and potential shares and the fraction is their sum (the hand's energy is kept while it
// swings: within the integrator's drift).
TEST_F(EspooDraw, EnergyBarsAndFractionOnlyAfterTheReference) {
    Zelvane& game = enterLevel(5);
    WorldValues& w = worldValues();
    runUntilRunning();
    ASSERT_FALSE(w.energyRefTaken);
    frame();
    EXPECT_EQ(w.energyFraction, 0.0);
    EXPECT_EQ(w.energyText, "0.0%");
    w.energyBarsShown = true;
    RecordingGraphics before;
    game.wTarzanDrawOverlay(before);
    for (int slot = kKineticBarSlot; slot <= kTotalBarSlot; ++slot) {
        EXPECT_TRUE(slotImages(before, slot).empty()) << slot;
    }

    runUntil([&] { return w.energyRefTaken; }, 2000);
    frame(40);
    ASSERT_TRUE(w.energyBarsShown);
    const double vx = w.handVx[0], vy = w.handVy[0];
    const double kinetic = 0.5 * (vx * vx + vy * vy);
    const double potential = (w.massY[0] - w.energyRefHeight) * w.tarzanGravity;
    game.wTarzanPreItf(0.005);
    EXPECT_NEAR(w.bars[0]->value, kinetic / w.energyStart, 1e-9);
    EXPECT_NEAR(w.bars[1]->value, potential / w.energyStart, 1e-9);
    EXPECT_NEAR(w.bars[2]->value, w.energyFraction, 1e-9);
    EXPECT_NEAR(w.energyFraction, 1.0, 0.02);
    EXPECT_EQ(w.energyText, energyTextOf(w.energyFraction));
    RecordingGraphics after;
    game.wTarzanDrawOverlay(after);
    for (int slot = kKineticBarSlot; slot <= kTotalBarSlot; ++slot) {
        EXPECT_EQ(slotImages(after, slot).size(), 1u) << slot;
    }
    // The boxes are wide and thin: each bar fills its box's height from the left edge.
    for (const auto& bar : w.bars) {
        EXPECT_FALSE(bar->vertical);
        EXPECT_FLOAT_EQ(bar->barLeft, static_cast<float>(bar->x0));
        EXPECT_FLOAT_EQ(bar->barBottom, static_cast<float>(bar->y0));
        EXPECT_FLOAT_EQ(bar->barTop, static_cast<float>(bar->y1));
        EXPECT_LT(bar->barRight, bar->x1 + 0.001);
    }
}

// Between the goal and the finish the cry billboard is restarted every tick with the growing
// score: at the cry position in score mode 1, at the two hint positions in mode 2; after the
// finish it is left to the cheer.
TEST_F(EspooDraw, TheScoreBillboardFollowsTheScoreUntilTheFinish) {
    Zelvane& game = enterLevel(1);
    WorldValues& w = worldValues();
    runUntilRunning();
    w.goalReached = true;
    w.cryX = 30.0;
    w.cryY = 12.0;
    w.hint1X = 20.0;
    w.hint1Y = 5.0;
    w.hint2X = 21.0;
    w.hint2Y = 4.0;
    const int board = w.cryBillboard;
    w.scoreMode = 1;
    for (const double score : {0.25, 1.5}) {
        w.tarzanScore = score;
        game.wTarzanPreItf(0.005);
        ASSERT_EQ(boardTexts(board), scoreLines(1, score));
        const Billboard::Entry& e = game.billboards[board].strings[0];
        EXPECT_EQ(e.font, 1);
        EXPECT_EQ(e.alignment, 0);
        EXPECT_FLOAT_EQ(e.x, 30.0f);
        EXPECT_FLOAT_EQ(e.y, 12.0f);
        EXPECT_FLOAT_EQ(e.size, 1.0f);
    }
    w.scoreMode = 2;
    w.tarzanScore = 2.75;
    game.wTarzanPreItf(0.005);
    ASSERT_EQ(boardTexts(board), (std::vector<std::string>{"Score:", "2.75"}));
    EXPECT_FLOAT_EQ(game.billboards[board].strings[0].x, 20.0f);
    EXPECT_FLOAT_EQ(game.billboards[board].strings[1].y, 4.0f);
    w.missionFinished = true;
    w.tarzanScore = 9.0;
    game.wTarzanPreItf(0.005);
    EXPECT_EQ(boardTexts(board), (std::vector<std::string>{"Score:", "2.75"}));
}

// The pilot line takes the first two displays of the student's file.
TEST_F(EspooDraw, ThePilotLineFromTheDisplays) {
    Zelvane& game = enterLevel(1);
    WorldValues& w = worldValues();
    runUntilRunning();
    frame();
    {
        zeltest::StdoutCapture quiet;
        game.wTarzanPreItf(0.005);
    }
    const int n = game.simpleItf.nDisplays;
    ASSERT_GT(n, 0); // the shipped file shows the hand's velocity
    std::vector<std::string> names;
    std::vector<double> values;
    for (int i = 0; i < std::min(n, 2); ++i) {
        names.push_back(game.simpleItf.getDisplayName(i));
        values.push_back(game.simpleItf.getDisplayVal(i));
    }
    EXPECT_EQ(w.pilotDataText, pilotDataTextOf(names, values));
    EXPECT_EQ(w.pilotDataText.rfind("Pilot Data: ", 0), 0u);
}

// The catch circles: every catchable ring but the one held, each 2 m image at the ring stretched
// by its catch box; when the hand lets go every circle is back.
TEST_F(EspooDraw, TheHeldRingHasNoCatchCircle) {
    Zelvane& game = enterLevel(2);
    WorldValues& w = worldValues();
    runUntilRunning();
    const auto circlesAt = [&] {
        RecordingGraphics g;
        game.wTarzanDrawOverlay(g);
        std::vector<double> xs;
        for (const Call& call : slotImages(g, kRingCircleSlot)) {
            xs.push_back(call.x);
            EXPECT_FLOAT_EQ(call.z, 0.65f);
        }
        return xs;
    };
    int catchable = 0;
    for (int j = 0; j < w.massCount; ++j) {
        catchable += w.massCatchable[static_cast<std::size_t>(j)] != 0 ? 1 : 0;
    }
    ASSERT_GE(catchable, 2);
    EXPECT_EQ(circlesAt().size(), static_cast<std::size_t>(catchable));
    fallOntoRing1();
    const std::vector<double> held = circlesAt();
    ASSERT_EQ(held.size(), static_cast<std::size_t>(catchable - 1));
    for (const double x : held) {
        EXPECT_GT(std::fabs(x - game.view.screenX(w.massX[1])), 1.0);
    }
    // The circle's scale: the catch box over the image's own metre size, at the view's zoom.
    RecordingGraphics g;
    game.wTarzanDrawOverlay(g);
    const std::vector<Call> circles = slotImages(g, kRingCircleSlot);
    ASSERT_FALSE(circles.empty());
    EXPECT_FLOAT_EQ(circles[0].scaleX, circles[0].scaleY);

    Tarn::env().getKeyboard(0)->keyDown(' ', -1, 0);
    frame();
    Tarn::env().getKeyboard(0)->keyUp(' ', -1, 0);
    frame();
    ASSERT_FALSE(holding());
    EXPECT_EQ(circlesAt().size(), static_cast<std::size_t>(catchable));
}

// With billboardsFollowView a billboard tied to the view takes the zoom over 0.9 as its text
// scale; one that is not keeps 1, and without the flag every board is drawn at 1.
TEST_F(EspooDraw, BillboardsFollowTheViewsZoom) {
    Zelvane& game = enterLevel(5);
    WorldValues& w = worldValues();
    ASSERT_TRUE(w.billboardsFollowView);
    game.view.zoom = 1.35;
    game.billboards[2].view = nullptr;
    RecordingGraphics g;
    game.wTarzanDraw(g);
    EXPECT_FLOAT_EQ(game.billboards[1].textScale, static_cast<float>(1.35f / 0.9));
    EXPECT_FLOAT_EQ(game.billboards[2].textScale, 1.0f);
    w.billboardsFollowView = false;
    game.billboards[1].textScale = 0.5f;
    game.wTarzanDraw(g);
    EXPECT_FLOAT_EQ(game.billboards[1].textScale, 1.0f);
}

// The boards of a level that follows the view (5, 8, 10), or of the lift world, leave nothing
// behind: the next level that does not follow it draws its labels at their own sizes at any
// zoom, its boards untied from the view.
TEST_F(EspooDraw, ALevelAfterAZoomedOneDrawsItsBoardsAtTheirOwnSize) {
    Zelvane& game = enterLevel(5);
    game.view.zoom = 0.765;
    RecordingGraphics g;
    game.wTarzanDraw(g);
    ASSERT_FLOAT_EQ(game.billboards[1].textScale, static_cast<float>(0.765f / 0.9));
    for (const int b : {1, 2}) { // as the lift world leaves them
        game.billboards[b].scaleWithZoom = true;
        game.billboards[b].textScale = 0.85f;
    }
    {
        zeltest::StdoutCapture quiet;
        game.mileStone.setLocIScore(kLevelScore, 3);
        game.mileStone.writeLocData();
        game.restartWorld = true;
        game.switchWorld();
    }
    WorldValues& w = worldValues();
    ASSERT_EQ(w.tarzanLevel, 3);
    ASSERT_FALSE(w.billboardsFollowView);
    for (const int b : {1, 2}) {
        SCOPED_TRACE(b);
        EXPECT_FLOAT_EQ(game.billboards[b].textScale, 1.0f);
        EXPECT_EQ(game.billboards[b].view, nullptr);
        EXPECT_FALSE(game.billboards[b].scaleWithZoom);
    }
    game.view.zoom = 0.765;
    game.wTarzanDraw(g);
    EXPECT_FLOAT_EQ(game.billboards[1].textScale, 1.0f);
    EXPECT_FLOAT_EQ(game.billboards[2].textScale, 1.0f);
}

// Level 4's scene: the four pictures with the barrier, the zapper turned by the laser's angle, the
// laser only while it is on; every slot drawn is one the level filled.
TEST_F(EspooDraw, Level4DrawsItsSceneTheZapperAndTheLaser) {
    Zelvane& game = enterLevel(4);
    WorldValues& w = worldValues();
    runUntilRunning();
    console.clear();
    w.barrierShown = true;
    w.zapOn = false;
    RecordingGraphics g;
    {
        zeltest::StdoutCapture out;
        game.draw(g);
        console += out.text();
    }
    for (const int slot : {4, 7, 8, 9, 10, kZapperSlot}) {
        EXPECT_EQ(slotImages(g, slot).size(), 1u) << slot;
    }
    EXPECT_TRUE(slotImages(g, kLaserSlot).empty());
    EXPECT_FLOAT_EQ(slotImages(g, 7)[0].z, 0.15f);
    w.zapOn = true;
    w.laserAngle = -2.0;
    w.laserTargetX = 36.58;
    w.laserTargetY = 9.83;
    RecordingGraphics zap;
    {
        zeltest::StdoutCapture out;
        game.draw(zap);
        console += out.text();
    }
    const std::vector<Call> laser = slotImages(zap, kLaserSlot);
    ASSERT_EQ(laser.size(), 1u);
    const LaserBeam beam = laserBeamOf(w.laserOriginX, w.laserOriginY, -2.0, 36.58, 9.83);
    EXPECT_NEAR(laser[0].x, game.view.screenX(beam.midX), 0.01);
    EXPECT_NEAR(laser[0].y, game.view.screenY(beam.midY), 0.01);
    EXPECT_NEAR(laser[0].scaleY / laser[0].scaleX, 10.0 / beam.length, 1e-4);
    EXPECT_EQ(zeltest::countOf(console, "has not been set"), 0) << console;
}

// The net's anchor dots where the level asks for them, and a bubble marker at each inflation
// station, twice the station's size across; the level tables say how many.
TEST_F(EspooDraw, NetDotsAndBubbleMarkersPerLevel) {
    Zelvane& game = enterLevel(1);
    for (const int level : {1, 2, 9, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (level != 1) {
            zeltest::StdoutCapture out;
            game.mileStone.setLocIScore(kLevelScore, level);
            game.mileStone.writeLocData();
            game.restartWorld = true;
            game.switchWorld();
        }
        const WorldValues& w = worldValues();
        ASSERT_EQ(w.tarzanLevel, level);
        const std::size_t L = static_cast<std::size_t>(level);
        RecordingGraphics g;
        game.wTarzanDraw(g);
        game.wTarzanDrawOverlay(g);
        const std::vector<Call> dots = slotImages(g, 2);
        EXPECT_EQ(dots.size(), levelNets()[L].anchorDots ? 2u : 0u);
        for (const Call& dot : dots) {
            EXPECT_FLOAT_EQ(dot.z, 0.2f);
        }
        const std::vector<Call> bubbles = slotImages(g, 51);
        ASSERT_EQ(bubbles.size(), static_cast<std::size_t>(levelCounts()[L].stations));
        for (std::size_t k = 0; k < bubbles.size(); ++k) {
            EXPECT_NEAR(bubbles[k].x, game.view.screenX(w.bubbleX[k]), 0.01);
            EXPECT_NEAR(bubbles[k].y, game.view.screenY(w.bubbleY[k]), 0.01);
        }
        if (bubbles.size() == 2) {
            // Scales in proportion to the stations' sizes.
            EXPECT_NEAR(bubbles[0].scaleX / bubbles[1].scaleX, w.bubbleSize[0] / w.bubbleSize[1],
                        1e-5);
        }
    }
}

// The menu and a survey each draw alone; level 1's running scene draws without a missing slot.
TEST_F(EspooDraw, MenuSurveyAndSceneDrawWithoutAMissingSlot) {
    Zelvane& game = loadGame();
    shippedParseFileAsOwn(kParseFile);
    {
        zeltest::StdoutCapture out;
        game.selectOnEntry = true;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        console += out.text();
    }
    ASSERT_TRUE(worldValues().tarzanMenuActive);
    frame(5);
    RecordingGraphics menu;
    {
        zeltest::StdoutCapture out;
        game.draw(menu);
        console += out.text();
    }
    EXPECT_FALSE(menu.of(RecordingGraphics::Kind::Image).empty()); // the menu's cursor at least
    EXPECT_TRUE(slotImages(menu, kCrosshairsSlot).empty());

    pressKey(Tarn::Keyboard::kEnter);
    runUntil([&] { return !worldValues().tarzanMenuActive; }, 200);
    runUntilRunning();
    RecordingGraphics scene;
    {
        zeltest::StdoutCapture out;
        game.draw(scene);
        console += out.text();
    }
    EXPECT_EQ(slotImages(scene, kCrosshairsSlot).size(), 1u);

    ASSERT_TRUE(game.mileStone.startSurvey(0, {0, 1, 2}, false, MileStone::kShortSurvey));
    ASSERT_TRUE(game.surveyActive());
    RecordingGraphics survey;
    {
        zeltest::StdoutCapture out;
        game.draw(survey);
        console += out.text();
    }
    EXPECT_TRUE(slotImages(survey, 4).empty()); // no scene
    EXPECT_TRUE(slotImages(survey, kCrosshairsSlot).empty());
    EXPECT_EQ(zeltest::countOf(console, "has not been set"), 0) << console;
    EXPECT_EQ(zeltest::countOf(console, "out of range"), 0) << console;
}

// The scripted flight of "1. Ahchoo" drawn every frame: the panel replaces the tokens and the
// crosshairs once the mission is finished, with the level's title and this run's texts.
TEST_F(EspooDraw, TheLevel1FlightEndsWithItsPanel) {
    Zelvane& game = enterLevel(1);
    runUntilRunning();
    const WorldValues& w = worldValues();
    const auto drawFrame = [&] {
        RecordingGraphics g;
        zeltest::StdoutCapture out;
        game.draw(g);
        console += out.text();
        return g;
    };
    int frames = 0;
    while (!holding() && frames < 1200) {
        frame();
        drawFrame();
        ++frames;
    }
    while (holding() && frames < 5000) {
        const TTMass& m = game.crafts[0]->masses[0];
        const bool go =
            m.vx > 0.0 && zeltest::espooPathReachesTheNet(m.x, m.y, m.vx, m.vy, *w.nets[0]);
        if (go) {
            Tarn::env().getKeyboard(0)->keyDown(' ', -1, 0);
        }
        frame();
        if (go) {
            Tarn::env().getKeyboard(0)->keyUp(' ', -1, 0);
        }
        drawFrame();
        ++frames;
    }
    while (!w.missionFinished && frames < 8000) {
        frame();
        drawFrame();
        ++frames;
    }
    ASSERT_TRUE(w.missionFinished);
    const RecordingGraphics g = drawFrame();
    EXPECT_TRUE(slotImages(g, kCrosshairsSlot).empty());
    EXPECT_EQ(slotImages(g, kCheckSlot).size(), 1u);
    PanelFacts facts;
    facts.level = 1;
    facts.scoreText = w.scoreText;
    facts.bestText = w.bestText;
    const Panel panel = completePanel(facts);
    EXPECT_EQ(panel.texts[0].text, "Ahchoo Mission Complete");
    char score[32];
    std::snprintf(score, sizeof score, "%.2f", w.tarzanScore);
    EXPECT_EQ(w.scoreText, score);
    EXPECT_EQ(w.bestText, "0.00");
    EXPECT_EQ(zeltest::countOf(console, "has not been set"), 0);
}

// A student's file that does not parse: the overlay writes the four parse-error texts and no veil
// covers them. The test fonts have one glyph for one letter of each text ("P", "Z", "L", "Y").
TEST_F(EspooDraw, AFailedParseShowsItsTextsWithoutAVeil) {
    Zelvane& game = enterLevel(1, "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnInputs:1\n");
    ASSERT_FALSE(game.parseOk);
    frame(100);
    RecordingGraphics g;
    game.wTarzanDrawOverlay(g);
    EXPECT_EQ(veils(g), 0);

    const std::string glyphs = "Define CharList\r\n('P', 'Z', 'L', 'Y')\r\n"
                               "Define WidthList\r\n(10, 11, 12, 13)\r\n"
                               "Define RectList\r\n((0,0,10,20),(10,0,11,20),(21,0,12,20),"
                               "(33,0,13,20))\r\n"
                               "Define OffsetList\r\n((0,0),(0,0),(0,0),(0,0))\r\n";
    ASSERT_TRUE(zeltest::loadTestFonts(
        {{"FONT_WONB18", "fonts/A", 64, 32, glyphs},
         {"FONT_WONB26", "fonts/B", 64, 32, glyphs + "LayerSetScale 0 1.5;\r\n"}}));
    game.screenWriter.init(&game.view, game.screenWidthF);
    worldValues().titleShown = false;
    worldValues().levelHint.clear();
    video.device().forget();
    game.wTarzanDrawOverlay(*Tarn::winEnv().getGraphics());
    const std::vector<zeltest::DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
    const float width = game.screenWriter.screenWidth;
    const float height = game.screenWriter.screenHeight;
    const struct {
        const char* text;
        float sourceX;
        double y;
    } expected[] = {
        {"PARSE ERROR:", 0, 0.75},
        {"To fix the error, quit Zelvane now,", 10, 0.7},
        {"and examine the parseLog.txt file.", 21, 0.66},
        {"Your error should be at the end of the file.", 33, 0.62},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        int found = 0;
        for (const zeltest::DrawnQuad& q : quads) {
            if (q.sourceX == e.sourceX && std::abs((q.left + q.right) / 2 - 0.5f * width) <= 0.5f &&
                std::abs((q.top + q.bottom) / 2 - (1.0f - static_cast<float>(e.y)) * height) <
                    1e-3f) {
                ++found;
            }
        }
        EXPECT_EQ(found, 1);
    }
}

} // namespace
