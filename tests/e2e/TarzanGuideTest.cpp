// Espoo's "4. Gentoo" (world 26, "Tarzan") flown as the parse-file guide tells a student to fly
// it (docs/parse-files.md, "Flying Gentoo"): the guide's own file as the student's parse file,
// and for each ring the table's point clicked as soon as the hand holds it, then R held until the
// hand lets go. The flight reaches the net and the challenge is recorded as completed, with the
// energy left after each catch and the time to the net that the guide gives; each catch costs
// what the guide says a catch costs, half the square of the speed along the rod; and a student
// whose clicks are as far off as the guide allows, towards each ring's centre (where a catch costs
// more), still completes it.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooFlight.h"
#include "support/GuideText.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flight as the guide gives it: the file, and per ring held the point to click and the
// energy left after the catch that follows (per cent of the reference).
struct Leg {
    double x = 0.0, y = 0.0;
    double energyLeft = 0.0;
};
struct GuideFlight {
    std::string file;
    std::map<int, Leg> legs; // by the ring held
    double offBy = 0.0;      // how far off a click may be
    double secondsToNet = 0.0;
};

GuideFlight gentooFromTheGuide() {
    const std::vector<std::string> part = zeltest::guidePart(tarzan::kWorld);
    GuideFlight flight;
    for (const std::string& line : zeltest::guideBlock(part, "parse example=espoo-gentoo")) {
        flight.file += line + "\n";
    }
    for (const std::vector<std::string>& row : zeltest::guideTable(part, "flight: gentoo")) {
        if (row.size() < 5 || row[0].rfind("ring ", 0) != 0) {
            continue;
        }
        const std::vector<double> point = zeltest::guideNumbers(row[1]);
        const std::vector<double> energy = zeltest::guideNumbers(row[4]);
        if (point.size() == 2 && energy.size() == 1) {
            flight.legs[std::stoi(row[0].substr(5))] = {point[0], point[1], energy[0]};
        }
    }
    flight.offBy = zeltest::guideFigure(part, "A click");
    flight.secondsToNet = zeltest::guideFigure(part, "The hand is in the net about");
    return flight;
}

// A catch as the flight saw it: the ring, the hand's energy per kilogram in the frame of the catch
// and in the next one, the speed along the line to the ring in the frame of the catch, and the
// share of the reference left.
struct Catch {
    int ring = 0;
    double before = 0.0, after = 0.0, alongRod = 0.0, left = 0.0;
};

struct Flown {
    bool ended = false;
    std::vector<Catch> catches;
    double netLeft = 0.0;     // the share of the reference as the hand crosses the net
    double secondsToNet = -1; // the run time at the net
    bool laserFired = false;
    int crashes = 0;
    std::string record; // the success count and whether the best score is this run's
    zeltest::ResearchLog log;
    std::string tail;
};

