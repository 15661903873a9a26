#pragma once

#include "framework/Controller.h"
#include "framework/KeyboardListener.h"

#include <vector>

namespace Tarn {

// The keyboard: tells its listeners, in registration order, of every key press and release
// as (character, key code, modifiers).
//
// - A printable key pressed alone: keyDown with the typed character in its typed case, key
//   code -1, modifiers 0; its release: keyUp with the key's virtual-key code (letters as
//   upper-case codes 65 to 90, digits 48 to 57), -1, 0.
// - A key pressed or released with Alt, Shift or Ctrl held: the virtual-key code, -1 (or a
//   special key's code with character 0) and the modifier bits; the typed character is not
//   delivered.
// - A special key: character 0 and its key code below. Backspace, Tab, Enter and Escape also
//   type a character, so pressed alone they give a second keyDown with 8, 9, 13 or 27, -1, 0.
class Keyboard : public Controller {
public:
    // Modifier bits.
    static constexpr int kAlt = 1;
    static constexpr int kShift = 2;
    static constexpr int kCtrl = 4;

    // Key codes: the special keys have their own, every other key has kOrdinaryKey.
    enum KeyCode : int {
        kOrdinaryKey = -1,
        kBackspace = -256,
        kTab,
        kEnter,
        kShiftKey,
        kCtrlKey,
        kPause,
        kEscape,
        kEnd,
        kHome,
        kLeft,
        kUp,
        kRight,
        kDown,
        kInsert,
        kDelete,
        kF1,
        kF2,
        kF3,
        kF4,
        kF5,
        kF6,
        kF7,
        kF8,
        kF9,
        kF10,
        kF11,
        kF12
    };
    static_assert(kF12 == -230, "the special key codes run from -256 to -230");

    void addListener(KeyboardListener* listener);
    // Removes the first occurrence; nothing when the listener is not registered.
    void removeListener(KeyboardListener* listener);
    // Tell every listener, while the keyboard is active.
    void keyDown(int character, int keyCode, int modifiers);
    void keyUp(int character, int keyCode, int modifiers);

    std::vector<KeyboardListener*> listeners;
};

} // namespace Tarn
