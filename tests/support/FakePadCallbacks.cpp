/*
 * Answers a callback table's controller entries from one pad object. The entries are static
 * functions with no object argument, so they reach the pad through a file-level pointer that the
 * constructor sets and the destructor clears. They may therefore be called only while that object
 * lives.
 */
#include "support/FakePadCallbacks.h"

namespace zeltest {

namespace {
FakePadCallbacks* current = nullptr;
} // namespace

FakePadCallbacks::FakePadCallbacks(PilotItfCallbacks& table) : table_(table) {
    current = this;
    table_.pilotJoystickButton = &FakePadCallbacks::button;
    table_.pilotJoystickBack = &FakePadCallbacks::backButton;
    table_.pilotJoystickStart = &FakePadCallbacks::startButton;
    table_.pilotJoystickRawButton = &FakePadCallbacks::hatState;
}

FakePadCallbacks::~FakePadCallbacks() {
    table_.pilotJoystickButton = nullptr;
    table_.pilotJoystickBack = nullptr;
    table_.pilotJoystickStart = nullptr;
    table_.pilotJoystickRawButton = nullptr;
    current = nullptr;
}

unsigned char FakePadCallbacks::button(int joystick, int number) {
    // Counted before the checks, so reads of other joysticks or of numbers outside 1 to 12 count
    // too.
    ++current->buttonReads;
    // The range also keeps the index inside the 13-element array.
    if (joystick != 0 || number < 1 || number > 12) {
        return 0;
    }
    return current->buttons[number] ? 1 : 0;
}

unsigned char FakePadCallbacks::backButton(int joystick) {
    return joystick == 0 && current->back ? 1 : 0;
}

unsigned char FakePadCallbacks::startButton(int joystick) {
    return joystick == 0 && current->start ? 1 : 0;
}

unsigned char FakePadCallbacks::hatState(int joystick, int index) {
    ++current->hatReads;
    return joystick == 0 && index == 0 ? current->hat : 0;
}

} // namespace zeltest
