#pragma once

namespace Tarn {

class GamePad;

// Told of a game pad's button presses and releases, by button number.
class GamePadListener {
public:
    virtual ~GamePadListener() = default;
    virtual void buttonDown(GamePad& pad, int button) = 0;
    virtual void buttonUp(GamePad& pad, int button) = 0;
};

} // namespace Tarn
