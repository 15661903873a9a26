#pragma once

namespace Tarn {

// Told of key presses and releases as (character, key code, modifiers); the keyboard
// documents what the three values hold.
class KeyboardListener {
public:
    virtual ~KeyboardListener() = default;
    virtual void keyUp(int character, int keyCode, int modifiers) = 0;
    virtual void keyDown(int character, int keyCode, int modifiers) = 0;
};

} // namespace Tarn
