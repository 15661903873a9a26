// Swingline's levels Slide, Hide and Bona Fide driven without the game object: scripted craft
// positions and run times through the level rules, with a port that records what the rules do.
#include "worlds/wSwing2Slide.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace swing2;
// The swing's own masses, whatever other MassState a header in scope declares.
using swing2::MassState;

constexpr double kPi = 3.14159265358979323846;

// Records every effect as a short text; answers picks from a script.
struct Recorder : LevelPort {
    World* w = nullptr;
    std::vector<std::string> log;
    std::vector<BoardMessage> boards;
    std::vector<int> killed;
    std::vector<int> cut;
    std::vector<std::string> consoleLines;
    std::deque<int> picks;
    int stageAfterStart = -1; // the stage the shared start rules move to, if any
    int deaths = 0;
    int fades = 0;
    int successCalls = 0;
    std::vector<double> view; // the last placed zoom, x, y

    void startRules() override {
        if (stageAfterStart >= 0) {
            w->stage = stageAfterStart;
        }
    }
    void reachGoal() override {
        log.push_back("goal");
        w->missionDone = true;
    }
    void recordSuccess() override { ++successCalls; }
    void beginFadeOut() override { ++fades; }
    void placeView(double zoom, double x, double y) override { view = {zoom, x, y}; }
    void play(const std::string& sound, double volume) override {
        log.push_back(sound + " " + std::to_string(volume).substr(0, 4));
    }
    void playDeath() override { ++deaths; }
    void show(const BoardMessage& m) override { boards.push_back(m); }
    void logCoords(int code, bool now) override {
        log.push_back("C " + std::to_string(code) + (now ? " now" : " pending"));
    }
    void logEvent(int code) override { log.push_back("E " + std::to_string(code)); }
    void console(const std::string& line) override { consoleLines.push_back(line); }
    void deactivate(int mass) override { killed.push_back(mass); }
    void detachSpring(int spring) override { cut.push_back(spring); }
    int pick(int first, int last) override {
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 12);
        const int k = picks.empty() ? 1 : picks.front();
        if (!picks.empty()) {
            picks.pop_front();
        }
        return k;
    }
    void tracerControls() override {}

    bool has(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    long count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
    std::string lastText() const {
        if (boards.empty()) {
            return "(none)";
        }
        std::string s;
        for (const BoardLine& l : boards.back().lines) {
            s += (s.empty() ? "" : "|") + l.text;
        }
        return s;
    }
    void clear() {
        log.clear();
        boards.clear();
        killed.clear();
        cut.clear();
        consoleLines.clear();
        deaths = 0;
        fades = 0;
    }
};

// A level with its zapper strings shown and the craft hanging on its line (stage 2).
struct Level {
    World w;
    Recorder port;
    Readings r;

    explicit Level(int level, int stage = 2) {
        w.level = level;
        w.stage = stage;
        w.waves.push_back(std::make_unique<Wave>());
        w.waves[0]->shown = true;
        if (level == Hide) {
            w.waves.push_back(std::make_unique<Wave>());
            w.waves[1]->shown = true;
        }
        const double limits[6][2] = {{0, 0}, {90, 95}, {120, 125}, {0, 0}, {0, 0}, {99990, 99995}};
        w.warningTime = limits[level][0];
        w.laserDeadline = limits[level][1];
        int masses = 5;
        if (level == BonaFide) {
            for (int k = 0; k < kFlowers; ++k) {
                w.flowers.heads.push_back(5 + 3 * k);
                w.flowers.stems.push_back(3 + 4 * k);
                w.flowers.released.push_back(0);
            }
            masses = 5 + kFlowerMasses;
        }
        port.w = &w;
        r.masses.assign(static_cast<std::size_t>(masses), MassState{150.0, 10.0, true});
        // The flowers stand low, away from the craft.
        for (std::size_t i = 5; i < r.masses.size(); ++i) {
            r.masses[i] = {100.0 + static_cast<double>(i), -20.0, true};
        }
        place(150.0);
    }
    // The five masses and the centre of mass at x, mass 1 (the corner) on the line.
    void place(double x) {
        for (int i = 0; i < 5; ++i) {
            r.masses[static_cast<std::size_t>(i)] = {x, i == 1 ? 20.0 : 17.0, true};
        }
        r.cgX = x;
        r.cgY = 18.0;
    }
    MassState& m(int i) { return r.masses[static_cast<std::size_t>(i)]; }
    void at(double t) {
        r.runTime = t;
        stepSlideHideBonaFide(w, r, port);
        // The port's deactivations stand for the craft from now on.
        for (int i : port.killed) {
            r.masses[static_cast<std::size_t>(i)].active = false;
        }
        bool intact = true;
        for (int i = 0; i < 5; ++i) {
            intact = intact && r.masses[static_cast<std::size_t>(i)].active;
        }
        w.allIntact = w.allIntact && intact;
    }
};

