// Swingline's Practice played end to end with the shipped "swing2.txt" on a fresh data folder: the
// craft falls and hangs from the line, the gauges show, Enter grabs and releases the line four
// times ("PracticeWork"), T starts the tracer and C clears it, Space throws the pellet, button 2
// arms the trigger that lets go at the next swing bottom, and Q leaves with the records written.
// Q with Escape in the same frame comes back to the world's menu. The point recorder's R, left on
// at a quit, is off again at the next entry.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/Capture.h"
#include "support/FakeJoysticks.h"
#include "support/RunRecords.h"
#include "support/ScriptedRun.h"
#include "support/SwingRecord.h"
#include "worlds/wSwing2.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool running(const Zelvane& game) {
    return game.currentWorld == swing2::kWorld && game.worldState == 2 && game.worldLive &&
           game.crafts != nullptr;
}

double massVy(const Zelvane& game, int i) {
    double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    game.crafts[0]->getMassDat(0, i, x, y, vx, vy, ax, ay);
    return vy;
}

TEST(SwinglineE2E, swing2_PracticeGrabsThrowsTracesTriggersAndQuits) {
    zeltest::ScriptedRun run;
    zeltest::shipSwingDefault(run);
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, swing2::kWorld);
    int stage = 0;
    int mark = 0;
    int presses = 0;
    std::string seen;
    run.everyFrame = [&](Zelvane& game, int frame) {
        swing2::World& w = swing2::state();
        std::vector<bool>& buttons = run.pad(0).buttons;
        buttons.assign(buttons.size(), false);
        switch (stage) {
        case 0: // hanging, with the reference taken
            if (running(game) && w.stage == 3) {
                double x = 0, y = 0, vx = 0, vy = 0, ax = 0, ay = 0;
                game.crafts[0]->getMassDat(0, 1, x, y, vx, vy, ax, ay);
                seen += "hang " + std::to_string(y <= swing2::kLineY + 0.5) + " " +
                        std::to_string(game.pilotItf.blocks[0].commandFlags[0]) + " bars " +
                        std::to_string(w.showEnergyBars) + "\n";
                stage = 1;
                mark = frame;
            }
            break;
        case 1: // Enter pressed and released eight times: four grabs
            if (frame == mark + 10) {
                run.sendKey(true, SDLK_RETURN, '\r');
            } else if (frame == mark + 20) {
                run.sendKey(false, SDLK_RETURN);
                ++presses;
                mark = frame;
                if (presses == 8) {
                    seen += "grabs " + std::to_string(w.grabCount) + " held " +
                            std::to_string(w.grabHeld) + " done " +
                            std::to_string(w.completionRecorded) + "\n";
                    stage = 2;
                }
            }
            break;
        case 2: // T: the tracer records; C clears it
            if (frame == mark + 5) {
                run.sendKey(true, SDLK_t, 't');
            } else if (frame == mark + 7) {
                run.sendKey(false, SDLK_t);
            } else if (frame == mark + 120) {
                seen += "tracer " + std::to_string(w.tracerOn) + " " +
                        std::to_string(w.tracer->next > 3) + "\n";
                run.sendKey(true, SDLK_c, 'c');
            } else if (frame == mark + 122) {
                run.sendKey(false, SDLK_c);
                seen += "cleared " + std::to_string(w.tracer->next <= 1) + "\n";
            } else if (frame == mark + 125) {
                run.sendKey(true, SDLK_SPACE, ' ');
            } else if (frame == mark + 127) {
                run.sendKey(false, SDLK_SPACE);
                seen += "pellet " + std::to_string(w.pelletState) + "\n";
            } else if (frame == mark + 130) {
                run.sendKey(true, SDLK_RETURN, '\r'); // the fifth grab
            } else if (frame == mark + 132) {
                run.sendKey(false, SDLK_RETURN);
                stage = 3;
            }
            break;
        case 3: // button 2 arms the trigger while P goes down
            if (w.grabHeld && massVy(game, 0) < -0.2) {
                buttons[1] = true;
                stage = 4;
                mark = frame;
            }
            break;
        case 4: // the trigger lets go at the swing bottom
            if (frame == mark + 1) {
                seen += "armed " + std::to_string(game.simpleItf.anyTriggersArmed()) + "\n";
            }
            if (!w.grabHeld) {
                seen += "released " + std::to_string(massVy(game, 0) >= -0.05) + "\n";
                run.sendKey(true, SDLK_q, 'q');
                stage = 5;
            } else if (frame > mark + 2000) {
                stage = 5;
            }
            break;
        case 5:
            run.sendKey(false, SDLK_q);
            stage = 6;
            break;
        case 6:
            if (game.currentWorld == 0 && game.worldLive) {
                run.keep("seen", seen);
                stage = 7;
            }
            break;
        }
    };
    run.endWhen = [&](Zelvane&) { return stage == 7; };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);
    EXPECT_EQ(run.kept("seen"), "hang 1 1 bars 1\n"
                                "grabs 4 held 0 done 1\n"
                                "tracer 1 1\n"
                                "cleared 1\n"
                                "pellet 1\n"
                                "armed 1\n"
                                "released 1\n");
    EXPECT_EQ(zeltest::countOf(outcome.console, "*** addLocAchievement: 0"), 1);

    const zeltest::KeyValueFile milestones = run.persistence("swing2.zvp");
    const std::vector<std::string> achieved = milestones.values("locNAchieved");
    ASSERT_EQ(achieved.size(), static_cast<std::size_t>(swing2::EventCount));
    EXPECT_EQ(achieved[swing2::PracticeWork], "1");
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(log.ofKind('S').size(), 1u);
    // The quit's exit entry, and the run's when the window closes.
    EXPECT_EQ(log.ofKind('X').size(), 2u) << log.kinds();
}

