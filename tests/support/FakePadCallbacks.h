#pragma once

#include "pilots/PilotItfCallbacks.h"

namespace zeltest {

// The controller entries of a pilot callback table answered from a game pad the test sets by
// hand: logical buttons 1 to 12, Back, Start and hat 0 of joystick 0. Other joysticks, other
// hats and other buttons read as up or centred. One at a time; installs itself into the table
// it is given and empties those entries again when it goes.
class FakePadCallbacks {
public:
    explicit FakePadCallbacks(PilotItfCallbacks& table);
    ~FakePadCallbacks();
    FakePadCallbacks(const FakePadCallbacks&) = delete;
    FakePadCallbacks& operator=(const FakePadCallbacks&) = delete;

    bool buttons[13] = {}; // by logical number; 0 unused
    bool back = false;
    bool start = false;
    unsigned char hat = 0; // up 1, right 2, down 4, left 8
    // How often each entry was asked.
    int buttonReads = 0;
    int hatReads = 0;

private:
    static unsigned char button(int joystick, int number);
    static unsigned char backButton(int joystick);
    static unsigned char startButton(int joystick);
    static unsigned char hatState(int joystick, int index);

    PilotItfCallbacks& table_;
};

} // namespace zeltest
