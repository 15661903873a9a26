// Espoo's level logic on plain values: the stage table replayed per challenge (stages, view
// targets, texts and switches), the mojo texts, the bar layouts, the view move, the encoders and
// the scripted effects of each challenge, against a port that records what reaches the game.

#include "toolkit/Badge.h"
#include "toolkit/BarGraph.h"
#include "toolkit/Billboard.h"
#include "toolkit/Encoder.h"
#include "toolkit/Wave.h"
#include "worlds/wTarzan.h"
#include "worlds/wTarzanRun.h"
#include "worlds/wTarzanStages.h"

#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tarzan;

constexpr double kFrame = 0.005;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// What reaches the game, as lines ("play Laser 0.5", "stop Inflate1", "burst 0 2 at 31.7 7",
// "letGo", "chainOff 1", "attach 100 7 15 0", "faux 100 12 100 7", "detach", "kill", "view ...").
class Recorder final : public LevelPort {
public:
    Billboard& board(int k) override { return boards[static_cast<std::size_t>(k)]; }
    void play(const std::string& name, double volume) override {
        log.push_back("play " + name + " " + num(volume));
    }
    void stop(const std::string& name) override { log.push_back("stop " + name); }
    void playGleeLong(double) override { log.push_back("glee"); }
    void playMumbleShort(double) override { log.push_back("mumble"); }
    double uniform() override { return next(uniforms); }
    int intRange(int, int) override { return static_cast<int>(next(ints)); }
    double floatRange(double, double) override { return next(uniforms); }
    void placeView(double zoom, double x, double y) override { views.push_back({zoom, x, y}); }
    void burst(int k, int dot, const Burst& b, double x, double y, double t) override {
        log.push_back("burst " + std::to_string(k) + " " + std::to_string(dot) + " at " + num(x) +
                      " " + num(y));
        bursts.push_back(b);
        burstTimes.push_back(t);
    }
    void letGo(const HandNow&) override { log.push_back("letGo"); }
    void chainOff(int chain) override { log.push_back("chainOff " + std::to_string(chain)); }
    void attachBungee(double x, double y, double k, double c) override {
        log.push_back("attach " + num(x) + " " + num(y) + " " + num(k) + " " + num(c));
    }
    void drawnOnlyBungee(double x1, double y1, double x2, double y2) override {
        log.push_back("faux " + num(x1) + " " + num(y1) + " " + num(x2) + " " + num(y2));
    }
    void detachBungee() override { log.push_back("detach"); }
    void killHand(double, double) override { log.push_back("kill"); }
    void print(const std::string& line) override { printed.push_back(line); }
    double& balloon() override { return balloonLevel; }

