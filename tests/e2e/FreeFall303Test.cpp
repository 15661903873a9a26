// The free flights (worlds 5 "freeFall303" and 7 "freeFall303B") played by the harness: the
// real game in a child process, headless, the shipped module flying the docking mission's craft
// from the arrow keys and the left stick.
#include "e2e/FreeFallPlayer.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

using freefalltest::Player;

// Upper limit of frames for the flight in world 5, which needs 400 frames of rest on the pad
// alone. The test of world 7 lands nothing and passes a smaller limit.
constexpr int kBudget = 16000;

// Puts a "|" after each name, the last one included, so a single string comparison checks the
// names, their order and their count.
std::string namesOf(const Zelvane& game) {
    std::string names;
    for (int i = 0; i < game.pilotItf.names.nameCount; ++i) {
        names += game.pilotItf.names.names[i] + "|";
    }
    return names;
}

// World 5: flown onto the pad, where nothing happens; Back returns to the hub.
TEST(FreeFall303E2E, freeFall303_FliesOntoThePadAndBackLeaves) {
    zeltest::ScriptedRun run;
    Player p(run, 5);
    int restingFrames = 0;
    // Called once a frame, with p.step as its state: 0 waits for the world to run, 1 flies and
    // lands, 2 has Back pressed, 3 has it released.
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (p.step == 0 && game.currentWorld == 5 && game.worldState == 1 && game.worldLive &&
            frame % 50 == 0) {
            // The sensor and the game clock are taken in the same frame, since they are later
            // compared to within 0.1.
            run.keep("intro", std::to_string(game.pilotItf.blocks[0].sensors[255]) + " " +
                                  std::to_string(game.playClock.gameTime));
            run.keep("names", namesOf(game));
        }
        if (p.step == 0 && p.running(game)) {
            p.step = 1;
        }
        // Not an else of the test above, so flying starts in the very frame in which the world is
        // first seen running.
        if (p.step == 1) {
            p.fly(game);
            const TinkerToy& craft = *game.crafts[0];
            // Counts consecutive frames with both contacts down. A bounce sets it back to 0, so
            // 400 means the craft has really settled.
            restingFrames = craft.nLandContacts == 2 ? restingFrames + 1 : 0;
            if (restingFrames == 400) {
                // Recorded before the controls are let go and Back is pressed, so the values show
                // what landing alone has done.
                std::ostringstream seen;
                seen << craft.masses[1].y << " " << craft.nMassesLost << " "
                     << game.freeFall.stages.stage << " " << game.worldState;
                run.keep("landed", seen.str());
                p.letGo();
                run.pad(0).buttons[freefalltest::kBackButton] = true;
                p.step = 2;
            }
        } else if (p.step == 2) {
            // Runs one call after the press, so the button is down for a single frame.
            run.pad(0).buttons[freefalltest::kBackButton] = false;
            p.step = 3;
        }
    };
    run.endWhen = [&p](Zelvane& game) {
        // Step 3 is required as well, so that being in world 0 before the flight could not end the
        // run.
        return p.step == 3 && game.currentWorld == 0 && game.worldLive;
    };
    const zeltest::RunOutcome outcome = run.play(kBudget);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("names"),
              "free fall303|Free Fall303|Free-Fall303|free-fall303|FreeFall303|freeFall303|");
    // During the intro the running time counts up from -100.
    double sensor = 0.0;
    double runTime = 0.0;
    std::istringstream(run.kept("intro")) >> sensor >> runTime;
    // The bound is strict to show that the clock has moved: -98.5 passes, a sensor stuck at -100
    // does not.
    EXPECT_GT(sensor, -100.0);
    EXPECT_LT(sensor, -95.0);
    EXPECT_NEAR(sensor, runTime, 0.1);
    double y = 0.0;
    // Extraction from an empty stream leaves these start values alone, and the checks below reject
    // them, so a missing record cannot pass for an intact craft.
    int lost = -1;
    int stage = -1;
    int state = 0;
    std::istringstream(run.kept("landed")) >> y >> lost >> stage >> state;
    EXPECT_NEAR(y, freefall::kPadLevel, 0.3);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(state, 2) << "landing ends nothing";
    const std::string& out = outcome.console;
    EXPECT_NE(out.find("*** NewWorld,FreeFall\n"), std::string::npos);
    EXPECT_NE(out.find("*** Event,UserShutdown,auxInts0,0\n"), std::string::npos) << outcome.tail();
    EXPECT_EQ(out.find("WorldComplete"), std::string::npos);
}

