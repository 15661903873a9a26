// The practice worlds played by the harness: the real game in a child process, headless, on a
// fresh data folder, with a game pad. prCircle (world 6) is flown around its circle by a pilot
// watching the craft, first with the sticks along x and y, then in polar mode, and left with
// Back; prSquare (3) and prHPokey (4) are flown by the default "menu.txt" from the right stick
// and the arrow keys, and left with Q and with Back. None of them writes to the data folder.
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "support/PracticePilot.h"
#include "support/ScriptedRun.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr int kSquare = 3;
constexpr int kHeavy = 4;
constexpr int kCircle = 6;
constexpr double kPi = 3.14159265358979;
constexpr double kPolarSpeed = 2.5; // m/s along the circle in polar mode

// The pad's raw right stick x, and buttons: logical button n is raw n - 1.
constexpr int kRightX = 2;
constexpr int kBack = 8;
constexpr int kPolarButton = 11;

// Every file below the folder with its size and a hash of its contents, a line each.
std::string listing(const std::filesystem::path& folder) {
    std::ostringstream out;
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), {});
        lines.push_back(std::filesystem::relative(entry.path(), folder).string() + " " +
                        std::to_string(content.size()) + " " +
                        std::to_string(std::hash<std::string>{}(content)));
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) {
        out << line << "\n";
    }
    return out.str();
}

bool running(const Zelvane& game, int world) {
    return game.currentWorld == world && game.worldLive && game.worldState == 2;
}

// Keeps the data folder's files as the world found them and as it leaves them (at the start of
// its fade-out), and the program folder's pass code, if any.
struct FolderWatch {
    explicit FolderWatch(zeltest::ScriptedRun& r) : run(r) {}
    void look(const Zelvane& game, int world) {
        if (!entered && game.currentWorld == world && game.worldLive) {
            run.keep("entered", listing(run.dataFolder()));
            entered = true;
        }
        if (entered && !left && game.currentWorld == world && game.worldState == 3) {
            run.keep("left", listing(run.dataFolder()));
            left = true;
        }
    }
    void expectUnchanged() const {
        EXPECT_FALSE(run.kept("entered").empty());
        EXPECT_EQ(run.kept("entered"), run.kept("left"));
        EXPECT_FALSE(std::filesystem::exists(run.programFolder() / "passcode.txt"));
    }
    zeltest::ScriptedRun& run;
    bool entered = false;
    bool left = false;
};

TEST(PracticeE2E, prCircle_FliesALapThenInPolarModeAndBackReturnsToTheHub) {
    zeltest::ScriptedRun run;
    run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
    run.enterWorld(1, kCircle);
    FolderWatch folders(run);
    zeltest::CirclePilot pilot;
    int stage = 0;
    double lastAngle = 0.0;
    double turned = 0.0;
    double worstLap = 0.0;
    double worstPolar = 0.0;
    std::ostringstream seen;
    run.everyFrame = [&](Zelvane& game, int) {
        folders.look(game, kCircle);
        zeltest::FakePad& pad = run.pad(0);
        pad.buttons.assign(pad.buttons.size(), false);
        if (!running(game, kCircle)) {
            if (stage == 4 && game.currentWorld == 0 && game.worldLive) {
                stage = 5;
            }
            return;
        }
        const TTMass& m = game.crafts[0]->masses[0];
        const double angle = std::atan2(m.y - 7.5, m.x - 10.0);
        const double error = std::hypot(m.x - 10.0, m.y - 7.5) - 5.0;
        double step = angle - lastAngle;
        step -= 2.0 * kPi * std::round(step / (2.0 * kPi));
        lastAngle = angle;
        const bool polar = game.practiceWorld.polarMode != 0;
        switch (stage) {
        case 0: // onto the circle, up to speed
            if (std::fabs(error) < 0.1 && std::hypot(m.vx, m.vy) > 1.8 &&
                game.playClock.gameTime > 3.0) {
                seen << "on the circle at " << game.playClock.gameTime << "\n";
                stage = 1;
                turned = 0.0;
            }
            break;
        case 1: // one lap along x and y
            turned += step;
            worstLap = std::max(worstLap, std::fabs(error));
            if (turned >= 2.0 * kPi) {
                pad.buttons[kPolarButton] = true; // released at the next frame
                stage = 2;
            }
            break;
        case 2:
            if (polar) {
                seen << "polar\n";
                turned = 0.0;
                stage = 3;
            }
            break;
        case 3: // half a lap in polar mode, speeding up to 2.5 m/s
            turned += step;
            worstPolar = std::max(worstPolar, std::fabs(error));
            if (turned >= kPi) {
                const double r = std::hypot(m.x - 10.0, m.y - 7.5);
                seen << "speed " << (-m.vx * (m.y - 7.5) + m.vy * (m.x - 10.0)) / r << "\n";
                pad.buttons[kBack] = true;
                stage = 4;
            }
            break;
        default:
            break;
        }
        if (stage < 4) {
            pilot.steer(pad, m, polar, stage == 3 ? kPolarSpeed : zeltest::CirclePilot::kSpeed);
        } else {
            pad.axes.assign(pad.axes.size(), 0);
        }
    };
    run.endWhen = [&stage](Zelvane&) { return stage == 5; };
    run.afterRun = [&] {
        seen << "lap " << worstLap << "\npolar " << worstPolar << "\n";
        run.keep("seen", seen.str());
    };
    const zeltest::RunOutcome outcome = run.play(12000);
    ASSERT_TRUE(outcome.endedWith(0)) << run.kept("seen");
    EXPECT_EQ(outcome.lastWorld, 0);
    const std::string seenText = run.kept("seen");
    EXPECT_NE(seenText.find("polar\n"), std::string::npos) << seenText;
    std::istringstream values(seenText.substr(seenText.find("lap ")));
    std::string word;
    double lap = 1.0;
    double polarWorst = 1.0;
    values >> word >> lap >> word >> polarWorst;
    EXPECT_GT(lap, 0.0) << seenText;
    EXPECT_LT(lap, 0.6) << seenText;
    // The tangential thrust reached the new speed: the horizontal input pushes along the circle.
    const std::size_t at = seenText.find("speed ");
    ASSERT_NE(at, std::string::npos) << seenText;
    EXPECT_NEAR(std::stod(seenText.substr(at + 6)), kPolarSpeed, 0.1) << seenText;
    EXPECT_GT(polarWorst, 0.0) << seenText;
    EXPECT_LT(polarWorst, 0.6) << seenText;
    EXPECT_NE(outcome.console.find("NewWorld,PracticeCircle\n"), std::string::npos);
    folders.expectUnchanged();
}

