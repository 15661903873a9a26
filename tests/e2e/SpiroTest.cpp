// The turning wheel (world 15, "spiro") played by the harness: the real game in a child process,
// headless, on a fresh data folder with the default parse file, checked against the records it
// writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/ScriptedRun.h"
#include "support/SpiroPilot.h"
#include "support/StreamText.h"
#include "support/TempDir.h"
#include "worlds/wSpiro.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSpiro = spiro::kWorld;

std::string shippedDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/spiro.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool inSpiro(Zelvane& game) {
    return game.currentWorld == kSpiro && game.worldLive;
}

// The events counted in the world's file, by index.
std::vector<std::string> achieved(const zeltest::ScriptedRun& run) {
    return run.persistence("spiro.zvp").values("locNAchieved");
}

// Entered from the hub, the world loads its group, reads the default file (no settings: Challenge),
// counts a play and says hello; its fade-in ends 3 s after the first Update, and Q goes back to
// the hub and unloads the group.
TEST(SpiroE2E, spiro_EntersAsChallengeFadesInForThreeSecondsAndQReturnsToTheHub) {
    zeltest::ScriptedRun run;
    run.enterWorld(1, kSpiro);
    int firstUpdate = -1;
    int running = -1;
    bool quit = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game)) {
            return;
        }
        if (firstUpdate < 0 && game.playClock.introStart >= 0.0f) {
            firstUpdate = frame;
            run.keep("note", spiro::worldValues().mission.note);
            run.keep("level", std::to_string(spiro::worldValues().level));
        }
        if (running < 0 && game.worldState == 2) {
            running = frame;
            run.keep("fade", std::to_string(running - firstUpdate));
        }
        if (running > 0 && !quit && frame > running + 20) {
            quit = true;
            run.sendKey(true, SDLK_q, 'q');
        } else if (quit) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) { return quit && game.currentWorld == 0 && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_EQ(zeltest::countOf(out, "Loading Spiro resources\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "Event Type = 0\n"), 1);
    EXPECT_EQ(zeltest::countOf(out, "SimpleItf::getDiscreteSettings: Index out of range."), 1);
    EXPECT_EQ(zeltest::countOf(out, "NewWorld,SpiroChallenge,parseTag,0,nFuncs,0,nDisplays,2,"
                                    "nTriggers,0,nSwitches,0\n"),
              1);
    EXPECT_EQ(zeltest::countOf(out, "Unloading Spiro resources\n"), 1);
    EXPECT_EQ(run.kept("note"), "Note: ORBS MAKE BARRIERS BLOW.");
    EXPECT_EQ(run.kept("level"), "0");
    // 3 s of 5 ms frames from the stamping Update to the one that enters running.
    EXPECT_EQ(run.kept("fade"), "600");

    const zeltest::KeyValueFile milestones = run.persistence("spiro.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "1");
    const std::vector<std::string> names = milestones.values("locDescr");
    ASSERT_EQ(names.size(), 9u);
    for (std::size_t e = 0; e < names.size(); ++e) {
        EXPECT_EQ(names[e], std::to_string(e) + ":" + spiro::eventNames()[e]);
    }
    EXPECT_EQ(milestones.values("locNAchieved"), std::vector<std::string>(9, "0"));
}

// The whole mission flown with the right stick: both pairs of orbs, the ring's half changed by
// the turning wheel, the barriers, the corridor; the results and the pass code 3 s after the
// finish, and the world frozen until Q.
TEST(SpiroE2E, spiro_ChallengeFlownToTheExitWritesThePassCodeAndTheCompletion) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSpiro);
    zeltest::SpiroPilot pilot;
    int resultsFrame = -1;
    bool quit = false;
    double frozenX = 0.0;
    std::ostringstream trace;
    int lastStage = -1;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game)) {
            return;
        }
        pilot.fly(game, run.pad(0));
        const spiro::WorldValues& w = spiro::worldValues();

        if (w.mission.stage != lastStage) {
            lastStage = w.mission.stage;
            const MassMotion hub = game.crafts[0]->getMassMotion(0, 0);
            trace << "stage " << lastStage << " at " << game.playClock.playTime << " (" << hub.x
                  << ", " << hub.y << ") slosh " << w.slosh.percent() << "\n";
            run.keep("trace", trace.str());
        }
        if (resultsFrame < 0 && w.mission.stage == 7) {
            resultsFrame = frame;
            frozenX = game.crafts[0]->getMassMotion(0, 0).x;
            run.keep("slosh", zeltest::streamedReal(w.slosh.percent()));
            run.keep("written", std::to_string(w.passCodeWritten));
        }
        if (resultsFrame > 0 && !quit && frame == resultsFrame + 100) {
            run.keep("frozen", std::to_string(game.crafts[0]->getMassMotion(0, 0).x == frozenX));
            quit = true;
            run.sendKey(true, SDLK_q, 'q');
        } else if (quit) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) { return quit && game.currentWorld == 0 && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("trace");
    const std::string& out = outcome.console;
    const std::size_t first = out.find("Event,PopFirstOrb");
    const std::size_t second = out.find("Event,PopSecondOrb");
    const std::size_t reset = out.find("Event,ResetOrbs");
    const std::size_t last = out.find("Event,PopLastOrb");
    ASSERT_NE(first, std::string::npos) << run.kept("trace");
    ASSERT_NE(last, std::string::npos) << run.kept("trace");
    EXPECT_LT(first, second);
    EXPECT_LT(second, reset);
    EXPECT_LT(reset, last);
    EXPECT_EQ(zeltest::countOf(out, "Event,Success,sloshPct," + run.kept("slosh")), 1)
        << run.kept("trace");
    EXPECT_EQ(zeltest::countOf(out, "Event,Crash"), 0);
    EXPECT_EQ(run.kept("written"), "1");
    EXPECT_EQ(run.kept("frozen"), "1");

    const zeltest::PassCode code = run.passCode("passcodes/passSpiro.txt");
    ASSERT_TRUE(code.read);
    EXPECT_EQ(code.userName(), run.profile.userName);
    EXPECT_EQ(code.text(), "PassCode,Spiro,sloshPct," + run.kept("slosh"));
    // Without a file of the student's own the default flew, and the code holds its lines.
    EXPECT_EQ(code.included, zeltest::linesOf(shippedDefault()));
    EXPECT_EQ(run.persistence("main.zvp").value("evComplete"), "15:0");
    const std::vector<std::string> counts = achieved(run);
    ASSERT_EQ(counts.size(), 9u);
    for (const int e : {spiro::PoppedFirstOrb, spiro::PoppedSecondOrb, spiro::ResetOrbs,
                        spiro::PoppedLastOrb, spiro::MissionComplete}) {
        EXPECT_EQ(counts[static_cast<std::size_t>(e)], "1") << e;
    }
    EXPECT_EQ(counts[spiro::Crash], "0");
    // A smooth flight keeps every balloon.
    EXPECT_LT(std::stod(run.kept("slosh")), 100.0) << run.kept("trace");
    EXPECT_EQ(counts[spiro::PoppedBalloon], "0");
}

