#pragma once

#include "framework/Controller.h"
#include "framework/Vector2.h"

namespace Tarn {

// A game pad, polled every unpaused frame.
class GamePad : public Controller {
public:
    explicit GamePad(int padIndex) : index(padIndex) {}

    // Tells the game of a change of connection.
    void setConnected(bool value) override;

    int index;
    TarnLib::Vector2 leftStick;
    TarnLib::Vector2 rightStick;
    float leftTrigger = 0.0f;
    float rightTrigger = 0.0f;
    bool buttons[14] = {};
};

} // namespace Tarn
