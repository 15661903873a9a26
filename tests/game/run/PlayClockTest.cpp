/*
 * Checks the play clock at three depths: stepped directly against a bare pilot record and key
 * state, stepped through the environment with a fake joystick, and running inside the headless
 * game. In each step, keys and pad buttons turn into pause, quit and selection flags in the pilot
 * record; then the play time moves on unless paused, the rotators turn and the keep-awake mark is
 * compared. World switches reset the clock and then enable pausing or quitting, so many cases
 * follow that order. The last test calls the display function itself, with no window open.
 */
#include "game/PlayClock.h"

#include "framework/Environment.h"
#include "framework/Keyboard.h"
#include "framework/windows/WinEnvironment.h"
#include "game/KeyInput.h"
#include "game/PilotCallbacks.h"
#include "game/PilotItf.h"
#include "game/Zelvane.h"
#include "support/Capture.h"
#include "support/CountKeepAwake.h"
#include "support/FakeJoysticks.h"
#include "support/FakePadCallbacks.h"
#include "support/GameRun.h"
#include "support/HeadlessTest.h"
#include "toolkit/KeyState.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

using Kb = Tarn::Keyboard;

// Links the clock to records that the fixture owns. Both are declared before the clock, so they
// are built first and destroyed after it, and its pointers stay valid throughout.
class PlayClockTest : public testing::Test {
protected:
    PlayClockTest() { clock.link(&pilot, &keys); }

    // Either letter case reaches the same key: the tests press 'p', release 'P' and then count the
    // next 'P' as a new press.
    void press(int character) { keyDownToState(keys, character, Kb::kOrdinaryKey); }
    void release(int character) { keyUpToState(keys, character, Kb::kOrdinaryKey); }
    const PilotItfNames& names() const { return pilot.names; }

    PilotItf pilot;
    KeyState keys;
    PlayClock clock;
    zeltest::CountKeepAwake keepAwake;
};

TEST(PlayClock, ResetSetsTheSwitchValuesAndKeepsTheRest) {
    PlayClock clock;
    // The 4 comes from construction and not from reset(), which further down leaves a 2 in this
    // field as it is.
    EXPECT_EQ(clock.worldStateCopy, 4);
    EXPECT_EQ(clock.introStart, -1.0f);
    EXPECT_EQ(clock.outroStart, -1.0f);
    EXPECT_EQ(clock.nextKeepAwake, -1.0);
    EXPECT_EQ(clock.keepAwakeInterval, 25.0);
    EXPECT_EQ(clock.pauseButtonWasDown, 0);
    EXPECT_EQ(clock.pilot, nullptr);
    EXPECT_EQ(clock.keys, nullptr);

    PilotItf pilot;
    KeyState keys;
    clock.link(&pilot, &keys);
    clock.enablePauseAndQuit();
    // 5 is the button taken when no number is passed. The reset below clears the enabling flags
    // but keeps this number.
    EXPECT_EQ(clock.pauseButton, 5);
    // From here each field gets a value other than its fresh one, so a reset that misses a field,
    // or clears one too many, shows up.
    clock.damageLatch = 1;
    clock.nextKeepAwake = 40.0;
    clock.keepAwakeInterval = 3.0;
    clock.introStart = 2.0f;
    clock.outroStart = 3.0f;
    clock.introLength = 0.8f;
    clock.worldStateCopy = 2;
    clock.phase = 7;
    clock.playTime = 12.5;
    clock.gameTime = 13.5;
    clock.worldClock = 99.0f;
    clock.worldTimers[7] = 1.25;
    clock.pauseButtonWasDown = 1;
    clock.rotators[63].active = true;
    clock.rotators[63].angle = 0.5;

    clock.reset();
    EXPECT_EQ(clock.introStart, -1.0f);
    EXPECT_EQ(clock.outroStart, -1.0f);
    EXPECT_EQ(clock.pauseEnabled, 0);
    EXPECT_EQ(clock.quitEnabled, 0);
    EXPECT_EQ(clock.damageLatch, 0);
    EXPECT_EQ(clock.nextKeepAwake, -1.0);
    EXPECT_EQ(clock.keepAwakeInterval, 25.0);
    // Everything else stays.
    EXPECT_EQ(clock.introLength, 0.8f);
    EXPECT_EQ(clock.worldStateCopy, 2);
    EXPECT_EQ(clock.phase, 7);
    EXPECT_EQ(clock.playTime, 12.5);
    EXPECT_EQ(clock.gameTime, 13.5);
    EXPECT_EQ(clock.worldClock, 99.0f);
    EXPECT_EQ(clock.worldTimers[7], 1.25);
    EXPECT_EQ(clock.pauseButton, 5);
    // The button's last known state outlives the switch, so a button held across it does not look
    // newly pressed.
    EXPECT_EQ(clock.pauseButtonWasDown, 1);
    EXPECT_EQ(clock.pilot, &pilot);
    EXPECT_EQ(clock.keys, &keys);
    EXPECT_TRUE(clock.rotators[63].active);
    EXPECT_EQ(clock.rotators[63].angle, 0.5);
}