TEST(SwinglineSlide, TheViewFollowsTheFallThenWidensOverTwoSeconds) {
    // Zoom (1 - V) 9.14 + V 7.0 with V = (70 - M) / (70 - 37.2), M = max(cg y, 37.2).
    const struct {
        double cgY, zoom, y;
    } fall[] = {{70.0, 9.14, 70.0}, {53.6, 8.07, 53.6}, {37.2, 7.0, 37.2}, {20.0, 7.0, 37.2}};
    for (const auto& c : fall) {
        Level l(Slide, 1);
        l.r.cgY = c.cgY;
        l.m(1).y = 40.0;
        l.at(1.0);
        ASSERT_EQ(l.port.view.size(), 3u);
        EXPECT_NEAR(l.port.view[0], c.zoom, 1e-12) << c.cgY;
        EXPECT_DOUBLE_EQ(l.port.view[1], 147.0);
        EXPECT_DOUBLE_EQ(l.port.view[2], c.y);
        EXPECT_DOUBLE_EQ(l.w.follow.transitionStart, -1.0);
    }
    // From the grip on: zoom (1 - F) 7.0 + F 4.5, F = elapsed / 2 s, then left alone.
    Level l(Hide, 200);
    const struct { double t, zoom; } blend[] = {{10.0, 7.0}, {11.0, 5.75}, {12.0, 4.5}};
    for (const auto& c : blend) {
        l.at(c.t);
        EXPECT_NEAR(l.port.view[0], c.zoom, 1e-12) << c.t;
        EXPECT_DOUBLE_EQ(l.port.view[2], 37.2);
    }
    l.port.view.clear();
    l.w.stage = 2;
    l.at(12.5);
    EXPECT_TRUE(l.port.view.empty());
}

TEST(SwinglineSlide, TheGripShowsEachLevelsLinesAndBonaFideEndsItsStepThere) {
    const struct {
        int level;
        const char* text;
    } cases[] = {{Slide, "Left: Dead End|Right: Victory"},
                 {Hide, "Can you fly|(nearly) blind?"},
                 {BonaFide, "(none)"}};
    for (const auto& c : cases) {
        Level l(c.level, 1);
        l.port.stageAfterStart = 200;
        l.at(3.0);
        EXPECT_EQ(l.w.stage, 200) << c.level;
        EXPECT_EQ(l.port.lastText(), c.text) << c.level;
        if (c.level != BonaFide) {
            EXPECT_EQ(l.port.boards.back().lines[0].seconds, 1.5);
            EXPECT_EQ(l.port.boards.back().lines[1].seconds, 1.9);
        }
        EXPECT_EQ(l.port.successCalls, c.level == BonaFide ? 0 : 1) << c.level;
    }
}

