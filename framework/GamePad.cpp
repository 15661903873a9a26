/*
 * Stores each button change as a flag before passing it to the listeners, and routes connection
 * changes to the game's pad callbacks.
 */
#include "framework/GamePad.h"

#include "framework/Game.h"

namespace Tarn {

void GamePad::buttonDown(int button) {
    setButton(button, true);
}

void GamePad::buttonUp(int button) {
    setButton(button, false);
}

void GamePad::setButton(int button, bool down) {
    if (button < 0 || button >= kButtons) {
        return;
    }
    buttons[button] = down;
    // The flag is already stored, so an inactive pad skips only the telling.
    if (listeners.empty() || !isActive()) {
        return;
    }
    // A listener may remove itself while it is told; walk a copy.
    const std::vector<GamePadListener*> told = listeners;
    // A listener removed by an earlier one is still called from the copy, so it must outlive this
    // loop.
    for (GamePadListener* listener : told) {
        if (down) {
            listener->buttonDown(*this, button);
        } else {
            listener->buttonUp(*this, button);
        }
    }
}

void GamePad::setConnected(bool value) {
    changeConnected(value, index, &Game::gamePadConnected, &Game::gamePadDisconnected);
}

} // namespace Tarn
