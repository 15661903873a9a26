// The swing practice course (world 14): the second gripper, the pellet's flight against the
// closed form, the rotation rate, the equations' constants and values and the panel; the shipped
// room and triangle flown by craftsim; and the course in the game: its entry with the default
// parse file, the fall onto the zip line and the hook-on, the gripper and the pellet switched by
// the equations' inputs, and a failed parse holding the course under its texts.
#include "physics/TinkerToy.h"
#include "support/CraftsimRun.h"
#include "support/RecordingGraphics.h"
#include "support/TempDir.h"
#include "toolkit/DataPlot.h"
#include "worlds/MissionGame.h"
#include "worlds/wSwingPractice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using swingPractice::Pellet;

// ---- The rules ----

// The second gripper switches its byte only when the grip state changes: a constant non-zero
// input keeps it closed without writing the byte again.
TEST(SwingPracticeRules, TheGripperSwitchesItsByteOnChangesOnly) {
    struct Row {
        int input;
        bool switched;
        int state;
        unsigned char byte;
    };
    const Row rows[] = {
        {0, false, 0, 9}, // open and asked open: the byte is not touched
        {1, true, 1, 1},  {1, false, 1, 9}, {2, false, 1, 9}, {-1, false, 1, 9},
        {0, true, 0, 0},  {0, false, 0, 9}, {1, true, 1, 1},
    };
    int state = 0;
    unsigned char flags[4] = {};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        flags[swingPractice::kSecondGripByte] = 9; // a write would change it
        const bool switched = swingPractice::followGripper(rows[i].input, state, flags);
        EXPECT_EQ(switched, rows[i].switched) << i;
        EXPECT_EQ(state, rows[i].state) << i;
        EXPECT_EQ(flags[swingPractice::kSecondGripByte], rows[i].byte) << i;
        EXPECT_EQ(flags[swingPractice::kZipLineByte], 0) << i;
    }
}

// Released once per run at the point with the velocity, the pellet follows x0 + vx t and
// y0 + vy t - g t^2 / 2 exactly, and once below y 0 it stops, still marked released.
TEST(SwingPracticeRules, ThePelletFliesTheParabolaOnceAndStopsBelowTheFloor) {
    const double g = swingPractice::kGravity;
    const double dt = 0.005;
    const double x0 = 26.8, y0 = 12.0, vx = 3.0, vy = 5.0;
    Pellet pellet;
    swingPractice::flyPellet(pellet, dt, g); // nothing flies before the release
    EXPECT_EQ(pellet.x, 0.0);
    ASSERT_TRUE(swingPractice::releasePellet(pellet, x0, y0, vx, vy));
    EXPECT_FALSE(swingPractice::releasePellet(pellet, 1.0, 2.0, 3.0, 4.0));
    EXPECT_EQ(pellet.x, x0);

    // The floor is reached at t = (vy + sqrt(vy^2 + 2 g y0)) / g.
    const double landing = (vy + std::sqrt(vy * vy + 2.0 * g * y0)) / g;
    int n = 0;
    while (pellet.flying && n < 100000) {
        swingPractice::flyPellet(pellet, dt, g);
        ++n;
        const double t = n * dt;
        if (pellet.flying) {
            ASSERT_NEAR(pellet.x, x0 + vx * t, 1e-9) << t;
            ASSERT_NEAR(pellet.y, y0 + vy * t - g * t * t / 2.0, 1e-9) << t;
            ASSERT_NEAR(pellet.vy, vy - g * t, 1e-9) << t;
        }
    }
    EXPECT_NEAR(n * dt, landing, dt);
    EXPECT_LT(pellet.y, 0.0);
    EXPECT_TRUE(pellet.released);
    const double stopped = pellet.y;
    swingPractice::flyPellet(pellet, dt, g);
    EXPECT_EQ(pellet.y, stopped);
    EXPECT_FALSE(swingPractice::releasePellet(pellet, x0, y0, vx, vy));
}

