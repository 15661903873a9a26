#pragma once

// The practice worlds: the circle (world 6), where the pilot flies a craft along a circle of
// radius 5 m about (10, 7.5), optionally steering along the circle's radial and tangential
// directions, and the square room (worlds 3 and 4, with a light or a heavy craft), whose
// thrust comes from the parse file "menu.txt". The parts here work without the game object; the
// worlds' own functions are in worlds/wPrCircle.cpp and worlds/wPrSquare.cpp.

#include <string>

namespace Tarn {
class Image;
} // namespace Tarn

namespace practice {

// The square room's parse file.
constexpr const char* kSquareParseFile = "menu.txt";

// The circle the circle world is flown along.
constexpr double kCentreX = 10.0;
constexpr double kCentreY = 7.5;
constexpr double kRadius = 5.0;
// Full input on a channel of the circle world's craft thrusts this much.
constexpr double kFullThrust = 5.0; // newtons

// The pictures of what a stick steers.
enum StickPicture { stickNone = 0, stickHoriz = 1, stickVert = 2, stickBoth = 3 };

// The thrust commands of polar steering: the vertical input along the outward radial direction
// (cos theta, sin theta), the horizontal input along the clockwise tangent (sin theta,
// -cos theta).
struct Thrust {
    double x = 0.0;
    double y = 0.0;
};
Thrust polarThrust(double theta, double inputH, double inputV);

// The read-outs of the circle world: speed, radius error (distance from the centre less the
// radius) and thrust force of the inputs.
double radiusError(double x, double y);
double thrustForce(double inputH, double inputV);
std::string speedText(double speed);
std::string errorText(double error);
std::string forceText(double force);

// The inputs of one control tick in single-stick mode: button 6 keeps the horizontal axis
// only, else button 8 the vertical one, else both; the left stick's picture shows which.
struct SingleStick {
    double inputH = 0.0;
    double inputV = 0.0;
    StickPicture picture = stickBoth;
};
SingleStick singleStick(double auxX, double auxY, bool button6, bool button8);

// The worlds' state for the current entry, reset at every entry.
struct World {
    // The circle world.
    double circleAngle = 0.0; // theta of the craft's first mass about the centre, radians
    int singleStickMode = 0;
    int polarMode = 0;
    int modeButtonDown = 0; // release latches of logical buttons 11 and 12
    int polarButtonDown = 0;
    double inputH = 0.0;
    double inputV = 0.0;
    StickPicture leftStick = stickHoriz;
    StickPicture rightStick = stickVert;
    std::string speed, error, force; // the formatted read-outs
    Tarn::Image* stickImages[4] = {};
    Tarn::Image* axes = nullptr;
    Tarn::Image* eHatR = nullptr;
    Tarn::Image* eHatTheta = nullptr;
    float stickScale = 0.0f;
    float stickX[2] = {}; // the stick pictures' centres, pixels from the top left
    float stickY = 0.0f;
    float axesScale = 0.0f;
    float unitScale = 0.0f;
    // Both kinds: the room's background and its scale.
    Tarn::Image* background = nullptr;
    float backgroundScale = 0.0f;
};

} // namespace practice