TEST_F(PlayClockTest, PTogglesThePauseOnlyWhereWorldsPause) {
    press('p');
    // With pausing off the key is left in the key state and time runs on, which gives the first
    // 0.01 of play time.
    clock.update(0.01);
    EXPECT_EQ(names().paused, 0);
    EXPECT_TRUE(keys.held(KeyState::P)) << "not consumed";
    EXPECT_DOUBLE_EQ(clock.playTime, 0.01);
    release('P');

    clock.enablePauseAndQuit();
    press('p');
    press('p'); // a repeat
    clock.update(0.01);
    EXPECT_EQ(names().paused, 1);
    EXPECT_FALSE(keys.held(KeyState::P));
    // The toggle is handled before time is added, so the step that pauses contributes nothing and
    // the total stays at 0.01.
    EXPECT_DOUBLE_EQ(clock.playTime, 0.01) << "paused in this very step";
    // The key was consumed in the step before, so without a release and a new press there is
    // nothing left to toggle.
    clock.update(0.01);
    EXPECT_EQ(names().paused, 1) << "a held key toggles once";
    release('P');
    press('P');
    clock.update(0.01);
    EXPECT_EQ(names().paused, 0);
    // The order works the other way too: the step that unpauses counts in full, 0.01 + 0.01 =
    // 0.02.
    EXPECT_DOUBLE_EQ(clock.playTime, 0.02);
}

TEST_F(PlayClockTest, QRaisesOneQuitRequestWhereWorldsQuit) {
    press('q');
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 0);
    EXPECT_TRUE(keys.held(KeyState::Q));
    release('Q');

    clock.enableQuit();
    EXPECT_EQ(clock.pauseEnabled, 0);
    press('q');
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 1);
    EXPECT_FALSE(keys.held(KeyState::Q));
    release('Q');
    // A key is consumed when it raises the request. With the flag already at 1 this second press
    // has nothing to raise and stays held.
    press('q');
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 1);
    EXPECT_TRUE(keys.held(KeyState::Q)) << "the request was already raised";
}

TEST_F(PlayClockTest, EscapeRaisesTheSelectionRequestInEveryWorld) {
    // 0 leaves both switches off after the reset, 1 enables quitting alone, 2 enables pausing and
    // quitting. Escape must give the same result in all three.
    for (const int handling : {0, 1, 2}) {
        SCOPED_TRACE(handling);
        // Cleared by hand because clock.reset() works on the clock and not on the pilot record. A
        // request left from the round before would keep Escape from being consumed.
        pilot.names.selectRequest = 0;
        keys.reset();
        clock.reset();
        if (handling == 1) {
            clock.enableQuit();
        } else if (handling == 2) {
            clock.enablePauseAndQuit();
        }
        // Escape is fed in both forms, as a special key and as ordinary character 27, and together
        // they must leave no held key behind.
        keyDownToState(keys, 0, Kb::kEscape);
        keyDownToState(keys, 27, Kb::kOrdinaryKey);
        clock.update(0.01);
        EXPECT_EQ(names().selectRequest, 1);
        EXPECT_FALSE(keys.held(KeyState::Escape));
        EXPECT_EQ(names().quitRequest, 0);
        EXPECT_EQ(names().paused, 0);
    }
}

