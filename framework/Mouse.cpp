#include "framework/Mouse.h"

#include "framework/Environment.h"
#include "framework/Game.h"

namespace Tarn {

void Mouse::setConnected(bool value) {
    if (value == connected) {
        return;
    }
    connected = value;
    Game* game = env().game;
    if (game == nullptr) {
        return;
    }
    if (value) {
        game->mouseConnected(index);
    } else {
        game->mouseDisconnected(index);
    }
}

} // namespace Tarn
