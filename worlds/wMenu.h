#pragma once

// The hub, world 0: the doors to the other worlds. Its functions are the game's own
// (worlds/wMenu.cpp).
namespace hub {

// Its milestone file, below the data folder's "persistence/".
constexpr const char* kMilestoneFile = "menu.zvp";

} // namespace hub