TEST_F(PlayClockTest, ThePauseButtonTogglesOnItsPressOnly) {
    zeltest::FakePadCallbacks pad(pilot.callbacks);
    pad.buttons[5] = true;
    clock.update(0.01);
    EXPECT_EQ(names().paused, 0) << "pausing not enabled";
    pad.buttons[5] = false;
    // A step with the button up, so that the press after enabling is a fresh one.
    clock.update(0.01);

    clock.enablePauseAndQuit();
    pad.buttons[5] = true;
    // The first of the 50 steps sees the button go down and toggles; the other 49 find it already
    // down.
    for (int i = 0; i < 50; ++i) {
        clock.update(0.01);
        EXPECT_EQ(names().paused, 1) << "frame " << i;
    }
    // The two steps before pausing was enabled give 0.02, and the 50 paused ones add nothing.
    EXPECT_DOUBLE_EQ(clock.playTime, 0.02);
    pad.buttons[5] = false;
    clock.update(0.01);
    EXPECT_EQ(names().paused, 1);
    pad.buttons[5] = true;
    clock.update(0.01);
    EXPECT_EQ(names().paused, 0);
    EXPECT_DOUBLE_EQ(clock.playTime, 0.03);
    // The button and P in the same step toggle twice.
    pad.buttons[5] = false;
    // This step records the button as up. Without it the button would still count as held, P alone
    // would toggle, and the game would end up paused.
    clock.update(0.01);
    pad.buttons[5] = true;
    press('p');
    clock.update(0.01);
    EXPECT_EQ(names().paused, 0);
}

TEST_F(PlayClockTest, PauseButtonsOutsideOneToTwelveReadAsUp) {
    zeltest::FakePadCallbacks pad(pilot.callbacks);
    for (bool& b : pad.buttons) {
        b = true;
    }
    // 0 and 13 sit just outside the range on either side; -1 and 100 lie further out.
    for (const int button : {0, 13, -1, 100}) {
        clock.enablePauseAndQuit(button);
        clock.update(0.01);
        EXPECT_EQ(names().paused, 0) << button;
        EXPECT_EQ(clock.pauseButtonWasDown, 0);
    }
    // The range is checked before the callback is asked, so a number outside it causes no read at
    // all, even with every fake button down.
    EXPECT_EQ(pad.buttonReads, 0);
}

TEST_F(PlayClockTest, BackAndStartRaiseTheirRequestsWithTheirKeysUntouched) {
    zeltest::FakePadCallbacks pad(pilot.callbacks);
    pad.back = true;
    pad.start = true;
    // Q and Escape are held together with Back and Start, to show which source is served first:
    // the pad raises the request and the key is not consumed.
    press('q');
    keyDownToState(keys, 0, Kb::kEscape);
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 0) << "quitting not enabled";
    EXPECT_EQ(names().selectRequest, 1);
    EXPECT_TRUE(keys.held(KeyState::Escape)) << "Start raised it first";
    clock.enableQuit();
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 1);
    EXPECT_TRUE(keys.held(KeyState::Q));
    // Requests stay until the table is installed again, button or no button.
    pad.back = false;
    pad.start = false;
    clock.update(0.01);
    EXPECT_EQ(names().quitRequest, 1);
    EXPECT_EQ(names().selectRequest, 1);
}

TEST(PlayClock, WithoutLinksOnlyThePlayTimeAndTheRotatorsMove) {
    PilotItf pilot;
    KeyState keys;
    // 0 links nothing, 1 the pilot record alone, 2 the key state alone. One link without the other
    // must behave like none.
    for (const int links : {0, 1, 2}) {
        SCOPED_TRACE(links);
        PlayClock clock;
        clock.link(links == 1 ? &pilot : nullptr, links == 2 ? &keys : nullptr);
        clock.enablePauseAndQuit();
        clock.rotators[0].setAngle(0.0);
        clock.rotators[0].rate = 2.0;
        pilot.names.paused = 1; // not read without both links
        keys.reset();
        keyDownToState(keys, 'p', Kb::kOrdinaryKey);
        keyDownToState(keys, 'q', Kb::kOrdinaryKey);
        keyDownToState(keys, 0, Kb::kEscape);
        clock.update(0.25);
        // Time advances even in the round whose linked pilot record says paused, since that flag
        // counts only when both links are set.
        EXPECT_DOUBLE_EQ(clock.playTime, 0.25);
        // 2 rad/s for 0.25 s gives 0.5 rad.
        EXPECT_DOUBLE_EQ(clock.rotators[0].angle, 0.5);
        EXPECT_EQ(pilot.names.paused, 1);
        EXPECT_EQ(pilot.names.quitRequest, 0);
        EXPECT_EQ(pilot.names.selectRequest, 0);
        EXPECT_TRUE(keys.held(KeyState::P));
        EXPECT_TRUE(keys.held(KeyState::Q));
        EXPECT_TRUE(keys.held(KeyState::Escape));
    }
}

