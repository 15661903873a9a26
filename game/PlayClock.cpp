#include "game/PlayClock.h"

#include "game/PilotItf.h"
#include "platform/KeepAwake.h"
#include "toolkit/KeyState.h"

namespace {

constexpr int kJoystick = 0;
constexpr int kLowestButton = 1;
constexpr int kHighestButton = 12;

// Joystick 0's buttons through the pilot record's callback table; an entry not installed yet
// reads as up.
bool logicalButtonDown(const PilotItf& pilot, int button) {
    if (button < kLowestButton || button > kHighestButton) {
        return false;
    }
    const auto read = pilot.callbacks.pilotJoystickButton;
    return read != nullptr && read(kJoystick, button) != 0;
}

bool backDown(const PilotItf& pilot) {
    const auto read = pilot.callbacks.pilotJoystickBack;
    return read != nullptr && read(kJoystick) != 0;
}

bool startDown(const PilotItf& pilot) {
    const auto read = pilot.callbacks.pilotJoystickStart;
    return read != nullptr && read(kJoystick) != 0;
}

void toggle(unsigned char& flag) {
    flag = flag != 0 ? 0 : 1;
}

} // namespace

PlayClock::PlayClock() {
    reset();
    pauseButtonWasDown = 0;
}

void PlayClock::reset() {
    introStart = -1.0f;
    outroStart = -1.0f;
    pauseEnabled = 0;
    quitEnabled = 0;
    damageLatch = 0;
    nextKeepAwake = -1.0;
    keepAwakeInterval = kKeepAwakeInterval;
}

void PlayClock::link(PilotItf* pilotRecord, KeyState* keyState) {
    pilot = pilotRecord;
    keys = keyState;
}

void PlayClock::enablePauseAndQuit(int button) {
    pauseEnabled = 1;
    pauseButton = button;
    quitEnabled = 1;
}

void PlayClock::enableQuit() {
    quitEnabled = 1;
}

void PlayClock::update(double dt) {
    const bool linked = pilot != nullptr && keys != nullptr;
    if (linked && pauseEnabled != 0) {
        updatePause();
    }
    if (!linked || pilot->names.paused == 0) {
        playTime += dt;
    }
    if (linked) {
        updateRequests();
    }
    for (Rotator& rotator : rotators) {
        if (rotator.active) {
            rotator.update(dt);
        }
    }
    keepAwake();
}

// The button toggles on its press edge only, so holding it toggles once; P is consumed.
void PlayClock::updatePause() {
    unsigned char& paused = pilot->names.paused;
    const bool down = logicalButtonDown(*pilot, pauseButton);
    if (down && pauseButtonWasDown == 0) {
        toggle(paused);
    }
    pauseButtonWasDown = down ? 1 : 0;
    if (keys->held(KeyState::P)) {
        keys->clearHeld(KeyState::P);
        toggle(paused);
    }
}

// A request once raised stays until the next switch; a key pressed meanwhile stays held.
void PlayClock::updateRequests() {
    PilotItfNames& names = pilot->names;
    if (quitEnabled != 0) {
        if (names.quitRequest == 0 && backDown(*pilot)) {
            names.quitRequest = 1;
        }
        if (names.quitRequest == 0 && keys->held(KeyState::Q)) {
            keys->clearHeld(KeyState::Q);
            names.quitRequest = 1;
        }
    }
    if (names.selectRequest == 0 && startDown(*pilot)) {
        names.selectRequest = 1;
    }
    if (names.selectRequest == 0 && keys->held(KeyState::Escape)) {
        keys->clearHeld(KeyState::Escape);
        names.selectRequest = 1;
    }
}

// The first step after a reset only sets the mark; the display is asked to stay on each time
// play time passes it. A world that sets the play time back to 0 leaves the mark where it was.
void PlayClock::keepAwake() {
    if (nextKeepAwake < 0.0) {
        nextKeepAwake = playTime + keepAwakeInterval;
    } else if (nextKeepAwake < playTime) {
        nextKeepAwake = playTime + keepAwakeInterval;
        platform::keepDisplayAwake();
    }
}