// The line from P to M turning rigidly at w about any point gives w; a line of no length 0.
TEST(SwingPracticeRules, TheRotationRateOfTheLineFromPToM) {
    struct Case {
        double px, py, mx, my, w, ux, uy; // ux, uy: the common velocity of the pair
    };
    const Case cases[] = {
        {0, 0, 4, 0, 1.5, 0, 0}, {26, 15, 26, 19, -0.7, 2, -3}, {1, 1, -3, 5, 2.0, 0.5, 0.5}};
    for (const Case& c : cases) {
        MassMotion p, m;
        p.x = c.px;
        p.y = c.py;
        p.vx = c.ux;
        p.vy = c.uy;
        m.x = c.mx;
        m.y = c.my;
        // M moves about P at w: v = w x r.
        m.vx = c.ux - c.w * (c.my - c.py);
        m.vy = c.uy + c.w * (c.mx - c.px);
        EXPECT_NEAR(swingPractice::lineRate(p, m), c.w, 1e-12);
    }
    MassMotion same;
    same.vx = 1.0;
    EXPECT_EQ(swingPractice::lineRate(same, MassMotion{}), 0.0);
}

// The 26 constants (every mass constant 0, as no world sets the mass settings) and the 30
// values: P, S and M are masses 0, 1 and 2, the belts 0, the lower-case names the same values.
TEST(SwingPracticeRules, TheConstantsAndTheThirtyValues) {
    const swingPractice::Constants c = swingPractice::constants();
    ASSERT_EQ(c.names.size(), 26u);
    ASSERT_EQ(c.values.size(), 26u);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        const std::string& n = c.names[i];
        const double expected = n == "g" || n == "G" || n == "LPM" || n == "LMP" ? 4.0 : 0.0;
        EXPECT_EQ(c.values[i], expected) << n;
    }
    EXPECT_EQ(c.names.front(), "g");
    EXPECT_EQ(c.names.back(), "md");

    const auto motion = [](double base) {
        MassMotion m;
        m.x = base;
        m.y = base + 1;
        m.vx = base + 2;
        m.vy = base + 3;
        return m;
    };
    double values[swingPractice::kVariableCount] = {};
    swingPractice::gatherValues(motion(10), motion(20), motion(30), values);
    const double wanted[swingPractice::kVariableCount] = {10, 11, 12, 13, 20, 21, 30, 31, 32, 33,
                                                          0,  0,  0,  10, 11, 12, 12, 13, 13, 20,
                                                          21, 30, 31, 32, 32, 33, 33, 0,  0,  0};
    for (int i = 0; i < swingPractice::kVariableCount; ++i) {
        EXPECT_EQ(values[i], wanted[i]) << i;
    }
    EXPECT_EQ(std::count(swingPractice::kVariableList,
                         swingPractice::kVariableList + std::strlen(swingPractice::kVariableList),
                         ','),
              swingPractice::kVariableCount - 1);
}

// The panel: "PAUSE" only while paused, the energies right-aligned at 0.97, the display lines
// from 0.37 down by 0.035 only while parsed.
TEST(SwingPracticeRules, ThePanelsPlaces) {
    swingPractice::PanelTexts t;
    t.potential.format("%.1f J", 123.45);
    const std::vector<std::string> displays = {"vPx: 1.00", "vPy: 2.00"};
    const auto find = [](const std::vector<swingPractice::PanelText>& texts,
                         const std::string& text) {
        const auto it =
            std::find_if(texts.begin(), texts.end(),
                         [&](const swingPractice::PanelText& p) { return p.text == text; });
        return it == texts.end() ? nullptr : &*it;
    };
    const auto running = swingPractice::panelTexts(t, false, true, displays);
    EXPECT_EQ(find(running, "PAUSE"), nullptr);
    const swingPractice::PanelText* potential = find(running, "123.5 J");
    ASSERT_NE(potential, nullptr);
    EXPECT_TRUE(potential->right);
    EXPECT_DOUBLE_EQ(potential->x, 0.97);
    EXPECT_DOUBLE_EQ(potential->y, 0.565);
    const swingPractice::PanelText* second = find(running, "vPy: 2.00");
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(second->x, 0.8);
    EXPECT_NEAR(second->y, 0.37 - 0.035, 1e-12);

    const auto paused = swingPractice::panelTexts(t, true, false, displays);
    const swingPractice::PanelText* pause = find(paused, "PAUSE");
    ASSERT_NE(pause, nullptr);
    EXPECT_STREQ(pause->font, "WhiteOnBlack26");
    EXPECT_EQ(find(paused, "vPx: 1.00"), nullptr);
    EXPECT_NE(find(paused, "Data from Pilot"), nullptr);
    EXPECT_EQ(paused.size(), running.size() + 1 - displays.size());
}

