#pragma once

#include "framework/Controller.h"
#include "framework/Vector2.h"

namespace Tarn {

// A mouse. Only mouse 0 is ever connected, and only mouse 0 is driven by the window.
class Mouse : public Controller {
public:
    explicit Mouse(int mouseIndex) : index(mouseIndex) {}

    // Tells the game of a change of connection.
    void setConnected(bool value) override;

    TarnLib::Vector2 position;
    int index;
    bool leftButtonDown = false;
    bool rightButtonDown = false;
    bool middleButtonDown = false;
};

} // namespace Tarn
