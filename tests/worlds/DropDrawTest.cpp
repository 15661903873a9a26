// The drop mission's display: the belts' gates and marks, the texts of the data panel, the hint
// and the mission-over panels as the draw lays them out, and the scene and overlay drawn by the
// game on the recording device.
#include "physics/TinkerToy.h"
#include "support/DropFiles.h"
#include "support/RecordingGraphics.h"
#include "worlds/DropGame.h"
#include "worlds/wDrop.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace drop;
using DropScene = zeltest::DropGame;

// ---- Layout without the game ----

TEST(DropDraw, BeltGatesByBeltIndexAndEngagement) {
    const double b = 0.5;
    struct Row {
        int k;
        bool engaged;
        std::vector<Placement> expected; // beam then dot, gate by gate
    };
    const std::vector<Placement> gate1 = {{36, 6.0, 185.0, 1.8, 0.8, 0.0},
                                          {37, 8.0, 185.0, 1.8, 0.8, 0.0}};
    const std::vector<Placement> gate2 = {{36, -10.0, 51.03, 2.4, 0.8, 0.0},
                                          {37, -13.0, 51.03, 2.4, 0.8, 0.0}};
    const std::vector<Placement> gate3 = {{36, 6.0, -114.72, 1.2, 0.8, 0.0},
                                          {37, 9.0, -114.72, 1.6, 0.8, 0.0}};
    std::vector<Placement> gates23 = gate2;
    gates23.insert(gates23.end(), gate3.begin(), gate3.end());
    const Row rows[] = {
        {0, false, gate1},   {0, true, {}},    // riding belt 1: no gate
        {1, false, gates23}, {1, true, gate3}, // riding belt 2: belt 3's gate already shows
        {2, false, gate3},   {2, true, {}},    {3, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.k) + (row.engaged ? " engaged" : " free"));
        const std::vector<Placement> beams = beltBeams(row.k, row.engaged, b);
        ASSERT_EQ(beams.size(), row.expected.size());
        for (std::size_t i = 0; i < beams.size(); ++i) {
            EXPECT_EQ(beams[i].slot, row.expected[i].slot);
            EXPECT_DOUBLE_EQ(beams[i].x, row.expected[i].x);
            EXPECT_DOUBLE_EQ(beams[i].y, row.expected[i].y);
            EXPECT_DOUBLE_EQ(beams[i].scaleX, row.expected[i].scaleX);
            EXPECT_DOUBLE_EQ(beams[i].scaleY, row.expected[i].scaleY);
        }
    }
}

// The marks ride with the belt: over a short time each moves |B| dt down the descending run and
// as far up the rising one, stays on the belt's runs, and passes the belt's length onto the top
// of its run again. A belt re-tuned faster moves its marks faster; one re-tuned to 0 keeps them.
TEST(DropDraw, BeltMarksMoveAtTheBeltSpeedAndWrapAtItsLength) {
    struct Row {
        int belt;
        std::size_t marks;
        double downX, top, upX, bottom;
    };
    const Row rows[] = {{0, 20, -10.6, 184.96, -15.75, 125.0},
                        {1, 20, 11.14, 50.92, 16.22, -9.08},
                        {2, 14, -10.6, -114.73, -15.77, -156.18}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.belt);
        const double L = kBeltLength[static_cast<std::size_t>(row.belt)];
        for (const double speed : {-7.0, -14.0}) {
            const double T = L / std::fabs(speed);
            const double t = 0.3 * T;
            const double dt = 0.01;
            const std::vector<Placement> now = beltMarks(row.belt, t, T);
            const std::vector<Placement> later = beltMarks(row.belt, t + dt, T);
            ASSERT_EQ(now.size(), 2 * row.marks);
            int wrapped = 0;
            for (std::size_t i = 0; i < now.size(); i += 2) {
                EXPECT_EQ(now[i].slot, 18);
                EXPECT_DOUBLE_EQ(now[i].x, row.downX);
                EXPECT_DOUBLE_EQ(now[i + 1].x, row.upX);
                EXPECT_GE(now[i].y, row.top - L - 1e-9);
                EXPECT_LE(now[i].y, row.top + 1e-9);
                // The two runs carry the same phase s: top - s and s + bottom.
                EXPECT_NEAR((row.top - now[i].y) + row.bottom, now[i + 1].y, 1e-9);
                const double moved = now[i].y - later[i].y;
                if (moved < 0.0) {
                    ++wrapped; // past the length: back at the top of the run
                    EXPECT_NEAR(moved, std::fabs(speed) * dt - L, 1e-9);
                } else {
                    EXPECT_NEAR(moved, std::fabs(speed) * dt, 1e-9);
                }
            }
            EXPECT_LE(wrapped, 1);
        }
        // The mark that passes the belt's length: phase j spacing + L f just above L.
        const double T = 8.0;
        const std::vector<Placement> marks = beltMarks(row.belt, 0.999 * T, T);
        const double lowest = std::min_element(marks.begin(), marks.end(), [](auto& a, auto& b) {
                                  return a.y < b.y;
                              })->y;
        EXPECT_GE(lowest, row.bottom - 1e-9);
        // Re-tuned to a standstill: nothing divides by 0, the marks stand still.
        const std::vector<Placement> still = beltMarks(row.belt, 3.0, 0.0);
        const std::vector<Placement> stillLater = beltMarks(row.belt, 9.0, 0.0);
        ASSERT_EQ(still.size(), stillLater.size());
        for (std::size_t i = 0; i < still.size(); ++i) {
            EXPECT_DOUBLE_EQ(still[i].y, stillLater[i].y);
        }
    }
    // Which belts' marks show in which section.
    const std::set<int> shown[3] = {{2, 3}, {4, 5}, {5, 6}};
    for (int belt = 0; belt < 3; ++belt) {
        for (int section = 1; section <= 7; ++section) {
            EXPECT_EQ(marksShown(belt, section), shown[belt].count(section) == 1)
                << belt << " " << section;
        }
    }
}

