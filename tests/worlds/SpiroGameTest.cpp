// The turning wheel in the game object: the interface loader over a table of parse files, and
// what Draw and DrawOverlay put on a recording device by stage, sensor and survey.
#include "framework/windows/WinEnvironment.h"
#include "support/ParseErrorBlock.h"
#include "support/RecordingGraphics.h"
#include "support/RecordingVideo.h"
#include "support/TestFonts.h"
#include "worlds/MissionGame.h"
#include "worlds/wSpiro.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace spiro;
using Kind = zeltest::RecordingGraphics::Kind;

class SpiroGame : public zeltest::MissionGame {
protected:
    Zelvane& enterSpiro() {
        Zelvane& game = loadGame();
        zeltest::StdoutCapture quiet;
        game.nextWorld = kWorld;
        game.restartWorld = false;
        game.switchWorld();
        EXPECT_EQ(game.currentWorld, kWorld);
        return game;
    }
    static void writeParseFile(Zelvane& game, const std::string& text) {
        std::filesystem::create_directories(game.dataFolder + "parseFiles");
        std::ofstream(game.dataFolder + "parseFiles/spiro.txt") << text;
    }
    static std::string defaultFile() {
        std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/spiro.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Calls at a depth.
    static int at(const zeltest::RecordingGraphics& g, Kind kind, float z) {
        int n = 0;
        for (const auto& call : g.of(kind)) {
            n += call.z == z ? 1 : 0;
        }
        return n;
    }
    static int veils(const zeltest::RecordingGraphics& g) {
        int n = 0;
        for (const auto& call : g.of(Kind::FillRect)) {
            n += (call.colour & 0xFFFFFFu) == 0x58u ? 1 : 0;
        }
        return n;
    }
};

TEST_F(SpiroGame, TheLoaderOverATableOfParseFiles) {
    Zelvane& game = enterSpiro();
    std::string oneDiscrete = defaultFile();
    oneDiscrete.replace(oneDiscrete.find("nCatInputs:0"), 12, "nCatInputs:1");
    std::string threeInputs = defaultFile();
    threeInputs.replace(threeInputs.find("nInputs:4"), 9, "nInputs:3");
    std::string overXY = defaultFile();
    overXY.replace(overXY.find("nDisplays:2"), 11, "nDisplays:3\nDisplay:across:x*y+vx-vy");
    const struct {
        std::string file;
        bool parses;
        int displays;
        int setting;
    } rows[] = {
        {defaultFile(), true, 2, 0},
        {oneDiscrete, false, 0, 0},
        {threeInputs, false, 0, 0},
        {overXY, true, 3, 0},
        {defaultFile() + "nCtsSettings:0\nnDiscSettings:1\ndiscSetting0:1\n", true, 2, 1},
    };
    for (const auto& row : rows) {
        writeParseFile(game, row.file);
        zeltest::StdoutCapture quiet;
        game.wSpiroLoadItf();
        EXPECT_EQ(game.parseOk, row.parses) << row.file;
        if (row.parses) {
            EXPECT_EQ(game.simpleItf.nDisplays, row.displays);
            EXPECT_EQ(game.simpleItf.getDiscreteSettings(), row.setting);
        }
    }
}

TEST_F(SpiroGame, OrbsAndTheBlinkingFlareByStage) {
    Zelvane& game = enterSpiro();
    WorldValues& w = worldValues();
    Rotator& blink = game.playClock.rotators[kBlinkRotator];
    const struct {
        int stage;
        bool orbA;
        bool orbB;
        double blink;
        int orbs;   // images at the orbs' depth
        int flares; // images at the flare's depth beyond the exit sign and the bridge
    } rows[] = {
        {0, true, true, 1.0, 2, 0},   {0, false, true, 1.0, 1, 0}, {1, false, false, 1.0, 0, 2},
        {1, false, false, 4.0, 0, 0}, {2, true, true, 1.0, 2, 0},  {3, false, false, 1.0, 0, 0},
    };
    for (const auto& row : rows) {
        w.mission.stage = row.stage;
        w.mission.orbA = row.orbA;
        w.mission.orbB = row.orbB;
        blink.angle = row.blink;
        zeltest::RecordingGraphics g;
        zeltest::StdoutCapture quiet;
        game.wSpiroDraw(g);
        EXPECT_EQ(at(g, Kind::Image, 0.26f), row.orbs) << row.stage;
        EXPECT_EQ(at(g, Kind::Image, 0.24f), 2 + row.flares) << row.stage << " " << row.blink;
    }
}

// An arrow as the recording saw it, in screen fractions (x from the left, y from the bottom, sizes
// of the screen's width): its tail and its tip, its length, its angle, its shaft's and head's
// widths and its colour. drawArrow draws the head, then the shaft: a strip of four vertices, two
// at each end, whose end stops short of the tip by the shaft's width over 2 sqrt 2.
struct SeenArrow {
    double tailX, tailY, tipX, tipY, length, angle, shaft, head;
    std::uint32_t colour;
};
SeenArrow seenArrow(const zeltest::RecordingGraphics::Call& head,
                    const zeltest::RecordingGraphics::Call& shaft, double width, double height) {
    const auto& v = shaft.vertices;
    const double sx = (v[0].x + v[1].x) / 2.0, sy = (v[0].y + v[1].y) / 2.0;
    const double ex = (v[2].x + v[3].x) / 2.0, ey = (v[2].y + v[3].y) / 2.0;
    const double t = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    const double ux = (ex - sx) / std::hypot(ex - sx, ey - sy);
    const double uy = (ey - sy) / std::hypot(ex - sx, ey - sy);
    const double length = std::hypot(ex - sx, ey - sy) + t / (2.0 * std::sqrt(2.0));
    double across = 0.0; // the head's widest point from the shaft's line
    for (const platform::Vertex& p : head.vertices) {
        across = std::max(across, std::fabs((p.x - sx) * uy - (p.y - sy) * ux));
    }
    SeenArrow a;
    a.tailX = sx / width;
    a.tailY = 1.0 - sy / height;
    a.tipX = (sx + length * ux) / width;
    a.tipY = 1.0 - (sy + length * uy) / height;
    a.length = length / width;
    a.angle = std::atan2(-uy, ux);
    a.shaft = t / width;
    a.head = 2.0 * (across - t / (2.0 * std::sqrt(2.0))) / width;
    a.colour = v[0].colour;
    return a;
}

// The five arrows at depth 0.33 from the sensor's parts, both ways round: the radial and
// tangential parts beside the lower instrument, the net x and y thrusts from the upper one's
// centre and their resultant ending there, 0.06 of the screen's width per unit, the parts green
// and wide, the net thrusts yellow and thin.
TEST_F(SpiroGame, TheThrustArrowsFollowTheSensor) {
    Zelvane& game = enterSpiro();
    WorldValues& w = worldValues();
    const double width = game.view.screenWidth;
    const double height = game.view.screenHeight;
    constexpr std::uint32_t kGreen = 0xFF7EC242u;  // (126, 194, 66)
    constexpr std::uint32_t kYellow = 0xFFE7CF1Eu; // (231, 207, 30)
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        ThrustSensor& t = w.sensor;
        t.radial = 0.5 * sign;
        t.tangential = -0.8 * sign;
        t.netX = -0.6 * sign;
        t.netY = 0.9 * sign;
        zeltest::RecordingGraphics g;
        {
            zeltest::StdoutCapture quiet;
            game.wSpiroDraw(g);
        }
        std::vector<zeltest::RecordingGraphics::Call> strips;
        for (const auto& call : g.of(Kind::TriStrip)) {
            if (call.z == 0.33f) {
                strips.push_back(call);
            }
        }
        ASSERT_EQ(strips.size(), 10u);
        const struct {
            bool fromTip; // placed by its tip (the resultant), else by its tail
            double x, y, length, angle, shaft, head;
            std::uint32_t colour;
        } expected[] = {
            {false, 0.14, 0.1, 0.06 * 0.5, sign > 0 ? 1.57 : -1.57, 0.003, 0.015, kGreen},
            {false, 0.07, 0.195, 0.06 * 0.8, sign > 0 ? 3.1415 : 0.0, 0.003, 0.015, kGreen},
            {false, 0.07, 0.9, 0.06 * 0.6, sign > 0 ? 3.1415 : 0.0, 0.0018, 0.009, kYellow},
            {false, 0.07, 0.9, 0.06 * 0.9, sign > 0 ? 1.57 : -1.57, 0.0018, 0.009, kYellow},
            {true, 0.07, 0.9, 0.06 * std::hypot(0.6, 0.9), std::atan2(0.9 * sign, -0.6 * sign),
             0.003, 0.015, kGreen},
        };
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            SCOPED_TRACE(i);
            const auto& e = expected[i];
            const SeenArrow a = seenArrow(strips[2 * i], strips[2 * i + 1], width, height);
            EXPECT_NEAR(e.fromTip ? a.tipX : a.tailX, e.x, 1e-5);
            EXPECT_NEAR(e.fromTip ? a.tipY : a.tailY, e.y, 1e-5);
            EXPECT_NEAR(a.length, e.length, 1e-5);
            EXPECT_NEAR(a.angle, e.angle, 2e-5);
            EXPECT_NEAR(a.shaft, e.shaft, 1e-5);
            EXPECT_NEAR(a.head, e.head, 1e-5);
            EXPECT_EQ(a.colour, e.colour);
        }
    }
}