// ---- The shipped data ----

// The room: one chain 80 m by 60 m and the zip line's grip, a rectangle 4 m high centred on the
// line at y 15 from wall to wall; no patches.
TEST(SwingPracticeData, TheRoomHoldsTheZipLinesGripFromWallToWall) {
    BoundaryDef room;
    ASSERT_TRUE(room.init(std::string(ZEL_PROGRAM_DIR) + "/" + swingPractice::kBoundaryPath))
        << room.failure;
    ASSERT_EQ(room.chains.size(), 1u);
    EXPECT_TRUE(room.patches.empty());
    ASSERT_EQ(room.grips.size(), 1u);
    const BdyGrip& grip = room.grips[0];
    EXPECT_EQ(grip.shape, BdyGrip::rectangle);
    EXPECT_EQ(grip.centerY, swingPractice::kLineY);
    EXPECT_EQ(grip.centerX, 40.0);
    EXPECT_EQ(grip.width, 80.0);
    EXPECT_EQ(grip.height, 4.0);
}

// craftsim drops the triangle from the course's start (30, 40): every mass falls freely,
// y = 40 - 2 t^2 for S, and
// the energy stays; placed on the line with the zip-line byte set it hangs from the line, swings
// along it and keeps its energy.
TEST(SwingPracticeData, CraftsimDropsTheTriangleAndHangsItFromTheLine) {
    const std::string base = std::string("--craft ") + swingPractice::kCraftPath + " --boundary " +
                             swingPractice::kBoundaryPath + " --gravity -4";
    using Run = zeltest::CraftsimRun;
    const auto energy = [](const Run& run, int row) {
        return run.at(row, "kinetic") + run.at(row, "potential");
    };
    std::ostringstream start;
    start << " --place " << swingPractice::kStartX << "," << swingPractice::kStartY;
    const Run falling = zeltest::craftsim(base + start.str() + " --time 4 --every 0.25");
    ASSERT_EQ(falling.status, 0) << falling.errors;
    ASSERT_EQ(falling.rows.size(), 17u);
    const double startEnergy = energy(falling, 0);
    for (int r = 0; r < static_cast<int>(falling.rows.size()); ++r) {
        const double t = falling.at(r, "t");
        EXPECT_NEAR(falling.at(r, "y1"), swingPractice::kStartY - 2.0 * t * t, 1e-6) << t;
        EXPECT_NEAR(falling.at(r, "vy1"), -4.0 * t, 1e-6) << t;
        EXPECT_NEAR(falling.at(r, "x0"), 26.0, 1e-6) << t;
        EXPECT_NEAR(energy(falling, r), startEnergy, 1e-6 * startEnergy) << t;
    }

    const Run hanging =
        zeltest::craftsim(base + " --place 30,15 --switch 0=1 --time 20 --every 0.1");
    ASSERT_EQ(hanging.status, 0) << hanging.errors;
    ASSERT_EQ(hanging.rows.size(), 201u);
    const double hangEnergy = energy(hanging, 0);
    double left = 1e9, right = -1e9;
    for (int r = 0; r < static_cast<int>(hanging.rows.size()); ++r) {
        const double t = hanging.at(r, "t");
        EXPECT_NEAR(hanging.at(r, "y1"), swingPractice::kLineY, 1e-3) << t;
        EXPECT_NEAR(energy(hanging, r), hangEnergy, 0.01 * hangEnergy) << t;
        left = std::min(left, hanging.at(r, "x1"));
        right = std::max(right, hanging.at(r, "x1"));
    }
    EXPECT_GT(right - left, 3.0) << "S slides along the line as the triangle swings";
}

