// The drop mission (world 23, "Drop") played by the harness: the real game in a child process,
// headless, on a fresh data folder, checked against the records it writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/DropFiles.h"
#include "support/DropPilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wDrop.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Counts of a text in the console.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// What the world holds a few frames after its entry: its index, the menu, the level and start,
// the body's place, the parse result.
void keepEntry(zeltest::ScriptedRun& run, Zelvane& game, const std::string& name) {
    const DropMission& w = *game.dropMission;
    std::ostringstream seen;
    seen << game.currentWorld << " " << w.menu.active << " " << w.level << " " << w.start << " "
         << game.parseOk << " ";
    if (game.crafts != nullptr) {
        seen << game.crafts[0]->masses[1].x << "," << game.crafts[0]->masses[1].y;
    }
    run.keep(name, seen.str());
}

TEST(DropE2e, EnteredFromTheHubAsNewbieFromTheTopAndLeftWithQ) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.enterWorld(1, drop::kWorld);
    run.at(5, [&run](Zelvane& game) { keepEntry(run, game, "entry"); });
    // Q once the fade-in is over; the fade-out leads back to the hub.
    run.tapKey(700, SDLK_q, 'q');
    bool entered = false;
    run.endWhen = [&entered](Zelvane& game) {
        entered = entered || game.currentWorld == drop::kWorld;
        return entered && game.currentWorld == 0 && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(2000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("entry"), "23 0 1 0 1 0,393");
    EXPECT_EQ(count(outcome.console, "Loading Drop resources\n"), 1u) << outcome.console;
    EXPECT_EQ(count(outcome.console, "Unloading Drop resources\n"), 1u) << outcome.console;
    EXPECT_LT(outcome.console.find("Loading Drop resources"),
              outcome.console.find("Unloading Drop resources"));

    const zeltest::KeyValueFile milestones = run.persistence("drop.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    EXPECT_EQ(milestones.values("locNAchieved").size(), 19u);
    // The scores as made: Prodigy's best reset at once, the level and start as first read.
    EXPECT_EQ(milestones.value("nLocDScore"), "1");
    EXPECT_EQ(milestones.value("nLocIScore"), "5");
    const std::vector<std::string> values = milestones.values("val");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(std::stod(values[0]), drop::kNoBest);
    EXPECT_EQ(std::vector<std::string>(values.begin() + 1, values.end()),
              (std::vector<std::string>{"0", "0", "1", "0", "0"}));

    const zeltest::ResearchLog log = run.researchLog();
    const std::vector<zeltest::LogEntry> starts = log.ofKind('S');
    ASSERT_GE(starts.size(), 1u);
    EXPECT_EQ(starts[0].world(), drop::kWorld);
    EXPECT_EQ(starts[0].level(), drop::Newbie);
    EXPECT_EQ(starts[0].rest(), (std::vector<std::string>{"0", "0"}));
}

TEST(DropE2e, SelectionMenuChoosesPracticeFromTheTop) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, drop::kWorld);
    run.at(4, [&run](Zelvane& game) { keepEntry(run, game, "menu"); });
    // A first entry selects Newbie and Top; Up moves to Practice, Return chooses.
    run.tapKey(6, SDLK_UP);
    run.tapKey(40, SDLK_RETURN);
    run.at(60, [&run](Zelvane& game) { keepEntry(run, game, "after"); });
    run.closeWindow(61);
    const zeltest::RunOutcome outcome = run.play(200);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(run.kept("menu"), "23 1 1 0 1 ");
    EXPECT_EQ(run.kept("after"), "23 0 0 0 1 0,393");
    const zeltest::KeyValueFile milestones = run.persistence("drop.zvp");
    const std::vector<std::string> values = milestones.values("val");
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[3], "0"); // the level: Practice
    EXPECT_EQ(values[4], "0"); // the start: Top
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].level(), drop::Practice);
}