    static std::string num(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    static double next(std::deque<double>& q) {
        if (q.empty()) {
            return 0.0;
        }
        const double v = q.front();
        q.pop_front();
        return v;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    std::string text(int k, int i = 0) const {
        const Billboard& b = boards[static_cast<std::size_t>(k)];
        return i < b.stringCount ? b.strings[static_cast<std::size_t>(i)].text : std::string();
    }

    Billboard boards[3];
    std::vector<std::string> log;
    std::vector<std::string> printed;
    std::vector<std::array<double, 3>> views;
    std::vector<Burst> bursts;
    std::vector<double> burstTimes;
    std::deque<double> uniforms;
    std::deque<double> ints;
    double balloonLevel = 0.0;
};

// The record as the level's set-up leaves it, for the parts the level logic reads.
void setUpLevel(WorldValues& w, int level) {
    const std::size_t L = static_cast<std::size_t>(level);
    w.tarzanLevel = level;
    w.tarzanStage = -1;
    const LevelView& v = levelViews()[L];
    w.viewX = v.centreX;
    w.viewY = v.centreY;
    w.viewZoom = v.zoom;
    w.viewMoveMode = 0;
    w.viewMoveTime = 0.5;
    const auto& rings = levelRings()[L];
    w.ringCount = static_cast<int>(rings.size());
    w.massX.assign(rings.size() + 1, 0.0);
    w.massY.assign(rings.size() + 1, 0.0);
    for (std::size_t j = 0; j < rings.size(); ++j) {
        w.massX[j + 1] = rings[j].at.x;
        w.massY[j + 1] = rings[j].at.y;
    }
    const CryRow& cry = levelCries()[L];
    w.cryBillboard = cry.cryBoard;
    w.cryX = cry.cry.x, w.cryY = cry.cry.y;
    w.cry2X = cry.cry2.x, w.cry2Y = cry.cry2.y;
    w.cry3X = cry.cry3.x, w.cry3Y = cry.cry3.y;
    w.hint1X = cry.hint1.x, w.hint1Y = cry.hint1.y;
    w.hint2X = cry.hint2.x, w.hint2Y = cry.hint2.y;
    w.tokenBadge = std::make_unique<Badge>();
    for (const TokenRow& token : levelTokens()[L]) {
        w.tokenBadge->setToken(token.j, token.at.x, token.at.y, kTokenRadius, 1.0);
        w.tokenBadge->tokens[static_cast<std::size_t>(token.j)].active = token.active;
    }
    for (auto& bar : w.bars) {
        bar = std::make_unique<BarGraph>();
        bar->screenDim(968.0f, 726.0f, nullptr);
    }
    w.barInset = levelEnergy()[L].inset;
    w.waves.clear();
    for (std::size_t i = 0; i < levelProps()[L].waves.size(); ++i) {
        w.waves.push_back(std::make_unique<Wave>());
        w.waves.back()->shown = true;
    }
    w.encoders.clear();
    for (int i = 0; i < levelCounts()[L].encoders; ++i) {
        w.encoders.push_back(std::make_unique<Encoder>());
    }
    w.bubbleSize.clear();
    for (const StationRow& s : levelProps()[L].stations) {
        w.bubbleSize.push_back(s.size);
    }
    for (double& r : w.remembered) {
        r = kUnset;
    }
    w.zapperA = w.zapperB = level == 6 || level == 7;
    if (level == 6 || level == 7) {
        w.remembered[0] = -1.0;
    }
    if (level == 9) {
        w.remembered[2] = w.remembered[3] = -10.1;
    }
    if (level == 10) {
        w.remembered[4] = w.remembered[5] = 0.0;
    }
    w.laserOriginX = kLaserOrigin.x;
    w.laserOriginY = kLaserOrigin.y;
    w.titleShown = true;
}

HandNow holding(int ring, double x = 0.0, double y = 0.0, double vx = 0.0, double vy = 0.0) {
    HandNow h;
    h.flying = false;
    h.hold = ring;
    h.x = x, h.y = y, h.vx = vx, h.vy = vy;
    return h;
}
HandNow flying(double x = 0.0, double y = 0.0, double vx = 0.0, double vy = 0.0) {
    HandNow h;
    h.x = x, h.y = y, h.vx = vx, h.vy = vy;
    return h;
}

// ---- The stage table ----

// One challenge replayed: each visit is a hand state seen for one frame; after it the stage, and
// where given the view target and the first line of billboard 1 or 2, are checked.
TEST(EspooStages, EachChallengeMovesThroughItsStages) {
    struct Visit {
        HandNow hand;
        int stage;
        double viewX = kNone, viewY = kNone, zoom = kNone;
        int board = 0;
        const char* text = nullptr;
    };
    struct Case {
        int level;
        std::vector<Visit> visits;
    };
    const std::vector<Case> cases{
        {1, {{holding(1), 1}, {flying(), 2}}},
        {2,
         {{holding(1), 1},
          {flying(), 1},
          {holding(2), 2, 26, 15, 0.88, 1, "Final"},
          {flying(), 2},
          {holding(1), 1, 19.5, 15, 0.88, 1, "Come"}}},
        {3,
         {{holding(1), 1},
          {holding(2), 2, 27.3, 16.09, 0.86},
          {holding(3), 3, 24.9, 4.39, 0.81},
          {holding(2), 2, 27.3, 16.09, 0.86},
          {holding(1), 1, 17.25, 16.81, 0.98}}},
        {4,
         {{holding(1), 1},
          {holding(2), 2, 27.3, 14.09, 0.86},
          {holding(3), 3, 48.03, 5.77, 0.94},
          {holding(2), 2, 27.3, 14.09, 0.86},
          {holding(1), 1, 17.25, 16.81, 0.98}}},
        {5,
         {{holding(1), 1, 21.09, 6.63, 0.874, 1, "Two roads diverge..."},
          {holding(2), 2, 31.77, 10.08, 0.8195, 1, "The HIGH road."},
          {holding(3), 3, 31.49, 3.47, 0.8195, 1, "Switcheroo"},
          {holding(1), 1, 21.09, 6.63, 0.874},
          {holding(3), 3, 31.49, 3.47, 0.8195, 1, "The LOW road."},
          {holding(2), 2, 31.77, 10.08, 0.8195, 1, "Switcheroo"},
          {holding(4), 4, 53.18, 6.62, 0.8195},
          {holding(6), 6, 86.58, 4.99, 0.766},
          {flying(), 6, kNone, kNone, kNone, 2, "Going..."},
          {holding(5), 5, 49.77, 4.96, 0.7681, 2, ""}}},
        {5,
         {{holding(1), 1, 21.09, 6.63, 0.874},
          {flying(36.0, 13.0), 0, 36.34, 2.82, 0.874},
          {holding(3), 3, 31.49, 3.47, 0.8195},
          {holding(5), 5, 49.77, 4.96, 0.7681}}},
        {6,
         {{holding(1), 1, 23.51, 6.48, 0.8407, 1, "Careful."},
          {holding(3), 3, kNone, kNone, kNone, 1, "Around the"},
          {holding(1), 1},
          {holding(2), 2, kNone, kNone, kNone, 1, "Around the"}}},
        {7,
         {{holding(1), 1, 23.51, 6.48, 0.8407, 1, "This time..."},
          {holding(2), 2, kNone, kNone, kNone, 1, "Navigate Like"},
          {holding(3), 3},
          {holding(1), 1}}},
        {8,
         {{holding(1), 1, kNone, kNone, kNone, 1, "Shoot the"},
          {holding(2), 2, 25, 5.44, 0.921, 1, "Good Job!"},
          {holding(3), 3, 17.224, -14, 0.972, 1, ""},
          {holding(4), 4, 22.373, -15.832, 0.8181}}},
        {10,
         {{holding(1), 1},
          {holding(2), 2, 47.8949, 13.7308, 0.802708, 1, "Shoot the GAP."},
          {holding(1), 1},
          {holding(2), 2},
          {holding(3), 3, 83.6522, 12.5457, 0.812693, 1, "Nice."},
          {holding(-1, 100.7, 12.0), 100, kNone, kNone, kNone, 2, "Too Far!"},
          {holding(4), 4, 94.5377, 12.1978, 0.690704, 2, "The zapper will"},
          {holding(-1, 99.0, 12.0), 100},
          {holding(4), 4},
          {holding(5), 5, 117.12, 12.7235, 0.690704}}},
    };
    for (const Case& c : cases) {
        WorldValues w;
        setUpLevel(w, c.level);
        Recorder port;
        Moment m;
        int i = 0;
        for (const Visit& v : c.visits) {
            SCOPED_TRACE("level " + std::to_string(c.level) + " visit " + std::to_string(i++));
            const double targetX = w.viewTargetX;
            updateStages(w, v.hand, m, port);
            m.t += kFrame;
            EXPECT_EQ(w.tarzanStage, v.stage);
            if (!std::isnan(v.viewX)) {
                EXPECT_DOUBLE_EQ(w.viewTargetX, v.viewX);
                EXPECT_DOUBLE_EQ(w.viewTargetY, v.viewY);
                EXPECT_DOUBLE_EQ(w.viewTargetZoom, v.zoom);
            } else {
                EXPECT_DOUBLE_EQ(w.viewTargetX, targetX);
            }
            if (v.text != nullptr) {
                EXPECT_EQ(port.text(v.board), v.text);
            }
        }
    }
}

// The lines' places, scales, fonts and stages for a few rows that carry them.
TEST(EspooStages, CoachingLinesTakeTheirPlacesScalesAndStages) {
    {
        WorldValues w;
        setUpLevel(w, 2);
        Recorder port;
        updateStages(w, holding(1), {}, port);
        updateStages(w, holding(2), {}, port);
        const Billboard& b = port.boards[1];
        ASSERT_EQ(b.stringCount, 2);
        EXPECT_FLOAT_EQ(b.strings[0].x, 42.55f);
        EXPECT_FLOAT_EQ(b.strings[0].y, 23.07f);
        EXPECT_FLOAT_EQ(b.strings[1].y, 21.0f);
        EXPECT_FLOAT_EQ(b.strings[1].size, 1.1f);
        EXPECT_EQ(b.strings[0].font, 1);
        EXPECT_EQ(b.strings[0].alignment, 0);
    }
    {
        WorldValues w;
        setUpLevel(w, 6);
        Recorder port;
        updateStages(w, holding(1), {}, port);
        const Billboard& b = port.boards[1];
        ASSERT_EQ(b.stageCount, 2);
        EXPECT_DOUBLE_EQ(b.stages[0].duration, 1.4);
        EXPECT_EQ(b.stages[1].first, 1);
        EXPECT_EQ(b.stages[1].last, 2);
        EXPECT_DOUBLE_EQ(b.stages[1].duration, 1.6);
    }
    {
        WorldValues w;
        setUpLevel(w, 7);
        Recorder port;
        updateStages(w, holding(1), {}, port);
        updateStages(w, holding(3), {}, port);
        EXPECT_EQ(port.text(1, 1), "a Polar Bear");
        EXPECT_EQ(port.boards[1].strings[1].font, 0);
        EXPECT_FLOAT_EQ(port.boards[1].strings[1].size, 1.1f);
    }
    {
        WorldValues w;
        setUpLevel(w, 8);
        Recorder port;
        updateStages(w, holding(1), {}, port);
        EXPECT_FALSE(w.titleShown);
        EXPECT_FLOAT_EQ(port.boards[1].strings[0].y, static_cast<float>(w.cry2Y + 1.0));
        EXPECT_FLOAT_EQ(port.boards[1].strings[1].y, static_cast<float>(w.cry2Y - 1.0));
    }
    {
        // Level 10's warning on billboard 2: five lines in four stages.
        WorldValues w;
        setUpLevel(w, 10);
        w.tarzanStage = 100;
        Recorder port;
        updateStages(w, holding(4), {}, port);
        const Billboard& b = port.boards[2];
        EXPECT_EQ(b.stringCount, 5);
        ASSERT_EQ(b.stageCount, 4);
        const double durations[4] = {1.2, 0.8, 1.4, 0.4};
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(b.stages[static_cast<std::size_t>(k)].duration, durations[k]);
        }
        EXPECT_FLOAT_EQ(b.strings[0].y, static_cast<float>(w.cry2Y + 0.8));
        EXPECT_TRUE(w.ring4Effect);
        EXPECT_EQ(w.ring4State, 0);
    }
}

// The switches, tokens and bar layouts of the rows of levels 3, 4 and 10.
TEST(EspooStages, RowsArmEffectsBringOutTokensAndMoveTheBars) {
    WorldValues w;
    setUpLevel(w, 4);
    Recorder port;
    updateStages(w, holding(1, 5.0, 6.0), {}, port);
    EXPECT_TRUE(w.holdingRing1);
    updateStages(w, flying(), {}, port);
    EXPECT_FALSE(w.holdingRing1);
    EXPECT_FALSE(w.titleShown);
    updateStages(w, holding(2), {}, port);
    EXPECT_TRUE(w.pumpArmed && w.ring2Effect);
    EXPECT_FALSE(w.tokenBadge->tokens[6].active);
    updateStages(w, holding(3), {}, port);
    EXPECT_TRUE(w.ring3Effect);
    EXPECT_TRUE(w.tokenBadge->tokens[6].active);
    const double d = w.barInset;
    EXPECT_DOUBLE_EQ(w.bars[0]->x0, d + 0.02);
    EXPECT_DOUBLE_EQ(w.bars[2]->y0, 0.03);
    updateStages(w, holding(2), {}, port);
    EXPECT_DOUBLE_EQ(w.bars[0]->x0, 0.7 - d);
    EXPECT_DOUBLE_EQ(w.bars[1]->y1, 0.965);

    // Level 3's ring 2 brings token 7 out.
    WorldValues v;
    setUpLevel(v, 3);
    EXPECT_FALSE(v.tokenBadge->tokens[7].active);
    updateStages(v, holding(1), {}, port);
    updateStages(v, holding(2), {}, port);
    EXPECT_TRUE(v.tokenBadge->tokens[7].active);
}

// Every ring the table names is one its level has; with fewer rings such a row never matches.
TEST(EspooStages, TableRingsLieWithinTheirLevels) {
    for (const StageRow& row : stageTable()) {
        if (row.event == StageEvent::Ring) {
            EXPECT_LE(row.index,
                      static_cast<int>(levelRings()[static_cast<std::size_t>(row.level)].size()))
                << "level " << row.level << " from " << row.from;
        }
    }
    EXPECT_NE(matchStage(5, 4, holding(6), 6), nullptr);
    EXPECT_EQ(matchStage(5, 4, holding(6), 5), nullptr);
    EXPECT_EQ(matchStage(2, 1, holding(1), 2), nullptr); // no row: the stage stays
}

// Level 5's mojo texts, by the energy fraction and the draw; ring 5 from stage 0 shows none.
TEST(EspooStages, MojoTexts) {
    struct Case {
        double fraction, u;
        std::vector<const char*> lines;
        std::vector<double> durations;
    };
    const std::vector<Case> cases{
        {0.8, 0.2, {"Don't lose your", "MOJO!"}, {1.4, 1.9}},
        {0.8, 0.5, {"Don't lose your", "OOMPH!"}, {1.4, 1.9}},
        {0.8, 0.9, {"You", "You can", "You can do", "You can do it!"}, {0.7, 0.7, 0.7, 1.0}},
        {0.7, 0.2, {"Where did your", "MOJO", "go?"}, {0.9, 1.3, 0.9}},
        {0.0, 0.6, {"Oomph deficient?"}, {}},
    };
    for (const Case& c : cases) {
        const MojoText m = mojoText(c.fraction, c.u);
        ASSERT_EQ(m.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_STREQ(m.lines[i].text, c.lines[i]);
            EXPECT_EQ(m.lines[i].spot, Spot::Cry2);
        }
        ASSERT_EQ(m.shows.size(), c.durations.size());
        for (std::size_t i = 0; i < c.durations.size(); ++i) {
            EXPECT_DOUBLE_EQ(m.shows[i].duration, c.durations[i]);
        }
    }
    // In the game: from stage 3 ring 5 draws once and shows a mojo text; from stage 0, nothing.
    // Without a reference the fraction is 0.
    WorldValues w;
    setUpLevel(w, 5);
    Recorder port;
    port.uniforms = {0.6};
    w.tarzanStage = 3;
    updateStages(w, holding(5), {}, port);
    EXPECT_EQ(port.text(1), "Oomph deficient?");
    EXPECT_TRUE(port.uniforms.empty());
    // With the reference taken and the hand at it, the fraction is 1.
    w.energyRefTaken = true;
    w.energyRefHeight = -7.2;
    w.energyStart = energyPerMass(0.0, 3.0, 0.0, -7.2, kGravity);
    EXPECT_DOUBLE_EQ(energyFractionOf(w, flying(0.0, 0.0, 3.0, 0.0)), 1.0);
    port.boards[1].reset();
    w.tarzanStage = 0;
    updateStages(w, holding(5), {}, port);
    EXPECT_EQ(w.tarzanStage, 5);
    EXPECT_EQ(port.boards[1].stringCount, 0);
}

// The view moves to its target over 0.5 s on a straight line; a second request mid-way starts a
// new 0.5 s move from where the view stands.
TEST(EspooStages, ViewMoveInterpolatesAndRestarts) {
    WorldValues w;
    setUpLevel(w, 3);
    Recorder port;
    Moment m;
    m.t = 2.0;
    const double x0 = w.viewX, y0 = w.viewY, z0 = w.viewZoom;
    updateStages(w, holding(1), m, port);
    updateStages(w, holding(2), m, port); // the move starts at t = 2
    EXPECT_EQ(w.viewMoveMode, 2);
    ASSERT_EQ(port.views.size(), 2u); // placed at the request and at the frame
    EXPECT_DOUBLE_EQ(port.views[0][1], x0);
    m.t = 2.2;
    updateStages(w, holding(2), m, port);
    EXPECT_NEAR(w.viewX, x0 + 0.4 * (27.3 - x0), 1e-12);
    EXPECT_NEAR(w.viewY, y0 + 0.4 * (16.09 - y0), 1e-12);
    EXPECT_NEAR(w.viewZoom, z0 + 0.4 * (0.86 - z0), 1e-12);
    EXPECT_DOUBLE_EQ(port.views.back()[1], w.viewX);
    // Ring 3 now: a new move from the present view.
    const double x1 = w.viewX;
    m.t = 2.3;
    updateStages(w, holding(3), m, port);
    m.t = 2.55;
    updateStages(w, holding(3), m, port);
    EXPECT_NEAR(w.viewX, x1 + 0.5 * (24.9 - x1), 1e-12);
    m.t = 2.8;
    updateStages(w, holding(3), m, port);
    EXPECT_EQ(w.viewMoveMode, 0);
    EXPECT_DOUBLE_EQ(w.viewX, 24.9);
    EXPECT_DOUBLE_EQ(w.viewZoom, 0.81);
}

// Level 7: only the encoder of the held ring is lit, and it follows the hand.
TEST(EspooStages, Level7LightsTheEncoderOfTheHeldRing) {
    WorldValues w;
    setUpLevel(w, 7);
    Recorder port;
    for (std::size_t k = 0; k < 3; ++k) {
        w.encoders[k]->setReference(w.massX[k + 1], w.massY[k + 1], 0, 0, 0, 0);
    }
    for (int ring : {1, 2, 3}) {
        updateStages(w,
                     holding(ring, w.massX[static_cast<std::size_t>(ring)] + 3.0,
                             w.massY[static_cast<std::size_t>(ring)] - 4.0),
                     {}, port);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(w.encoders[static_cast<std::size_t>(k)]->selected, k == ring - 1);
        }
        EXPECT_NEAR(w.encoders[static_cast<std::size_t>(ring - 1)]->distance, 5.0, 1e-12);
    }
    updateStages(w, flying(), {}, port);
    for (const auto& e : w.encoders) {
        EXPECT_FALSE(e->selected);
    }
}