TEST(SwinglineE2E, swing2_QuitWithEscapeInOneFrameComesBackWithTheMenu) {
    zeltest::ScriptedRun run;
    zeltest::shipSwingDefault(run);
    run.enterWorld(1, swing2::kWorld);
    int stage = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (stage == 0 && running(game) && game.playClock.playTime > 0.3) {
            run.sendKey(true, SDLK_q, 'q');
            run.sendKey(true, SDLK_ESCAPE);
            stage = 1;
        } else if (stage == 1) {
            run.sendKey(false, SDLK_q);
            run.sendKey(false, SDLK_ESCAPE);
            stage = 2;
        } else if (stage == 2 && game.currentWorld == swing2::kWorld && game.worldLive &&
                   swing2::state().menuActive) {
            run.keep("back", "menu");
            stage = 3;
        } else if (stage == 2 && game.currentWorld == 0 && game.worldLive) {
            run.keep("back", "hub");
            stage = 4;
        }
    };
    run.endWhen = [&](Zelvane&) { return stage >= 3; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);
    EXPECT_EQ(run.kept("back"), "menu");
    // The quit's exit entry, and the run's when the window closes.
    const zeltest::ResearchLog log = run.researchLog();
    EXPECT_EQ(log.ofKind('X').size(), 2u) << log.kinds();
}

// R switches the point recorder's recording on and a click is written to "locRecorder.txt" in the
// data folder; Q leaves with recording still on. At the next entry the first click selects a
// point again, R turns recording on (not off), and the file holds only that entry's point.
TEST(swing2E2E, RecordingLeftOnAtAQuitIsOffAtTheNextEntry) {
    zeltest::ScriptedRun run;
    zeltest::shipSwingDefault(run);
    run.enterWorld(1, swing2::kWorld);
    int entry = 0;
    int mark = -1;
    // Inputs by frame from the mark; the recorder reads them at control ticks, every 4 frames,
    // so a key or the button is held for a few.
    const auto click = [&run](Zelvane& game, int at, int frame) {
        if (frame == at) {
            run.sendMouseMove(game.screenWidth / 2, game.screenHeight / 2);
            run.sendMouseLeft(true);
        } else if (frame == at + 10) {
            run.sendMouseLeft(false);
        }
    };
    const auto key = [&run](int at, int frame, SDLKey code, char typed) {
        if (frame == at) {
            run.sendKey(true, code, typed);
        } else if (frame == at + 10) {
            run.sendKey(false, code);
        }
    };
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (mark < 0 && running(game) && game.playClock.playTime > 0.3) {
            ++entry;
            mark = frame;
        } else if (mark < 0) {
            if (entry == 1 && game.currentWorld == 0 && game.worldLive) {
                game.restartWorld = false;
                game.nextWorld = swing2::kWorld;
                game.worldState = 4;
            }
            return;
        }
        const int t = frame - mark;
        if (entry == 1) {
            key(0, t, SDLK_r, 'r');
            click(game, 20, t);
            key(40, t, SDLK_q, 'q');
        } else {
            click(game, 0, t);
            key(20, t, SDLK_r, 'r');
            click(game, 40, t);
            key(60, t, SDLK_q, 'q');
        }
        const int quitAt = entry == 1 ? 40 : 60;
        if (t > quitAt && game.currentWorld == 0 && game.worldLive) {
            mark = -1;
        }
    };
    run.endWhen = [&](Zelvane& game) {
        return entry == 2 && mark < 0 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0)) << outcome.tail(30);

    // The recorder's console lines in order, from the first entry and from the second.
    const auto recorderLines = [](const std::string& console) {
        std::string seen;
        std::istringstream lines(console);
        for (std::string line; std::getline(lines, line);) {
            for (const char* word :
                 {"Recording ON", "Recording OFF", "Recorded", "Point selected"}) {
                if (line.find(word) != std::string::npos) {
                    seen += std::string(word) + "; ";
                }
            }
        }
        return seen;
    };
    const std::string marker = "Loading Swingline resources";
    const std::size_t second = outcome.console.find(marker, outcome.console.find(marker) + 1);
    ASSERT_NE(second, std::string::npos) << outcome.tail(30);
    EXPECT_EQ(recorderLines(outcome.console.substr(0, second)), "Recording ON; Recorded; ");
    EXPECT_EQ(recorderLines(outcome.console.substr(second)),
              "Point selected; Recording ON; Recorded; ");

    // The file of the second entry, in the data folder; none in the working folder.
    const std::vector<std::string> lines = run.dataLines("locRecorder.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("vertex:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(",Kill,Kill,Line"), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(run.programFolder() / "locRecorder.txt"));
}

} // namespace