// The time line shows at (0.15, 0.97), scale 0.819, to the users whose feedback code is 6 and to
// no one else. The line is the test's "Q", a glyph (10 by 20) that no other text of the panel
// has.
TEST_F(SpiroGame, TheTimeLineShowsOnlyForFeedbackCodeSix) {
    Zelvane& game = enterSpiro();
    const std::string onlyQ = "Define CharList\r\n('Q')\r\nDefine WidthList\r\n(10)\r\n"
                              "Define RectList\r\n((0,0,10,20))\r\n"
                              "Define OffsetList\r\n((0,0))\r\n";
    ASSERT_TRUE(zeltest::loadTestFonts(
        {{"FONT_WONB18", "fonts/A", 64, 32, onlyQ}, {"FONT_WONB26", "fonts/B", 64, 32, onlyQ}}));
    game.screenWriter.init(&game.view, game.screenWidthF);
    worldValues().texts.time = "Q";
    const float s = game.screenWriter.scale;
    const float width = game.screenWriter.screenWidth;
    const float height = game.screenWriter.screenHeight;
    KeyManager& keys = game.keyManager;
    for (const int code : {0, 5, 6, 7}) {
        SCOPED_TRACE(code);
        keys.setProfile(keys.getUserKey(), keys.getUserName(), keys.getEmail(), keys.getUserId(),
                        code);
        video.device().forget();
        {
            zeltest::StdoutCapture quiet;
            game.wSpiroDraw(*Tarn::winEnv().getGraphics());
        }
        const std::vector<zeltest::DrawnQuad> quads = zeltest::drawnQuads(video.device(), 64.0f);
        // The line's one glyph, where and as large as the line is drawn (the scene's pictures
        // come from the start of their sheets too).
        const auto isLine = [&](const zeltest::DrawnQuad& q) {
            return q.sourceX == 0.0f && std::fabs(q.left - 0.15f * width) < 1e-3f &&
                   std::fabs((q.top + q.bottom) / 2 - (1.0f - 0.97f) * height) < 1e-3f &&
                   std::fabs(q.right - q.left - 10 * 0.819f * s) < 1e-3f &&
                   std::fabs(q.bottom - q.top - 20 * 0.819f * s) < 1e-3f;
        };
        EXPECT_EQ(std::count_if(quads.begin(), quads.end(), isLine), code == 6 ? 1 : 0);
    }
}