TEST_F(PlayClockTest, PlayTimeStandsStillWhilePaused) {
    // The flag is set straight in the record, without a key and with pausing not enabled: the
    // clock obeys the record whoever set it.
    pilot.names.paused = 1;
    clock.update(0.015);
    EXPECT_EQ(clock.playTime, 0.0);
    pilot.names.paused = 0;
    clock.update(0.015);
    EXPECT_DOUBLE_EQ(clock.playTime, 0.015);
}

TEST_F(PlayClockTest, ActiveRotatorsAdvanceByTheStepInOrder) {
    // Continuous at rate r: the angle after n steps of dt is n r dt (below the 7 rad fold).
    clock.rotators[0].setAngle(0.25);
    clock.rotators[0].rate = 3.0;
    clock.rotators[55].setAngle(0.0);
    clock.rotators[55].rate = -1.5;
    clock.rotators[56].rate = 5.0; // inactive
    // Opening at 2 rad/s from closed at 0 towards 1 rad.
    clock.rotators[63].setTypeOpenClose(0, 0.0, 1.0, 1.0, 2.0);
    clock.rotators[63].active = true;
    clock.rotators[63].open();
    // 100 steps of 0.005 s make 0.5 s, just what the opening rotator needs for 1 rad at 2 rad/s,
    // so it arrives in the last step.
    for (int i = 0; i < 100; ++i) {
        clock.update(0.005);
    }
    EXPECT_NEAR(clock.rotators[0].angle, 0.25 + 3.0 * 0.5, 1e-9);
    EXPECT_NEAR(clock.rotators[55].angle, -0.75, 1e-9);
    EXPECT_EQ(clock.rotators[56].angle, 0.0);
    EXPECT_NEAR(clock.rotators[63].angle, 1.0, 1e-9);
    EXPECT_EQ(clock.rotators[63].state, Rotator::kOpen);
    // Paused play still turns them: the game's step is what stops them.
    pilot.names.paused = 1;
    clock.update(0.1);
    // The paused step adds 0.1 s, so the angle is 0.25 + 3.0 * 0.6 = 2.05.
    EXPECT_NEAR(clock.rotators[0].angle, 0.25 + 3.0 * 0.6, 1e-9);
}

TEST_F(PlayClockTest, KeepAwakeEveryTwentyFiveSecondsOfPlay) {
    clock.playTime = 3.0;
    // The mark is still at its unset -1, so this step places it at 3 + 25 = 28 without making a
    // call.
    clock.update(0.0);
    EXPECT_EQ(clock.nextKeepAwake, 28.0) << "the first step after a switch sets the mark";
    EXPECT_EQ(keepAwake.calls(), 0);
    clock.update(25.0); // play time 28: not past the mark
    EXPECT_EQ(keepAwake.calls(), 0);
    // Play time 28.5 is past 28. The new mark is counted from the present time and not from the
    // old mark: 28.5 + 25 = 53.5.
    clock.update(0.5);
    EXPECT_EQ(keepAwake.calls(), 1);
    EXPECT_DOUBLE_EQ(clock.nextKeepAwake, 53.5);
    // A world that starts running sets the play time back to 0: the old mark stays.
    clock.playTime = 0.0;
    // Play time 50 is still short of the old mark, so the display call comes later than 25 s after
    // the restart.
    clock.update(50.0);
    EXPECT_EQ(keepAwake.calls(), 1);
    EXPECT_DOUBLE_EQ(clock.nextKeepAwake, 53.5);
    // 54 passes 53.5, which makes the second call and moves the mark to 54 + 25 = 79.
    clock.update(4.0);
    EXPECT_EQ(keepAwake.calls(), 2);
    EXPECT_DOUBLE_EQ(clock.nextKeepAwake, 79.0);
    // A switch unsets the mark again.
    clock.reset();
    // Play time jumps to 154, yet an unset mark is placed before it can be passed: 154 + 25 = 179
    // and no call.
    clock.update(100.0);
    EXPECT_EQ(keepAwake.calls(), 2);
    EXPECT_DOUBLE_EQ(clock.nextKeepAwake, 179.0);
}

