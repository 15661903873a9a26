// Zig (world 16, "Zig") played by the harness: the real game in a child process, headless, on a
// fresh data folder, flown by the tests' autopilot (its level from the level file;
// tests/support/CartAutopilot.h) or by the shipped module from the keyboard, and checked against
// the files the run writes.
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/CartAutopilot.h"
#include "support/ScriptedRun.h"
#include "worlds/wZig.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int kZig = zig::kWorld;

bool inZig(const Zelvane& game) {
    return game.currentWorld == kZig && game.worldLive;
}

std::string billboardText(const Zelvane& game) {
    const Billboard& board = game.billboards[0];
    std::string lines;
    for (int i = 0; i < board.stringCount; ++i) {
        lines += board.strings[static_cast<std::size_t>(i)].text + "\n";
    }
    return lines;
}

// Keeps the billboard and the texts over the scene once the won level has shown for half a
// second, and ends the run then.
struct WonLevel {
    explicit WonLevel(zeltest::ScriptedRun& r) : run(r) {
        run.everyFrame = [this](Zelvane& game, int frame) {
            if (!inZig(game)) {
                return;
            }
            const ZigMission& w = game.zigMission;
            if (w.stopped() && ++shownFor == 100) {
                std::string texts;
                for (const zig::OverlayText& t : zig::completeTexts(w)) {
                    texts += t.text.text + "\n";
                }
                run.keep("texts", texts);
                run.keep("board", billboardText(game));
                run.keep("popped", std::to_string(w.popped));
                run.keep("time", w.finalText);
            }
            if (onFrame) {
                onFrame(game, frame);
            }
        };
        run.endWhen = [this](Zelvane&) { return shownFor >= 100 || failed; };
    }

    zeltest::ScriptedRun& run;
    std::function<void(Zelvane&, int)> onFrame;
    bool failed = false;
    int shownFor = 0;
};

// The research log holds no entry of world 16, and the world keeps no milestone file.
void expectNoRecordsOfZig(const zeltest::ScriptedRun& run) {
    for (const zeltest::LogEntry& entry : run.researchLog().entries) {
        EXPECT_NE(entry.world(), kZig) << entry.text;
    }
    std::error_code error;
    for (const auto& file :
         std::filesystem::directory_iterator(run.dataFolder() / "persistence", error)) {
        EXPECT_EQ(file.path().filename().string().find("zig"), std::string::npos) << file.path();
    }
}

TEST(ZigE2e, Zig_Level0AutopilotRunsTheCourseStopsInTheLightAndWritesItsData) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    WonLevel won(run);
    zeltest::flyZig(run, 0);
    const zeltest::RunOutcome outcome = run.play(30000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Zig resources"), 1);
    EXPECT_NE(outcome.console.find("*** EventType,Level0Zig"), std::string::npos);
    EXPECT_EQ(run.kept("board"), "Congratulations!\n");
    const std::string time = run.kept("time");
    ASSERT_FALSE(time.empty());
    EXPECT_EQ(run.kept("texts"), "Level 0 Complete.\nYour Time:\n" + time +
                                     "\nData files have been written in zelNoDelete/data:\n"
                                     "zigdat0a.txt, zigdat0b.txt\n");
    // Eight crossings of at least 24 m and the hold of 2 s take more than 10 s.
    EXPECT_GT(std::stod(time), 10.0);
    const std::size_t success = outcome.console.find("*** Event,Success,time,");
    ASSERT_NE(success, std::string::npos);
    const std::string line =
        outcome.console.substr(success, outcome.console.find('\n', success) - success);
    EXPECT_NE(line.find(",ShowTimer,Yes"), std::string::npos) << line;
    EXPECT_NEAR(std::stod(line.substr(std::string("*** Event,Success,time,").size())),
                std::stod(time), 0.01);

    // The course's rows (the hub's x swinging past both sides) and the stop phase's rows (ending
    // on the target), without headers: each row the time and traces 1 and 5 (trace 2 is the
    // flowers').
    const std::vector<std::string> course = run.dataLines("data/zigdat0a.txt");
    const std::vector<std::string> stop = run.dataLines("data/zigdat0b.txt");
    ASSERT_GT(course.size(), 100u);
    ASSERT_GT(stop.size(), 50u);
    double farthest = 0.0;
    for (const std::string& row : course) {
        const std::vector<std::string> fields = zeltest::splitFields(row);
        ASSERT_EQ(fields.size(), 3u) << row;
        farthest = std::max(farthest, std::fabs(std::stod(fields[2])));
    }
    EXPECT_GT(farthest, zig::kSideThreshold);
    EXPECT_LT(std::fabs(std::stod(zeltest::splitFields(stop.back()).at(2))), zig::kTargetHalfWidth);
    expectNoRecordsOfZig(run);
}

