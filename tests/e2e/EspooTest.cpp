// Espoo (world 26, "Tarzan") end to end: each challenge, stored in a seeded world file and
// entered through the registry with the shipped default parse file, is flown by a closed-loop
// script to "Mission Complete": while the hand holds a ring (or the slide bar) the script presses
// Space when the hand's free path meets the next goal of the level's route (a ring, the bar or
// the net) clear of the rock; the level's own effects (lasers, fireworks, zappers, balloon) do
// the rest. The success is counted once, the token mask and best score stored, the M entry
// written.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/EspooFlight.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "worlds/wTarzan.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tarzan::WorldValues;

constexpr int kNet = zeltest::kEspooNet;
constexpr int kBar = zeltest::kEspooBar;
constexpr int kWait = -99; // hold on

// The level's route: the goal while the hand holds `hold` (a ring, or -1 for the bar).
struct Route {
    int level;
    std::function<int(const WorldValues& w, int hold)> goal;
    int frames;
    bool netFirst = false; // a path into the net is taken from any hold
};

int fixedRoute(const std::vector<std::pair<int, int>>& legs, int hold) {
    for (const auto& [from, to] : legs) {
        if (from == hold) {
            return to;
        }
    }
    return kWait;
}

// Levels 6 and 7: each zapper switch is worked from its own ring (ring 2 swung up past its
// height on the right, ring 3 swung through its bottom), then the net once the barrier is gone.
int voodooRoute(const WorldValues& w, int h) {
    if (h == 1) {
        return 2;
    }
    if (h == 2) {
        return w.zapperA ? kWait : (w.zapperB ? 3 : kNet);
    }
    return w.zapperB ? kWait : (w.zapperA ? 2 : kNet);
}

const std::vector<Route>& routes() {
    static const std::vector<Route> table{
        {1,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, kNet}}, h);
         },
         6000},
        {2,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, 2}, {2, kNet}}, h);
         },
         8000},
        {3,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, 2}, {2, 3}, {3, kNet}}, h);
         },
         10000},
        {4,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, 2}, {2, 3}, {3, kNet}}, h);
         },
         12000},
        {6, voodooRoute, 12000},
        {7, voodooRoute, 12000},
        {8,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, 2}, {2, 3}, {3, 4}, {4, kNet}}, h);
         },
         12000},
        {9,
         [](const WorldValues&, int h) {
             return fixedRoute({{1, 2}, {2, 3}, {3, kNet}}, h);
         },
         12000},
    };
    return table;
}

struct Flight {
    std::string record; // the milestone record after the M entry: success count, mask, best
    std::string stages; // the stages the level passed through
    int crashes = 0;
    zeltest::ResearchLog log;
    bool ended = false;
    std::string tail;
    std::string trace;
};