// The buttons of a game pad through the environment and the pilot record's own callback table.
// In the default layout logical button n reads raw button n - 1: the pause button 5 is raw 4,
// Back (9) raw 8 and Start (10) raw 9.
class PlayClockJoystickTest : public zeltest::HeadlessTest {
protected:
    void SetUp() override {
        // The pad is put in place before the environment starts, so that it is there to be found.
        joysticks.system().pads = {zeltest::FakePad::make("Generic USB Joystick", 4, 12, 1)};
        zeltest::StdoutCapture quiet;
        startEnvironment(968, 726, "caption");
        quiet.text();
        clock.link(&pilot, &keys);
    }
    // The pad's buttons as the next frame reads them, then one play-clock step.
    void step(std::initializer_list<int> rawDown) {
        std::vector<bool>& buttons = joysticks.pad(0).buttons;
        // All buttons are cleared first, so the list is the complete set held in this frame and
        // step({}) releases everything.
        std::fill(buttons.begin(), buttons.end(), false);
        for (const int raw : rawDown) {
            buttons[static_cast<std::size_t>(raw)] = true;
        }
        // The environment has to take in the new buttons before the clock asks for them; in the
        // other order the clock would see the previous frame's.
        Tarn::winEnv().updateFrame();
        clock.update(0.01);
    }

    zeltest::UseFakeJoysticks joysticks;
    PilotItf pilot;
    KeyState keys;
    PlayClock clock;
};

TEST_F(PlayClockJoystickTest, HoldingThePauseButtonTogglesOnce) {
    clock.enablePauseAndQuit();
    for (int i = 0; i < 30; ++i) {
        step({4});
        EXPECT_EQ(pilot.names.paused, 1) << "frame " << i;
    }
    step({});
    EXPECT_EQ(pilot.names.paused, 1);
    step({4});
    EXPECT_EQ(pilot.names.paused, 0);
    // The 30 held frames and the released one all pass while paused; the last step unpauses and
    // adds its 0.01.
    EXPECT_DOUBLE_EQ(clock.playTime, 0.01) << "only the step that unpaused counts";
}

TEST_F(PlayClockJoystickTest, BackQuitsWhereEnabledAndStartAlwaysAsksForTheMenu) {
    // Back and Start go down together. With quitting not enabled, Back is ignored while Start gets
    // through.
    step({8, 9});
    EXPECT_EQ(pilot.names.quitRequest, 0);
    EXPECT_EQ(pilot.names.selectRequest, 1);
    clock.enableQuit();
    step({8});
    EXPECT_EQ(pilot.names.quitRequest, 1);
    // Installing the table again, as a world switch does, clears both.
    PilotItfBlock block{};
    pilot.craftCount = 1;
    pilot.blocks = &block;
    installPilotCallbacks(pilot);
    EXPECT_EQ(pilot.names.quitRequest, 0);
    EXPECT_EQ(pilot.names.selectRequest, 0);
    // The table is dropped while the local block it was installed with still exists.
    dropPilotCallbacks();
}

// The game run headless from its entry, its frames counted from load complete; keys reach it
// through keyboard 0 as a player's would.
struct PlayedRun : zeltest::GameRun {
    PlayedRun() {
        // The null check comes first because this may be asked before there is a game object.
        ready = [] {
            return Zelvane::current() != nullptr && Zelvane::current()->isLoadComplete();
        };
    }
    static void key(int character) {
        Tarn::env().getKeyboard(0)->keyDown(character, Kb::kOrdinaryKey, 0);
    }
    static void release(int character) {
        Tarn::env().getKeyboard(0)->keyUp(character, Kb::kOrdinaryKey, 0);
    }
};

