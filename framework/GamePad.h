#pragma once

#include "framework/Controller.h"
#include "framework/GamePadListener.h"
#include "framework/Vector2.h"

#include <vector>

namespace Tarn {

// A game pad, polled every unpaused frame: two sticks with components from -1 to 1, two
// triggers from 0 to 1 and fourteen buttons. Button numbers: A 0, B 1, X 2, Y 3, the
// shoulders 4 and 5, the stick presses 6 and 7, Start 8, Back 9, the d-pad up 10, down 11,
// left 12 and right 13.
class GamePad : public Controller {
public:
    static constexpr int kButtons = 14;

    explicit GamePad(int padIndex) : index(padIndex) {}

    // Store the button's flag and tell the listeners while the pad is active; a button
    // number outside 0 to 13 is ignored.
    void buttonDown(int button);
    void buttonUp(int button);
    // Tells the game of a change of connection.
    void setConnected(bool value) override;

    int index;
    std::vector<GamePadListener*> listeners;
    TarnLib::Vector2 leftStick;
    TarnLib::Vector2 rightStick;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
    bool buttons[kButtons] = {};

private:
    void setButton(int button, bool down);
};

} // namespace Tarn
