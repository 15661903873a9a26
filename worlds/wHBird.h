#pragma once

// The humming-bird world (world 22, "HBird", shown as HumBird): a bird built in code, flown only
// by the pilot module, hovers with its centre of mass at 5 m; while it does, a blade whirls on a
// tip above its head and pops the flowers falling onto it. Levels 1 and 2 are practice; level 3
// asks for ten pops, and every missed flower costs points and, from the third on, parts of the
// bird.
//
// The game object keeps one HBirdMission record for the entry. The rules (roll and roll rate, the
// whirl test, the flowers' side and speed, what a miss breaks, the heads-up layout) and the
// bird's construction are free functions here that tests call without the game object. The
// channels the world shares with the pilot modules are in pilots/HBirdChannels.h.

#include "pilots/HBirdChannels.h"
#include "toolkit/Explosion.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ImageManager;
class TinkerToy;

namespace Tarn {
class Image;
} // namespace Tarn

namespace mission {
struct ScreenText;
} // namespace mission

namespace hbird {

constexpr int kWorld = 22;
constexpr const char* kGroup = "HumBird";
constexpr const char* kBoundaryPath = "res/carts/boundaryHBird.bnd";
constexpr const char* kMilestoneFile = "humBird.zvp";
constexpr const char* kPassCodeFile = "passcodes/passHumBird.txt";

// The world's milestones, in file order.
enum Event { RunLevel1 = 0, RunLevel2, RunLevel3, MissionAccomplished, EventCount };
const std::vector<std::string>& eventNames();

// ---- The scene's images ----

struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
};
// Slots 0 to 11 (the scene and its props), 17 (the blade) and 18 to 23 (the flowers).
const std::vector<SceneImage>& sceneImages();
void setSceneImages(ImageManager& images);
constexpr int kBackdropSlot = 10;
constexpr int kPadSlot = 11;
constexpr int kBladeSlot = 17;
constexpr int kFirstFlowerSlot = 18;
constexpr int kLastFlowerSlot = 23;

// ---- The bird ----

constexpr double kGravity = 2.0;
constexpr int kHead = 0;
constexpr int kBody = 1;
constexpr int kRightSide = 2;
constexpr int kLeftSide = 3;
constexpr int kLeftFoot = 4;
constexpr int kRightFoot = 5;
constexpr int kLeftWeight = 6;
constexpr int kRightWeight = 7;
constexpr int kMassCount = 8;
constexpr int kRodCount = 13;
constexpr int kGyroCount = 9;
// The head's place at the start; every mass is moved by (30, -7.28) from the drawing's.
constexpr double kStartX = 30.0;
constexpr double kStartHeadY = -2.58;

// Builds the bird on a fresh craft: eight masses, five relative thrusters, the feet's spring
// pads, one body shifted so that the head stands on (30, -2.58), 13 rigid rods (nine of them
// with gyros, four breaking at 100 N), the gyros given to the masses, and gravity -2.
void buildCraft(TinkerToy& craft);

// The roll angle from the positions of masses 2 and 3, and its rate from their velocities.
double roll(double x2, double y2, double x3, double y3);
double rollRate(double x2, double y2, double vx2, double vy2, double x3, double y3, double vx3,
                double vy3);

// The level from command integer 127, held to 1..3.
int levelFrom(int command);

// ---- The blade ----

constexpr double kBladeSpeed = 8.0; // rad/s
constexpr double kBladeWrap = 6.28; // the angle loses 2 pi once past this
constexpr double kWhirlGrowth = 2.0;
constexpr double kScoreRate = 100.0; // points per second with the tip under the flower
constexpr double kScoreReach = 0.6;  // m across
constexpr const char* kHum = "Whirl";