// Flies a square world: the right stick full right for a second, then the Up arrow for a
// second, keeping the craft's accelerations along x and along y over the middle of each push;
// then leaves with Q or with Back. Answers the two accelerations.
struct SquareFlight {
    SquareFlight(int index, bool withQ) : world(index), leaveWithQ(withQ) {}
    int world;
    bool leaveWithQ;
    double ax = 0.0;
    double ay = 0.0;
    zeltest::RunOutcome outcome;

    void fly() {
        zeltest::ScriptedRun run;
        run.pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        run.enterWorld(1, world);
        FolderWatch folders(run);
        int stage = 0;
        int since = 0;
        double mark[2] = {0.0, 0.0}; // velocity and time at the window's start
        std::ostringstream seen;
        run.everyFrame = [&](Zelvane& game, int) {
            folders.look(game, world);
            zeltest::FakePad& pad = run.pad(0);
            pad.buttons.assign(pad.buttons.size(), false);
            if (stage == 5) {
                if (game.currentWorld == 0 && game.worldLive) {
                    stage = 6;
                }
                return;
            }
            if (!running(game, world)) {
                return;
            }
            ++since;
            const TTMass& m = game.crafts[0]->masses[0];
            const double t = game.playClock.gameTime;
            switch (stage) {
            case 0: // the right stick full right
                pad.axes[kRightX] = 32767;
                if (since == 50) {
                    mark[0] = m.vx;
                    mark[1] = t;
                } else if (since == 150) {
                    seen << "ax " << (m.vx - mark[0]) / (t - mark[1]) << "\n";
                    pad.axes[kRightX] = 0;
                    since = 0;
                    stage = 1;
                }
                break;
            case 1: // the Up arrow
                if (since == 1) {
                    run.sendKey(true, SDLK_UP);
                } else if (since == 50) {
                    mark[0] = m.vy;
                    mark[1] = t;
                } else if (since == 150) {
                    seen << "ay " << (m.vy - mark[0]) / (t - mark[1]) << "\n";
                    run.sendKey(false, SDLK_UP);
                    since = 0;
                    stage = 2;
                }
                break;
            case 2: // leave
                if (since == 20) {
                    if (leaveWithQ) {
                        run.sendKey(true, SDLK_q, 'q');
                    } else {
                        pad.buttons[kBack] = true;
                    }
                } else if (since == 22 && leaveWithQ) {
                    run.sendKey(false, SDLK_q);
                }
                break;
            default:
                break;
            }
            if (stage == 2 && game.worldState == 2 && game.pilotItf.names.quitRequest != 0) {
                stage = 5;
            }
        };
        run.endWhen = [&stage](Zelvane&) { return stage == 6; };
        run.afterRun = [&] { run.keep("seen", seen.str()); };
        outcome = run.play(3000);
        ASSERT_TRUE(outcome.endedWith(0)) << run.kept("seen");
        EXPECT_EQ(outcome.lastWorld, 0);
        std::istringstream values(run.kept("seen"));
        std::string word;
        values >> word >> ax >> word >> ay;
        folders.expectUnchanged();
    }
};

TEST(PracticeE2E, prSquare_RightStickAndArrowsThrustThroughMenuTxtAndQReturnsToTheHub) {
    SquareFlight flight{kSquare, true};
    flight.fly();
    // The hub's craft: 1.3 N on 1 kg along each axis.
    EXPECT_NEAR(flight.ax, 1.3, 0.05);
    EXPECT_NEAR(flight.ay, 1.3, 0.05);
    EXPECT_NE(flight.outcome.console.find("NewWorld,PracticeSquare\n"), std::string::npos);
    EXPECT_NE(flight.outcome.console.find(
                  "Outdated use of SimpleItf::eval: must update to SimpleVarVals version.\n"),
              std::string::npos);
}

TEST(PracticeE2E, prHPokey_TheHeavyCraftAcceleratesSlowlyAndBackReturnsToTheHub) {
    SquareFlight flight{kHeavy, false};
    flight.fly();
    // The heavy craft: 1.3 N on 5 kg.
    EXPECT_NEAR(flight.ax, 0.26, 0.01);
    EXPECT_NEAR(flight.ay, 0.26, 0.01);
    EXPECT_NE(flight.outcome.console.find("NewWorld,PracticeHeavyPokey\n"), std::string::npos);
}

} // namespace
