#include "framework/GamePad.h"

#include "framework/Environment.h"
#include "framework/Game.h"

namespace Tarn {

void GamePad::setConnected(bool value) {
    if (value == connected) {
        return;
    }
    connected = value;
    Game* game = env().game;
    if (game == nullptr) {
        return;
    }
    if (value) {
        game->gamePadConnected(index);
    } else {
        game->gamePadDisconnected(index);
    }
}

} // namespace Tarn
