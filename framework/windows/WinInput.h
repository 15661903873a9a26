#pragma once

#include <SDL.h>
#include <cstdint>

namespace Tarn {

// A key message of the window as the keyboard callback takes it: the key's Windows
// virtual-key code, whether it went down (auto-repeats included) or up, the modifiers held
// once the message is handled, and the character a press typed.
struct KeyMessage {
    int virtualKey = 0; // 0: a key without a virtual-key code
    bool down = false;
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    std::uint16_t character = 0; // 0: nothing typed
};

// A mouse message of the window: every button's state after the message, the wheel's turn
// (120 per notch, positive away from the user) and the pointer's position in client pixels.
struct MouseMessage {
    bool left = false;
    bool right = false;
    bool middle = false;
    bool side1 = false;
    bool side2 = false;
    int wheelDelta = 0;
    int x = 0;
    int y = 0;
};

// The Windows virtual-key code of an SDL key: letters 65 to 90, digits 48 to 57, the
// punctuation keys under their US-layout codes ('/' 191), the keypad 96 to 111. 0 for a key
// Windows has no code for (the keys of other layouts, AltGr, Compose, Power).
int virtualKeyOf(SDLKey key);

// The key code of a virtual key: its special code (Backspace -256 ... F12 -230) or -1.
int keyCodeOf(int virtualKey);

// A key event as the window would report it. With a press SDL reports the modifiers held
// before it; a pressed Shift, Ctrl or Alt adds its own bit here, as its release already
// clears it. A special key types a character only when it is Backspace, Tab, Enter or Escape
// (SDL would have Delete type 127).
KeyMessage translateKey(const SDL_KeyboardEvent& key);

// A mouse event as the window would report it, given the button states before it (as the
// last message left them). SDL reports the wheel as presses of buttons 4 and 5; their
// releases carry nothing.
MouseMessage translateMouse(const SDL_Event& event, const MouseMessage& previous);

} // namespace Tarn
