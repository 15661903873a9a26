#pragma once

// The two-cart world (world 19, "Carts2", shown as Zag2): the flower mission of the cart world
// (worlds/wCarts.h) on a 100 m track with two carts. A driven cart, pulled through one spring
// from a single anchor that slides along the track after the pilot's command, pushes and pulls
// the front cart, which carries the driver and the blade, through a spring coupling with
// compression stops. A hitch breaks when the anchor overtakes the driven cart (the left break)
// or when the carts run into each other (the right break). Level 1 counts the pops and no flower
// harms the carts; level 2 asks for twenty and every landed flower takes a piece off them. The
// world keeps no milestones of its own.
//
// The game object keeps one Carts2Mission record for the entry. The craft's construction and the
// rules (the breaks, the piece a landing takes) are free functions here that tests call without
// the game object; the blade, the flowers, the pop and the billboard are the cart world's.

#include "worlds/wCarts.h"

#include <string>
#include <vector>

class TinkerToy;

namespace carts2 {

constexpr int kWorld = 19;
constexpr const char* kGroup = "Carts";
constexpr const char* kBoundaryPath = "res/carts/boundaryCarts2.bnd";
constexpr const char* kPassCodeFile = "passcodes/passZag2.txt";
constexpr const char* kDumpPattern = "data/zag2dat%i%c.txt";
// The strip chart's own run files: written in the data folder, shown under the second name.
constexpr const char* kRunFileBase = "data/zag2dat";
constexpr const char* kRunLabelBase = "zelNoDelete/data/zag2dat";
constexpr double kRunLabelSeconds = 4.0;

// ---- The track ----

constexpr double kDomain = 100.0;    // m, the view's width and height
constexpr double kViewX = 50.0;      // the view's centre is (50, 0)
constexpr double kFrontX = 65.0;     // the driver's x at the start; the sensors' x offset
constexpr double kDrivenX = 45.0;    // the driven cart's top at the start; its sensors' offset
constexpr double kLeftWallX = 5.0;   // the room's walls
constexpr double kRightWallX = 97.0; // (so that the driver reaches a flower at 93 m)
constexpr double kFloorY = -10.0;

// ---- The carts ----

constexpr double kGravity = 2.0;
constexpr double kFrontMass = 5.0; // body 0, the front cart
constexpr int kDriver = 0;
constexpr int kFrontLeftWheel = 1;
constexpr int kFrontRightWheel = 2;
constexpr int kFrontLeftHitch = 3; // the coupling's front end
constexpr int kFrontRightHitch = 4;
constexpr int kDrivenTop = 5;
constexpr int kDrivenLeftWheel = 6;
constexpr int kDrivenRightWheel = 7;
constexpr int kDrivenLeftHitch = 8;  // the anchor's spring
constexpr int kDrivenRightHitch = 9; // the coupling's driven end
constexpr int kMassCount = 10;
constexpr int kConstraintCount = 18;
constexpr int kAnchorSpring = 0;
constexpr int kCoupling = 1;
// The anchor follows command real 4 along the track: x = 25 + 35 u.
constexpr double kAnchorX0 = 25.0;
constexpr double kAnchorX1 = 60.0;
constexpr double kAnchorY = -2.0;

// Builds the two carts on a fresh craft: ten masses in two bodies (the front cart's driver at
// (65, 2), the driven cart's top at (45, 2)), fourteen rods, the four wheels on fixed slots,
// gravity -2, the anchor following command real 4, its spring to the driven cart's left hitch and
// the coupling from the driven cart's right hitch to the front cart's left hitch, both with their
// compression stops.
void buildCraft(TinkerToy& craft);

// ---- The rules ----

// The flowers: x drawn from 42 to 93 m, the first previous x 30 m, Zag's fall speeds.
constexpr carts::FlowerField kField{42.0, 93.0, carts::kZagFallSpeeds};
constexpr double kFlowerStartY = 64.0;
constexpr carts::BoardLayout kBoard{15.75, 55.0, 52.0, 53.5, 52.0};
constexpr carts::PopRules kPop{kPassCodeFile, "Yippee!", kBoard, 0.2, false};

// The left break: the driven cart's left hitch (mass 8) left of the anchor.
bool leftBreaks(double hitchX, double anchorX);
// The right break: the front cart's left hitch (mass 3) left of the driven cart's right hitch
// (mass 9): the carts have run into each other.
bool rightBreaks(double frontHitchX, double drivenHitchX);

// The mass a landed level-2 flower takes, by where it landed against the driven cart's top:
// right of it the front cart's left hitch (mass 3) while the front hitch holds; at or left of it
// the driven cart's right hitch (mass 9) once the driven hitch is lost; the driven cart's left
// hitch (mass 8) in every other case. Which hitch the answer loses: front (3 or 9) or driven (8).
struct Landing {
    int mass;
    bool front;
};
Landing landingTakes(double flowerX, double drivenTopX, bool frontHitchLost, bool drivenHitchLost);

// The scene's image slots.
const std::vector<carts::SceneImage>& sceneImages();

} // namespace carts2

// The world's state for one entry, reset at every Init: the cart world's run variables and the
// two carts' breaks.
struct Carts2Mission {
    CartMission cart;
    bool leftBreakArmed = true;
    bool rightBreakArmed = true;
    bool frontHitchLost = false;
    bool drivenHitchLost = false;
};
