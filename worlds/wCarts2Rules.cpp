// World 19, the two-cart world: the carts built in code, the breaks, the piece a landed flower
// takes, and the scene's image slots.
#include "physics/TinkerToy.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"
#include "worlds/wCarts2.h"

#include <iterator>

namespace carts2 {

namespace {

// The masses before their bodies are shifted.
constexpr mission::MassRow kMasses[kMassCount] = {
    {"IMAGE_POKEY", true, 1.0, 0.0, 2.0, 0.9, 1.8},  // the front cart's driver
    {"IMAGE_WRB", false, 1.0, -3.0, 0.0, 0.7, 1.4},  // its wheels
    {"IMAGE_WRB", false, 1.0, 3.0, 0.0, 0.7, 1.4},   //
    {"IMAGE_WRB", false, 1.0, -2.0, -2.0, 0.5, 1.0}, // its hitches
    {"IMAGE_WRB", false, 1.0, 2.0, -2.0, 0.5, 1.0},  //
    {"IMAGE_WRB", false, 2.0, 0.0, 2.0, 0.9, 1.8},   // the driven cart's top
    {"IMAGE_WRB", false, 2.0, -3.0, 0.0, 0.7, 1.4},  // its wheels
    {"IMAGE_WRB", false, 2.0, 3.0, 0.0, 0.7, 1.4},   //
    {"IMAGE_WRB", false, 1.0, -2.0, -2.0, 0.5, 1.0}, // its hitches
    {"IMAGE_WRB", false, 1.0, 2.0, -2.0, 0.5, 1.0},  //
};
// Each cart's seven rods, then its wheels' two fixed slots: constraints 0 to 8 the front cart's,
// 9 to 17 the driven cart's.
constexpr carts::Rod kCartRods[] = {{0, 1}, {0, 2}, {1, 4}, {2, 3}, {1, 3}, {2, 4}, {3, 4}};
constexpr int kRodsPerCart = static_cast<int>(std::size(kCartRods));
// Seven rods and two wheel slots make 9, and two carts make 18, which must equal kConstraintCount.
// One more rod per cart would need 20.
constexpr int kConstraintsPerCart = kRodsPerCart + 2;

constexpr double kTrackerStiffness = 120.0;
constexpr double kTrackerDamping = 18.0;
constexpr double kAnchorStiffness = 95.0;
constexpr double kAnchorDamping = 0.0;
// Each stop is far stiffer than its spring, 20000 against 95 here and 10000 against 75 for the
// coupling, so the ends resist strongly before they can pass each other and cause a break.
constexpr double kAnchorStop = 2.0; // m, the compression stop's length
constexpr double kAnchorStopStiffness = 20000.0;
constexpr double kCouplingStiffness = 75.0;
constexpr double kCouplingDamping = 0.5;
constexpr double kCouplingStop = 2.1;
constexpr double kCouplingStopStiffness = 10000.0;

// The first number is the slot, and the slot constants in wCarts2Draw.cpp must agree with it.
// Slots 11 to 16 are not filled from this table.
const std::vector<carts::SceneImage> kScene = {
    {0, "IMAGE_BG_ZIPLINE", 60.0, 1024.0},
    {1, "IMAGE_WRB", 1.0, 64.0},
    {2, "IMAGE_CARTS2TRUSS", 8.333333, 150.0},
    {3, "IMAGE_CARTS2TIERRABOT", 8.333333, 72.0},
    {4, "IMAGE_CARTS2BBOARD", 8.333333, 100.0},
    {5, "IMAGE_CARTS2TIERRALFT", 8.333333, 72.0},
    {6, "IMAGE_CARTS2TIERRARGT", 8.333333, 72.0},
    {7, "IMAGE_WHEEL2_GB", 3.5, 160.0},
    {8, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0},
    {9, "IMAGE_CARTS2RLIGHT", 8.333333, 100.0},
    {10, "IMAGE_BG_ROPR_GRAY", 105.0, 8.0},
    {17, "IMAGE_BLADE", 2.5, 100.0},
    {18, "IMAGE_FLOR1", 2.0, 127.0},
    {19, "IMAGE_FLOR2", 2.0, 127.0},
    {20, "IMAGE_FLOR3", 2.0, 127.0},
    {21, "IMAGE_FLOR4", 2.0, 127.0},
    {22, "IMAGE_FLOR5", 2.0, 127.0},
    {23, "IMAGE_FLOR6", 2.0, 127.0},
};

} // namespace

// Returns the one table, which lives as long as the program, so callers may keep the reference.
const std::vector<carts::SceneImage>& sceneImages() {
    return kScene;
}

// Both carts are defined around the same local origin and then shifted apart. The driver moves
// from (0, 2) to (65, 2), which carries the front cart's left hitch from x -2 to 63; the driven
// cart's hitches land at 43 and 47.
void buildCraft(TinkerToy& craft) {
    mission::defineMasses(craft, kMasses);
    // The ranges include both ends, 0 to 4 and 5 to 9, so the masses of one body must stay next to
    // each other in kMasses.
    const int first[] = {kDriver, kDrivenTop};
    const int last[] = {kFrontRightHitch, kDrivenRightHitch};
    craft.defineBodies(2, first, last);
    craft.shiftBodyPointTo(0, kDriver, kFrontX, 2.0);
    craft.shiftBodyPointTo(1, kDrivenTop, kDrivenX, 2.0);
    craft.finishDefinition();

    craft.setNumberOfConstraints(kConstraintCount, 0);
    for (int cart = 0; cart < 2; ++cart) {
        // The second cart starts at constraint 9 and mass 5, so the rod {3, 4} joins masses 8 and
        // 9 there.
        carts::defineCart(craft, cart * kConstraintsPerCart, kCartRods,
                          cart == 0 ? kDriver : kDrivenTop);
    }
    craft.setGravity(-kGravity);

    craft.setNumberOfPositionTrackers(1);
    craft.initPositionTracker(0, kTrackerStiffness, kTrackerDamping);
    // The two heights are equal, so the anchor slides level at y -2, the height of the hitches. A
    // command of 0.5 puts it at 25 + 17.5 = 42.5.
    craft.setPositionTrackerLinearTrajectory(0, kAnchorX0, kAnchorX1, kAnchorY, kAnchorY);
    craft.setNumberOfSprings(2);
    // The tracker is set up first because this spring names it by index. With the anchor at 25 and
    // the hitch at 43, the spring starts 18 m long.
    craft.attachSpringToPositionTracker(kAnchorSpring, kDrivenLeftHitch, 0, kAnchorStiffness,
                                        kAnchorDamping);
    craft.setSpringCompressionBumper(kAnchorSpring, kAnchorStop, kAnchorStopStiffness);
    // Joins x 47 to x 63, a gap of 16 m at the start.
    craft.attachSpring(kCoupling, kDrivenRightHitch, kFrontLeftHitch, kCouplingStiffness,
                       kCouplingDamping);
    craft.setSpringCompressionBumper(kCoupling, kCouplingStop, kCouplingStopStiffness);
    carts::showSprings(craft, 2);
}

// The test is strict, so an anchor level with the hitch does not break it. A hitch at 49 with the
// anchor at 50 gives -1 and breaks.
bool leftBreaks(double hitchX, double anchorX) {
    return hitchX - anchorX < 0.0;
}

// Also strict. The start positions, 63 and 47, are far from a break; 55 against 55.5 is one.
bool rightBreaks(double frontHitchX, double drivenHitchX) {
    return frontHitchX < drivenHitchX;
}

// Masses 3 and 9 both count as the front loss because they are the two ends of the same coupling.
// For example, with nothing lost, a flower at 50 against a top at 45 takes mass 3; a second one
// there takes mass 8. With only the driven hitch lost, one at 40 takes mass 9.
Landing landingTakes(double flowerX, double drivenTopX, bool frontHitchLost, bool drivenHitchLost) {
    const bool right = flowerX > drivenTopX;
    if (right && !frontHitchLost) {
        return {kFrontLeftHitch, true};
    }
    if (!right && drivenHitchLost) {
        return {kDrivenRightHitch, true};
    }
    return {kDrivenLeftHitch, false};
}

} // namespace carts2