Flight fly(const Route& route) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/espoo.txt", zeltest::espooShippedDefault());
    run.writeCodedData("persistence/espoo.zvp",
                       zeltest::espooWorldRecord(run.profile.userName, {}, route.level, {}));
    run.enterWorld(1, tarzan::kWorld);
    bool spaceDown = false;
    bool done = false;
    int lastStage = -2;
    std::string stages;
    int crashes = 0;
    bool wasRunning = false;
    std::string trace;
    zeltest::EspooRoutePilot pilot;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (spaceDown) {
            run.sendKey(false, SDLK_SPACE, ' ');
            spaceDown = false;
        }
        if (game.currentWorld != tarzan::kWorld || game.crafts == nullptr || game.worldState != 2) {
            if (wasRunning && game.worldState == 3) {
                ++crashes;
                run.keep("crashes", std::to_string(crashes));
                const WorldValues& w = tarzan::worldValues();
                trace +=
                    " crash(" + std::to_string(w.crashX) + "," + std::to_string(w.crashY) + ")";
                run.keep("trace", trace);
                wasRunning = false;
            }
            return;
        }
        wasRunning = true;
        const WorldValues& w = tarzan::worldValues();
        if (w.tarzanStage != lastStage) {
            lastStage = w.tarzanStage;
            stages += (stages.empty() ? "" : " ") + std::to_string(lastStage);
            run.keep("stages", stages);
        }
        if (w.missionLogged && !done) {
            const int level = w.tarzanLevel;
            std::ostringstream seen;
            seen << game.mileStone
                        .getMilestones()[static_cast<std::size_t>(tarzan::successEvent(level))]
                        .achieved
                 << " " << game.mileStone.getLocIScore(tarzan::tokenMaskScore(level)) << " "
                 << (w.tokenBadge ? w.tokenBadge->earnedMask : -1) << " "
                 << (game.mileStone.getLocDScore(level) == w.tarzanScore) << " "
                 << (w.tarzanScore > 0.0);
            run.keep("record", seen.str());
            done = true;
            wasRunning = false;
            return;
        }
        if (w.goalReached || w.handFlying[0] != 0 || spaceDown) {
            return;
        }
        const int goal = route.goal(w, w.handHold[0] >= 0 ? w.handHold[0] : kBar);
        if (goal == kWait) {
            return;
        }
        zeltest::EspooPath path;
        const bool release = pilot.letGo(game, goal, route.netFirst, &path);
        if (frame % 200 == 0) {
            trace += " [" + std::to_string(w.handHold[0]) + ":" + std::to_string(goal) + ":" +
                     std::to_string(static_cast<int>(path.end)) + ":" + std::to_string(path.ring) +
                     ":" + std::to_string(static_cast<int>(path.x)) + "," +
                     std::to_string(static_cast<int>(path.y)) + "]";
            run.keep("trace", trace);
        }
        if (release) {
            run.sendKey(true, SDLK_SPACE, ' ');
            spaceDown = true;
        }
    };
    run.endWhen = [&](Zelvane&) { return done; };
    const zeltest::RunOutcome outcome = run.play(route.frames);
    Flight f;
    f.ended = outcome.endedWith(0);
    f.record = run.kept("record");
    f.stages = run.kept("stages");
    const std::string c = run.kept("crashes");
    f.crashes = c.empty() ? 0 : std::stoi(c);
    f.log = run.researchLog();
    f.tail = outcome.tail(5);
    f.trace = run.kept("trace");
    return f;
}

// A flown challenge: the success counted once, the token mask stored as earned, the best score
// the run's, and the M entry in the research log.
void flyToMissionComplete(int level) {
    const Route* route = nullptr;
    for (const Route& r : routes()) {
        if (r.level == level) {
            route = &r;
        }
    }
    ASSERT_NE(route, nullptr);
    const Flight f = fly(*route);
    ASSERT_TRUE(f.ended) << f.stages << "\n" << f.trace << "\n" << f.tail;
    ASSERT_FALSE(f.record.empty()) << "stages " << f.stages << "\n" << f.tail;
    std::istringstream in(f.record);
    int achieved = 0, stored = 0, earned = 0, best = 0, scored = 0;
    in >> achieved >> stored >> earned >> best >> scored;
    EXPECT_EQ(achieved, 1);
    EXPECT_EQ(stored, earned);
    EXPECT_EQ(best, 1);
    EXPECT_EQ(scored, 1);
    const std::vector<zeltest::LogEntry> missions = f.log.ofKind('M');
    ASSERT_EQ(missions.size(), 1u);
    EXPECT_EQ(missions[0].world(), tarzan::kWorld);
    EXPECT_EQ(missions[0].level(), level);
    EXPECT_EQ(f.crashes, 0) << f.stages;
}

TEST(TarzanE2E, Tarzan_Ahchoo) {
    flyToMissionComplete(1);
}
TEST(TarzanE2E, Tarzan_Buckaroo) {
    flyToMissionComplete(2);
}
TEST(TarzanE2E, Tarzan_Vindaloo) {
    flyToMissionComplete(3);
}
TEST(TarzanE2E, Tarzan_Gentoo) {
    flyToMissionComplete(4);
}
TEST(TarzanE2E, Tarzan_Voodoo) {
    flyToMissionComplete(6);
}
TEST(TarzanE2E, Tarzan_VoodooPaluu) {
    flyToMissionComplete(7);
}
TEST(TarzanE2E, Tarzan_Bugaboo) {
    flyToMissionComplete(8);
}
TEST(TarzanE2E, Tarzan_GentooPaluu) {
    flyToMissionComplete(9);
}

} // namespace