// With a parse file that failed the overlay's four lines stand lower than the frame's own, from
// 0.4 of the screen's height down.
TEST_F(SpiroGame, TheParseErrorTextsStandInTheirPlaces) {
    Zelvane& game = enterSpiro();
    game.parseOk = false;
    ASSERT_TRUE(zeltest::loadParseErrorFonts(game));
    video.device().forget();
    {
        zeltest::StdoutCapture quiet;
        game.wSpiroDraw(*Tarn::winEnv().getGraphics());
    }
    const double ys[] = {0.4, 0.35, 0.31, 0.27};
    EXPECT_EQ(zeltest::parseErrorBlock(game, video.device(), ys), std::vector<int>(4, 1));
}

// While a survey shows only its page is drawn: no scene, no overlay.
TEST_F(SpiroGame, ASurveyHidesTheSceneAndTheOverlay) {
    Zelvane& game = enterSpiro();
    zeltest::RecordingGraphics g;
    {
        zeltest::StdoutCapture quiet;
        ASSERT_TRUE(game.mileStone.startSurvey(0, {0, 1, 2}, false, MileStone::kShortSurvey));
        game.wSpiroDraw(g);
        game.wSpiroDrawOverlay(g);
    }
    for (const float z : {0.02f, 0.2f, 0.22f, 0.24f, 0.26f, 0.28f, 0.32f, 0.33f}) {
        EXPECT_EQ(at(g, Kind::Image, z), 0) << z;
    }
    EXPECT_EQ(at(g, Kind::TriStrip, 0.33f), 0);
    EXPECT_EQ(veils(g), 0);
}

// With a failed parse the world never stamps its fade-in, and no veil covers the texts; with
// a good one the fade-out's veil is drawn.
TEST_F(SpiroGame, NoVeilOverTheParseErrorTexts) {
    Zelvane& game = enterSpiro();
    frame(5);
    game.parseOk = false;
    game.playClock.introStart = -1.0f;
    zeltest::RecordingGraphics failed;
    game.wSpiroDrawOverlay(failed);
    EXPECT_EQ(veils(failed), 0);
    game.parseOk = true;
    mission::enterFadeOut(game);
    game.playClock.worldClock = 10.0f;
    game.playClock.outroStart = 9.5f;
    zeltest::RecordingGraphics fading;
    game.wSpiroDrawOverlay(fading);
    EXPECT_EQ(veils(fading), 1);
}

} // namespace
