// The landing mission (world 13, "freeFallS11") played by the harness: the real game in a child
// process, headless, on a fresh data folder, checked against the records it writes.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRandom.h"
#include "support/ScriptedRun.h"
#include "support/TempDir.h"
#include "worlds/wFFallS11.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kLanding = 13;

std::string shippedDefault() {
    std::ifstream in(std::string(ZEL_PROGRAM_DIR) + "/parseDefaults/freeFall.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(freeFallS11E2e, ParseErrorLeavesTheCraftPausedAndIsLogged) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    // The student's own file, stopping short: it is read first and fails.
    run.writeData("parseFiles/freeFall.txt",
                  "timeTag:77\nctxFirst:Y\nnFunctionContexts:0\nnPilotFuncs:0\nnInputs:1\n");
    run.enterWorld(1, kLanding);
    run.at(700, [&run](Zelvane& game) {
        const double y = game.crafts != nullptr ? game.crafts[0]->masses[1].y : 0.0;
        run.keep("state", std::to_string(game.parseOk) + "," +
                              std::to_string(game.pilotItf.names.paused) + "," +
                              std::to_string(game.playClock.quitEnabled) + "," + std::to_string(y));
    });
    // Paused, the play time stands still: the run ends by the window.
    run.closeWindow(720);
    ASSERT_TRUE(run.play(2000).endedWith(0));

    // Not loaded, paused, quit disabled; the craft held where it stood (one running step before
    // the pause took hold moves it by micrometres).
    const std::string state = run.kept("state");
    EXPECT_EQ(state.substr(0, 6), "0,1,0,") << state;
    EXPECT_NEAR(std::stod(state.substr(6)), 393.0, 1e-3) << state;
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].world(), kLanding);
    ASSERT_EQ(log.ofKind('P').size(), 1u); // the tag changed from none to 77
    EXPECT_EQ(log.ofKind('R').size(), 1u);
    EXPECT_EQ(run.persistence("freeFall.zvp").value("locParseTimeTag"), "77");
}

