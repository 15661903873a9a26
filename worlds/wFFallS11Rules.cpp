// World 13, the landing mission, while it is flown: the intro, the equation step with its
// mixer, the stages from the spark arm to the pad, the crash table and its cries, the landing
// force, the completion with its pass code, the requests and the outro, and the control tick.
#include "framework/TextNumbers.h"
#include "game/Zelvane.h"
#include "physics/TinkerToy.h"
#include "toolkit/DataPlot.h"
#include "worlds/missionServices.h"
#include "worlds/wFFallS11.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace landing {

// Both sides keep a difference of 2 * tilt, so the levelling turn survives when the common thrust
// cannot. F 0.5 with tilt 0.1 gives right 0.6 and left 0.4. F 0.9 with tilt 0.2 would need 1.1, so
// the pair slides down to 1.0 and 0.6; F 0.1 with tilt 0.2 slides up to 0.4 and 0.0.
Mix mixThrust(double F, double tilt, bool damaged) {
    Mix mix;
    mix.main = F;
    if (damaged) {
        mix.right = F;
        mix.left = F;
        return mix;
    }
    if (F + std::fabs(tilt) > 1.0) {
        mix.right = tilt > 0.0 ? 1.0 : 1.0 + 2.0 * tilt;
        mix.left = tilt > 0.0 ? 1.0 - 2.0 * tilt : 1.0;
    } else if (F - std::fabs(tilt) < 0.0) {
        mix.right = tilt > 0.0 ? 2.0 * tilt : 0.0;
        mix.left = tilt > 0.0 ? 0.0 : -2.0 * tilt;
    } else {
        mix.right = F + tilt;
        mix.left = F - tilt;
    }
    return mix;
}

// The order of the tests decides the result. Damage older than two seconds wins over the stage;
// fresher damage is treated as part of the impact and falls through to the stage tests. Stages 8
// to 10 and those from 13 on yield event -1, which wFFallS11Update neither logs nor counts.
Crash classifyCrash(const CrashFacts& f) {
    if (f.damaged && f.sinceDamage > 2.0) {
        return f.h < 20.0 ? Crash{BreakLegsOnPad, 1} : Crash{BreakLegsCrashLater, 1};
    }
    if (f.stage < 5) {
        return {CrashOnBridgeNoSpark, 2};
    }
    if (f.stage <= 7) {
        return {CrashOnBridge, 3};
    }
    if (f.stage != 11 && f.stage != 12) {
        return {};
    }
    // Below the roof's table, each case without a trigger; with one the event is 17 and the
    // code one more.
    Crash plain;
    // With the roof still wide open, height alone splits the cases: angle 1.0 at h 25 is code 4,
    // at h 10 code 6. Once it is lower, h 25 means hitting it from below, code 10, and h 40
    // landing on top, code 8.
    if (f.roofAngle > 0.93) {
        plain = f.h > 20.0 ? Crash{RoofCrashesIntoSideOfCraft, 4} : Crash{CrashOnPad, 6};
    } else if (f.h > 33.0) {
        plain = {CrashOnTopOfRoof, 8};
    } else if (f.h > 20.0) {
        plain = {CrashIntoUndersideOfRoof, 10};
    } else {
        plain = {CrashOnPad, 12};
    }
    // Used triggers replace the event but keep the case readable in the log, since plain codes are
    // even here: 10 becomes 11.
    return f.triggerUsed ? Crash{CrashBottomWTrigger, plain.code + 1} : plain;
}

// Times the quickest descent over K metres: free fall for u, then full thrust for a, the distance
// that just stops the craft at the end. T is when that craft has 40.12 m left to go. For 17.2 kg,
// a is about 66.7, u about 165.9 and T about 14.0 s.
RoofTiming roofTiming(double m) {
    constexpr double K = 232.532;
    const double a = 2.0 * m * K / kMaxThrust;
    const double u = K - a;
    // Net upward acceleration at full thrust, with gravity 2 taken off.
    const double w = kMaxThrust / m - 2.0;
    RoofTiming timing;
    // Squared speed 40.12 m before the stop. Free fall at 2 m/s^2 covers t^2 metres, so it ends
    // after sqrt(u) seconds at speed 2 * sqrt(u).
    const double root = 4.0 * u - 2.0 * w * (a - 40.12);
    // A negative value would break the square roots, and a craft whose weight equals the full
    // thrust (60 kg) would divide by zero.
    if (u < 0.0 || root < 0.0 || w == 0.0) {
        return timing; // closes at once from 1.24
    }
    timing.T = std::sqrt(u) + (2.0 * std::sqrt(u) - std::sqrt(root)) / w;
    // Winding the angle forward by T makes the roof pass 1.24 exactly at T. For 17.2 kg it starts
    // near 4.82 and reaches 0 after about 18.9 s.
    timing.startAngle = 1.24 + 0.255 * timing.T;
    return timing;
}

