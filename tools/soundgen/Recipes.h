#pragma once

#include "Synth.h"

#include <functional>
#include <string>
#include <vector>

namespace soundgen {

// One shipped sound: its resource id, its file below the program folder (without ".ogg")
// and how to make it.
struct Recipe {
    std::string id;
    std::string file;
    std::function<Buffer()> make;
};

// The effects, voices, loops and random groups, under "res/sounds/".
std::vector<Recipe> effectRecipes();
// The songs, under "res/music/".
std::vector<Recipe> songRecipes();

} // namespace soundgen
