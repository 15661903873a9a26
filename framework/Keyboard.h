#pragma once

#include "framework/Controller.h"
#include "framework/KeyboardListener.h"

#include <vector>

namespace Tarn {

// The keyboard: tells its listeners, in registration order, of every key press and release
// as (character, key code, modifiers). Modifier bits: Alt 1, Shift 2, Ctrl 4.
class Keyboard : public Controller {
public:
    void addListener(KeyboardListener* listener);
    // Removes the first occurrence; nothing when the listener is not registered.
    void removeListener(KeyboardListener* listener);
    void keyDown(int character, int keyCode, int modifiers);
    void keyUp(int character, int keyCode, int modifiers);

    std::vector<KeyboardListener*> listeners;
};

} // namespace Tarn
