// The docking mission (world 1, "freeFall") played by the harness: the real game in a child
// process, headless, on a fresh data folder, the shipped pilot module flying the craft from the
// arrow keys and the left stick that a closed-loop player works while reading the world's
// inputs, as a student would read the data panel.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/ScriptedRun.h"
#include "toolkit/MxCrypt2.h"
#include "worlds/wFFall.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr int kBudget = 16000; // frames of 5 ms
constexpr int kBackButton = 8; // logical button 9 of the generic pad

// A player with the arrow keys (up and down) and a game pad's left stick (sideways). It reads the
// block's inputs 64 to 67 (mass 1 from the target, the centre of mass's velocity), flies to the
// docking target, holds there until the port is done, then goes down to the pad and lets go of
// everything just before the feet touch.
struct Player {
    explicit Player(zeltest::ScriptedRun& r) : run(r) {
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, freefall::kWorld);
    }

    static bool running(const Zelvane& game) {
        return game.currentWorld == freefall::kWorld && game.worldState == 2 && game.worldLive;
    }
    static int stage(const Zelvane& game) { return game.freeFall.stages.stage; }

    // Up or Down held (or neither), changed only when it differs.
    void vertical(SDLKey key) {
        if (key == held) {
            return;
        }
        if (held != SDLK_UNKNOWN) {
            run.sendKey(false, held);
        }
        if (key != SDLK_UNKNOWN) {
            run.sendKey(true, key);
        }
        held = key;
    }
    // The stick's x, -1 to 1.
    void sideways(double x) {
        run.pad(0).axes[0] = static_cast<std::int16_t>(std::clamp(x, -1.0, 1.0) * 32767.0);
    }
    void letGo() {
        vertical(SDLK_UNKNOWN);
        sideways(0.0);
    }

    // One frame of flying toward the target (the inputs are relative to it).
    void fly(const Zelvane& game) {
        const double* in = game.pilotItf.blocks[0].sensors;
        const double dx = in[64];
        const double dy = in[65];
        const double vx = in[66];
        const double vy = in[67];
        const bool toPad = stage(game) >= freefall::undocking;
        if (toPad && dy < 0.08) {
            letGo(); // the feet are on the pad: engines idle
            return;
        }
        // Braking at 1.5 of the 2 m/s^2 that full thrust leaves over the weight; gently at the
        // pad, so the feet meet it slowly.
        double wanted = -std::copysign(std::min(8.0, std::sqrt(3.0 * std::fabs(dy))), dy);
        if (toPad) {
            wanted = std::max(wanted, dy < 6.0 ? -0.4 : -8.0);
        }
        vertical(vy < wanted - 0.05 ? SDLK_UP : vy > wanted + 0.6 ? SDLK_DOWN : SDLK_UNKNOWN);
        sideways(-0.8 * dx - 1.5 * vx);
    }

    // "passcode.txt" of the working folder (the program folder), deciphered.
    std::string passCode() const {
        std::ifstream in(run.programFolder() / "passcode.txt", std::ios::binary);
        std::string line;
        std::getline(in, line);
        MxCrypt2 cipher(1);
        return cipher.decode(line) ? cipher.getResult() : line;
    }

    zeltest::ScriptedRun& run;
    SDLKey held = SDLK_UNKNOWN;
    int step = 0;
    int mark = 0;
};