// Practice from the top, chosen through the menu, flown by the pad's right stick through the
// default file to the piers; the right shoulder pressed twice on the fall dumps the chart. The
// run ends on the mission's end.
struct PracticeRun {
    explicit PracticeRun(zeltest::ScriptedRun& r)
        : run(r), pilot(std::make_shared<zeltest::DropPilot>(r)) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.writeProgram("parseDefaults/drop.txt", zeltest::shippedDropDefault());
        run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
        run.enterWorld(1, drop::kWorld);
        run.tapKey(6, SDLK_UP);
        run.tapKey(40, SDLK_RETURN);
        auto dumps = std::make_shared<int>(0);
        auto mark = std::make_shared<int>(0);
        auto done = std::make_shared<int>(0);
        auto pilotRef = pilot;
        run.everyFrame = [this, pilotRef, dumps, mark, done](Zelvane& game, int frame) {
            if (game.currentWorld != drop::kWorld || game.worldState != 2 ||
                game.dropMission->menu.active || game.crafts == nullptr) {
                return;
            }
            if (pilotRef->fly(game) && *done == 0) {
                *done = frame;
            }
            // Two presses of the right shoulder while falling past the first belt.
            const DropMission& w = *game.dropMission;
            const bool falling = w.stage == 12 && game.crafts[0]->masses[1].y < 170.0;
            if (falling && *dumps < 2 && *mark == 0) {
                *mark = frame;
            }
            bool down = false;
            if (*mark > 0) {
                down = frame - *mark < 10;
                if (frame - *mark == 40) {
                    ++*dumps;
                    *mark = *dumps < 2 ? frame : -1;
                }
            }
            run.pad(0).buttons[5] = down;
            run.keep("end", std::to_string(w.stage) + " " + std::to_string(*done));
            // What the overlay's mission-over panel writes, with the profile's feedback code.
            if (w.stage == 99) {
                std::string panel;
                const bool feedback = game.keyManager.getFeedbackCode() == drop::kFeedbackShown;
                for (const drop::TextLine& line : drop::completionPanel(w, feedback).lines) {
                    panel += line.text + "|";
                }
                run.keep("panel", panel);
            }
        };
        run.endWhen = [done](Zelvane& game) {
            return *done > 0 && game.playClock.playTime > 0.0 && game.dropMission->endMinderDone;
        };
    }
    zeltest::ScriptedRun& run;
    std::shared_ptr<zeltest::DropPilot> pilot;
};

// The scene and the overlay are drawn at every frame (on the null device), with feedback code 6.
TEST(DropE2e, PracticeFromTheTopToThePiersOnTime) {
    zeltest::ScriptedRun run;
    run.drawHeadless = true;
    run.profile.feedbackCode = drop::kFeedbackShown;
    PracticeRun practice(run);
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("stages");
    EXPECT_NE(outcome.console.find("Piers on Time\n"), std::string::npos) << run.kept("stages");
    EXPECT_EQ(run.kept("end").substr(0, 3), "99 ");
    EXPECT_EQ(run.kept("panel"),
              "Practice Session Complete|You may select a challenge by|going to the submenu.|");

    EXPECT_EQ(run.persistence("main.zvp").value("evComplete"), "23:0");
    const std::vector<std::string> achieved = run.persistence("drop.zvp").values("locNAchieved");
    ASSERT_EQ(achieved.size(), 19u);
    EXPECT_EQ(achieved[drop::GetSpark], "1");
    EXPECT_EQ(achieved[drop::LandOnBridge], "1");
    EXPECT_EQ(achieved[drop::CompletePractice], "1");

    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].level(), drop::Practice);
    const std::vector<zeltest::LogEntry> events = log.ofKind('E');
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rest().at(0), "1");
    EXPECT_EQ(std::stod(events[0].rest().at(1)), 0.0);
    EXPECT_EQ(events[1].rest().at(0), "2");
    EXPECT_EQ(std::stod(events[1].rest().at(1)), 0.0);
    EXPECT_EQ(log.ofKind('M').size(), 1u);

    // Two dumps with the chart's rows, A then B.
    const std::vector<std::string> first = run.dataLines("data/dropDatA.txt");
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(first[1].rfind("time", 0), 0u) << first[1];
    EXPECT_GT(run.dataLines("data/dropDatB.txt").size(), 10u);
    EXPECT_NE(outcome.console.find("Dump Data: "), std::string::npos);
}

TEST(DropE2e, DumpsNeverOverwriteEarlierOnes) {
    zeltest::ScriptedRun run;
    run.writeData("data/dropDatA.txt", "earlier\n");
    run.writeData("data/dropDatB.txt", "earlier\n");
    PracticeRun practice(run);
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("stages");
    EXPECT_EQ(run.dataLines("data/dropDatA.txt"), std::vector<std::string>{"earlier"});
    EXPECT_EQ(run.dataLines("data/dropDatB.txt"), std::vector<std::string>{"earlier"});
    EXPECT_GT(run.dataLines("data/dropDatC.txt").size(), 10u);
    EXPECT_GT(run.dataLines("data/dropDatD.txt").size(), 10u);
}

} // namespace
