#pragma once

#include "toolkit/Rotator.h"

#include <cstdint>

struct KeyState;
struct PilotItf;

// The game's play clock, stepped once per game update while no survey is showing. It turns
// controller buttons and keys into the pilot record's pause flag, quit request and
// selection-menu request; it advances the unpaused play time and the 64 rotators that worlds
// use for turning parts; it keeps the display awake during play; and it holds the fade timing
// and run time of the worlds that keep them here (the second family), and the clock every world
// reads.
//
// Buttons are read through the pilot record's callback table (joystick 0), keys through the
// key-state record; a key is consumed only when it raises its request, so a P in a world that
// does not pause, or a Q while a quit is already asked for, stays held. The requests are
// cleared only where the callback table is installed again, at the next world switch.
//
// Without its two links (before load complete, or either null) a step advances only the play
// time (counted as not paused) and the rotators, and reads no button or key.
struct PlayClock {
    static constexpr int kRotatorCount = 64;
    static constexpr int kWorldTimerCount = 8;
    static constexpr double kKeepAwakeInterval = 25.0; // seconds of play time
    // The logical game-pad button worlds pause with (the left shoulder).
    static constexpr int kDefaultPauseButton = 5;

    // Rotating parts that worlds configure; they keep turning across world switches.
    Rotator rotators[kRotatorCount];

    // Fade timing and run time of the second family of worlds.
    std::int32_t worldStateCopy = 4; // the world's copy of its state
    std::int32_t phase = 0;          // the world's own sub-state
    float introStart = -1.0f;        // on worldClock; -1 not begun
    float introLength = 0.0f;
    float outroStart = -1.0f;
    float outroLength = 0.0f;
    double playTime = 0.0; // unpaused play time, seconds
    // The environment's clock, copied by the game at the start of every update.
    float worldClock = 0.0f;
    // Times second-family worlds keep for themselves.
    double worldTimers[kWorldTimerCount] = {};

    PilotItf* pilot = nullptr;
    KeyState* keys = nullptr;

    unsigned char quitEnabled = 0;  // Back and Q raise the quit request
    unsigned char pauseEnabled = 0; // the pause button and P toggle the pause flag
    std::int32_t pauseButton = 0;   // logical button 1 to 12; others read as not pressed
    unsigned char pauseButtonWasDown = 0;
    unsigned char damageLatch = 0; // set by worlds once their craft is damaged
    double nextKeepAwake = -1.0;   // play time of the next keep-awake; -1 unset
    double keepAwakeInterval = kKeepAwakeInterval;
    // The first family's run time, advanced by the game update.
    double gameTime = 0.0;

    // Reset at once, with the pause button seen up.
    PlayClock();

    // At every world switch, before the next world's Init: no fade begun, pause and quit
    // handling off, the damage latch clear and the keep-awake mark unset. The rotators, the
    // times, the links and the pause button stay.
    void reset();

    // The links to the game's records, given at load complete and after every switch.
    void link(PilotItf* pilotRecord, KeyState* keyState);

    // Worlds switch the handling on in their Init: pausing with a game-pad button and
    // quitting (the worlds that keep their fade timing here), or quitting only (the hub).
    void enablePauseAndQuit(int button = kDefaultPauseButton);
    void enableQuit();

    // One step of dt seconds (the game's step, 0 while paused): pause, play time, quit,
    // selection menu, rotators, keep-awake, in that order.
    void update(double dt);

private:
    void updatePause();
    void updateRequests();
    void keepAwake();
};