// Levels 4 and 9 aim the laser at the hand, a quarter of the way to ring 2, or the barrier; the
// beam starts 2.8 m out of the zapper.
TEST(EspooStages, LaserAim) {
    WorldValues w;
    setUpLevel(w, 4);
    Recorder port;
    const HandNow hand = flying(20.0, 10.0);
    updateStages(w, hand, {}, port);
    EXPECT_DOUBLE_EQ(w.laserAngle, std::atan2(10.0 - kLaserOrigin.y, 20.0 - kLaserOrigin.x));
    w.tarzanStage = 2;
    w.zapOn = true;
    updateStages(w, holding(2, 21.0, 10.0), {}, port);
    EXPECT_DOUBLE_EQ(w.laserTargetX, 0.25 * 25.0 + 0.75 * 21.0);
    EXPECT_DOUBLE_EQ(w.laserTargetY, 0.25 * 14.9 + 0.75 * 10.0);
    const double sx = kLaserOrigin.x + 2.8 * std::cos(w.laserAngle);
    const double sy = kLaserOrigin.y + 2.8 * std::sin(w.laserAngle);
    EXPECT_NEAR(w.laserLength, std::hypot(w.laserTargetX - sx, w.laserTargetY - sy), 1e-12);
    EXPECT_NEAR(w.laserMidX, 0.5 * (sx + w.laserTargetX), 1e-12);
    w.tarzanStage = 3;
    updateStages(w, holding(3, 39.0, -3.0), {}, port);
    EXPECT_DOUBLE_EQ(w.laserTargetX, 36.58);
    EXPECT_DOUBLE_EQ(w.laserTargetY, 9.83);
}