// ---- The course in the game ----

class SwingPracticeGame : public zeltest::MissionGame {
protected:
    // Enters the course from the hub with the shipped default parse file in the program folder
    // (and the student's own file when given).
    Zelvane& enterCourse(const std::string& ownFile = "") {
        return enterWithParseFiles(swingPractice::kWorld, "swing.txt", ownFile);
    }
    TinkerToy& craft() { return *game_->crafts[0]; }
    MassMotion mass(int i) { return craft().getMassMotion(0, i); }
    unsigned char* flags() { return game_->pilotItf.blocks[0].commandFlags; }
};

TEST_F(SwingPracticeGame, EntrySetsTheCourseUpWithTheDefaultParseFile) {
    Zelvane& game = enterCourse();
    EXPECT_EQ(zeltest::countOf(console, "Loading Swingline resources\n"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "NewWorld,SwingPractice"), 1) << console;
    EXPECT_EQ(zeltest::countOf(console, "Unable to load interface"), 0) << console;
    EXPECT_TRUE(game.parseOk) << zeltest::readFile(game.programFolder + "parseLog.txt");
    EXPECT_EQ(game.simpleItf.nDisplays, 3);
    EXPECT_EQ(game.pilotItf.names.nameCount, 2);
    EXPECT_EQ(game.pilotItf.names.names[0], "SwingPractice");
    EXPECT_EQ(game.pilotItf.names.names[1], "swingPractice");
    ASSERT_EQ(craft().nMasses, 3);
    EXPECT_EQ(craft().nConstraints, 5);
    EXPECT_EQ(craft().constraints[0].maxTravel, 99999999.0);
    EXPECT_EQ(game.pilotItf.plotCount, 1);
    EXPECT_EQ(mass(1).x, swingPractice::kStartX);
    EXPECT_EQ(mass(1).y, swingPractice::kStartY);
    EXPECT_EQ(game.playClock.introLength, 1.5f);
    EXPECT_EQ(game.playClock.outroLength, 1.0f);
    EXPECT_TRUE(game.view.clampTop && game.view.clampBottom && game.view.clampLeft &&
                game.view.clampRight);
    EXPECT_EQ(game.view.rightMax, 80.0);
    EXPECT_EQ(game.view.topMax, 60.0);

    // The student sees the triangle whole, clear of the strip chart's frame, as it hangs during
    // the fade-in (and it only falls from there).
    zeltest::RecordingGraphics chart;
    game.pilotItf.plots[0].draw(chart);
    const auto frame = chart.of(zeltest::RecordingGraphics::Kind::LineStrip).at(0).vertices;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const platform::Vertex& v : frame) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        top = std::min(top, v.y);
        bottom = std::max(bottom, v.y);
    }
    const double pixelsPerMetre = game.view.screenWidth / game.view.fovWidth;
    for (int i = 0; i < craft().nMasses; ++i) {
        const TTMass& m = craft().masses[static_cast<std::size_t>(i)];
        const double x = game.view.screenX(m.x);
        const double y = game.view.screenY(m.y);
        const double r = m.radius * pixelsPerMetre;
        EXPECT_GE(x - r, 0.0) << i;
        EXPECT_GE(y - r, 0.0) << i;
        const bool clear = x + r < left || x - r > right || y + r < top || y - r > bottom;
        EXPECT_TRUE(clear) << "mass " << i << " at (" << x << ", " << y << ") under the chart ("
                           << left << ".." << right << ", " << top << ".." << bottom << ")";
    }

    // The frame before the first Update is veiled; the fade-in then runs 1.5 s.
    zeltest::RecordingGraphics before;
    game.wSwingPracticeDrawOverlay(before);
    EXPECT_EQ(before.of(zeltest::RecordingGraphics::Kind::FillRect).size(), 1u);
    const int frames = runUntil([&] { return game.worldState == 2; }, 400);
    EXPECT_NEAR(frames * 0.005, 1.5, 0.02);
}