// Each limit belongs to the rougher class: exactly 150 is already "Not bad."
const char* rating(double peak) {
    if (peak < 150.0) {
        return "Smoooooth!";
    }
    if (peak < 200.0) {
        return "Not bad.";
    }
    if (peak < 250.0) {
        return "A little rough.";
    }
    return "Whoa Nelly!";
}

// A craft at rest on both feet reads about 100. With 17.2 kg the weight is 34.4 N, so 51.6 N on
// the feet gives 150. The total mass must not be zero.
double landingForce(double n4, double n5, double totalMass) {
    return std::fabs(n4 + n5) * 100.0 / (kGravity * totalMass);
}

constexpr double kBoardX0 = -19.69; // billboard 0, beside the bridge

void showRock(Billboard& board) {
    board.addToMessage("Drop like a", 1, 0, kBoardX0, 232.0, 1.0);
    board.addToMessage("ROCK!", 1, 0, kBoardX0, 229.5, 1.0);
    board.addToMessage("... but remember ...", 0, 0, kBoardX0, 231.06, 1.2);
    board.addToMessage("You're not a", 1, 0, kBoardX0, 232.0, 1.0);
    board.addToMessage("rock.", 1, 0, kBoardX0, 229.5, 1.0);
    // Cycles refer to messages by their place in the order added, counted from 1, so inserting or
    // moving a line above means renumbering these three calls.
    board.addToCycle(1, 2, 1.5);
    board.addToCycle(3, 3, 1.0);
    board.addToCycle(4, 5, 1.5);
}

void taunt(Billboard& board, const TauntFacts& facts, Random& random) {
    // Drawn in every case, although the welcome does not use it. Moving it into a branch would
    // shift the results of later draws from the same generator.
    const int k = random.intRange(0, 1);
    if (facts.padLandings > 0) {
        board.addToMessage("Welcome Back,", 1, 0, kBoardX0, 232.0, 0.9);
        const float r = random.uniform();
        const char* word = nullptr;
        // The greeting stays without a second line after a single earlier landing, and in a fifth
        // of the other cases. The thresholds below are cumulative, so "Swagmeister." covers 0.6 to
        // 0.75, a chance of 0.15.
        if (r >= 0.2f && facts.padLandings != 1) {
            word = r < 0.4f    ? "Show-Off."
                   : r < 0.6f  ? "Wisenheimer."
                   : r < 0.75f ? "Swagmeister."
                   : r < 0.88f ? "Smarmalade."
                   : r < 0.98f ? "Chalupa."
                               : "Dork.";
        }
        if (word != nullptr) {
            board.addToMessage(word, 1, 0, kBoardX0, 229.5, 1.1);
        }
    } else if (facts.luckyLandings > 0) {
        // For k = 1 the board stays empty.
        if (k == 0) {
            board.addToMessage("Hey Lucky,", 1, 0, kBoardX0, 232.0, 1.0);
            board.addToMessage("betcha can't to it again.", 0, 0, kBoardX0, 229.5, 1.2);
        }
    } else if (!(facts.bridgeLandings >= 4 && k == 1)) {
        showRock(board);
    }
}

} // namespace landing

