/*
 * Stores a device's connection state before calling the matching notice, so the game already sees
 * the new value; setting the same value again sends nothing.
 */
#include "framework/Controller.h"

#include "framework/Environment.h"
#include "framework/Game.h"

namespace Tarn {

void Controller::changeConnected(bool value, int index, Notice connectedNotice,
                                 Notice disconnectedNotice) {
    if (value == connected) {
        return;
    }
    connected = value;
    Game* game = env().game;
    if (game != nullptr) {
        (game->*(value ? connectedNotice : disconnectedNotice))(index);
    }
}

} // namespace Tarn