// Flies the mission to "Mission Complete", then leaves by Q or by the pad's Back button.
void flyToTheEnd(zeltest::ScriptedRun& run, Player& p, bool byBack) {
    run.everyFrame = [&run, &p, byBack](Zelvane& game, int frame) {
        switch (p.step) {
        case 0:
            if (Player::running(game)) {
                p.step = 1;
            }
            break;
        case 1:
            p.fly(game);
            if (Player::stage(game) == freefall::docked && p.mark == 0) {
                const BdyPatch& port = game.boundary.patches[0];
                run.keep("docked", std::to_string(port.timed) + " " +
                                       std::to_string(game.freeFall.stages.dockTimer));
                p.mark = 1;
            }
            if (Player::stage(game) == freefall::complete) {
                const FreeFallMission& w = game.freeFall;
                std::ostringstream seen;
                seen << w.stages.failedAttempts << "\n"
                     << w.peakLoading << "\n"
                     << w.elapsed << "\n"
                     << (w.passCodeWritten ? 1 : 0) << "\n"
                     << game.crafts[0]->masses[1].y << "\n"
                     << game.crafts[0]->nLandContacts << "\n"
                     << game.crafts[0]->nMassesLost << "\n"
                     << w.displayCount << "\n";
                for (int i = 0; i < w.displayCount; ++i) {
                    seen << game.pilotItf.names.displays[i].label << "\n";
                }
                run.keep("complete", seen.str());
                p.letGo();
                p.step = 2;
                p.mark = frame;
            }
            break;
        case 2: // a moment to look at the results, then leave
            if (frame == p.mark + 100) {
                if (byBack) {
                    run.pad(0).buttons[kBackButton] = true;
                } else {
                    run.sendKey(true, SDLK_q, 'q');
                }
                p.step = 3;
            }
            break;
        case 3:
            run.pad(0).buttons[kBackButton] = false;
            run.sendKey(false, SDLK_q);
            p.step = 4;
            break;
        }
    };
    run.endWhen = [&p](Zelvane& game) {
        return p.step == 4 && game.currentWorld == 0 && game.worldLive;
    };
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(FreeFallE2E, freeFall_DocksLandsOnBothPadsAndQuitsToTheHub) {
    zeltest::ScriptedRun run;
    std::ifstream sample(std::string(ZEL_SOURCE_DIR) + "/tests/worlds/data/parseFreeFall.txt");
    run.writeData("parseFreeFall.txt", std::string(std::istreambuf_iterator<char>(sample), {}));
    Player p(run);
    flyToTheEnd(run, p, false);
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));

    // Docked by holding: the port's own timer started and the arm closed.
    EXPECT_EQ(run.kept("docked"), "1 0.000000");
    const std::vector<std::string> seen = linesOf(run.kept("complete"));
    ASSERT_GE(seen.size(), 8u) << run.kept("complete");
    EXPECT_EQ(seen[0], "0") << "failed attempts";
    EXPECT_EQ(seen[3], "1") << "pass code written";
    // Standing on both feet on the pad, nothing lost.
    EXPECT_NEAR(std::stod(seen[4]), freefall::kPadLevel, 0.3);
    EXPECT_EQ(seen[5], "2");
    EXPECT_EQ(seen[6], "0");
    // The sample's two displays, under "Data from Pilot".
    ASSERT_EQ(seen[7], "2");
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen[8].substr(0, seen[8].find(':')), "Height above pad");
    EXPECT_NEAR(std::stod(seen[8].substr(seen[8].find(':') + 1)), 0.0, 0.3);
    EXPECT_EQ(seen[9], "Fall speed: 0.00");

    const std::string& out = outcome.console;
    EXPECT_NE(out.find("Parse file found.\n"), std::string::npos);
    EXPECT_NE(out.find("*** NewWorld,FreeFall\n"), std::string::npos);
    const std::string complete = "*** Event,WorldComplete,maxLoading,";
    const std::size_t at = out.find(complete);
    ASSERT_NE(at, std::string::npos) << outcome.tail();
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(",elapsedTime,"), std::string::npos) << line;
    EXPECT_NE(line.find(",failedZellaidAttempts,0"), std::string::npos) << line;
    // The loading the panel shows is the logged ratio in per cent.
    const double ratio = std::stod(line.substr(complete.size()));
    EXPECT_GT(ratio, 0.0);
    EXPECT_LT(ratio, 1.0);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f%%", 100.0 * ratio);
    EXPECT_EQ(seen[1], percent);
    EXPECT_EQ(out.find("Event,UserShutdown"), std::string::npos);

    // Ten fields: the date and time, the user's name, then the mission's text.
    const std::string code = p.passCode();
    std::size_t field = 0;
    std::size_t comma = 0;
    for (int i = 0; i < 9 && comma != std::string::npos; ++i) {
        comma = code.find(',', field);
        field = comma + 1;
    }
    ASSERT_NE(comma, std::string::npos) << code;
    EXPECT_EQ(code.substr(field), "PassCode,FreeFall") << code;
}