// A student's own file that cannot be read flies the default, and the research log copies the
// text that flew, never the student's file read a second time by name: a named pipe there, which
// no writer ever opens, no longer holds the entry (that second read waited in open() for a
// writer, beyond a stop signal; here the run's alarm for a stuck child would end it, failing the
// test), and nothing of a file of 100 MB, refused by its size, reaches the log (it was copied
// whole). The default's time tag, 5, differs from the none recorded, so the entry copies the
// text.
TEST(freeFallS11E2e, AnUnreadableOwnFileFliesTheDefaultWhoseTextTheLogCopies) {
    std::string tagged = shippedDefault();
    tagged.replace(0, tagged.find('\n'), "timeTag:5");
    const std::vector<std::string> lines = zeltest::linesOf(tagged);
    const struct {
        const char* what;
        bool pipe;
        std::string reason;
    } cases[] = {
        {"a named pipe", true, "it is not a regular file"},
        {"a file of 100 MB", false,
         "it holds 104857600 bytes, more than the 1048576 such a file may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zeltest::ScriptedRun run;
        run.writeProgram("parseDefaults/freeFall.txt", tagged);
        const std::filesystem::path own = run.dataFolder() / "parseFiles" / "freeFall.txt";
        if (c.pipe) {
            std::filesystem::create_directories(own.parent_path());
            ASSERT_EQ(::mkfifo(own.c_str(), 0644), 0);
        } else {
            run.writeData("parseFiles/freeFall.txt", tagged);
            std::filesystem::resize_file(own, 100 << 20);
        }
        run.enterWorld(1, kLanding);
        run.at(100, [&run](Zelvane& game) {
            run.keep("entered", std::to_string(game.currentWorld) + " " +
                                    std::to_string(game.worldLive) + " " +
                                    std::to_string(game.parseOk));
            run.keep("notice", game.simpleItf.fallbackNotice());
        });
        run.closeWindow(100);
        const zeltest::RunOutcome outcome = run.play(300);
        ASSERT_TRUE(outcome.endedWith(0));
        EXPECT_EQ(run.kept("entered"), std::to_string(kLanding) + " 1 1");
        EXPECT_EQ(run.kept("notice"),
                  "Your freeFall.txt cannot be read (" + c.reason + "): flying the default");

        const zeltest::ResearchLog log = run.researchLog();
        ASSERT_EQ(log.ofKind('P').size(), 1u);
        EXPECT_EQ(log.ofKind('P')[0].rest(),
                  (std::vector<std::string>{"5", std::to_string(lines.size()), "0"}));
        EXPECT_EQ(log.parseLines(), lines);
        EXPECT_LT(std::filesystem::file_size(run.dataFolder() / "log.txt"), 64u << 10);
        // Nothing was read by name, so nothing could be missing.
        EXPECT_EQ(outcome.console.find("checkFileToLog"), std::string::npos) << outcome.console;
        EXPECT_EQ(outcome.console.find("createLogEntryParseCode"), std::string::npos)
            << outcome.console;
    }
}

TEST(freeFallS11E2e, FallFromTheBridgeCrashesOnThePadAndReenters) {
    zeltest::ScriptedRun run;
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    std::string noThrust = shippedDefault();
    for (const std::string script : {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))",
                                     "inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))"}) {
        noThrust.replace(noThrust.find(script), script.size(), "inp0:0*m");
    }
    run.writeData("parseFiles/freeFall.txt", noThrust);
    run.at(1, [](Zelvane& game) { game.selectOnEntry = true; });
    run.enterWorld(1, kLanding);
    run.tapKey(4, SDLK_DOWN);
    run.tapKey(8, SDLK_RETURN);
    run.endWhen = [](Zelvane& game) { return game.mileStone.getLocNPlay() == 2; };
    const zeltest::RunOutcome outcome = run.play(6000);
    ASSERT_TRUE(outcome.endedWith(0));
    // Entered again after the crash without loading the group again.
    const std::string loading = "Loading FreeFall resources";
    const std::size_t first = outcome.console.find(loading);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(outcome.console.find(loading, first + 1), std::string::npos);

    const zeltest::KeyValueFile milestones = run.persistence("freeFall.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 18u);
    EXPECT_EQ(achieved[landing::LandOnBridge], "1");
    EXPECT_EQ(achieved[landing::CrashOnPad], "1");
    EXPECT_EQ(achieved[landing::SkipBridge], "2");
    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('C').size(), 1u);
    // On the pad with the roof still open (6), or, for the lightest bodies, just closed past
    // 0.93 rad (12).
    const std::string code = log.ofKind('C')[0].rest()[0];
    EXPECT_TRUE(code == "6" || code == "12") << code;
    ASSERT_EQ(log.ofKind('E').size(), 1u);
    EXPECT_EQ(log.ofKind('E')[0].rest()[0], "2");
    EXPECT_EQ(log.ofKind('S').size(), 2u);
}