// Whether the blade whirls: allowed and the centre of mass within the tolerance of the hover
// height.
bool whirls(bool allowed, double cgY);
// The tip for the head's position and the roll angle: 1.2 m above the head along the bird.
void tipOf(double headX, double headY, double rollAngle, double& tipX, double& tipY);
// The pop distance for a whirl level: 0.75 x level + 0.75 m.
double popRadius(double whirlLevel);

// ---- The flowers ----

constexpr double kReleaseY = 58.0;
constexpr double kMissY = -14.0;
constexpr double kFirstX = 30.0;
constexpr double kFirstY = 70.0;
constexpr double kFirstFactor = 15.0;
constexpr double kFallPerFactor = 0.32; // m/s of fall speed per unit of speed factor
constexpr int kGoal = 10;
constexpr int kFeetPop = 6;        // the pop count at which the feet drop off
constexpr int kLateFeetPop = 1111; // a second such count, reached only in practice

// The speed factor of a flower placed d metres (sideways) from the previous one.
double speedFactor(double d);
// Whether the next flower falls on the left (12 to 40 m) rather than the right (60 to 88 m).
bool leftSide(int sameSpot, int misses, int popped);
// The rod a competition miss breaks: 4 at the third miss (the blade can no longer whirl), 0 at
// the fourth, 1 at the fifth; -1 otherwise.
int rodBrokenAtMiss(int misses);

// Where the next flower starts and how fast it falls, for the drawn x and the mission's counts:
// the first flower of a run (popped 0) at (30, 70) with factor 15; after the sixth pop (and the
// 1111th) straight above the last one (factor 20, and 10), the feet dropping off.
struct FlowerPlace {
    double x = kFirstX;
    double y = kFirstY;
    double factor = kFirstFactor;
    double fallSpeed = kFallPerFactor * kFirstFactor;
    bool dropFeet = false;
    bool sameSpot = false; // counted in the same-spot count
};
FlowerPlace placeFlower(double drawnX, double previousX, int popped);

// ---- The heads-up texts ----

// The y (screen fraction from the bottom) of the line after the pilot's lines: 0.65 without
// lines, else 0.61 less 0.032 for each line shown.
double headsUpY(int pilotLines);

} // namespace hbird

// The world's state for one entry, set at every Init.
struct HBirdMission {
    int level = 1;
    int goal = hbird::kGoal;
    int popped = 0;
    int released = 0;
    int misses = 0;
    int sameSpot = 0;
    int pilotLines = 0;
    bool showPerformance = false;
    bool complete = false;
    bool competition = false;
    bool flowerDue = false;
    bool flowerShown = false;
    bool whirling = false;
    bool whirlAllowed = true;
    double thrustFactor = 1.0;
    double score = 0.0;
    double bladeAngle = 0.0;
    double whirlLevel = 0.0;
    double tipX = 0.0;
    double tipY = 0.0;
    double flowerX = hbird::kFirstX;
    double flowerY = hbird::kFirstY;
    double fallSpeed = 7.0;
    double flowerSpin = 0.0;
    double spinRate = 0.0;
    int flowerSlot = hbird::kFirstFlowerSlot;
    double previousX = hbird::kFirstX;
    double bestAtEntry = 0.0;
    bool passWritten = false;
    std::string passLine;
    std::string scoreText;
    std::string bestText;
    std::unique_ptr<Explosion> explosion;
    std::array<Tarn::Image*, 6> dots{}; // IMAGE_DOTR, DOTY, DOTO, DOTG, DOTP, DOTB
};

namespace hbird {

// The heads-up texts left-aligned at screen fractions: the pilot's panel when it has lines, then
// with the performance shown the score and (a best above 1) the best.
std::vector<mission::ScreenText> headsUpTexts(const std::vector<mission::ScreenText>& pilotPanel,
                                              const HBirdMission& w);
// The texts of a completed mission, centred: "Mission Complete.", with the performance shown
// the score and "A New Personal Best!!" or the best before this run, and the pass-code line.
std::vector<mission::ScreenText> completeTexts(const HBirdMission& w);

} // namespace hbird