// The same flight left by the pad's Back button; a new entry then resets the pass code to "None".
TEST(FreeFallE2E, freeFall_BackLeavesAndANewEntryResetsThePassCode) {
    zeltest::ScriptedRun run;
    Player p(run);
    flyToTheEnd(run, p, true);
    const auto leave = run.everyFrame;
    run.everyFrame = [&run, &p, leave](Zelvane& game, int frame) {
        if (p.step < 4) {
            leave(game, frame);
            if (p.step == 4) {
                p.mark = 0;
            }
            return;
        }
        if (p.step == 4 && game.currentWorld == 0 && game.worldLive && game.worldState == 2) {
            std::ifstream in(run.programFolder() / "passcode.txt");
            std::string first;
            std::getline(in, first);
            run.keep("before", first == "None" ? "None" : "a code");
            game.leaveWorld(game.firstFamilyFade(), Zelvane::Leave::HubDoor, freefall::kWorld);
            p.step = 5;
        } else if (p.step == 5 && Player::running(game)) {
            std::ifstream in(run.programFolder() / "passcode.txt");
            std::string first;
            std::getline(in, first);
            run.keep("after", first);
            p.step = 6;
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.step == 6; };
    const zeltest::RunOutcome outcome = run.play(kBudget + 2000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("before"), "a code");
    EXPECT_EQ(run.kept("after"), "None");
    // Back after the landing leaves without a shutdown entry.
    EXPECT_EQ(outcome.console.find("Event,UserShutdown"), std::string::npos);
    EXPECT_NE(outcome.console.find("*** Event,WorldComplete,maxLoading,"), std::string::npos);
}

// Sideways into the right wall before docking: the foot that touches first is lost while the
// craft flies on, and the mission never reaches the pads; the craft is lost and the run returns
// to the hub.
TEST(FreeFallE2E, freeFall_AWallBeforeDockingTakesTheTouchingMass) {
    zeltest::ScriptedRun run;
    Player p(run);
    int highest = 0;
    run.everyFrame = [&](Zelvane& game, int) {
        if (p.step == 0 && Player::running(game)) {
            p.step = 1;
        }
        if (p.step == 1) {
            if (!Player::running(game)) {
                p.step = 2;
                return;
            }
            highest = std::max(highest, Player::stage(game));
            const TinkerToy& craft = *game.crafts[0];
            // Hold the height, push right.
            const double vy = game.pilotItf.blocks[0].sensors[67];
            p.vertical(vy < -0.05 ? SDLK_UP : SDLK_UNKNOWN);
            p.sideways(1.0);
            if (craft.nMassesLost == 1 && run.kept("first").empty()) {
                std::string lost;
                for (int i = 0; i < craft.nMasses; ++i) {
                    if (!craft.masses[static_cast<std::size_t>(i)].active) {
                        lost += std::to_string(i);
                    }
                }
                run.keep("first", lost + " " + std::to_string(Player::running(game)));
            }
        }
        if (p.step == 2 && game.currentWorld == 0 && game.worldLive) {
            run.keep("highest", std::to_string(highest));
            p.step = 3;
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.step == 3; };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("first"), "3 1") << "the right foot, the craft still flying";
    EXPECT_LT(std::stoi(run.kept("highest")), freefall::onPads);
    EXPECT_NE(outcome.console.find("*** Event,Crash,auxInts0,0"), std::string::npos)
        << outcome.tail();
}

} // namespace
