#pragma once

// The usual end of a world's scripted run (zeltest::ScriptedRun::endWhen): the player has been
// in the world and is back at the hub.
#include "game/Zelvane.h"

#include <functional>
#include <utility>

namespace zeltest {

// Holds once the game, having been in the world as inWorld tells at some frame, is at the live
// hub (world 0); a run that never reaches the world never ends by it.
inline std::function<bool(Zelvane&)>
backAtTheHubAfter(std::function<bool(const Zelvane&)> inWorld) {
    return [inWorld = std::move(inWorld), entered = false](Zelvane& game) mutable {
        entered = entered || inWorld(game);
        return entered && game.currentWorld == 0 && game.worldLive;
    };
}

} // namespace zeltest
