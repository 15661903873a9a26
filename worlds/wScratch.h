#pragma once

// The sandbox, world 10: the pilot module simulates a craft of its own in an 80 m by 60 m room.
// At entry the module describes the craft's parts (masses, sticks, thrusters, textures) in two
// exchange buffers; every frame it moves them and writes their positions and the camera into the
// third, which the world draws. The world keeps no craft and steps no physics.

#include "pilots/PilotItfCallbacks.h"

#include <array>
#include <vector>

namespace Tarn {
class Image;
} // namespace Tarn

namespace scratch {

constexpr int kWorld = 10;
constexpr const char* kGroup = "Scratch";
constexpr const char* kBoundaryPath = "res/scratch/boundaryScratch.bnd";
constexpr double kRoomWidth = 80.0; // m
constexpr double kRoomHeight = 60.0;
constexpr float kIntroSeconds = 2.08f;
constexpr float kOutroSeconds = 0.2f;
constexpr int kPauseButton = 5;

// What the layout of the buffers has room for (a texture 20 would reach the camera fields).
constexpr int kMaxMasses = PILOT_SIM_MAX_MASSES;
constexpr int kMaxSticks = PILOT_SIM_MAX_STICKS;
constexpr int kMaxThrusters = PILOT_SIM_MAX_THRUSTERS;
constexpr int kMaxTextures = PILOT_SIM_MAX_TEXTURES;
constexpr int kTextureImages = PILOT_SIM_TEXTURE_IMAGES; // "IMAGE_SCRATCHTEX0" to "...20"

// The module's result in command integer 16: 1 and 2 success, 3 missed, 4 a random sound.
constexpr int kResultInt = PILOT_SIM_RESULT;

// A part's picture and its scales at zoom 1 (a stick's length scale is taken every frame).
struct Part {
    Tarn::Image* image = nullptr;
    float scaleX = 1.0f; // a thruster's flame length; a texture's width
    float scaleY = 1.0f; // a mass's size; a stick's or thruster's width; a texture's height
    bool spring = false; // a stick drawn with a spring's 128-pixel image
};

struct World {
    // The exchange buffers, zeroed at entry (the camera fields on the whole room), and whether
    // the module simulates at all.
    std::vector<int> simInts;
    std::vector<double> simReals;
    std::vector<double> simState;
    bool simulated = false;

    // The counts the module reported, kept within the capacities.
    int masses = 0;
    int sticks = 0;
    int thrusters = 0;
    int textures = 0;
    std::array<Part, kMaxMasses> massParts{};
    std::array<Part, kMaxSticks> stickParts{};
    std::array<Part, kMaxThrusters> thrusterParts{};
    std::array<Part, kMaxTextures> textureParts{};
    Tarn::Image* nozzle = nullptr;
};

} // namespace scratch