TEST(SwinglineSlide, TheLaserPointsAtTheCornerFromItsMuzzle) {
    EXPECT_DOUBLE_EQ(laserAngleFor(100.0, 32.7), kPi);
    EXPECT_NEAR(laserAngleFor(kLaserOriginX + 3.0, kLaserOriginY - 3.0), -kPi / 4, 1e-12);
    EXPECT_NEAR(laserAngleFor(kLaserOriginX - 4.0, kLaserOriginY - 4.0), -3 * kPi / 4, 1e-12);
    // Straight down 12.8 m: the beam starts 2.8 m below the gun and is 10 m long.
    const Beam b = laserBeam(-kPi / 2, kLaserOriginX, kLaserOriginY - 12.8);
    EXPECT_NEAR(b.length, 10.0, 1e-9);
    EXPECT_NEAR(b.mid.x, kLaserOriginX, 1e-9);
    EXPECT_NEAR(b.mid.y, kLaserOriginY - 7.8, 1e-9);
    // The level keeps the angle every frame once the craft hangs.
    Level l(Slide);
    l.m(1) = {kLaserOriginX, 40.0, true};
    l.at(1.0);
    EXPECT_DOUBLE_EQ(l.w.laserAngle, kPi);
    l.m(1) = {kLaserOriginX + 5.0, kLaserOriginY - 5.0, true};
    l.at(1.1);
    EXPECT_NEAR(l.w.laserAngle, -kPi / 4, 1e-12);
}

TEST(SwinglineSlide, LowEnergyWarnsThenLasersFiveSecondsLaterOnlyLeftOf195) {
    Level l(Hide);
    l.w.energyPercent = 5.9;
    l.at(10.0);
    EXPECT_TRUE(l.port.has("Warning3 0.40"));
    EXPECT_TRUE(l.port.has("C 4 now"));
    EXPECT_EQ(l.w.endingCause, 4);
    EXPECT_EQ(l.port.lastText(), "Energy too low!");
    l.port.clear();
    l.at(15.0); // exactly 5 s: not yet
    l.place(196.0);
    l.w.waves[0]->shown = false; // no zapper in the way
    l.at(15.1);
    EXPECT_FALSE(l.w.laserOn);
    l.place(190.0);
    l.at(15.2);
    EXPECT_TRUE(l.w.laserOn);
    EXPECT_TRUE(l.port.has("Laser 0.50"));
    EXPECT_EQ(l.port.lastText(), "Bye");
    EXPECT_EQ(l.port.count("Warning3 0.40"), 0); // warned once
    l.at(15.34);                                 // within 0.15 s: the beam still shows
    EXPECT_TRUE(l.w.laserOn);
    EXPECT_GT(l.w.laserLength, 0.0);
    EXPECT_TRUE(l.port.killed.empty());
    l.at(15.36);
    EXPECT_FALSE(l.w.laserOn);
    EXPECT_EQ(l.port.killed, std::vector<int>{1});
    // After an energy warning the time-out laser is never armed.
    l.port.clear();
    l.at(500.0);
    EXPECT_FALSE(l.w.slide.timeWarned);
    EXPECT_FALSE(l.port.has("Laser 0.50"));
    // Energy percent reads 100 until the reference: no warning while the grip closes.
    Level g(Slide, 200);
    g.at(1.0);
    EXPECT_FALSE(g.w.slide.energyWarned);
}

TEST(SwinglineSlide, TheTimeRuleWarnsAndLasersInSlideAndHideOnly) {
    const struct {
        int level;
        double warning, deadline;
    } cases[] = {{Slide, 90.0, 95.0}, {Hide, 120.0, 125.0}};
    for (const auto& c : cases) {
        Level l(c.level);
        l.at(c.warning);
        EXPECT_FALSE(l.w.slide.timeWarned) << c.level;
        l.at(c.warning + 0.01);
        ASSERT_TRUE(l.w.slide.timeWarned) << c.level;
        EXPECT_EQ(l.port.lastText(), "Running out of time!");
        EXPECT_DOUBLE_EQ(l.port.boards.back().lines[0].scale, 0.9);
        EXPECT_TRUE(l.port.has("Warning3 0.40"));
        l.w.waves[0]->shown = false;
        l.place(196.0); // right of 195: never lasered
        l.at(c.deadline + 1.0);
        EXPECT_FALSE(l.w.laserOn) << c.level;
        l.place(180.0);
        l.at(c.deadline + 2.0);
        EXPECT_TRUE(l.w.laserOn) << c.level;
        EXPECT_EQ(l.w.endingCause, 3);
        EXPECT_TRUE(l.port.has("C 3 pending"));
        EXPECT_EQ(l.port.lastText(), "Bye");
    }
    // Bona Fide keeps no time.
    Level b(BonaFide);
    b.at(200000.0);
    EXPECT_FALSE(b.w.slide.timeWarned);
    EXPECT_FALSE(b.w.laserOn);
    // Nor does a finished mission.
    Level done(Slide);
    done.w.missionDone = true;
    done.at(100.0);
    EXPECT_FALSE(done.w.slide.timeWarned);
}