// The student's flight: the guide's file, the challenge stored as the one to play (entered from
// the hub, it starts at once), and each leg's point moved `shift` metres towards the centre of
// the ring it aims into (the net's middle towards its lower dot).
Flown fly(const GuideFlight& guide, double shift) {
    zeltest::ScriptedRun run;
    run.writeData(std::string("parseFiles/") + tarzan::kParseFile, guide.file);
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {1, 2, 3}, 4, {}));
    run.enterWorld(1, tarzan::kWorld);

    bool flying = true, wasRunning = false, done = false;
    int phase = 0; // while holding: 0 to click, 1 to hold R, 2 waiting for the release
    int caughtFrame = -1;
    int crashes = 0;
    bool laser = false;
    std::ostringstream seen;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != tarzan::kWorld || game.crafts == nullptr || game.worldState != 2) {
            if (wasRunning && game.worldState == 3) {
                run.keep("crashes", std::to_string(++crashes));
                wasRunning = false;
            }
            return;
        }
        wasRunning = true;
        const tarzan::WorldValues& w = tarzan::worldValues();
        const TTMass& hand = game.crafts[0]->masses[0];
        const double energy =
            tarzan::energyPerMass(hand.y, hand.vx, hand.vy, w.energyRefHeight, w.tarzanGravity);
        laser = laser || w.zapOn;
        if (frame == caughtFrame + 1) {
            seen << " after " << energy << " left " << energy / w.energyStart << "\n";
        }
        const bool nowFlying = w.handFlying[0] != 0;
        if (!nowFlying && flying) {
            const std::size_t ring = static_cast<std::size_t>(w.handHold[0]);
            const double dx = hand.x - w.massX[ring], dy = hand.y - w.massY[ring];
            seen << "catch " << ring << " before " << energy << " along "
                 << (hand.vx * dx + hand.vy * dy) / std::hypot(dx, dy);
            caughtFrame = frame;
            phase = 0;
        }
        if (nowFlying && !flying && phase == 2) {
            run.sendKey(false, SDLK_r, 'r');
        }
        flying = nowFlying;
        if (w.goalReached && !done) {
            done = true;
            seen << "net " << w.energyNow / w.energyStart << " at " << w.goalTime << "\n";
        }
        run.keep("seen", seen.str());
        if (w.missionLogged) {
            const auto& events = game.mileStone.getMilestones();
            run.keep(
                "record",
                std::to_string(events[static_cast<std::size_t>(tarzan::successEvent(4))].achieved) +
                    " " + std::to_string(game.mileStone.getLocDScore(4) == w.tarzanScore));
            run.keep("laser", laser ? "1" : "0");
            return;
        }
        const auto leg = guide.legs.find(w.handHold[0]);
        if (flying || leg == guide.legs.end()) {
            return;
        }
        if (phase == 0) {
            // Towards the centre of the next ring, or along the net towards its lower dot.
            double cx = 61.3, cy = -7.7;
            const std::size_t next = static_cast<std::size_t>(w.handHold[0] + 1);
            if (next < w.massX.size()) {
                cx = w.massX[next];
                cy = w.massY[next];
            }
            const double d = std::hypot(cx - leg->second.x, cy - leg->second.y);
            zeltest::espooPressAt(run, game, leg->second.x + shift * (cx - leg->second.x) / d,
                                  leg->second.y + shift * (cy - leg->second.y) / d);
            phase = 1;
        } else if (phase == 1) {
            run.sendMouseLeft(false);
            run.sendKey(true, SDLK_r, 'r');
            phase = 2;
        }
    };
    run.endWhen = [&](Zelvane&) { return !run.kept("record").empty(); };
    const zeltest::RunOutcome outcome = run.play(9000);

    Flown f;
    f.ended = outcome.endedWith(0);
    f.tail = outcome.tail(5);
    f.record = run.kept("record");
    f.laserFired = run.kept("laser") == "1";
    const std::string c = run.kept("crashes");
    f.crashes = c.empty() ? 0 : std::stoi(c);
    f.log = run.researchLog();
    std::istringstream in(run.kept("seen"));
    for (std::string word; in >> word;) {
        if (word == "catch") {
            Catch k;
            std::string skip;
            in >> k.ring >> skip >> k.before >> skip >> k.alongRod >> skip >> k.after >> skip >>
                k.left;
            f.catches.push_back(k);
        } else if (word == "net") {
            std::string skip;
            in >> f.netLeft >> skip >> f.secondsToNet;
        }
    }
    return f;
}

// The flight reached the net with the three catches of the guide's table, no crash and no laser,
// each catch costing half the square of the speed along the rod, and was recorded once.
void expectCompleted(const Flown& f, const std::string& which) {
    SCOPED_TRACE(which);
    ASSERT_TRUE(f.ended) << f.tail;
    ASSERT_EQ(f.catches.size(), 3u) << f.tail;
    for (std::size_t i = 0; i < f.catches.size(); ++i) {
        const Catch& k = f.catches[i];
        EXPECT_EQ(k.ring, static_cast<int>(i) + 1);
        EXPECT_NEAR(k.after, k.before - 0.5 * k.alongRod * k.alongRod, 1e-3 * k.before)
            << "ring " << k.ring;
    }
    EXPECT_GT(f.secondsToNet, 0.0);
    EXPECT_EQ(f.crashes, 0);
    EXPECT_FALSE(f.laserFired);
    EXPECT_EQ(f.record, "1 1");
    const std::vector<zeltest::LogEntry> missions = f.log.ofKind('M');
    ASSERT_EQ(missions.size(), 1u);
    EXPECT_EQ(missions[0].level(), 4);
}

TEST(TarzanE2E, Tarzan_GentooFlownAsTheGuideSays) {
    const GuideFlight guide = gentooFromTheGuide();
    ASSERT_FALSE(guide.file.empty()) << "the guide's file";
    ASSERT_EQ(guide.legs.size(), 3u) << "the guide's table, a row for rings 1 to 3";
    ASSERT_TRUE(std::isfinite(guide.offBy) && guide.offBy > 0.0);

    const Flown exact = fly(guide, 0.0);
    expectCompleted(exact, "the guide's points");
    // The energy left after each catch, and at the net, to the guide's last digit.
    for (const Catch& k : exact.catches) {
        const int held = k.ring - 1; // the row of the ring held before this catch
        if (guide.legs.count(held) != 0) {
            EXPECT_NEAR(100.0 * k.left, guide.legs.at(held).energyLeft, 0.5) << "ring " << k.ring;
        }
    }
    EXPECT_NEAR(100.0 * exact.netLeft, guide.legs.at(3).energyLeft, 0.5);
    EXPECT_NEAR(exact.secondsToNet, guide.secondsToNet, 0.5);

    expectCompleted(fly(guide, guide.offBy), "each point moved towards the ring it aims into");
}

} // namespace