// ---- The effects ----

// Level 1: "SET" past half the fade-in, "GO" at the first running frame, the release hints at
// the first hold (the pad's own button), "........" at the first flight.
TEST(EspooEffects, Level1Coaching) {
    for (int pad : {0, 1}) {
        WorldValues w;
        setUpLevel(w, 1);
        Recorder port;
        Moment m;
        m.fadingIn = true;
        m.fadeLength = 1.0;
        m.gamepadType = pad;
        m.fadeElapsed = 0.0;
        updateEffects(w, flying(), m, port);
        m.fadeElapsed = 0.4;
        updateEffects(w, flying(), m, port);
        EXPECT_EQ(port.boards[1].stringCount, 0);
        m.fadeElapsed = 0.6;
        updateEffects(w, flying(), m, port);
        EXPECT_EQ(port.text(1), "SET");
        m.fadingIn = false;
        updateEffects(w, flying(), m, port);
        EXPECT_EQ(port.text(1), "GO");
        updateEffects(w, flying(), m, port);
        EXPECT_EQ(port.text(1), "GO");
        updateEffects(w, holding(1), m, port);
        EXPECT_EQ(port.text(1, 0), "Aim for the gap");
        EXPECT_EQ(port.text(1, 3), pad == 0 ? "or Button 8" : "or Button RT");
        EXPECT_EQ(port.boards[1].strings[0].font, 0);
        EXPECT_EQ(port.boards[1].stageCount, 2);
        updateEffects(w, flying(), m, port);
        EXPECT_EQ(port.text(1), "........");
        EXPECT_FLOAT_EQ(port.boards[1].strings[0].y, 25.25f);
    }
}