const TextLine* find(const std::vector<TextLine>& lines, const std::string& text) {
    for (const TextLine& line : lines) {
        if (line.text == text) {
            return &line;
        }
    }
    return nullptr;
}

std::vector<std::string> texts(const std::vector<TextLine>& lines) {
    std::vector<std::string> all;
    for (const TextLine& line : lines) {
        all.push_back(line.text);
    }
    return all;
}

// A mission record (a large one: made on the heap) with the panel's texts filled in.
std::unique_ptr<DropMission> panelMission(int level) {
    auto made = std::make_unique<DropMission>();
    DropMission& w = *made;
    w.level = level;
    w.hudX.format("x: %+.2f m", 1.0);
    w.hudAx.format("ax: %+.2f m/s", 0.5);
    w.hudAy.format("ay: %+.2f m/s", -2.0);
    w.hudFlowers.format("Flowers: %i", 3);
    w.hudTime.format("Time: %.2f%%", 42.0);
    w.hudScript.format("Script: %s", "drop");
    w.displayLines = 1;
    w.hudDisplays[0].format("%s: %.2f", "C", 12.0);
    w.triggerLines = 1;
    w.hudTriggers[0].format("%s: %.2f", "T1", -9.0);
    w.prior = priorBests(5, 6, 7, 33.5);
    return made;
}