// The triangle falls freely from (30, 40) (v^2 = 2 g h for S), hooks on once when S reaches the
// line at y 15, and then hangs from the line; cleared by hand, the zip-line byte is not set again.
TEST_F(SwingPracticeGame, TheTriangleFallsHooksOnOnceAndHangsFromTheLine) {
    Zelvane& game = enterCourse();
    runUntilRunning();
    EXPECT_EQ(flags()[swingPractice::kZipLineByte], 0);
    frame(400); // 2 s
    const MassMotion s = mass(1);
    EXPECT_NEAR(s.vy * s.vy, 2.0 * swingPractice::kGravity * (swingPractice::kStartY - s.y), 1e-6);
    EXPECT_NEAR(s.vx, 0.0, 1e-9);
    EXPECT_FALSE(swingPractice::worldValues().autoGrabbed);

    runUntil([&] { return flags()[swingPractice::kZipLineByte] != 0; }, 600);
    EXPECT_TRUE(swingPractice::worldValues().autoGrabbed);
    EXPECT_LE(mass(1).y, swingPractice::kLineY);
    EXPECT_GT(mass(1).y, swingPractice::kLineY - 0.2);
    for (int k = 0; k < 6; ++k) {
        frame(100);
        EXPECT_NEAR(mass(1).y, swingPractice::kLineY, 0.2) << k;
        EXPECT_TRUE(craft().intact);
    }
    EXPECT_EQ(game.worldState, 2);
    EXPECT_GT(craft().impactEnergyLoss, 0.0) << "the catch takes S's fall";

    // Let go by hand: the triangle falls freely through the line (its centre of mass gains
    // g t downward) and is not hooked on again.
    MassMotion before, after;
    craft().getCGDat(0, before.x, before.y, before.vx, before.vy, before.ax, before.ay);
    flags()[swingPractice::kZipLineByte] = 0;
    const double t0 = game.playClock.playTime;
    frame(200);
    craft().getCGDat(0, after.x, after.y, after.vx, after.vy, after.ax, after.ay);
    const double t = game.playClock.playTime - t0;
    EXPECT_NEAR(after.vy - before.vy, -swingPractice::kGravity * t, 1e-3);
    EXPECT_NEAR(after.vx, before.vx, 1e-6);
    // Whichever way it swung when let go, S comes down through the line unhooked.
    runUntil([&] { return mass(1).y < swingPractice::kLineY - 1.0; }, 1000);
    EXPECT_EQ(flags()[swingPractice::kZipLineByte], 0);
}

