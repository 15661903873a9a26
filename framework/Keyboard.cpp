/*
 * Passes key presses and releases on to registered listeners, in the order they were added.
 * Nothing is sent while the keyboard is inactive, and each event walks its own copy of the list,
 * so a listener added or removed during an event changes only the next one.
 */
#include "framework/Keyboard.h"

#include <algorithm>

namespace Tarn {

// Duplicates are kept: a listener added twice is told twice, and needs two removals.
void Keyboard::addListener(KeyboardListener* listener) {
    listeners.push_back(listener);
}

void Keyboard::removeListener(KeyboardListener* listener) {
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) {
        listeners.erase(it);
    }
}

void Keyboard::keyDown(int character, int keyCode, int modifiers) {
    if (listeners.empty() || !isActive()) {
        return;
    }
    // A listener may remove itself while being told; walk a copy.
    const std::vector<KeyboardListener*> told = listeners;
    for (KeyboardListener* listener : told) {
        listener->keyDown(character, keyCode, modifiers);
    }
}

void Keyboard::keyUp(int character, int keyCode, int modifiers) {
    if (listeners.empty() || !isActive()) {
        return;
    }
    const std::vector<KeyboardListener*> told = listeners;
    for (KeyboardListener* listener : told) {
        listener->keyUp(character, keyCode, modifiers);
    }
}

} // namespace Tarn