// The default file with a time tag of its own and the settings section that asks for Practice.
std::string practiceFile() {
    std::string file = shippedDefault();
    file.replace(file.find("timeTag:0"), 9, "timeTag:12345");
    return file + "nCtsSettings:0\nnDiscSettings:1\ndiscSetting0:1\n";
}

// A world file of an earlier visit in which the mission was completed once.
std::vector<std::string> completedBefore(const std::string& user) {
    std::vector<std::string> lines = {user,
                                      "locNPlay:4",
                                      "locPlayTimeTag: 0",
                                      "locParseTimeTag:0",
                                      "locPrevParseTimeTag:0",
                                      "locLastSurvey:0",
                                      "nLocMS:9"};
    const std::vector<std::string>& names = spiro::eventNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.push_back("locDescr:" + std::to_string(i) + ":" + names[i]);
        lines.push_back(std::string("locNAchieved:") + (i == spiro::MissionComplete ? "1" : "0"));
        lines.push_back("locNSvy:1");
        lines.push_back("locSvyTime:0");
    }
    lines.insert(lines.end(), {"nLocDScore:0", "nLocIScore:0"});
    return lines;
}

// With a file of its own (a new time tag, Practice asked for) the entry counts the update and
// copies the file into the research log; the same flight ends the course, with no pass code.
TEST(SpiroE2E, spiro_PracticeFromANewParseFileCompletesTheCourse) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.writeData("parseFiles/spiro.txt", practiceFile());
    run.enterWorld(1, kSpiro);
    zeltest::SpiroPilot pilot;
    int resultsFrame = -1;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game)) {
            return;
        }
        pilot.fly(game, run.pad(0));
        const spiro::WorldValues& w = spiro::worldValues();
        if (resultsFrame < 0 && w.mission.stage == 7) {
            resultsFrame = frame;
            run.keep("verdict", spiro::practiceVerdict(w.slosh.percent()));
            run.keep("challenge", std::to_string(w.mission.challengeFinished));
        }
    };
    run.endWhen = [&](Zelvane&) { return resultsFrame > 0; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0));
    const std::string& out = outcome.console;
    EXPECT_EQ(zeltest::countOf(out, "Event Type = 1\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(out, "NewWorld,SpiroPractice,parseTag,12345,"), 1);
    EXPECT_EQ(zeltest::countOf(out, "Event,CourseComplete,sloshPct,"), 1);
    EXPECT_EQ(zeltest::countOf(out, "Event,Success"), 0);
    EXPECT_EQ(run.kept("verdict"), "You're ready to try the CHALLENGE.");
    EXPECT_EQ(run.kept("challenge"), "0");
    EXPECT_FALSE(run.passCode("passcodes/passSpiro.txt").read);
    const std::vector<std::string> counts = achieved(run);
    ASSERT_EQ(counts.size(), 9u);
    EXPECT_EQ(counts[spiro::CompleteCourse], "1");
    EXPECT_EQ(counts[spiro::MissionComplete], "0");
    EXPECT_EQ(counts[spiro::PilotUpdate], "1");
    EXPECT_EQ(run.persistence("spiro.zvp").value("locParseTimeTag"), "12345");
    // The file's lines under the tag "parse".
    const zeltest::ResearchLog log = run.researchLog();
    int copied = 0;
    for (const zeltest::LogEntry& entry : log.entries) {
        copied += entry.text.rfind("parse:", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(copied, zeltest::countOf(practiceFile(), "\n"));
}

// Down the corridor while barrier 2 still stands: the craft is lost, the crash counted, and the
// world comes back with the wheel at 0 and its orbs and barriers whole.
TEST(SpiroE2E, spiro_TheCorridorBeforeTheBarrierBlowsLosesTheCraft) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSpiro);
    zeltest::SpiroPilot pilot;
    // Round the ring outside the hub wall, then into the corridor.
    pilot.route = {{125.7, 125.7, 5.0}, {145.0, 79.0, 5.0}, {125.7, 32.3, 5.0},
                   {106.9, 19.2, 5.0},  {115.0, 11.5, 3.0}, {150.0, 11.5, 6.0}};
    int entries = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (!inSpiro(game)) {
            return;
        }
        // The play counter counts each entry, the restart after the crash too.
        const int plays = game.mileStone.getLocNPlay();
        if (plays == 2 && entries == 1) {
            entries = 2;
            const spiro::Mission& m = spiro::worldValues().mission;
            run.keep("again", std::to_string(game.playClock.rotators[0].angle < 0.01) +
                                  std::to_string(m.stage) + std::to_string(m.orbA) +
                                  std::to_string(m.orbB) + std::to_string(m.barrier1) +
                                  std::to_string(m.barrier2));
        }
        if (plays == 1) {
            entries = 1;
            pilot.fly(game, run.pad(0));
        }
    };
    run.endWhen = [&](Zelvane&) { return entries == 2; };
    const zeltest::RunOutcome outcome = run.play(20000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,Crash\n"), 1) << outcome.tail();
    EXPECT_EQ(zeltest::countOf(outcome.console, "Loading Spiro resources\n"), 1);
    EXPECT_EQ(run.kept("again"), "101111");
    const zeltest::KeyValueFile milestones = run.persistence("spiro.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    EXPECT_EQ(milestones.values("locNAchieved").at(spiro::Crash), "1");
}

// Thrust flicked on and off every frame sloshes past 100 %: a balloon pops; quitting then keeps
// the pop in the world's file.
TEST(SpiroE2E, spiro_ABalloonPoppedBeforeAQuitIsKept) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kSpiro);
    bool quit = false;
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (!inSpiro(game) || game.worldState != 2) {
            return;
        }
        zeltest::FakePad& pad = run.pad(0);
        const bool popped = spiro::worldValues().popped[spiro::kFirstPopBit];
        pad.axes[zeltest::SpiroPilot::kRightX] = popped || frame % 2 == 0 ? 0 : 32767;
        if (popped && !quit) {
            quit = true;
            run.sendKey(true, SDLK_q, 'q');
        } else if (quit) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [&](Zelvane& game) { return quit && game.currentWorld == 0 && game.worldLive; };
    const zeltest::RunOutcome outcome = run.play(5000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(zeltest::countOf(outcome.console, "Event,PoppedBalloon\n"), 1) << outcome.tail();
    EXPECT_EQ(achieved(run).at(spiro::PoppedBalloon), "1");
}

// A file that does not parse: the world stays in its fade-in (no music, no step) and ignores Q.
TEST(SpiroE2E, spiro_AFileThatDoesNotParseHoldsTheFadeIn) {
    zeltest::ScriptedRun run;
    run.writeData("parseFiles/spiro.txt", "timeTag:5\nctxFirst:Y\nnFunctionContexts:oops\n");
    run.enterWorld(1, kSpiro);
    run.tapKey(600, SDLK_q, 'q');
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (frame == 1200) {
            run.keep("held", std::to_string(game.currentWorld) + std::to_string(game.worldState) +
                                 std::to_string(game.parseOk) +
                                 std::to_string(game.playClock.introStart < 0.0f));
        }
    };
    run.endWhen = [](Zelvane&) { return false; };
    run.closeWindow(1201);
    ASSERT_TRUE(run.play(1300).endedWith(0));
    EXPECT_EQ(run.kept("held"), "15101");
}

// Back after a completed mission, the note welcomes the pilot back.
TEST(SpiroE2E, spiro_ACompletedMissionBeforeGivesAWelcomeBack) {
    zeltest::ScriptedRun run;
    run.writeCodedData("persistence/spiro.zvp", completedBefore(run.profile.userName));
    run.enterWorld(1, kSpiro);
    bool noted = false;
    run.everyFrame = [&](Zelvane& game, int) {
        if (inSpiro(game) && !noted) {
            noted = true;
            run.keep("note", spiro::worldValues().mission.note);
        }
    };
    run.endWhen = [&noted](Zelvane&) { return noted; };
    ASSERT_TRUE(run.play(600).endedWith(0));
    const std::string note = run.kept("note");
    EXPECT_TRUE(note == "Note: WELCOME BACK, PILOT." || note == "Note: WELCOME BACK, DIZZY.")
        << note;
}

} // namespace