// The student's file of the measured landings: the default text with its two thrust scripts
// reaching the thrusters' full 120 N on the right stick (the default scripts give at most 2.5 m g,
// too little to brake a fall from the bridge before the roof closes), its last line without a
// line feed.
std::string fullThrustFile() {
    std::string text = shippedDefault();
    const std::pair<std::string, std::string> scripts[] = {
        {"inp0:m*g*(1+stickVR+0.5*(arrowUp-arrowDown))", "inp0:m*g+maxThrust*stickVR"},
        {"inp0:m*g*(1+0.5*stickVR+0.25*(arrowUp-arrowDown))", "inp0:m*g+maxThrust*stickVR"}};
    for (const auto& [from, to] : scripts) {
        text.replace(text.find(from), from.size(), to);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// A seed whose first draw makes a light craft (a body below 6.1 kg): the lighter the craft, the
// later its roof closes after the fall that its thrust can brake.
std::int32_t lightCraftSeed() {
    return zeltest::scriptedRandom([](Random& r) { return r.uniform() < 0.12f; }).seed;
}

// A player with a game pad who watches the pokey's data (sensor reals 128 to 133) and the mass
// (254): hovers down into the spark patch and waits there for the spark, lands on the bridge and
// lets the craft settle, falls when the bridge opens with the trigger armed (button 1), brakes
// at the last moment the thrust allows and sets the craft down on the pad, then lets it settle.
// The right stick's y axis (axis 3, up negative) sets the thrust: m g + 120 N x stick.
struct LandingPilot {
    static constexpr double kPatchY = 328.0;    // the pokey hovering in the spark patch
    static constexpr double kPokeyAbove = 19.4; // the pokey's height over h (feet on the pad)
    static constexpr double kBridgeH = 232.5;   // h of the feet standing on the bridge

    explicit LandingPilot(zeltest::ScriptedRun& r) : run(r) {}

    void stick(double s) {
        // Past the stick's dead zone (a tenth of its travel) for any push worth making.
        if (std::fabs(s) > 0.02 && std::fabs(s) < 0.11) {
            s = s > 0.0 ? 0.11 : -0.11;
        }
        s = std::clamp(s, -1.0, 1.0);
        run.pad(0).axes[3] = static_cast<std::int16_t>(std::lround(-s * 32767.0));
    }
    // The stick for an acceleration (upward), over the craft's weight, which m g carries.
    void accelerate(double a, double m) { stick(m * a / landing::kMaxThrust); }

    // Once a frame while the landing world runs; answers true once the landing is complete and
    // its award counted.
    bool fly(Zelvane& game) {
        std::vector<bool>& buttons = run.pad(0).buttons;
        buttons[0] = false;
        const int stage = game.playClock.phase;
        const double* sensors = game.pilotItf.blocks[0].sensors;
        const double y = sensors[129];
        const double vy = sensors[131];
        const double m = sensors[254];
        if (stage != lastStage) {
            // Where each stage began, for a failure to show (kept in the run).
            lastStage = stage;
            stages += "stage " + std::to_string(stage) + " at " +
                      std::to_string(game.playClock.playTime) + " s, pokey y " + std::to_string(y) +
                      " vy " + std::to_string(vy) + ", roof " +
                      std::to_string(game.playClock.rotators[10].angle) + "\n";
            run.keep("stages", stages);
        }
        const double h = y - kPokeyAbove;
        const bool touching = game.crafts[0]->nLandContacts > 0;
        if (stage <= 4) {
            touched = false;
            const double vRef = std::clamp(0.5 * (kPatchY - y), -6.0, 6.0);
            accelerate(std::clamp(1.5 * (vRef - vy), -2.0, 3.0), m);
        } else if (stage <= 10) {
            touched = touched || touching;
            if (touched) {
                stick(-1.0);
            } else {
                const double vRef = -std::clamp(0.4 * (h - kBridgeH), 0.4, 6.0);
                accelerate(std::clamp(1.5 * (vRef - vy), -2.0, 3.0), m);
            }
        } else if (stage == 11 && !armed) {
            armed = true;
            touched = false;
            buttons[0] = true; // arms the trigger
            stick(-1.0);
        } else if (stage <= 12 && !touched) {
            touched = touching;
            const double most = landing::kMaxThrust / m - landing::kGravity;
            // Braking at a steady rate that stops the craft 1.5 m over the pad, then a slow
            // descent onto it.
            const double toGo = h - 1.5;
            const double needed = vy < 0.0 && toGo > 0.05 ? vy * vy / (2.0 * toGo) : 0.0;
            if (braking || needed >= 0.95 * most) {
                braking = true;
                if (toGo > 0.2 && vy < -1.0) {
                    accelerate(needed, m);
                } else {
                    accelerate(3.0 * (-0.3 - vy), m);
                }
            } else {
                stick(-1.0);
            }
            if (touched) {
                stick(-1.0);
            }
        } else {
            stick(-1.0);
        }
        return stage == 16 && game.landingMission.done;
    }
    void reset() {
        armed = braking = touched = false;
        lastStage = -1;
    }

    zeltest::ScriptedRun& run;
    int lastStage = -1;
    std::string stages;
    bool armed = false;
    bool braking = false;
    bool touched = false;
};

// The double score 0 of a milestone file (the line after "nLocDScore:1").
std::string bestForce(const zeltest::KeyValueFile& file) {
    for (std::size_t i = 0; i + 1 < file.lines.size(); ++i) {
        if (file.lines[i].first == "nLocDScore") {
            return file.lines[i + 1].second;
        }
    }
    return "";
}

TEST(freeFallS11E2e, MeasuredLandingFromTheTopToMissionComplete) {
    zeltest::ScriptedRun run;
    run.profile.feedbackCode = 6;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    run.writeData("parseFiles/freeFall.txt", fullThrustFile());
    const std::int32_t seed = lightCraftSeed();
    run.at(1, [seed](Zelvane& game) { game.random.reseed(seed); });
    run.enterWorld(1, kLanding);
    auto pilot = std::make_shared<LandingPilot>(run);
    auto quitAt = std::make_shared<int>(0);
    run.everyFrame = [&run, pilot, quitAt](Zelvane& game, int frame) {
        if (game.currentWorld != kLanding || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        if (*quitAt == 0 && pilot->fly(game)) {
            const LandingMission& w = game.landingMission;
            std::ostringstream seen;
            seen << game.pilotItf.blocks[0].sensors[254] << " " << w.peakForce << " "
                 << w.measuredThisAttempt << " " << w.newBest << " " << w.passCodeWritten;
            run.keep("landing", seen.str());
            run.sendKey(true, SDLK_q, 'q');
            *quitAt = frame;
        } else if (*quitAt != 0 && frame == *quitAt + 2) {
            run.sendKey(false, SDLK_q);
        }
    };
    run.endWhen = [quitAt](Zelvane& game) {
        return *quitAt != 0 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(30000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("stages");
    ASSERT_FALSE(run.kept("landing").empty()) << run.kept("stages");

    double mass = 0.0;
    double peak = -1.0;
    int measured = 0;
    int newBest = 0;
    int written = 0;
    std::istringstream(run.kept("landing")) >> mass >> peak >> measured >> newBest >> written;
    EXPECT_LT(mass, 18.3); // the light craft the seed draws
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(newBest, 1);
    EXPECT_EQ(written, 1);
    // A soft landing: the feet carried the weight, and not much more.
    EXPECT_GE(peak, 95.0);
    EXPECT_LT(peak, 250.0);

    EXPECT_TRUE(run.persistence("main.zvp").has("evComplete"));
    EXPECT_EQ(run.persistence("main.zvp").value("evComplete"), "13:3");
    const zeltest::KeyValueFile milestones = run.persistence("freeFall.zvp");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), 18u);
    EXPECT_EQ(achieved[landing::GetSpark], "1");
    EXPECT_EQ(achieved[landing::LandOnBridge], "1");
    EXPECT_EQ(achieved[landing::LandOnPad], "1");
    EXPECT_EQ(achieved[landing::LandOnPadNoTrigger], "0");
    EXPECT_EQ(achieved[landing::UseTrigger], "1");
    EXPECT_NEAR(std::stod(bestForce(milestones)), peak, 1e-3 * peak);

    const zeltest::ResearchLog log = run.researchLog();
    ASSERT_EQ(log.ofKind('S').size(), 1u);
    EXPECT_EQ(log.ofKind('S')[0].world(), kLanding);
    const std::vector<zeltest::LogEntry> events = log.ofKind('E');
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rest().at(0), "1");
    EXPECT_EQ(events[1].rest().at(0), "2");
    EXPECT_TRUE(log.ofKind('C').empty());
    const std::vector<zeltest::LogEntry> missions = log.ofKind('M');
    ASSERT_EQ(missions.size(), 1u);
    const std::vector<std::string> reals = missions[0].rest();
    ASSERT_GE(reals.size(), 2u);
    EXPECT_NEAR(std::stod(reals[reals.size() - 2]), peak, 1e-3 * peak);
    EXPECT_EQ(reals.back(), "99999.9");

    // The pass code: its ten fields, the text with the peak, then every line of the student's
    // file, the last one (without a line feed) included.
    const zeltest::PassCode code = run.passCode("passcodes/passFreeFall.txt");
    ASSERT_TRUE(code.read);
    ASSERT_EQ(code.fields.size(), 10u);
    const std::string prefix = "PassCode,FreeFallS11,landingForce,";
    ASSERT_EQ(code.text().rfind(prefix, 0), 0u) << code.text();
    EXPECT_NEAR(std::stod(code.text().substr(prefix.size())), peak, 1e-3 * peak);
    std::vector<std::string> lines;
    std::istringstream file(fullThrustFile());
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(code.included, lines);
}

// The world's second play on the same data folder: the first landing's award (its first play)
// asks no survey; the second landing's, 4 s after the cheer, asks the full one, which scripted
// clicks answer page by page (eight questions, work or play, who, consent).
TEST(freeFallS11E2e, SecondLandingAsksTheFullSurvey) {
    zeltest::ScriptedRun run;
    // The survey's pages take their clicks as the world draws them: the run draws (on the null
    // device) while the survey is up, and no other frame.
    run.drawHeadless = true;
    run.profile.feedbackCode = 6;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.writeProgram("parseDefaults/freeFall.txt", shippedDefault());
    run.writeData("parseFiles/freeFall.txt", fullThrustFile());
    const std::int32_t seed = lightCraftSeed();
    run.at(1, [seed](Zelvane& game) { game.random.reseed(seed); });
    run.enterWorld(1, kLanding);
    struct Progress {
        int play = 1;
        bool landed = false;
        bool surveySeen = false;
        int quitAt = 0;
        bool done = false;
    };
    auto pilot = std::make_shared<LandingPilot>(run);
    auto p = std::make_shared<Progress>();
    run.everyFrame = [&run, pilot, p, seed](Zelvane& game, int frame) {
        run.device()->drawFrames = game.surveyActive();
        if (p->quitAt != 0) {
            if (frame == p->quitAt + 2) {
                run.sendKey(false, SDLK_q);
            }
            if (game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
                p->quitAt = 0;
                if (p->play == 1) {
                    // From the hub into the landing world again, with a light craft again.
                    p->play = 2;
                    p->landed = false;
                    pilot->reset();
                    game.random.reseed(seed);
                    game.restartWorld = false;
                    game.nextWorld = kLanding;
                    game.worldState = 4;
                } else {
                    p->done = true;
                }
            }
            return;
        }
        if (game.currentWorld != kLanding || game.worldState != 2 || game.crafts == nullptr) {
            return;
        }
        if (game.surveyActive()) {
            if (!p->surveySeen) {
                p->surveySeen = true;
                run.keep("survey", std::to_string(p->play) + " " +
                                       std::to_string(game.mileStone.survey().questionCount));
                const std::pair<double, double> clicks[] = {
                    {0.80, 0.55}, {0.80, 0.55}, {0.80, 0.55}, {0.80, 0.55},
                    {0.80, 0.55}, {0.80, 0.55}, {0.80, 0.55}, {0.80, 0.55},
                    {0.50, 0.55}, {0.50, 0.70}, {0.745, 0.55}};
                int at = frame + 10;
                for (const auto& [x, y] : clicks) {
                    run.clickAt(at, x, y);
                    at += 10;
                }
            }
            return;
        }
        if (!p->landed) {
            p->landed = pilot->fly(game);
            return;
        }
        // Landed: the first play leaves at once; the second once its survey is answered.
        if (p->play == 1 || p->surveySeen) {
            run.sendKey(true, SDLK_q, 'q');
            p->quitAt = frame;
        }
    };
    run.endWhen = [p](Zelvane&) { return p->done; };
    const zeltest::RunOutcome outcome = run.play(60000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("stages");
    EXPECT_EQ(run.kept("survey"), "2 8") << run.kept("stages");

    const zeltest::KeyValueFile milestones = run.persistence("freeFall.zvp");
    EXPECT_EQ(milestones.value("locNPlay"), "2");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    const std::vector<std::string> surveys = milestones.values("locNSvy");
    ASSERT_EQ(achieved.size(), 18u);
    ASSERT_EQ(surveys.size(), 18u);
    EXPECT_EQ(achieved[landing::LandOnPad], "2");
    for (int e = 0; e < landing::EventCount; ++e) {
        EXPECT_EQ(surveys[static_cast<std::size_t>(e)], e == landing::LandOnPad ? "1" : "0")
            << landing::eventNames()[static_cast<std::size_t>(e)];
    }
    EXPECT_NE(milestones.value("locLastSurvey"), "0");
    const zeltest::KeyValueFile main = run.persistence("main.zvp");
    EXPECT_NE(main.value("LastSurvey"), "0");
    EXPECT_FALSE(main.value("LastSurvey").empty());

    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(log.ofKind('S').size(), 2u);
    EXPECT_EQ(log.ofKind('M').size(), 2u);
    const std::vector<zeltest::LogEntry> calls = log.ofKind('L');
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rest(), std::vector<std::string>{"2"});
    const std::vector<zeltest::LogEntry> answers = log.ofKind('V');
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].world(), kLanding);
}

} // namespace