TEST(DropDraw, DataPanelWithAndWithoutFeedback) {
    struct Row {
        int level;
        bool feedback;
        const char* prior; // the level's prior best line, or null
        float pilotY;      // "Data from Pilot"
    };
    const Row rows[] = {
        {Newbie, true, "Prior Best: 5", 0.411f}, {Trainee, true, "Prior Best: 6", 0.411f},
        {Dandy, true, "Prior Best: 7", 0.411f},  {Newbie, false, nullptr, 0.485f},
        {Practice, true, nullptr, 0.485f},       {Prodigy, true, nullptr, 0.485f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.level) + (row.feedback ? " feedback" : ""));
        const auto made = panelMission(row.level);
        DropMission& w = *made;
        PanelFacts facts;
        facts.feedback = row.feedback;
        const std::vector<TextLine> lines = panelTexts(w, facts);
        EXPECT_EQ(find(lines, "PAUSE"), nullptr);
        ASSERT_NE(find(lines, "ZelCraft Data"), nullptr);
        EXPECT_FLOAT_EQ(find(lines, "ZelCraft Data")->y, 0.9f);
        // The squared unit on both accelerations, and on nothing else.
        for (const TextLine& line : lines) {
            EXPECT_EQ(line.squared,
                      line.text.rfind("ax:", 0) == 0 || line.text.rfind("ay:", 0) == 0)
                << line.text;
        }
        if (row.prior != nullptr) {
            ASSERT_NE(find(lines, "Flowers: 3"), nullptr);
            EXPECT_FLOAT_EQ(find(lines, "Flowers: 3")->y, 0.495f);
            ASSERT_NE(find(lines, row.prior), nullptr);
            EXPECT_FLOAT_EQ(find(lines, row.prior)->y, 0.46f);
        } else {
            EXPECT_EQ(find(lines, "Flowers: 3"), nullptr);
        }
        const TextLine* pilot = find(lines, "Data from Pilot");
        ASSERT_NE(pilot, nullptr);
        EXPECT_NEAR(pilot->y, row.pilotY, 1e-6);
        // The display, the script and the armed trigger, 0.035 apart from Y - 0.049.
        const float Y = row.pilotY + 0.01f;
        EXPECT_NEAR(find(lines, "C: 12.00")->y, Y - 0.049f, 1e-6);
        EXPECT_NEAR(find(lines, "Script: drop")->y, Y - 0.084f, 1e-6);
        EXPECT_NEAR(find(lines, "T1: -9.00")->y, Y - 0.119f, 1e-6);
    }
    // Paused, and the dump note for its 4 s.
    const auto made = panelMission(Newbie);
    DropMission& w = *made;
    w.dumpNote = "Data file: dropDatB.txt";
    w.displayTimer = 3.9;
    PanelFacts facts;
    facts.paused = true;
    std::vector<TextLine> lines = panelTexts(w, facts);
    ASSERT_NE(find(lines, "PAUSE"), nullptr);
    EXPECT_EQ(find(lines, "PAUSE")->font, "WhiteOnBlack26");
    ASSERT_NE(find(lines, "Data file: dropDatB.txt"), nullptr);
    EXPECT_FLOAT_EQ(find(lines, "Data file: dropDatB.txt")->y, 0.219f);
    w.displayTimer = 4.0;
    EXPECT_EQ(find(panelTexts(w, facts), "Data file: dropDatB.txt"), nullptr);
}

