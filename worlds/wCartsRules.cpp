// World 18, the cart world: its rules as free functions (the blade, the flowers, the hitches and
// wheels), the scene's image slots that the other worlds of the track share, and the cart built
// in code.
#include "physics/TinkerToy.h"
#include "toolkit/ImageManager.h"
#include "toolkit/Random.h"
#include "toolkit/SoundPlayer.h"
#include "worlds/missionCraft.h"
#include "worlds/missionFrame.h"
#include "worlds/wCarts.h"

#include <cmath>
#include <numbers>

namespace carts {

namespace {

// The cart's masses before the body is shifted.
constexpr mission::MassRow kMasses[] = {
    {"IMAGE_POKEY", true, 2.0, 0.0, 2.0, 0.9, 1.8},  // driver
    {"IMAGE_WRB", false, 2.0, -3.0, 0.0, 0.7, 1.4},  // left wheel
    {"IMAGE_WRB", false, 2.0, 3.0, 0.0, 0.7, 1.4},   // right wheel
    {"IMAGE_WRB", false, 1.0, -2.0, -2.0, 0.5, 1.0}, // left hitch
    {"IMAGE_WRB", false, 1.0, 2.0, -2.0, 0.5, 1.0},  // right hitch
};
constexpr int kMassCount = static_cast<int>(std::size(kMasses));

// Each pair holds row numbers of kMasses, so {0, 1} ties the driver to the left wheel. Reordering
// the masses means renumbering the rods.
constexpr Rod kRods[] = {{0, 1}, {0, 2}, {1, 4}, {2, 3}, {1, 3}, {2, 4}, {3, 4}};
constexpr int kRodCount = static_cast<int>(std::size(kRods));
// The anchors: each follows command real 4 along its line of the track, s = 0 at its first point
// and s = u at rest.
struct TrackerRow {
    double x0;
    double x1;
    double y;
};
// Both lines are 25 m long, which keeps the anchors 40 m apart whenever they share the same s.
// Their y of -2 is also the hitches' height, so the springs start level.
constexpr TrackerRow kTrackers[] = {{10.0, 35.0, -2.0}, {50.0, 75.0, -2.0}};
constexpr double kTrackerStiffness = 120.0;
constexpr double kTrackerDamping = 18.0;
constexpr double kSpringStiffness = 20.0;
constexpr double kSpringDamping = 0.5;

const std::vector<SceneImage> kScene = {
    {0, "IMAGE_BG_ZIPLINE", 60.0, 1024.0},   {1, "IMAGE_WRB", 1.0, 64.0},
    {2, "IMAGE_CART1TRUSS", 5.0, 100.0},     {3, "IMAGE_CART1GROUND", 5.0, 72.0},
    {4, "IMAGE_CART1BILLBOARD", 5.0, 100.0}, {5, "IMAGE_CART1WALLLEFT", 5.0, 72.0},
    {6, "IMAGE_CART1WALLRIGHT", 5.0, 72.0},  {7, "IMAGE_WHEEL2_GB", 4.5, 160.0},
    {8, "IMAGE_BG_FF_REDLIGHT", 2.0, 118.0}, {9, "IMAGE_CART1RIGHTLIGHT", 5.0, 100.0},
    {10, "IMAGE_BG_ROPR_GRAY", 65.0, 8.0},   {17, "IMAGE_BLADE", 2.0, 100.0},
    {18, "IMAGE_FLOR1", 1.5, 127.0},         {19, "IMAGE_FLOR2", 1.5, 127.0},
    {20, "IMAGE_FLOR3", 1.5, 127.0},         {21, "IMAGE_FLOR4", 1.5, 127.0},
    {22, "IMAGE_FLOR5", 1.5, 127.0},         {23, "IMAGE_FLOR6", 1.5, 127.0},
};

} // namespace

const std::vector<std::string>& eventNames() {
    static const std::vector<std::string> names = {"RunLevel1", "RunLevel2", "MissionAccomplished"};
    return names;
}

const std::vector<SceneImage>& sceneImages() {
    return kScene;
}

void setSceneImages(ImageManager& images) {
    setSceneImages(images, kScene);
}

// Takes the scene as an argument so that a caller with a different slot table can use the same
// loop.
void setSceneImages(ImageManager& images, const std::vector<SceneImage>& scene) {
    for (const SceneImage& image : scene) {
        images.setImage(image.slot, image.id, image.metres, image.pixels);
    }
}

// Returns an index into dotImages, so the constants here must follow the order of that array.
// Flowers count from 1: the fourth slot gives 4 and a green dot, while the third and sixth fall
// through to red.
int burstDot(int flowerSlot) {
    constexpr int kRed = 0;
    constexpr int kOrange = 2;
    constexpr int kGreen = 3;
    const int flower = flowerSlot - kFirstFlowerSlot + 1;
    if (flower == 1 || flower == 2) {
        return kOrange;
    }
    if (flower == 4 || flower == 5) {
        return kGreen;
    }
    return kRed;
}

const std::array<const char*, 6>& dotImages() {
    static const std::array<const char*, 6> dots = {"IMAGE_DOTR", "IMAGE_DOTY", "IMAGE_DOTO",
                                                    "IMAGE_DOTG", "IMAGE_DOTP", "IMAGE_DOTB"};
    return dots;
}

// The blade comes out only while the sideways speed, in either direction, is below the limit; a
// speed equal to the limit already puts it away.
bool bladeOut(bool usable, double vx) {
    return usable && std::fabs(vx) < kBladeStillSpeed;
}

void turnBlade(Blade& blade, double dt) {
    blade.angle += kBladeTurnRate * dt;
    // One turn is taken off at most, which is enough as long as a single step adds less than a
    // full turn.
    if (blade.angle > kBladeWrap) {
        blade.angle -= 2.0 * std::numbers::pi;
    }
}

void spinBlade(Blade& blade, bool out, double dt, SoundPlayer& sounds) {
    if (out) {
        blade.out = true;
        // The volume is set from the spin before it grows, so the hum starts at 0 and follows one
        // step behind the blade.
        sounds.setSpecVolume(kHum, static_cast<float>(blade.spin));
        blade.spin = std::min(1.0, blade.spin + kSpinUpRate * dt);
        return;
    }
    // The hum is silenced only on the step in which the blade goes in. The spin drops to 0 at
    // once, so the next time out starts from nothing.
    if (blade.out) {
        sounds.setSpecVolume(kHum, 0.0f);
    }
    blade.out = false;
    blade.spin = 0.0;
}

// Returns the score earned in this step, which is zero whenever the blade is in; the caller adds
// it up.
double stepBlade(Blade& blade, double vx, double dt, SoundPlayer& sounds) {
    const bool out = bladeOut(blade.usable, vx);
    spinBlade(blade, out, dt, sounds);
    return out ? kScoreRate * dt : 0.0;
}

// The hum is started once and then held at volume 0, because spinBlade only changes the volume and
// never starts the sound.
void startHum(SoundPlayer& sounds) {
    sounds.play(kHum, 1.0f, false, true);
    sounds.setSpecVolume(kHum, 0.0f);
}

// The reach grows with the blade: 0.75 m at spin 0, 1.125 m at 0.5 and 1.5 m at full spin.
double popDistance(double spin) {
    return 0.75 * spin + 0.75;
}

bool pops(const Blade& blade, double bladeX, double bladeY, double flowerX, double flowerY) {
    return blade.out && std::hypot(flowerX - bladeX, flowerY - bladeY) < popDistance(blade.spin);
}

// A jump longer than kPullInBeyond is cut to a fraction of itself, measured from the previous x
// and keeping its direction; shorter jumps pass unchanged.
double pullIn(double x, double previous) {
    const double d = x - previous;
    return std::fabs(d) > kPullInBeyond ? previous + kPullInFraction * d : x;
}

// Piecewise linear in the sideways distance d from the previous flower. At d = 10 the speed is
// nearest - 9 * firstSlope, at d = 30 it is middle - 8 * secondSlope, and from 40 on it is
// farthest.
double level2FallSpeed(double d, const FallSpeeds& speeds) {
    if (d < 1.0) {
        return speeds.nearest;
    }
    if (d < 22.0) {
        return speeds.nearest - (d - 1.0) * speeds.firstSlope;
    }
    if (d < 40.0) {
        return speeds.middle - (d - 22.0) * speeds.secondSlope;
    }
    return speeds.farthest;
}

Flower drawFlower(Random& random, double previousX, int level, const FlowerField& field) {
    Flower flower;
    flower.x =
        pullIn(random.floatRange(static_cast<float>(field.minX), static_cast<float>(field.maxX)),
               previousX);
    flower.y = kFlowerStartY;
    // The distance is taken after pullIn has moved x, so the fall speed suits the place where the
    // flower really appears.
    flower.fallSpeed = level == 2 ? level2FallSpeed(std::fabs(flower.x - previousX), field.speeds)
                                  : kLevel1FallSpeed;
    const double spin =
        random.floatRange(static_cast<float>(kMinFlowerSpin), static_cast<float>(kMaxFlowerSpin));
    flower.spin = random.uniform() < 0.5f ? -spin : spin;
    flower.angle = 0.0;
    flower.slot = random.intRange(kFirstFlowerSlot, kLastFlowerSlot);
    return flower;
}

bool hitchBreaks(double gap) {
    return gap < kHitchBreak;
}

// Takes the wheel on the flower's side of the driver, or the other one if that is already gone,
// and gives -1 when both are lost. A flower exactly above the driver counts as left.
int wheelLost(double flowerX, double driverX, bool leftLost, bool rightLost) {
    const bool right = flowerX > driverX;
    const int near = right ? kRightWheel : kLeftWheel;
    const int far = right ? kLeftWheel : kRightWheel;
    const auto lost = [&](int wheel) { return wheel == kLeftWheel ? leftLost : rightLost; };
    if (!lost(near)) {
        return near;
    }
    return lost(far) ? -1 : far;
}

// Fills rods.size() + 2 constraint slots from first on, the last two fixing the wheels, so the
// caller must have made room for them. Rod ends are offset by firstMass, which lets a cart sit
// behind other masses.
void defineCart(TinkerToy& craft, int first, std::span<const Rod> rods, int firstMass) {
    const int count = static_cast<int>(rods.size());
    for (int r = 0; r < count; ++r) {
        const Rod& rod = rods[static_cast<std::size_t>(r)];
        craft.setConstraintConstLength(first + r, firstMass + rod.a, firstMass + rod.b);
        craft.setConstraintImage(first + r, "IMAGE_RODB", 64, 28);
    }
    mission::setFixedSlot(craft, first + count, firstMass + kLeftWheel, 0.0);
    mission::setFixedSlot(craft, first + count + 1, firstMass + kRightWheel, 0.0);
}

void showSprings(TinkerToy& craft, int count) {
    for (int s = 0; s < count; ++s) {
        craft.setSpringImg(s, "IMAGE_SPRINGLO", 277, 36, true, 0.8);
    }
}

// The trackers must exist before the springs are attached to them. The two arguments apply to the
// springs alone; the trackers keep their own constants.
void trackHitches(TinkerToy& craft, double stiffness, double damping) {
    craft.setNumberOfPositionTrackers(2);
    for (int t = 0; t < 2; ++t) {
        craft.initPositionTracker(t, kTrackerStiffness, kTrackerDamping);
        craft.setPositionTrackerLinearTrajectory(t, kTrackers[t].x0, kTrackers[t].x1,
                                                 kTrackers[t].y, kTrackers[t].y);
    }
    craft.setNumberOfSprings(2);
    craft.attachSpringToPositionTracker(0, kLeftHitch, 0, stiffness, damping);
    craft.attachSpringToPositionTracker(1, kRightHitch, 1, stiffness, damping);
    showSprings(craft, 2);
}

void buildCraft(TinkerToy& craft) {
    mission::defineMasses(craft, kMasses);
    const int first[] = {0};
    // The body's range includes its last mass, hence the - 1; all five masses form a single body.
    const int last[] = {kMassCount - 1};
    craft.defineBodies(1, first, last);
    craft.shiftBodyPointTo(0, kDriver, kCartX, 2.0);
    craft.finishDefinition();

    craft.setNumberOfConstraints(kRodCount + 2, 0);
    defineCart(craft, 0, kRods, 0);
    craft.setGravity(-kGravity);
    trackHitches(craft, kSpringStiffness, kSpringDamping);
}

// Command values of 2 and above mean level 2; everything else, zero and negatives included, falls
// back to level 1.
int levelFrom(int command) {
    return command >= 2 ? 2 : 1;
}

} // namespace carts