// World 7 at rest in its intro: noisy heights that differ from tick to tick, exact velocities at
// 66 and 67, none at the masses' own inputs; the arrow keys reach sensorFlags; Q leaves.
TEST(FreeFall303E2E, freeFall303B_GivesNoisyHeightsAndQLeaves) {
    zeltest::ScriptedRun run;
    Player p(run, 7);
    std::ostringstream seen;
    int samples = 0;
    // The steps go 0, 10, 1, 2: take samples, hold the up key, send Q, arrive in the hub. Outside
    // the intro of world 7 only that arrival is looked for, and only in step 1.
    run.everyFrame = [&](Zelvane& game, int frame) {
        if (game.currentWorld != 7 || !game.worldLive || game.worldState != 1) {
            if (p.step == 1 && game.currentWorld == 0 && game.worldLive) {
                p.step = 2;
            }
            return;
        }
        const double* in = game.pilotItf.blocks[0].sensors;
        if (frame % 40 == 0 && samples < 3) {
            // The order counts: the reading loop below takes the first four values as noisy
            // heights and the other eight as velocities. The stream writes six significant digits,
            // so a height near 243 keeps three decimals.
            for (const int i : {65, 123, 129, 135, 66, 67, 124, 125, 130, 131, 136, 137}) {
                seen << in[i] << " ";
            }
            seen << "\n";
            ++samples;
        }
        if (samples == 3 && p.step == 0) {
            run.keep("inputs", seen.str());
            run.keep("names", namesOf(game));
            p.vertical(SDLK_UP);
            p.step = 10;
        } else if (p.step == 10) {
            // Counts frames since the up key went down. The flag is read at 10 while the key is
            // still held; Q goes down in that same frame and comes up at 12.
            ++p.mark;
            if (p.mark == 10) { // a control tick has seen the key
                run.keep("up", std::to_string(game.pilotItf.blocks[0].sensorFlags[63]));
                p.letGo();
                run.sendKey(true, SDLK_q, 'q');
            } else if (p.mark == 12) {
                run.sendKey(false, SDLK_q);
                p.step = 1;
            }
        }
    };
    run.endWhen = [&p](Zelvane&) { return p.step == 2; };
    const zeltest::RunOutcome outcome = run.play(3000);
    ASSERT_TRUE(outcome.endedWith(0));
    EXPECT_EQ(run.kept("names"), "free fall303B|Free Fall303B|Free-Fall303B|free-fall303B|"
                                 "FreeFall303B|freeFall303B|");
    EXPECT_EQ(run.kept("up"), "1");
    std::istringstream lines(run.kept("inputs"));
    double previous[4] = {};
    for (int tick = 0; tick < 3; ++tick) {
        double v[12];
        for (double& value : v) {
            lines >> value;
        }
        // In the order of the first four inputs sampled, 65, 123, 129 and 135. The first is
        // measured from the pad, hence the subtraction.
        const double exact[4] = {243.0 - freefall::kPadLevel, 243.0, 244.6, 243.0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i], exact[i], 1.0) << "noisy input " << i << " at tick " << tick;
            // Noise has to be present as well as small: 243.127 passes, while exactly 243 fails.
            EXPECT_NE(v[i], exact[i]);
            if (tick > 0) {
                EXPECT_NE(v[i], previous[i]) << i;
            }
            previous[i] = v[i];
        }
        for (int i = 4; i < 12; ++i) {
            // i is the position in the sampled list, not the sensor's number: a failure at input 4
            // concerns sensor 66. The first two of these are zero because the craft is at rest.
            EXPECT_EQ(v[i], 0.0) << "input " << i << " at tick " << tick;
        }
    }
}

} // namespace