// The gripper input closes the second gripper, which pins S where it hangs; the release input
// throws the pellet from the centre of mass with its velocity once, and springs back to "Hold"
// without the interface's out-of-range line.
TEST_F(SwingPracticeGame, TheGripperPinsTheCornerAndTheReleaseThrowsThePelletOnce) {
    Zelvane& game = enterCourse();
    runUntilRunning();
    runUntil([&] { return swingPractice::worldValues().autoGrabbed; }, 1200);
    frame(300);

    game.simpleItf.setDiscreteInputActiveIdx(swingPractice::kGripperInput, 1);
    frame();
    EXPECT_EQ(swingPractice::worldValues().gripState, 1);
    EXPECT_EQ(flags()[swingPractice::kSecondGripByte], 1);
    frame(2);
    const MassMotion pinned = mass(1);
    frame(200);
    EXPECT_NEAR(mass(1).x, pinned.x, 1e-4);
    EXPECT_NEAR(mass(1).y, pinned.y, 1e-4);
    EXPECT_EQ(swingPractice::worldValues().gripState, 1);

    MassMotion cg;
    craft().getCGDat(0, cg.x, cg.y, cg.vx, cg.vy, cg.ax, cg.ay);
    game.simpleItf.setDiscreteInputActiveIdx(swingPractice::kReleaseInput, 1);
    frame();
    const Pellet& pellet = swingPractice::worldValues().pellet;
    ASSERT_TRUE(pellet.released);
    const double dt = 0.005f; // the frame's step as the game takes it
    const double g = swingPractice::kGravity;
    EXPECT_NEAR(pellet.x, cg.x + cg.vx * dt, 1e-9);
    EXPECT_NEAR(pellet.y, cg.y + cg.vy * dt - g * dt * dt / 2.0, 1e-9);
    // The release input is back on "Hold".
    double results[swingPractice::kInputs] = {};
    int discrete[swingPractice::kDiscreteInputs] = {-1, -1};
    game.simpleItf.eval(SimpleVarVals{}, results, discrete, false);
    EXPECT_EQ(discrete[swingPractice::kReleaseInput], 0);
    EXPECT_EQ(discrete[swingPractice::kGripperInput], 1);

    // A second release in the same run throws nothing: the pellet keeps its parabola.
    frame(20);
    game.simpleItf.setDiscreteInputActiveIdx(swingPractice::kReleaseInput, 1);
    frame(20);
    const double t = 41 * dt;
    EXPECT_NEAR(pellet.x, cg.x + cg.vx * t, 1e-9);
    EXPECT_NEAR(pellet.y, cg.y + cg.vy * t - g * t * t / 2.0, 1e-9);
    EXPECT_EQ(zeltest::countOf(console, "catInpIdx out of range"), 0) << console;

    // The gripper opens again on its input.
    game.simpleItf.setDiscreteInputActiveIdx(swingPractice::kGripperInput, 0);
    frame();
    EXPECT_EQ(swingPractice::worldValues().gripState, 0);
    EXPECT_EQ(flags()[swingPractice::kSecondGripByte], 0);
}

// The control tick writes the panel's texts and the displays, and feeds the plot while running.
TEST_F(SwingPracticeGame, TheControlTickWritesThePanelAndTheDisplays) {
    Zelvane& game = enterCourse();
    runUntilRunning();
    frame(300);
    const swingPractice::PanelTexts& t = swingPractice::worldValues().texts;
    EXPECT_EQ(std::string(t.cgX.c_str()).rfind("xPos: ", 0), 0u) << t.cgX.c_str();
    EXPECT_EQ(std::string(t.omega.c_str()).rfind("omega: ", 0), 0u);
    EXPECT_EQ(std::string(t.total.c_str()).find(" J"), std::string(t.total.c_str()).size() - 2);
    EXPECT_EQ(game.hudLines[0].rfind("vPx: ", 0), 0u) << game.hudLines[0];
    EXPECT_EQ(game.hudLines[2].rfind("height: ", 0), 0u) << game.hudLines[2];
    const double yS = std::stod(game.hudLines[2].substr(8));
    EXPECT_NEAR(yS, mass(1).y, 1.0);
}

// A file that does not parse holds the course in its fade-in: nothing steps, the quit request is
// not taken, and no veil covers the parse-error texts.
TEST_F(SwingPracticeGame, AFailedParseHoldsTheCourseUnderItsTexts) {
    Zelvane& game = enterCourse("timeTag:0\nnFunctionContexts:x\n");
    EXPECT_FALSE(game.parseOk);
    frame(600);
    EXPECT_EQ(game.worldState, 1);
    EXPECT_LT(game.playClock.introStart, 0.0f);
    EXPECT_EQ(mass(1).y, swingPractice::kStartY);
    game.pilotItf.names.quitRequest = 1;
    frame(10);
    EXPECT_EQ(game.worldState, 1);
    EXPECT_EQ(game.currentWorld, swingPractice::kWorld);
    zeltest::RecordingGraphics overlay;
    game.wSwingPracticeDrawOverlay(overlay);
    EXPECT_TRUE(overlay.of(zeltest::RecordingGraphics::Kind::FillRect).empty());
}

} // namespace