// Level 4, ring 2: the laser fires at the seventh bottom of the swing, and 0.15 s later the
// burst goes off between the hand and the ring and the hand lets go.
TEST(EspooEffects, Level4LaserOnRing2FiresAtTheSeventhBottom) {
    WorldValues w;
    setUpLevel(w, 4);
    Recorder port;
    w.tarzanStage = 2;
    w.ring2Effect = true;
    Moment m;
    const double vys[] = {-1.0, 1.0};
    for (int bottom = 1; bottom <= 7; ++bottom) {
        for (double vy : vys) {
            updateEffects(w, holding(2, 25.0, 10.0, 1.0, vy), m, port);
            m.t += kFrame;
        }
        EXPECT_EQ(w.ring2State, bottom);
        EXPECT_EQ(w.zapOn, bottom == 7);
    }
    EXPECT_EQ(port.count("play Laser 0.5"), 1);
    m.t = w.zapStart + 0.15;
    updateEffects(w, holding(2, 21.0, 10.0, 1.0, 1.0), m, port);
    EXPECT_TRUE(w.zapOn);
    m.t = w.zapStart + 0.151;
    updateEffects(w, holding(2, 21.0, 10.0, 1.0, 1.0), m, port);
    EXPECT_FALSE(w.zapOn);
    const std::vector<std::string> tail(port.log.end() - 3, port.log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"burst 0 2 at 22 11.225", "play FireworkB 1", "letGo"}));
    EXPECT_DOUBLE_EQ(port.bursts[0].endRadius, 8.0);
}