TEST(ZigE2e, Zig_Level2AutopilotPopsTwentyFlowersAndWritesThePassCode) {
    zeltest::ScriptedRun run;
    WonLevel won(run);
    zeltest::flyZig(run, 2);
    // The right shoulder once after the third pop, and A held down for two seconds from the
    // sixth: the press dumps once, holding it on dumps no more.
    int shoulderAt = -1;
    int holdAt = -1;
    won.onFrame = [&](Zelvane& game, int frame) {
        const ZigMission& w = game.zigMission;
        if (!w.whirlAllowed && !won.failed) {
            won.failed = true;
            run.failInRun("a flower landed after " + std::to_string(w.popped) + " pops");
        }
        if (shoulderAt < 0 && w.popped == 3) {
            shoulderAt = frame;
        }
        run.pad(0).buttons[5] = shoulderAt >= 0 && frame < shoulderAt + 20;
        if (holdAt < 0 && w.popped == 6) {
            holdAt = frame;
            run.holdKey(frame + 1, 400, SDLK_a, 'a');
        }
    };
    const zeltest::RunOutcome outcome = run.play(30000);
    ASSERT_TRUE(outcome.endedWith(0));

    EXPECT_NE(outcome.console.find("*** EventType,Level2Challenge"), std::string::npos);
    EXPECT_EQ(run.kept("popped"), "20");
    EXPECT_EQ(run.kept("board"), "Bravo!\n");
    EXPECT_EQ(run.kept("texts"), "Mission Complete.\nPass Code File: passZig.txt\n");
    EXPECT_NE(outcome.console.find("*** Event,Success\n"), std::string::npos);
    const zeltest::PassCode code = run.passCode("passcodes/passZig.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.text(), "Event,SuccessZig");

    // The shoulder and the key's press: two dumps, each of the run so far with its header (the
    // newest row, the trace names) and rows of the time and traces 1, 2 and 5.
    EXPECT_EQ(zeltest::countOf(outcome.console, "Dump Data: "), 2);
    for (const char* name : {"data/zigdat2a.txt", "data/zigdat2b.txt"}) {
        const std::vector<std::string> dump = run.dataLines(name);
        ASSERT_GT(dump.size(), 100u) << name;
        EXPECT_EQ(dump[1].rfind("time", 0), 0u) << dump[1];
        EXPECT_EQ(zeltest::splitFields(dump[2]).size(), 4u) << dump[2];
    }
    EXPECT_TRUE(run.dataLines("data/zigdat2c.txt").empty());
    expectNoRecordsOfZig(run);
}

// Entered by the hub's door to world 16 and flown by the shipped module: Right held fires the
// right-pushing thruster alone and the cart moves right; Q fades back to the hub, unloading the
// group once; the world keeps no records.
TEST(ZigE2e, Zig_ThroughTheHubsDoorTheShippedModuleRightKeyPushesAndQReturns) {
    zeltest::ScriptedRun run;
    run.usePilot(zeltest::PilotChoice::Shipped);
    bool asked = false;
    int runningAt = -1;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!asked && game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
            asked = true;
            game.leaveWorld(game.firstFamilyFade(), Zelvane::Leave::HubDoor, kZig);
        }
        if (!inZig(game) || game.worldState != 2) {
            return;
        }
        if (runningAt < 0) {
            runningAt = frame;
            run.holdKey(frame + 1, 100, SDLK_RIGHT);
            run.tapKey(frame + 150, SDLK_q, 'q');
        }
        if (frame == runningAt + 60) {
            const PilotItfBlock& block = game.pilotItf.blocks[0];
            run.keep("u", std::to_string(block.commands[zig::kRight]) + "," +
                              std::to_string(block.commands[zig::kLeft]));
        }
        if (frame == runningAt + 140) {
            run.keep("x", std::to_string(game.pilotItf.blocks[0].sensors[128]));
        }
    };
    run.endWhen = [&runningAt](Zelvane& game) {
        return runningAt >= 0 && game.currentWorld == 0 && game.worldLive && game.worldState == 2;
    };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("u"), "1.000000,0.000000");
    ASSERT_FALSE(run.kept("x").empty());
    EXPECT_GT(std::stod(run.kept("x")), 1.0);
    EXPECT_NE(outcome.console.find("*** EventType,Level0Zig"), std::string::npos);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Zig resources"), 1);
    EXPECT_EQ(zeltest::countOf(outcome.console, "Unloading Zig resources"), 1);
    expectNoRecordsOfZig(run);
}

} // namespace