TEST(PlayClockInTheGame, QuitInAWorldGoesBackToTheHub) {
    PlayedRun run;
    // The placeholder world, filed in a slot that holds no world of the game's own.
    constexpr int kWorld = 40;
    // The frame callback just records what it sees, and the checks follow once the run has
    // returned and its output can be shown.
    int qFrame = 0;
    int backInHub = 0;
    bool raised = false;
    bool checkedMark = false;
    bool markAheadAfterSwitch = false;
    bool linked = false;
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        if (frame == 1) {
            linked =
                game->playClock.pilot == &game->pilotItf && game->playClock.keys == &game->keyState;
            // The world must be filed before leaveWorld names its slot as the destination.
            game->registry.file(
                kWorld, WorldRegistry::World{&Zelvane::placeholderInit, &Zelvane::worldNoOp,
                                             &Zelvane::placeholderPreItf, &Zelvane::worldNoOp,
                                             &Zelvane::placeholderUpdate, &Zelvane::placeholderDraw,
                                             &Zelvane::placeholderDrawOverlay,
                                             &Zelvane::placeholderDestroy});
            game->leaveWorld(game->firstFamilyFade(), Zelvane::Leave::HubDoor, kWorld);
            return;
        }
        // Looked at once, in the first frame seen in the new world. The comparison is exact and
        // holds only until play time moves on.
        if (game->currentWorld == kWorld && !checkedMark) {
            // The step in the update that switched set the mark 25 s of play time ahead.
            checkedMark = true;
            markAheadAfterSwitch = game->playClock.quitEnabled != 0 &&
                                   game->playClock.nextKeepAwake == game->playClock.playTime + 25.0;
        }
        if (game->currentWorld == kWorld && game->worldState == 2 && qFrame == 0) {
            PlayedRun::key('q');
            qFrame = frame;
        } else if (qFrame != 0 && frame == qFrame + 1) {
            // One frame after the press the request must be up and Q consumed, although the key is
            // not released until the next line.
            raised = game->pilotItf.names.quitRequest != 0 && !game->keyState.held(KeyState::Q);
            PlayedRun::release('Q');
        } else if (qFrame != 0 && backInHub == 0 && game->currentWorld == 0) {
            backInHub = frame;
        }
    };
    ASSERT_EQ(run.run(500), 0) << run.output;
    EXPECT_TRUE(linked) << "load complete gives the play clock both records";
    EXPECT_TRUE(markAheadAfterSwitch);
    ASSERT_NE(qFrame, 0) << run.output;
    EXPECT_TRUE(raised);
    // backInHub stays 0 if the hub is never reached, which fails here as well.
    EXPECT_GT(backInHub, qFrame) << run.output;
}

TEST(PlayClockInTheGame, QuitInTheHubEndsTheRunAndEscapeAsksForTheMenu) {
    PlayedRun run;
    int escapeFrame = 0;
    int pFrame = 0;
    int qFrame = 0;
    int lastFrame = 0;
    bool selectRaised = false;
    bool leftRunning = false;
    bool quitWhilePaused = false;
    run.onFrame = [&](int frame) {
        Zelvane* game = Zelvane::current();
        lastFrame = frame;
        // Each branch waits for the one before it: Escape, the raised request, the hub leaving
        // state 2, its return to 2, then P, and Q a frame later.
        if (escapeFrame == 0 && game->worldState == 2) {
            Tarn::env().getKeyboard(0)->keyDown(0, Kb::kEscape, 0);
            Tarn::env().getKeyboard(0)->keyDown(27, Kb::kOrdinaryKey, 0);
            escapeFrame = frame;
        } else if (escapeFrame != 0 && frame == escapeFrame + 1) {
            selectRaised = game->pilotItf.names.selectRequest != 0;
        } else if (escapeFrame != 0 && !leftRunning) {
            // The hub answers the menu request by fading out and entering itself again.
            leftRunning = game->worldState != 2;
        } else if (leftRunning && pFrame == 0 && game->worldState == 2) {
            // The hub switches on quitting only: P does not pause it.
            PlayedRun::key('p');
            pFrame = frame;
        } else if (pFrame != 0 && frame == pFrame + 1) {
            quitWhilePaused = game->pilotItf.names.paused != 0;
            PlayedRun::key('q');
            qFrame = frame;
        }
    };
    ASSERT_EQ(run.run(1000), 0) << run.output;
    EXPECT_TRUE(selectRaised);
    EXPECT_TRUE(leftRunning);
    EXPECT_FALSE(quitWhilePaused);
    // Needed before the next check, whose bound means nothing if Q was never pressed.
    ASSERT_NE(qFrame, 0);
    EXPECT_LE(lastFrame, qFrame + 2) << "the hub's quit stops the run at once";
}

TEST(KeepAwake, WithoutAWindowTheDisplayCallDoesNothing) {
    // No SDL video at all, then SDL's dummy driver: neither has an X display to reset.
    platform::keepDisplayAwake();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform::keepDisplayAwake();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