namespace {

using namespace landing;

constexpr double kBoardX1 = -21.8; // billboard 1, above the pad
// Height at which the spark's fall in stage 8 ends and its slow sinking in stage 9 begins.
constexpr double kSparkFloor = 245.48;
// The drawing code reads these three rotators by plain number, so a change here has to be made
// there too.
constexpr int kRoofRotator = 10;
constexpr int kArmRotator = 2;
constexpr int kBridgeRotator = 7;

std::string percent(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

// An event beyond the end of the list counts as 0, so a short milestone list is tolerated.
int achieved(const MileStone& milestones, int event) {
    const auto& list = milestones.getMilestones();
    return static_cast<std::size_t>(event) < list.size()
               ? list[static_cast<std::size_t>(event)].achieved
               : 0;
}

// "UseTrigger" counted since the milestones were read at this entry.
bool triggerUsed(const MileStone& milestones) {
    const auto& list = milestones.getMilestones();
    return list.size() > UseTrigger && list[UseTrigger].visitAchievements > 0;
}

// The taunt when the craft has settled on the bridge, from the milestones' counts.
void taunt(Zelvane& game) {
    TauntFacts facts;
    facts.padLandings = achieved(game.mileStone, LandOnPad);
    facts.luckyLandings = achieved(game.mileStone, LandOnPadNoTrigger);
    facts.bridgeLandings = achieved(game.mileStone, LandOnBridge);
    landing::taunt(game.billboards[0], facts, game.random);
}

// The same cry goes on both boards, so it can be read whether the craft crashed at the bridge or
// at the pad.
void crashCry(Zelvane& game) {
    game.billboards[0].reset();
    game.billboards[1].reset();
    const float r = game.random.uniform();
    const char* cry = r < 0.25f ? "Ouch!" : r < 0.5f ? "Ooof!" : r < 0.75f ? "Ughh!" : "Yikes!";
    game.billboards[0].addToMessage(cry, 1, 0, kBoardX0, 231.06, 1.4);
    game.billboards[1].addToMessage(cry, 1, 0, kBoardX1, 63.0, 1.4);
}

// The count goes in before the minder is asked; outro keeps the same order for crashes.
void countWithMinder(Zelvane& game, int event) {
    game.mileStone.addLocAchievement(event);
    game.mileStone.surveyMinder(event);
}

// The pass code of a completed landing; answers whether it was written.
bool writePassCode(Zelvane& game, double peak) {
    return game.keyManager.genPassCode(game.dataFolder + "passcodes/passFreeFall.txt",
                                       "PassCode,FreeFallS11,landingForce," + Tarn::realText(peak),
                                       game.simpleItf.parsedText());
}

// The stages, tested in order so that one frame may pass several.
void runStages(Zelvane& game) {
    LandingMission& w = game.landingMission;
    PlayClock& clock = game.playClock;
    TinkerToy& craft = *game.crafts[0];
    SoundPlayer& sound = game.soundPlayer;
    // A reference to the clock's phase, so an advance is seen by the tests further down in the
    // same call, while a step back, such as 7 to 5, waits for the next frame.
    int& stage = clock.phase;
    const double t = clock.playTime;
    const bool occupied = game.boundary.patches[0].occupied;
    Rotator& arm = clock.rotators[kArmRotator];
    const bool bothDown = craft.nLandContacts == 2;
    // True only in the frame in which the second foot touches down; it restarts the hold timers of
    // stages 5 and 12.
    const bool justDown = bothDown && craft.nLandContactsPrev < 2;
    const bool settled = craft.thrustSum < 0.02 && craft.getBodyMaxSpeed(0) < 0.02;
    double px = 0, py = 0, pvx = 0, pvy = 0, pax = 0, pay = 0;
    craft.getMassDat(0, 0, px, py, pvx, pvy, pax, pay);
    Sparkler& spark = *w.sparkler;

    if (mission::runArmStages(stage, w.stageStart, t, occupied, arm, sound, spark,
                              game.keyManager)) {
        // One flag serves three once-only actions: the spark count in stage 5, the bridge count in
        // stage 11 and the final count in stage 16. It must be cleared on the way into each of
        // them.
        w.done = false;
        game.billboards[0].reset();
        game.billboards[0].addToMessage("Slowly...", 1, 0, kBoardX0, 231.06, 1.3);
    }
    // While carried, the spark sits 1.2 above mass 0. From stage 8 on its path depends on time
    // alone.
    if (stage >= 5 && stage <= 7) {
        spark.x = px;
        spark.y = py + 1.2;
    }
    if (stage == 5) {
        if (arm.state == Rotator::kOpen) {
            sound.stopHydraulics();
            // The flag is needed because a bounce can bring the run back to stage 5 from 6 or 7,
            // which would otherwise count the spark again.
            if (!w.done) {
                w.done = true;
                countWithMinder(game, GetSpark);
            }
        }
        if (justDown) {
            w.stageStart = t;
        }
        // Both feet must stay down for half a second. A damaged craft cannot pass, so it remains
        // in stage 5.
        if (bothDown && clock.damageLatch == 0 && t - w.stageStart >= 0.5) {
            stage = 6;
        }
    }
    if (stage == 6) {
        if (!bothDown) {
            stage = 5;
        } else if (settled) {
            w.stageStart = t;
            stage = 7;
        }
    }
    // Rest has to last 0.3 s without a break. Movement goes back to 6, which restarts the timer on
    // settling; a lifted foot goes back to 5.
    if (stage == 7) {
        if (!bothDown) {
            stage = 5;
        } else if (!settled) {
            stage = 6;
        } else if (t - w.stageStart >= 0.3) {
            // From here until stage 11 wFFallS11Update no longer evaluates the equations, so the
            // thruster commands keep the values of the settled craft.
            stage = 8;
            w.stageStart = t;
            w.sparkBaseY = py;
            game.mileStone.writeLocData();
            game.billboards[0].reset();
            taunt(game);
        }
    }
    if (stage == 8) {
        const double d = t - w.stageStart;
        spark.x = 0.0;
        // The spark drops from its carried height by 2 after one second and by 8 after two, until
        // the floor value stops it.
        spark.y = w.sparkBaseY + 1.2 - 2.0 * d * d;
        if (spark.y < kSparkFloor) {
            spark.y = kSparkFloor;
            sound.play("Anticipation", 1.0f);
            stage = 9;
            w.stageStart = t;
            sound.stop("Sparkler");
        }
    }
    if (stage == 9) {
        const double d = t - w.stageStart;
        spark.x = 0.0;
        // Sinks 3.21 evenly over 2.5 s, ending at 242.27.
        spark.y = kSparkFloor - 3.21 * d / 2.5;
        if (d >= 2.5) {
            stage = 10;
            spark.stop();
            sound.stop("Sparkler");
            w.stageStart = t;
        }
    }
    // A start on the bridge enters the run at stage 10 and goes through at once, without spark or
    // explosion. From the top there is half a second of waiting first.
    if (stage == 10 && (t - w.stageStart >= 0.5 || w.start == Bridge)) {
        stage = 11;
        if (w.start == Top) {
            w.explosion->start(t);
            sound.play("Boom1", 1.0f);
        }
        sound.play("TickTock", 1.0f, false, true);
        w.bridgeOpenTime = t;
        // For a start on the bridge the intro has already set the leaves open.
        if (w.start == Top) {
            clock.rotators[kBridgeRotator].open();
        }
        // The leaves are only a picture; switching off chain 1 is what lets the craft fall
        // through, so it is done for both starts.
        game.boundary.chains[1].active = false;
        // Sensor 254 holds the total mass, the figure the panel prints as such. A heavier craft
        // needs longer to brake, so the roof's schedule follows it.
        const RoofTiming roof = roofTiming(game.pilotItf.blocks[0].sensors[254]);
        w.roofRate = roof.rate;
        w.roofStartAngle = roof.startAngle;
        // Arms the single check below at roof angle 1.2.
        w.praised = true;
        game.billboards[1].reset();
        const float r = game.random.uniform();
        game.billboards[1].addToMessage(r < 0.33f   ? "Yippee!"
                                        : r < 0.67f ? "Yoweee!"
                                                    : "Weeeee!",
                                        1, 0, kBoardX1, 63.0, 1.5);
        w.done = false;
        // Also the zero of the roof's motion, so stage 11 must not restart this timer.
        w.stageStart = t;
    }
    if (stage == 11) {
        w.explosion->update(t);
        double theta = w.roofStartAngle + w.roofRate * (t - w.stageStart);
        // Clamped to exactly closed. The rest of this block still runs in that frame and passes
        // the 0 on to the rotator and the chain; after that the roof is not moved again.
        if (theta < 0.0) {
            theta = 0.0;
            stage = 12;
            w.stageStart = t;
            w.roofCloseTime = t;
            sound.stop("TickTock");
            sound.stop("Motor1");
            sound.play("BigDoor1", 1.0f);
            if (w.h < 40.0) {
                game.billboards[1].reset();
                game.billboards[1].addToMessage("You're Trapped.", 1, 0, kBoardX1, 62.0, 1.0);
            }
        }
        // Happens once, when the roof first drops below 1.2. A craft still above 41 gets the
        // tease, with no second line when r is 0.98 or more; for a lower one the board is just
        // cleared.
        if (w.praised && theta < 1.2) {
            game.billboards[1].reset();
            if (w.h > 41.0) {
                game.billboards[1].addToMessage("Too slow,", 1, 0, kBoardX1, 65.0, 1.2);
                const float r = game.random.uniform();
                const char* word = r < 0.25f   ? "Coolio!"
                                   : r < 0.5f  ? "Geronimo!"
                                   : r < 0.75f ? "Dynamo!"
                                   : r < 0.98f ? "Tennis Pro!"
                                               : nullptr;
                if (word != nullptr) {
                    game.billboards[1].addToMessage(word, 1, 0, kBoardX1, 62.0, 1.2);
                }
            }
            w.praised = false;
        }
        // Picture and collision must get the same angle, or the craft would hit a roof that is
        // drawn elsewhere.
        clock.rotators[kRoofRotator].setAngle(theta);
        game.boundary.chains[2].setDynamicRef(kRoofPivotX, kRoofPivotY, theta);
        const double sinceOpen = t - w.bridgeOpenTime;
        // Lowers the music from 0.6 to 0.5 over 1.5 s; stage 12 brings it back up.
        if (sinceOpen < 1.5) {
            sound.setMusicVolume(static_cast<float>(0.6 - sinceOpen / 15.0));
        }
        // The bridge landing is counted only when the craft has dropped below 200. The motor loop
        // starts silent here and gets its volume from the height below.
        if (!w.done && w.h < 200.0) {
            w.done = true;
            countWithMinder(game, LandOnBridge);
            game.keyManager.createLogEntryEvent(2, false, 0.0);
            sound.play("Motor1", 0.0f, false, true);
            sound.play("Warning3", 0.3f);
        }
        // Volume rises as the craft nears the pad: 0 at 165, 0.3 at 112.5 and 0.6 at 60. Lower
        // down it keeps the last value set.
        if (w.h > 60.0 && w.h < 165.0) {
            sound.setSpecVolume("Motor1", static_cast<float>((165.0 - w.h) * 0.6 / 105.0));
        }
    }
    // The timer was set when the roof closed. A craft already standing on the pad therefore waits
    // half a second from the closing, a later one from its touchdown.
    if (stage == 12) {
        if (justDown) {
            w.stageStart = t;
        }
        if (bothDown && clock.damageLatch == 0 && t - w.stageStart >= 0.5) {
            sound.play("Anticipation", 1.0f);
            stage = 13;
        }
        const double sinceClose = t - w.roofCloseTime;
        // Restores the music from 0.5 to 0.6 in the second after closing, only for a craft low
        // over the pad.
        if (sinceClose < 1.0 && w.h < 20.0) {
            sound.setMusicVolume(static_cast<float>(0.5 + 0.1 * sinceClose));
        }
    }
    if (stage == 13) {
        if (!bothDown) {
            sound.stop("Anticipation");
            stage = 12;
        } else if (settled) {
            w.stageStart = t;
            stage = 14;
        }
    }
    // Success takes a full second of rest on both feet. Unrest returns to 13, a lifted foot to 12
    // and its half-second hold.
    if (stage == 14) {
        if (!bothDown) {
            stage = 12;
        } else if (!settled) {
            stage = 13;
        } else if (t - w.stageStart >= 1.0) {
            game.mileStone.writeLocData();
            sound.play("Cheer", 1.0f);
            stage = 15;
            w.cheerTime = t;
        }
    }
    // Entered and left within one call, so the score, the log entry and the pass code are handled
    // once per landing.
    if (stage == 15) {
        w.peakText = percent(w.peakForce);
        // Read before the score is replaced, because the comparison and the log entry below both
        // need the old value.
        const double best = game.mileStone.getLocDScore(0);
        w.priorBestValue = best;
        // A landing whose force was never measured keeps the stored best.
        w.newBest = w.measuredThisAttempt && best > w.peakForce;
        if (w.newBest) {
            game.mileStone.setLocDScore(0, w.peakForce);
            game.mileStone.writeLocData();
        }
        const double reals[] = {w.peakForce, best};
        game.keyManager.createLogEntryMission(0, nullptr, 0, nullptr, 2, reals, false);
        game.mileStone.addEvComplete(game.currentWorld, 3);
        w.passCodeWritten = writePassCode(game, w.peakForce);
        stage = 16;
        w.done = false;
    }
    // Four seconds after the cheer, so the completion screen is seen before the minder may open a
    // survey. A landing with a trigger and one without are separate milestones.
    if (stage == 16 && !w.done && t - w.cheerTime >= 4.0) {
        w.done = true;
        countWithMinder(game, triggerUsed(game.mileStone) ? LandOnPad : LandOnPadNoTrigger);
        game.mileStone.writeLocData();
    }
}

// The music fades over outroLength, the same span after which outro stops all sound.
void endRun(Zelvane& game) {
    const Fade fade = game.secondFamilyFade();
    fade.beginFadeOut();
    game.soundPlayer.fadeMusic(game.playClock.outroLength);
}

void intro(Zelvane& game) {
    LandingMission& w = game.landingMission;
    PlayClock& clock = game.playClock;
    // A negative start time marks the first frame of the intro; the set-up inside runs once.
    if (clock.introStart < 0.0f) {
        clock.introStart = clock.worldClock;
        clock.playTime = 0.0;
        game.soundPlayer.loopMusic("MINI_OTTBB", 0.6f, true);
        if (w.start == Bridge) {
            // Skips the arm and spark stages. Phase 10 also selects the bridge view further down.
            clock.phase = 10;
            clock.rotators[kBridgeRotator].setOpen();
            game.billboards[0].reset();
        }
    }
    const float elapsed = clock.worldClock - clock.introStart;
    if (elapsed >= clock.introLength) {
        // Play time starts again at 0 for the flight, and state 2 is the one in which
        // wFFallS11Update flies the craft.
        clock.playTime = 0.0;
        game.secondFamilyFade().setState(2);
        if (w.start == Top) {
            game.soundPlayer.playRandomGlee(1.0f);
        } else {
            game.billboards[0].reset();
            showRock(game.billboards[0]);
        }
        return;
    }
    // Falls from 5.0 to 1.45 in three seconds, the value the flight's view uses, so an intro of
    // that length hands over without a jump.
    const double zoom = 5.0 - 3.55 * (static_cast<double>(elapsed) / 3.0);
    if (clock.phase == 0) {
        game.view.fitVertical(1.0, zoom, 0.0, 394.0, 400.0, 0.8);
    } else {
        game.view.placeFOV(zoom, 0.0, kBridgeY, 0.5, 0.5);
    }
}

void outro(Zelvane& game) {
    LandingMission& w = game.landingMission;
    PlayClock& clock = game.playClock;
    if (clock.outroStart < 0.0f) {
        clock.outroStart = clock.worldClock;
    }
    const float elapsed = clock.worldClock - clock.outroStart;
    // The crash's event is counted before the end is tested, so that one long frame that passes
    // both the half-way mark and the end still counts it and asks the minder.
    if (elapsed >= clock.outroLength / 2.0f && w.pendingEvent >= 0) {
        const int event = w.pendingEvent;
        // Cleared first, because outro runs on every later frame too and would count the crash
        // again.
        w.pendingEvent = -1;
        game.mileStone.addLocAchievement(event);
        game.mileStone.writeLocData();
        game.mileStone.surveyMinder(event);
    }
    if (elapsed >= clock.outroLength) {
        // wFFallS11Update does nothing in state 4, so this ending runs once.
        game.secondFamilyFade().setState(4);
        game.soundPlayer.stopMusic();
        game.soundPlayer.stopAll();
    }
}

} // namespace

// Turns the feet's motion into the equation variables, the script's answer into a thrust force,
// and that force into the three channel commands. It has to run before the craft is stepped, so
// that the step uses the new commands.
void Zelvane::wFFallS11EvalItf() {
    LandingMission& w = landingMission;
    TinkerToy& craft = *crafts[0];
    double x4 = 0, y4 = 0, vx4 = 0, vy4 = 0, ax4 = 0, ay4 = 0;
    double x5 = 0, y5 = 0, vx5 = 0, vy5 = 0, ax5 = 0, ay5 = 0;
    craft.getMassDat(0, 4, x4, y4, vx4, vy4, ax4, ay4);
    craft.getMassDat(0, 5, x5, y5, vx5, vy5, ax5, ay5);
    const double dy = y4 - y5;
    const double dv = vy4 - vy5;
    // Height comes from mass 4 alone, while the speed is the mean of both feet.
    const double h = y4 - kPadLevel;
    const double meanSpeed = (vy4 + vy5) / 2.0;
    const double vars[] = {h, meanSpeed, h, meanSpeed, meanSpeed};
    std::copy(std::begin(vars), std::end(vars), w.vars);
    // All four kinds of expression read the same array. It belongs to the mission record and not
    // to this call, so the pointers stay valid afterwards.
    w.values->funcVals = w.vars;
    w.values->inpVals = w.vars;
    w.values->trigVals = w.vars;
    w.values->dispVals = w.vars;

    double thrust = 0.0;
    if (parseOk) {
        double inputs[1] = {0.0};
        int discrete[1] = {0};
        const int result = simpleItf.eval(*w.values, inputs, discrete, true);
        thrust = inputs[0];
        // The answer is a set of bits: the lowest reports a switch, anything from 2 up a trigger,
        // so 3 counts both.
        if ((result & 1) != 0) {
            mileStone.addLocAchievement(UseSwitch);
        }
        if (result >= 2) {
            mileStone.addLocAchievement(UseTrigger);
        }
        // Measuring begins only below 22 and only if the script reported a switch or trigger in
        // that evaluation. Nothing in these rules turns it off again. Without it the peak stays 0
        // and cannot become a best.
        if (!w.measureForce && h < 22.0 && result > 0) {
            w.measureForce = true;
            w.measuredThisAttempt = true;
        }
    } else {
        // Without a parsed script the thrust stays 0 and the game is held paused.
        pilotItf.names.paused = 1;
        playClock.quitEnabled = 0;
    }
    const double F = std::clamp(thrust / kMaxThrust, 0.0, 1.0);
    // Positive when the left foot is higher or rising faster, which gives the right side more
    // thrust and turns the craft level. A foot 0.02 higher and 0.05 faster gives 0.1 + 0.1 = 0.2.
    const double tilt = 2.0 * dv + 5.0 * dy;
    // Latched once, so damageTime keeps the first moment of damage, from which classifyCrash
    // measures its two seconds. It is set before mixing so that levelling ends in this same frame.
    if (playClock.damageLatch == 0 && !craft.intact) {
        playClock.damageLatch = 1;
        w.damageTime = playClock.playTime;
    }
    const Mix mix = mixThrust(F, tilt, playClock.damageLatch != 0);
    double* commands = pilotItf.blocks[0].commands;
    commands[0] = mix.main;
    commands[1] = mix.right;
    commands[2] = mix.left;
}

// In flight the order matters: equations, craft step, force measurement, crash, stages, then the
// requests to leave. The stages therefore see the contacts and positions of the step just made.
void Zelvane::wFFallS11Update(double step) {
    LandingMission& w = landingMission;
    if (w.menuShowing) {
        wFFallS11LevelSelect(step);
        return;
    }
    if (surveyActive()) {
        return;
    }
    if (worldState == 1) {
        intro(*this);
        return;
    }
    if (worldState == 3) {
        outro(*this);
        return;
    }
    if (worldState != 2) {
        return;
    }

    const double t = playClock.playTime;
    const int stage = playClock.phase;
    // The script has no say while the spark burns down or after completion; the last commands stay
    // in force.
    if (stage != 8 && stage != 9 && stage != 10 && stage != 16) {
        wFFallS11EvalItf();
    }
    TinkerToy& craft = *crafts[0];
    const bool alive = craft.step(step, t);
    double x1 = 0, y1 = 0, vx = 0, vy = 0, ax = 0, ay = 0;
    craft.getMassDat(0, 1, x1, y1, vx, vy, ax, ay);
    double x4 = 0, y4 = 0;
    // Overwrites the speeds and accelerations of mass 1; only the positions of the two masses are
    // used below.
    craft.getMassDat(0, 4, x4, y4, vx, vy, ax, ay);
    w.h = y4 - kPadLevel;
    w.craftX = x1;
    w.craftHeight = y1 - kPadLevel;

    if (w.measureForce) {
        w.landForce = landingForce(craft.getMassFNormal(4), craft.getMassFNormal(5), w.totalMass);
        if (w.landForce > w.peakForce) {
            w.peakForce = w.landForce;
            w.peakLine = "Maximum: " + percent(w.peakForce);
        }
    }
    view.placeFOV(1.45, 0.0, y1, 0.5, 0.5);
    w.sparkler->update(t);

    // Cleared on each flight frame, so outro finds an event only if the frame that ended the run
    // was a counted crash.
    w.pendingEvent = -1;
    if (!alive) {
        CrashFacts facts;
        // Taken before runStages, which could still move the stage on in this frame.
        facts.stage = playClock.phase;
        facts.h = w.h;
        facts.roofAngle = playClock.rotators[kRoofRotator].angle;
        facts.damaged = playClock.damageLatch != 0;
        facts.sinceDamage = t - w.damageTime;
        facts.triggerUsed = triggerUsed(mileStone);
        const Crash crash = classifyCrash(facts);
        if (crash.event >= 0) {
            // Logged now but counted halfway through the fade-out, where the minder is asked as
            // well.
            w.pendingEvent = crash.event;
            keyManager.createLogEntryCoords(crash.code, true, w.craftX, w.craftHeight, 0.0);
            crashCry(*this);
        }
        mileStone.writeLocData();
    }

    runStages(*this);

    bool end = !alive;
    if (pilotItf.names.quitRequest != 0) {
        keyManager.writeLogEntries();
        mileStone.writeLocData();
        restartWorld = false;
        end = true;
    }
    // Tested after quitting, so if both are requested the world restarts with the menu.
    if (pilotItf.names.selectRequest != 0 && parseOk) {
        restartWorld = true;
        selectOnEntry = true;
        end = true;
    }
    if (end) {
        endRun(*this);
    }
}

// Fills the pilot's sensors and formats the panel's lines for drawPanel. Both exits answer false.
bool Zelvane::wFFallS11PreItf(double step) {
    (void)step;
    LandingMission& w = landingMission;
    if (w.menuShowing || crafts == nullptr) {
        return false;
    }
    PilotItfBlock& block = pilotItf.blocks[0];
    const MassMotion m = crafts[0]->getMassMotion(0, 0);
    const double x = m.x;
    block.sensors[255] = playClock.playTime;
    const double pokey[] = {m.x, m.y, m.vx, m.vy, m.ax, m.ay};
    std::copy(std::begin(pokey), std::end(pokey), block.sensors + 128);

    w.hudX.format("x: %+.2f m", x);
    // The height is blanked while the craft is around the bridge, whose level lies roughly 234
    // above the pad.
    if (w.h > 200.0 && w.h < 250.0) {
        w.hudY.format("y: ------");
    } else {
        w.hudY.format("y: %+.2f m", w.h);
    }
    // The tiny offset keeps a minute negative value from printing as "-0.00": -0.000004 shows as
    // "+0.00".
    w.hudVx.format("vx: %+.2f m/s", m.vx + 0.00001);
    w.hudVy.format("vy: %+.2f m/s", m.vy);
    w.hudAx.format("ax: %+.2f m/s", m.ax + 0.000001);
    w.hudAy.format("ay: %+.2f m/s", m.ay);
    w.hudMass.format("Total Mass: %.2f kg", block.sensors[254]);
    if (parseOk) {
        // hudDisplays has four places, so further displays are cut off.
        w.displayLines = std::min(simpleItf.nDisplays, 4);
        for (int i = 0; i < w.displayLines; ++i) {
            w.hudDisplays[i].format("%s: %.2f", simpleItf.getDisplayName(i).c_str(),
                                    simpleItf.getDisplayVal(i));
        }
        w.hudScript.format("Script: %s", simpleItf.getScriptName().c_str());
        std::string names[SimpleItf::maxTriggerDisplays];
        double values[SimpleItf::maxTriggerDisplays];
        // Both arrays and hudTriggers share the size maxTriggerDisplays; the returned count limits
        // what is copied and drawn.
        w.triggerLines = simpleItf.getArmedTriggerDisplays(names, values);
        for (int i = 0; i < w.triggerLines; ++i) {
            w.hudTriggers[i].format("%s: %.2f", names[i].c_str(), values[i]);
        }
    }
    // The chart gets no points during the intro or a pause, so its curves cover the run only.
    if (worldState != 1 && pilotItf.names.paused == 0 && pilotItf.plots != nullptr) {
        const auto time = static_cast<float>(playClock.playTime);
        pilotItf.plots[0].input(3, time, static_cast<float>(m.vy));
        pilotItf.plots[0].input(4, time, static_cast<float>(m.ay));
    }
    if (w.measureForce) {
        w.hudLandForce.format("Land Force: %.1f%%", w.landForce);
    }
    return false;
}