// Level 4, ring 3: the far turns count; the second fires the laser and arms the fireworks, which
// go off in order one per frame, the third taking the barrier away; the third to fifth turns
// urge; a second visit to ring 3 counts no more.
TEST(EspooEffects, Level4FireworksTakeTheBarrierAway) {
    WorldValues w;
    setUpLevel(w, 4);
    Recorder port;
    Moment m;
    for (const HandNow& hand : {holding(1), flying(), holding(2), flying(), holding(3)}) {
        updateStages(w, hand, m, port);
    }
    ASSERT_TRUE(w.ring3Effect);
    ASSERT_FALSE(w.ring2Effect);
    const auto farTurn = [&] {
        updateEffects(w, holding(3, 44.0, 0.0, 1.0, -1.0), m, port);
        m.t += kFrame;
        updateEffects(w, holding(3, 44.0, 0.0, -1.0, -1.0), m, port);
        m.t += kFrame;
    };
    farTurn();
    EXPECT_EQ(w.ring3State, 1);
    farTurn();
    EXPECT_EQ(w.ring3State, 2);
    EXPECT_TRUE(w.zapOn);
    EXPECT_DOUBLE_EQ(w.zapTime, 0.2);
    const double armed = w.fireworkTime[0];
    // Frames of 5 ms up to 0.3 s: the three bursts, in order, on three different frames.
    std::vector<double> at;
    while (m.t < armed + 0.3) {
        const std::size_t before = port.bursts.size();
        updateEffects(w, holding(3, 40.0, -4.0, -1.0, 1.0), m, port);
        EXPECT_LE(port.bursts.size(), before + 1);
        if (port.bursts.size() > before) {
            at.push_back(m.t - armed);
        }
        m.t += kFrame;
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GT(at[0], 0.05);
    EXPECT_GT(at[1], 0.15);
    EXPECT_GT(at[2], 0.2);
    EXPECT_LT(at[2], 0.2 + 2 * kFrame);
    EXPECT_EQ(port.count("burst 0 1 at 34.7 9.5"), 1);
    EXPECT_EQ(port.count("burst 1 0 at 31.4 8.7"), 1);
    EXPECT_EQ(port.count("burst 2 5 at 31.7 7"), 1);
    EXPECT_EQ(port.count("play FireworkC 1"), 1);
    EXPECT_EQ(port.count("chainOff 1"), 1);
    EXPECT_FALSE(w.barrierShown);
    EXPECT_FALSE(w.zapOn);
    EXPECT_EQ(port.text(w.cryBillboard), "Ooooh!");
    farTurn();
    EXPECT_EQ(port.text(w.cryBillboard), "Use it.");
    EXPECT_FLOAT_EQ(port.boards[1].strings[0].size, 0.9f);
    farTurn();
    farTurn();
    EXPECT_EQ(port.text(w.cryBillboard), "USE IT!!");
    // Flying off ring 3: a cry; caught again: the count starts at 10.
    port.ints = {2};
    updateStages(w, flying(), m, port);
    EXPECT_EQ(port.text(w.cryBillboard), "Flyyyy.");
    EXPECT_FALSE(w.ring3Effect);
    updateStages(w, holding(3), m, port);
    EXPECT_TRUE(w.ring3Effect);
    EXPECT_EQ(w.ring3State, 10);
    farTurn();
    EXPECT_EQ(w.ring3State, 11);
}

// Level 9: the inflation on ring 2 and the pump on ring 1 ramp the balloon to exactly 1 and 0
// and stop their sounds by name; the pump's windows and the 0.9 energy limit.
TEST(EspooEffects, Level9RampsAndPump) {
    WorldValues w;
    setUpLevel(w, 9);
    Recorder port;
    Moment m;
    w.ring2Effect = true;
    updateEffects(w, holding(2, 25.0, 16.0, 1.0, -1.0), m, port);
    updateEffects(w, holding(2, 25.0, 16.0, 1.0, 1.0), m, port); // above 15: no
    EXPECT_EQ(w.ring2State, 0);
    updateEffects(w, holding(2, 25.0, 10.0, 1.0, -1.0), m, port);
    m.t = 1.0;
    updateEffects(w, holding(2, 25.0, 10.0, 1.0, 1.0), m, port);
    EXPECT_EQ(w.ring2State, 1);
    EXPECT_EQ(port.count("play Inflate1 1"), 1);
    m.t = 1.2;
    updateEffects(w, holding(2, 25.0, 10.0, 1.0, 1.0), m, port);
    EXPECT_NEAR(port.balloonLevel, 0.5, 1e-12);
    EXPECT_NEAR(w.bubbleSize[1], 1.0, 1e-12);
    m.t = 1.41;
    updateEffects(w, holding(2, 25.0, 10.0, 1.0, 1.0), m, port);
    EXPECT_EQ(port.balloonLevel, 1.0);
    EXPECT_EQ(w.ring2State, 2);
    EXPECT_EQ(port.count("stop Inflate1"), 1);

    // The pump: armed and holding ring 1. y crossing 14.8 left of x 7 deflates.
    w.ring2Effect = false;
    w.holdingRing1 = w.pumpArmed = true;
    updateEffects(w, holding(1, 5.0, 14.0), m, port);
    updateEffects(w, holding(1, 5.5, 15.0), m, port);
    EXPECT_EQ(w.pumpState, 1);
    m.t = 2.0;
    updateEffects(w, holding(1, 5.5, 15.0), m, port);
    EXPECT_EQ(port.balloonLevel, 0.0);
    EXPECT_EQ(w.pumpState, 2);
    EXPECT_EQ(port.count("stop Deflate"), 1);
    // State 2: the angle about (7, 10) rising into 0.05..0.1 while the energy is low (no
    // reference: 0) inflates; with the energy at 0.9 or more it does not.
    const auto at = [](double a) {
        return holding(1, 7.0 + 5.0 * std::cos(a), 10.0 + 5.0 * std::sin(a));
    };
    w.energyRefTaken = true;
    w.energyRefHeight = 0.0;
    w.energyStart = energyPerMass(10.0, 0.0, 0.0, 0.0, kGravity);
    updateEffects(w, at(0.0), m, port);
    updateEffects(w, at(0.07), m, port); // fraction about 1: no
    EXPECT_EQ(w.pumpState, 2);
    w.energyRefTaken = false;
    updateEffects(w, at(0.12), m, port);
    updateEffects(w, at(0.08), m, port); // falling through: no
    EXPECT_EQ(w.pumpState, 2);
    updateEffects(w, at(0.0), m, port);
    updateEffects(w, at(0.2), m, port); // jumped over the window: no
    EXPECT_EQ(w.pumpState, 2);
    updateEffects(w, at(0.0), m, port);
    m.t = 3.0;
    updateEffects(w, at(0.06), m, port);
    EXPECT_EQ(w.pumpState, 3);
    m.t = 3.21;
    updateEffects(w, at(0.5), m, port);
    EXPECT_EQ(port.balloonLevel, 1.0);
    EXPECT_EQ(w.pumpState, 4);
    updateEffects(w, at(1.5), m, port);
    m.t = 4.0;
    updateEffects(w, at(1.6), m, port);
    EXPECT_EQ(w.pumpState, 5);
    m.t = 4.1;
    updateEffects(w, at(1.7), m, port);
    EXPECT_NEAR(port.balloonLevel, 0.5, 1e-12);
    EXPECT_NEAR(w.bubbleSize[0], 1.0, 1e-12);
    m.t = 4.21;
    updateEffects(w, at(1.7), m, port);
    EXPECT_EQ(port.balloonLevel, 0.0);
    EXPECT_EQ(w.pumpState, 2);
    EXPECT_EQ(port.count("stop Deflate"), 2);
}

// Levels 6 and 7: the first zapper switched off half-quiets the wave (and in level 6 takes a
// token out of play); the second removes the wave and its barrier.
TEST(EspooEffects, Levels6And7ZapperSwitches) {
    struct Case {
        int level;
        bool aFirst;
        int taper;
        int tokenOut; // -1 none
        const char* gone;
    };
    const std::vector<Case> cases{{6, true, 1, 2, "Ding"},
                                  {6, false, -1, 1, "Ding"},
                                  {7, true, 1, -1, "Flash of"},
                                  {7, false, -1, -1, "Flash of "}};
    for (const Case& c : cases) {
        WorldValues w;
        setUpLevel(w, c.level);
        Recorder port;
        Moment m;
        const auto switchA = [&] {
            updateEffects(w, flying(), m, port);
            updateEffects(w, holding(2, 33.0, 11.0), m, port);
            updateEffects(w, holding(2, 33.0, 12.5), m, port);
        };
        const auto switchB = [&] {
            updateEffects(w, flying(), m, port);
            updateEffects(w, holding(3, 22.0, -7.0), m, port);
            updateEffects(w, holding(3, 25.0, -7.0), m, port);
        };
        // Not from a flying start: the first frame on the ring only remembers.
        updateEffects(w, flying(), m, port);
        updateEffects(w, holding(2, 33.0, 12.5), m, port);
        EXPECT_TRUE(w.zapperA);
        c.aFirst ? switchA() : switchB();
        EXPECT_EQ(w.waves[0]->envelopeMode, c.taper);
        EXPECT_TRUE(w.waves[0]->shown);
        for (int j : {1, 2}) {
            if (w.tokenBadge->tokenCount > 0) {
                EXPECT_EQ(w.tokenBadge->tokens[static_cast<std::size_t>(j)].active,
                          j != c.tokenOut);
            }
        }
        EXPECT_EQ(w.tokenBadge->tokenCount,
                  static_cast<int>(levelTokens()[static_cast<std::size_t>(c.level)].size()));
        EXPECT_EQ(port.count("chainOff 1"), 0);
        c.aFirst ? switchB() : switchA();
        EXPECT_FALSE(w.waves[0]->shown);
        EXPECT_EQ(port.count("chainOff 1"), 1);
        EXPECT_EQ(port.count("play Zap 1"), 2);
        EXPECT_EQ(port.text(1), c.gone);
    }
}

// Level 8: below y -11.5, once, token 5 leaves play and token 6 comes back.
TEST(EspooEffects, Level8TokenSwap) {
    WorldValues w;
    setUpLevel(w, 8);
    Recorder port;
    updateEffects(w, flying(5.0, -11.0), {}, port);
    EXPECT_TRUE(w.tokenBadge->tokens[5].active);
    EXPECT_FALSE(w.tokenBadge->tokens[6].active);
    updateEffects(w, flying(5.0, -12.0), {}, port);
    EXPECT_FALSE(w.tokenBadge->tokens[5].active);
    EXPECT_TRUE(w.tokenBadge->tokens[6].active);
    EXPECT_EQ(w.tokenBadge->tokenCount, 4);
    // Once: a token earned later is not brought back.
    w.tokenBadge->tokens[6].active = false;
    updateEffects(w, flying(5.0, -12.0), {}, port);
    EXPECT_FALSE(w.tokenBadge->tokens[6].active);
}

// Level 10's bungee on the bar: tied only when x passes 100 below 100.1; back below 100 it is a
// drawn spring only; the release detaches it only when it was tied.
TEST(EspooEffects, Level10BungeeWindow) {
    struct Case {
        double x0, x1;
        bool tied;
    };
    for (const Case& c : {Case{99.98, 100.05, true}, Case{99.98, 100.1, false}}) {
        WorldValues w;
        setUpLevel(w, 10);
        Recorder port;
        port.uniforms = {0.3};
        w.tarzanStage = 3;
        updateStages(w, holding(-1, c.x0, 12.0), {}, port);
        ASSERT_EQ(w.tarzanStage, 100);
        ASSERT_TRUE(w.bungeeArmed);
        updateEffects(w, holding(-1, c.x0, 12.0, 5.0), {}, port);
        updateEffects(w, holding(-1, c.x1, 12.0, 5.0), {}, port);
        EXPECT_EQ(port.count("attach 100 7 15 0"), c.tied ? 1 : 0);
        EXPECT_EQ(port.count("glee"), c.tied ? 1 : 0); // draw 0.3 below 0.4 and vx 5
        EXPECT_EQ(w.bungeeState, c.tied ? 1 : 2);
        if (c.tied) {
            EXPECT_EQ(port.printed.size(), 1u);
            updateEffects(w, holding(-1, 99.9, 12.0, -1.0), {}, port);
            EXPECT_EQ(port.count("faux 100 12 100 7"), 1);
            EXPECT_EQ(w.bungeeState, 2);
            w.bungeeState = 1; // tied again in this pass
        }
        updateStages(w, flying(101.0, 11.0), {}, port);
        EXPECT_FALSE(w.bungeeArmed);
        EXPECT_EQ(port.count("detach"), c.tied ? 1 : 0);
    }
}

// Level 10's stations: each crossing starts its ramp, which ends at exactly 1 or 0 with its
// sound stopped; nothing while the hand is on ring 1.
TEST(EspooEffects, Level10Stations) {
    struct Case {
        unsigned arm; // the stage act that arms it
        double y, yWrong;
        double xFrom, xTo;
        bool up;
        int bubble;
        const char* sound;
    };
    const std::vector<Case> cases{{kArmRing2, 3.0, 5.0, 29.0, 31.0, true, 0, "Inflate1"},
                                  {kArmRing3, 24.0, 22.0, 67.0, 65.0, false, 1, "Deflate"},
                                  {kArmRing4, -2.0, 0.0, 71.0, 73.0, true, 2, "Inflate1"}};
    for (const Case& c : cases) {
        WorldValues w;
        setUpLevel(w, 10);
        Recorder port;
        Moment m;
        w.ring2Effect = c.arm == kArmRing2;
        w.ring3Effect = c.arm == kArmRing3;
        w.ring4Effect = c.arm == kArmRing4;
        port.balloonLevel = c.up ? 0.0 : 1.0;
        w.holdingRing1 = true;
        updateEffects(w, holding(2, c.xFrom, c.y), m, port);
        updateEffects(w, holding(2, c.xTo, c.y), m, port);
        EXPECT_TRUE(port.log.empty());
        w.holdingRing1 = false;
        updateEffects(w, holding(2, c.xTo, c.y), m, port);
        EXPECT_TRUE(port.log.empty()); // no crossing
        updateEffects(w, holding(2, c.xFrom, c.yWrong), m, port);
        EXPECT_TRUE(port.log.empty()); // a crossing on the wrong side
        updateEffects(w, holding(2, c.xFrom, c.y), m, port);
        m.t = 1.0;
        updateEffects(w, holding(2, c.xTo, c.y), m, port);
        EXPECT_EQ(port.count(std::string("play ") + c.sound + " 1"), 1);
        m.t = 1.225;
        updateEffects(w, holding(2, c.xTo, c.y), m, port);
        EXPECT_NEAR(port.balloonLevel, 0.5, 1e-12);
        EXPECT_NEAR(w.bubbleSize[static_cast<std::size_t>(c.bubble)], 1.0, 1e-12);
        m.t = 1.46;
        updateEffects(w, holding(2, c.xTo, c.y), m, port);
        EXPECT_EQ(port.balloonLevel, c.up ? 1.0 : 0.0);
        EXPECT_EQ(port.count(std::string("stop ") + c.sound), 1);
    }
}

// Level 10's ring 5: the landing's words, the 6 s wait, the deflation, the zapper off for a
// still hand, the reinflation past x 117 and "One more toss...".
TEST(EspooEffects, Level10Ring5States) {
    for (bool still : {true, false}) {
        WorldValues w;
        setUpLevel(w, 10);
        Recorder port;
        port.uniforms = {0.2};
        port.balloonLevel = 1.0;
        Moment m;
        w.tarzanStage = 4;
        updateStages(w, holding(5, 112.0, -1.0), m, port);
        ASSERT_TRUE(w.ring5Effect);
        const double v = still ? 0.0 : 0.5;
        updateEffects(w, holding(5, 112.0, -1.0, 0.0, v), m, port);
        EXPECT_EQ(w.ring5State, 55);
        m.t = 0.005;
        updateEffects(w, holding(5, 112.0, -1.0, 0.0, v), m, port);
        EXPECT_EQ(port.text(2), still ? "Wait for it..." : "A little too fast...");
        EXPECT_EQ(port.count("glee"), still ? 1 : 0);
        m.t = 0.01;
        updateEffects(w, holding(5, 112.0, -1.0, 0.0, v), m, port);
        EXPECT_EQ(port.boards[2].stringCount, 0); // cleared on the next frame
        m.t = 6.0;
        updateEffects(w, holding(5, 112.0, -1.0, 0.0, v), m, port);
        EXPECT_EQ(w.ring5State, 1);
        m.t = 6.01;
        updateEffects(w, holding(5, 112.0, -1.0, 0.0, v), m, port);
        EXPECT_EQ(w.ring5State, 2);
        EXPECT_EQ(port.count("play Deflate 1"), 1);
        EXPECT_EQ(port.count("play Zap 1"), still ? 1 : 0);
        EXPECT_EQ(w.waves[0]->shown, !still);
        m.t = 6.32;
        updateEffects(w, holding(5, 113.0, -4.0), m, port);
        EXPECT_EQ(port.balloonLevel, 0.0);
        EXPECT_EQ(w.ring5State, 3);
        updateEffects(w, holding(5, 116.0, -5.0), m, port);
        m.t = 7.0;
        updateEffects(w, holding(5, 117.5, -5.0), m, port);
        EXPECT_EQ(w.ring5State, 4);
        EXPECT_EQ(port.count("play Inflate2 1"), 1);
        m.t = 7.31;
        updateEffects(w, holding(5, 118.0, -5.0), m, port);
        EXPECT_EQ(port.balloonLevel, 1.0);
        EXPECT_EQ(w.ring5State, 5);
        EXPECT_EQ(port.count("stop Inflate2"), 1);
        EXPECT_EQ(port.text(2), "One more toss...");
        updateStages(w, flying(118.0, -5.0), m, port);
        EXPECT_EQ(port.text(2), "Going!");
        EXPECT_FALSE(w.ring5Effect);
    }
}

// Level 10's zapper: it kills a flying hand in its zone while its wave is on, never a hand
// holding ring 5, nor one once the wave is off.
TEST(EspooEffects, Level10ZapperKillsAFlyingHandOnly) {
    struct Case {
        HandNow hand;
        bool waveOn;
        bool killed;
    };
    const std::vector<Case> cases{
        {flying(113.0, 2.0), true, true},       {flying(113.0, -7.9), true, true},
        {flying(112.1, 2.0), true, false},      {flying(113.0, 8.1), true, false},
        {holding(5, 113.0, -1.0), true, false}, {flying(113.0, 2.0), false, false},
    };
    for (const Case& c : cases) {
        WorldValues w;
        setUpLevel(w, 10);
        w.waves[0]->shown = c.waveOn;
        Recorder port;
        updateEffects(w, c.hand, {}, port);
        EXPECT_EQ(port.count("kill"), c.killed ? 1 : 0) << c.hand.x << " " << c.hand.y;
    }
    HandNow dead = flying(113.0, 2.0);
    dead.massActive = false;
    WorldValues w;
    setUpLevel(w, 10);
    Recorder port;
    updateEffects(w, dead, {}, port);
    EXPECT_EQ(port.count("kill"), 0);
}

} // namespace