TEST(SwinglineSlide, SlidesZapperIsHalfDisabledAt16994AndOffAfter11667) {
    Level l(Slide);
    l.m(3).x = 170.0;
    l.at(5.0);
    EXPECT_EQ(l.w.stage, 3);
    EXPECT_EQ(l.w.waves[0]->envelopeMode, -1);
    EXPECT_TRUE(l.w.waves[0]->shown);
    EXPECT_TRUE(l.port.has("Zap 1.00"));
    EXPECT_EQ(l.port.lastText(), "Zapper half disabled");
    // Half disabled still kills: mass 0 past 192 takes the craft and fades the run out.
    l.port.clear();
    l.place(193.0);
    l.at(6.0);
    EXPECT_EQ(l.port.killed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(l.port.deaths, 1);
    EXPECT_EQ(l.port.fades, 1);
    EXPECT_EQ(l.w.endingCause, 1);
    EXPECT_TRUE(l.port.has("C 1 now"));

    // Back left past 116.67 switches it off; then 192 is safe and 205 is the goal.
    Level o(Slide, 3);
    o.m(2).x = 116.0;
    o.at(5.0);
    EXPECT_EQ(o.w.stage, 4);
    EXPECT_FALSE(o.w.waves[0]->shown);
    EXPECT_EQ(o.port.lastText(), "Zapper disabled...|Go for it!");
    EXPECT_DOUBLE_EQ(o.port.boards.back().lines[0].scale, 0.95);
    o.port.clear();
    o.place(193.0);
    o.at(6.0);
    EXPECT_TRUE(o.port.killed.empty());
    o.place(205.5);
    o.at(7.0);
    EXPECT_TRUE(o.port.has("goal"));
    o.at(8.0);
    EXPECT_EQ(o.port.count("goal"), 1);

    // A mark passed by a craft already short of a mass does not count.
    Level lost(Slide);
    lost.w.allIntact = false;
    lost.m(3).x = 170.0;
    lost.at(5.0);
    EXPECT_EQ(lost.w.stage, 2);
}

TEST(SwinglineSlide, SlidesZapperTakesStrayMassesOneByOneAndLogsTheFirst) {
    Level l(Slide);
    l.m(3).x = 193.0;
    l.m(4).x = 193.5;
    l.at(5.0);
    EXPECT_EQ(l.port.killed, (std::vector<int>{3, 4}));
    EXPECT_EQ(l.port.deaths, 2);
    EXPECT_EQ(l.port.count("C 1 now"), 1);
    EXPECT_EQ(l.port.fades, 0); // the craft's failure ends the run
    // Mass 0 later: the cause is logged already, so no fade-out of the level's own.
    l.m(0).x = 193.0;
    l.at(5.1);
    EXPECT_EQ(l.port.count("C 1 now"), 1);
    EXPECT_EQ(l.port.fades, 0);
}

TEST(SwinglineSlide, SlidesDeadEndIsLeftOf85AfterTheWarning) {
    Level l(Slide, 4);
    l.place(95.5);
    l.m(1).x = 97.0;
    l.at(5.0);
    EXPECT_EQ(l.port.lastText(), "BEWARE!");
    EXPECT_FALSE(l.w.onSafeSide);
    l.place(98.5);
    l.at(6.0);
    EXPECT_EQ(l.port.lastText(), "Welcome back.");
    EXPECT_TRUE(l.w.onSafeSide);
    l.place(95.0);
    l.at(7.0);
    l.place(84.9);
    const int calls = l.port.successCalls;
    l.at(8.0);
    EXPECT_EQ(l.port.killed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(l.port.deaths, 1);
    EXPECT_EQ(l.w.endingCause, 2);
    EXPECT_TRUE(l.port.has("C 2 now"));
    EXPECT_EQ(l.port.successCalls, calls); // the step ended there
}

TEST(SwinglineSlide, HidesMarksGoLeftRightThenAllFiveLeftOf75) {
    Level l(Hide);
    l.m(0).x = 116.65;
    l.at(5.0);
    EXPECT_EQ(l.w.stage, 3);
    EXPECT_EQ(l.w.waves[1]->envelopeMode, -1);
    EXPECT_EQ(l.port.lastText(), "Progress...");
    l.place(170.0);
    l.at(6.0);
    EXPECT_EQ(l.w.stage, 4);
    EXPECT_FALSE(l.w.waves[1]->shown);
    EXPECT_TRUE(l.w.waves[0]->shown);
    EXPECT_EQ(l.port.lastText(), "Go into the dark.");
    // One mass right of 75 keeps the right zapper on.
    l.place(75.0);
    l.m(4).x = 75.1;
    l.at(7.0);
    EXPECT_EQ(l.w.stage, 4);
    l.m(4).x = 75.0;
    l.port.clear();
    l.at(8.0);
    EXPECT_EQ(l.w.stage, 5);
    EXPECT_FALSE(l.w.waves[0]->shown);
    EXPECT_EQ(l.port.lastText(), "Come Back!");
    EXPECT_TRUE(l.port.has("E 0"));
    EXPECT_TRUE(l.port.has("Zap 1.00"));

    // A lost mass blocks it for good.
    Level lost(Hide, 4);
    lost.place(70.0);
    lost.m(1).x = 70.0;
    lost.m(3).active = false;
    lost.at(5.0);
    EXPECT_EQ(lost.w.stage, 4);
}

TEST(SwinglineSlide, HidesZappersAndDeadEndNeverFadeTheRunOut) {
    // The left zapper at 102.92 while wave 1 is on.
    Level l(Hide);
    l.m(2).x = 102.9;
    l.at(5.0);
    EXPECT_EQ(l.port.killed, std::vector<int>{2});
    EXPECT_EQ(l.port.count("C 1 now"), 1);
    l.m(0).x = 102.0;
    l.at(5.1);
    EXPECT_EQ(l.port.killed, (std::vector<int>{2, 0, 1, 2, 3, 4}));
    EXPECT_EQ(l.port.count("C 1 now"), 1);
    EXPECT_EQ(l.port.fades, 0);
    EXPECT_EQ(l.w.endingCause, 1);

    // The dead end is left of 60, after "Pilot via GRAPHS" and back to "GO!".
    Level d(Hide, 5);
    d.w.waves[0]->shown = false;
    d.w.waves[1]->shown = false;
    d.place(95.9);
    d.at(5.0);
    EXPECT_EQ(d.port.lastText(), "Pilot via GRAPHS");
    EXPECT_EQ(d.port.boards.back().lines[0].font, 0);
    d.place(60.0);
    d.at(6.0);
    EXPECT_TRUE(d.port.killed.empty());
    d.place(59.9);
    d.at(7.0);
    EXPECT_EQ(d.port.killed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(d.port.has("C 2 now"));
    EXPECT_EQ(d.port.fades, 0);
    Level g(Hide, 5);
    g.w.onSafeSide = false;
    g.place(98.1);
    g.at(1.0);
    EXPECT_EQ(g.port.lastText(), "GO!");
}

TEST(SwinglineSlide, BonaFidesFirstFlowerFollowsTheRightMarkThenTheBedGrows) {
    Level l(BonaFide);
    l.m(0).x = 170.0;
    l.at(10.0);
    EXPECT_EQ(l.w.stage, 33);
    EXPECT_TRUE(l.port.has("Zap 0.20"));
    EXPECT_EQ(l.port.lastText(), "Don't be fooled...|by its beauty.");
    EXPECT_DOUBLE_EQ(l.port.boards.back().lines[0].seconds, 1.9);
    EXPECT_DOUBLE_EQ(l.port.boards.back().lines[1].seconds, 1.5);
    l.place(160.0);
    l.at(10.29);
    EXPECT_EQ(l.w.stage, 33);
    l.at(10.31);
    EXPECT_EQ(l.w.stage, 3);
    EXPECT_EQ(l.port.cut, std::vector<int>{3});
    EXPECT_EQ(l.w.flowers.released[0], 1);
    EXPECT_EQ(l.w.slide.releasedCount, 1);
    EXPECT_TRUE(l.port.has("RobotPing4 1.00"));
    // Left past 116.67: the zapper goes off and the flowers grow.
    l.place(116.6);
    l.at(11.0);
    EXPECT_EQ(l.w.stage, 4);
    EXPECT_FALSE(l.w.waves[0]->shown);
    EXPECT_TRUE(l.w.slide.flowersGrowing);
    EXPECT_EQ(l.port.lastText(), "They grow like weeds.");
    EXPECT_DOUBLE_EQ(l.port.boards.back().x, 122.25);
    // Picks every 0.4 s: a second pick of a released flower releases nothing.
    l.place(130.0);
    l.port.clear();
    l.port.picks = {5, 5};
    l.at(11.39); // not more than 0.4 s
    EXPECT_TRUE(l.port.cut.empty());
    l.at(11.41);
    EXPECT_EQ(l.port.cut, std::vector<int>{23});
    l.at(11.8);
    l.at(11.82);
    EXPECT_EQ(l.port.cut, std::vector<int>{23});
    EXPECT_EQ(l.w.slide.releasedCount, 2);
    EXPECT_DOUBLE_EQ(l.w.slide.eventTimer, 11.82);
    // The other eleven in turn: the thirteenth ends the growing.
    double t = 11.82;
    for (int k = 1; k <= 12; ++k) {
        if (k != 5) {
            l.port.picks.push_back(k);
        }
    }
    while (!l.port.picks.empty()) {
        t += 0.41;
        l.at(t);
    }
    EXPECT_EQ(l.w.slide.releasedCount, 13);
    EXPECT_FALSE(l.w.slide.flowersGrowing);
    EXPECT_EQ(l.port.lastText(), "Can you soar...|like an ostrich?");
    EXPECT_DOUBLE_EQ(l.port.boards.back().lines[0].scale, 1.05);
    EXPECT_DOUBLE_EQ(l.port.boards.back().lines[1].scale, 0.95);
    l.port.picks = {3};
    l.at(t + 1.0); // no more picks
    EXPECT_EQ(l.port.picks.size(), 1u);
    // The goal is further right, past 215.
    l.place(214.9);
    l.at(t + 2.0);
    EXPECT_FALSE(l.port.has("goal"));
    l.place(215.1);
    l.at(t + 3.0);
    EXPECT_TRUE(l.port.has("goal"));
}

TEST(SwinglineSlide, AFlowerCrashNamesItsCauseAndMeetsOnlyALivingCraft) {
    const struct {
        int released, cause;
        int mass;
        const char* line;
    } cases[] = {{1, 5, 0, "single flower crash"}, {4, 6, 2, "flower bed crash"}};
    for (const auto& c : cases) {
        Level l(BonaFide, 4);
        l.w.waves[0]->shown = false;
        l.w.slide.releasedCount = c.released;
        l.w.flowers.released[0] = 1;
        l.place(140.0);
        // Flower 0's head 2.4 m from the mass: inside the head's radius plus 1.
        l.m(5) = {l.m(c.mass).x + 2.4, l.m(c.mass).y, true};
        l.at(5.0);
        EXPECT_EQ(l.w.endingCause, c.cause);
        EXPECT_TRUE(l.port.has("C " + std::to_string(c.cause) + " now"));
        EXPECT_EQ(l.port.consoleLines, std::vector<std::string>{c.line});
        EXPECT_EQ(l.port.killed, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(l.port.fades, 1);
        EXPECT_TRUE(l.w.slide.flowerCrashed);
        l.at(5.1);
        EXPECT_EQ(l.port.fades, 1); // once a run
    }
    // 2.5 m apart is no touch; a dead craft is touched by nothing.
    Level l(BonaFide, 4);
    l.w.waves[0]->shown = false;
    l.w.slide.releasedCount = 2;
    l.w.flowers.released[0] = 1;
    l.place(140.0);
    l.m(5) = {l.m(0).x + 2.5, l.m(0).y, true};
    l.at(5.0);
    EXPECT_FALSE(l.w.slide.flowerCrashed);
    l.w.endingCause = 1;
    for (int i = 0; i < 5; ++i) {
        l.m(i).active = false;
    }
    l.m(5) = l.m(0);
    l.m(5).active = true;
    l.at(6.0);
    EXPECT_FALSE(l.w.slide.flowerCrashed);
    EXPECT_EQ(l.w.endingCause, 1);
}

TEST(SwinglineSlide, BonaFidesLostTriangleTakesItsFlowersZapperOnOrOff) {
    // The dead end takes masses 0 to 4 (C 2 once, one sound) and the flowers with them, so the
    // craft fails and the run fades out, whether the zapper is still on (stage 2) or already
    // off (stage 4); a dead corner meets no dead end again.
    const int all = 5 + kFlowerMasses;
    for (int stage : {2, 4}) {
        Level l(BonaFide, stage);
        l.w.waves[0]->shown = stage == 2;
        l.w.onSafeSide = false;
        l.place(84.0);
        l.at(30.0);
        ASSERT_EQ(l.port.killed.size(), static_cast<std::size_t>(all)) << stage;
        EXPECT_EQ(std::vector<int>(l.port.killed.begin(), l.port.killed.begin() + 5),
                  (std::vector<int>{0, 1, 2, 3, 4}));
        l.at(30.01);
        EXPECT_EQ(l.port.killed.size(), static_cast<std::size_t>(all)) << stage;
        EXPECT_EQ(l.port.count("C 2 now"), 1) << stage;
        EXPECT_EQ(l.port.deaths, 1) << stage;
        EXPECT_EQ(l.w.endingCause, 2);
    }
    // With the zapper off, the flowers go once none of masses 1 to 4 is left (a corner cut by
    // the laser, the others lost later), and not while one of them is.
    Level l(BonaFide, 4);
    l.w.waves[0]->shown = false;
    l.m(1).active = false;
    l.at(30.0);
    EXPECT_TRUE(l.port.killed.empty());
    for (int i = 2; i < 5; ++i) {
        l.m(i).active = false;
    }
    l.at(30.01);
    EXPECT_EQ(l.port.killed.size(),
              static_cast<std::size_t>(1 + kFlowerMasses)); // 0 and the flowers
    EXPECT_EQ(l.port.deaths, 0);
}

TEST(SwinglineSlide, BonaFidesZapperTakesEveryMassWithItsConsoleLine) {
    const int all = 5 + kFlowerMasses;
    // Mass 0 past 192, and again mass 1: every mass twice, one sound each time, one C 1.
    const struct {
        bool corner;
        int rounds;
    } cases[] = {{false, 1}, {true, 2}};
    for (const auto& c : cases) {
        Level l(BonaFide);
        l.place(180.0);
        l.m(0).x = 192.5;
        if (c.corner) {
            l.m(1).x = 192.5;
        }
        l.at(5.0);
        ASSERT_EQ(l.port.consoleLines.size(), static_cast<std::size_t>(all * c.rounds));
        EXPECT_EQ(l.port.consoleLines.front(), "+++++++++++++  0  39");
        EXPECT_EQ(l.port.consoleLines[static_cast<std::size_t>(all - 1)], "+++++++++++++  43  39");
        EXPECT_EQ(l.port.deaths, c.rounds);
        EXPECT_EQ(l.port.count("C 1 now"), 1);
        EXPECT_EQ(l.port.fades, 0);
    }
    // Mass 0 gone: masses 1 to 4 one by one with a sound each, then the rest without sound.
    Level l(BonaFide);
    l.place(180.0);
    l.m(0).active = false;
    l.m(1).x = 193.0;
    l.m(3).x = 193.0;
    l.at(5.0);
    EXPECT_EQ(l.port.killed, (std::vector<int>{1, 3}));
    EXPECT_EQ(l.port.deaths, 2);
    l.m(2).x = 193.0;
    l.m(4).x = 193.0;
    l.port.clear();
    l.at(5.1);
    EXPECT_EQ(l.port.deaths, 2);
    EXPECT_EQ(l.port.killed.size(), static_cast<std::size_t>(2 + kFlowerMasses));
    EXPECT_TRUE(l.port.consoleLines.empty());
    EXPECT_EQ(l.port.count("C 1 now"), 0); // logged by the first death
}

} // namespace