TEST(DropDraw, ProdigyCountdownTexts) {
    struct Row {
        int stage;
        bool feedback;
        bool inTime;
        std::vector<std::string> shown; // the texts centred at x 0.1, in order
    };
    const Row rows[] = {
        {10, true, true, {}},
        {11, true, true, {"Countdown", "Timer", "Time: 42.00%", "Prior Best: 33.50%"}},
        {12, true, false, {"Countdown", "Timer", "Time: 42.00%", "Prior Best: 33.50%"}},
        {12, false, true, {"Countdown", "Timer"}},
        {12, false, false, {"Countdown", "Timer", "Expired"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + " " + std::to_string(row.feedback) + " " +
                     std::to_string(row.inTime));
        const auto made = panelMission(Prodigy);
        DropMission& w = *made;
        w.stage = row.stage;
        w.inTime = row.inTime;
        PanelFacts facts;
        facts.feedback = row.feedback;
        std::vector<std::string> shown;
        std::vector<float> heights;
        for (const TextLine& line : panelTexts(w, facts)) {
            if (line.x == 0.1f) {
                EXPECT_EQ(line.align, Align::Centre);
                shown.push_back(line.text);
                heights.push_back(line.y);
            }
        }
        EXPECT_EQ(shown, row.shown);
        const float expected[] = {0.98f, 0.95f, 0.73f, 0.695f};
        for (std::size_t i = 0; i < heights.size(); ++i) {
            EXPECT_NEAR(heights[i], expected[i], 1e-6) << shown[i];
        }
    }
}

TEST(DropDraw, HintOrParseError) {
    const std::string hint = "To enter selection menu, press ESC key";
    EXPECT_EQ(texts(hintTexts(true, 0)), std::vector<std::string>{hint + " or button 10."});
    EXPECT_EQ(texts(hintTexts(true, 1)), std::vector<std::string>{hint + " or button START."});
    EXPECT_EQ(texts(hintTexts(true, 2)), std::vector<std::string>{hint + "."});
    const TextLine line = hintTexts(true, 0)[0];
    EXPECT_EQ(line.align, Align::Left);
    EXPECT_FLOAT_EQ(line.x, 0.01f);
    EXPECT_FLOAT_EQ(line.y, 0.02f);
    // A file that did not load: the parse-error texts and no hint.
    const std::vector<TextLine> error = hintTexts(false, 0);
    EXPECT_EQ(texts(error),
              (std::vector<std::string>{"PARSE ERROR:", "To fix the error, quit Zelvane now,",
                                        "and examine the parseLog.txt file.",
                                        "Your error should be at the end of the file."}));
    const float heights[] = {0.4f, 0.35f, 0.31f, 0.27f};
    for (std::size_t i = 0; i < error.size(); ++i) {
        EXPECT_EQ(error[i].align, Align::Centre);
        EXPECT_NEAR(error[i].y, heights[i], 1e-6);
    }
    EXPECT_EQ(error[0].font, "WhiteOnBlack26");
}

TEST(DropDraw, MissionOverPanelsByLevel) {
    struct Row {
        const char* name;
        int level;
        bool tooLate;
        bool feedback;
        bool newBest;
        double storedBest;
        int slot;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"practice",
         Practice,
         false,
         true,
         false,
         0.0,
         kPracticeBadgeSlot,
         {"Practice Session Complete", "You may select a challenge by", "going to the submenu."}},
        {"practice, other code",
         Practice,
         false,
         false,
         false,
         0.0,
         kPracticeBadgeSlot,
         {"Practice Session Complete", "You may select a challenge by", "going to the submenu."}},
        {"newbie",
         Newbie,
         false,
         true,
         true,
         2.0,
         kBadgeSlot,
         {"Newbie Mission Complete", "Flowers:", "S", "Previous Best:", "P", "New High Score!"}},
        {"newbie, no record",
         Newbie,
         false,
         true,
         false,
         9.0,
         kBadgeSlot,
         {"Newbie Mission Complete", "Flowers:", "S", "Previous Best:", "P"}},
        {"newbie, other code",
         Newbie,
         false,
         false,
         true,
         2.0,
         kBadgeSlot,
         {"Newbie Mission Complete"}},
        {"trainee",
         Trainee,
         false,
         true,
         true,
         2.0,
         kBadgeSlot,
         {"Trainee Mission Complete", "Flowers:", "S", "Previous Best:", "P", "New High Score!"}},
        {"dandy",
         Dandy,
         false,
         true,
         false,
         2.0,
         kBadgeSlot,
         {"Dandy Mission Complete", "Flowers:", "S", "Previous Best:", "P"}},
        {"dandy, other code",
         Dandy,
         false,
         false,
         true,
         2.0,
         kBadgeSlot,
         {"Dandy Mission Complete"}},
        {"prodigy",
         Prodigy,
         false,
         true,
         true,
         20.0,
         kBadgeSlot,
         {"Prodigy Mission Complete", "Time Remaining:", "S", "Prior Best:", "P",
          "New Best Time!"}},
        {"prodigy, other code",
         Prodigy,
         false,
         false,
         true,
         20.0,
         kBadgeSlot,
         {"Prodigy Mission Complete"}},
        {"too late",
         Prodigy,
         true,
         true,
         false,
         20.0,
         -1,
         {"L", "Time Remaining:", "S", "Prior Best:", "P"}},
        {"too late, better than before",
         Prodigy,
         true,
         true,
         true,
         -30.0,
         -1,
         {"L", "Time Remaining:", "S", "Prior Best:", "P", "New Best Time!"}},
        {"too late, no earlier score",
         Prodigy,
         true,
         true,
         true,
         kNoBest,
         -1,
         {"L", "Time Remaining:", "S"}},
        {"too late, other code", Prodigy, true, false, true, kNoBest, -1, {"L"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto made = std::make_unique<DropMission>();
        DropMission& w = *made;
        w.level = row.level;
        w.stage = 99;
        w.tooLate = row.tooLate;
        w.newBest = row.newBest;
        w.storedBest = row.storedBest;
        w.scoreText = "S";
        w.previousText = "P";
        w.lateText = "L";
        const CompletionPanel panel = completionPanel(w, row.feedback);
        EXPECT_EQ(panel.slot, row.slot);
        EXPECT_EQ(texts(panel.lines), row.lines);
        // The title centred in the large font; labels right-aligned at 0.49, values from 0.51.
        ASSERT_FALSE(panel.lines.empty());
        EXPECT_EQ(panel.lines[0].font, "WhiteOnBlack26");
        EXPECT_EQ(panel.lines[0].align, Align::Centre);
        for (const TextLine& line : panel.lines) {
            if (line.text.back() == ':') {
                EXPECT_EQ(line.align, Align::Right);
                EXPECT_FLOAT_EQ(line.x, 0.49f);
            }
            if (line.text == "S" || line.text == "P") {
                EXPECT_EQ(line.align, Align::Left);
                EXPECT_FLOAT_EQ(line.x, 0.51f);
            }
        }
    }
}

// ---- The game on the recording device ----

TEST_F(DropScene, BeltGatesLampsNubAndMarksInTheScene) {
    Zelvane& game = enterDrop(Newbie, Top);
    ASSERT_TRUE(game.parseOk) << console;
    runUntilRunning();
    DropMission& w = mission();
    ASSERT_EQ(w.level, Newbie);
    ASSERT_NE(game.imageManager.slot(36).image, nullptr);
    ASSERT_NE(game.imageManager.slot(16).image, game.imageManager.slot(17).image);

    // Before the belts: belt 1's gate, three red lamps, no nub, no red ball, no marks (section 1).
    zeltest::RecordingGraphics g = drawFrame(game);
    EXPECT_EQ(drawn(game, g, 36), 1);
    EXPECT_EQ(drawn(game, g, 37), 1);
    EXPECT_EQ(drawn(game, g, 16), 3);
    EXPECT_EQ(drawn(game, g, 17), 0);
    EXPECT_EQ(drawn(game, g, 19), 0);
    EXPECT_EQ(drawn(game, g, 20), 0);
    EXPECT_EQ(drawn(game, g, 18), 0);
    EXPECT_EQ(drawn(game, g, 34), 1); // the upper piers on Newbie
    EXPECT_EQ(drawn(game, g, 40), 0); // no truss outside the slot

    // Riding belt 2 in section 4, matched to belt 1's speed only: belt 3's gate, one green lamp,
    // the nub and the red ball, belt 2's 20 marks on both runs.
    w.beltIndex = 1;
    w.beltEngaged[1] = true;
    w.beltMatchedMark = {true, false, false};
    w.section = 4;
    g = drawFrame(game);
    EXPECT_EQ(drawn(game, g, 36), 1);
    EXPECT_EQ(drawn(game, g, 17), 1);
    EXPECT_EQ(drawn(game, g, 16), 2);
    EXPECT_EQ(drawn(game, g, 19), 1);
    EXPECT_EQ(drawn(game, g, 20), 1);
    EXPECT_EQ(drawn(game, g, 18), 40);

    // The slot on Trainee in section 5: the trusses, the two zappers and the zapping beam; belts 2
    // and 3 mark.
    w.level = Trainee;
    w.section = 5;
    w.laserZapping = {true, false};
    g = drawFrame(game);
    EXPECT_EQ(drawn(game, g, 40), 2);
    EXPECT_EQ(drawn(game, g, 34), 0);
    EXPECT_EQ(drawn(game, g, 41), 1);
    EXPECT_EQ(drawn(game, g, 38), 2); // slots 38 and 39 show the same zapper
    EXPECT_EQ(drawn(game, g, 18), 40 + 28);
}

// The bomb shows on a start from the top until the blast; a start on the bridge never shows it,
// from the first frame drawn through the intro into the course.
TEST_F(DropScene, ABridgeStartNeverDrawsTheBomb) {
    const struct {
        StartPoint start;
        bool bomb;
    } rows[] = {{Top, true}, {Bridge, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.start);
        Zelvane& game = enterDrop(Practice, row.start, {LandOnBridge});
        ASSERT_EQ(mission().start, row.start);
        int frames = 0;
        int bombs = 0;
        while (frames < 800) {
            bombs += drawn(game, drawFrame(game), 8) > 0 ? 1 : 0;
            frame();
            ++frames;
        }
        EXPECT_EQ(game.worldState, 2);
        EXPECT_EQ(bombs > 0, row.bomb);
        if (!row.bomb) {
            EXPECT_EQ(mission().stage, 12);
        }
        freshEnvironment();
    }
}

// Every level runs 3000 frames, the scene and the overlay drawn at each, without a refused draw.
TEST_F(DropScene, EveryLevelDrawsWithoutARefusedImage) {
    for (int level : {Practice, Newbie, Trainee, Prodigy, Dandy}) {
        SCOPED_TRACE(level);
        Zelvane& game = enterDrop(level, Bridge, {LandOnBridge});
        ASSERT_EQ(mission().level, level);
        for (int i = 0; i < 3000; ++i) {
            zeltest::StdoutCapture out;
            zeltest::RecordingGraphics g;
            game.draw(g);
            console += out.text();
            frame();
        }
        EXPECT_EQ(console.find("ImageManager::"), std::string::npos) << console;
        EXPECT_EQ(console.find("out of range"), std::string::npos) << console;
        console.clear();
        freshEnvironment();
    }
}

} // namespace
