#pragma once

// The cart world (world 18, "Carts", shown as Zag): a cart rides a horizontal track between two
// walls, pulled by two springs from anchors that slide along the track after the pilot's command.
// While the cart stands nearly still a blade whirls above its driver; flowers fall one at a time
// and the pilot brings the cart under each to pop it. Level 1 counts the pops; level 2 asks for
// twenty and breaks a wheel off for every flower that reaches the ground.
//
// The game object keeps one CartMission record for the entry. The rules (the blade, the flowers'
// fall speed and pull-in, the landing side, the hitches) and the craft's construction are free
// functions here that tests call without the game object; the scene's image slots, the blade and
// its hum are kept in a form the other worlds of the track (Zig) share.

#include "toolkit/Explosion.h"
#include "worlds/missionServices.h"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class DataPlot;
class ImageManager;
class Random;
class SoundPlayer;
class TinkerToy;
class ViewManager;
class Zelvane;

namespace Tarn {
class Graphics;
class Image;
} // namespace Tarn

namespace carts {

constexpr int kWorld = 18;
constexpr const char* kGroup = "Carts";
constexpr const char* kBoundaryPath = "res/carts/boundaryCarts.bnd";
constexpr const char* kMilestoneFile = "zag.zvp";
constexpr const char* kPassCodeFile = "passcodes/passZag.txt";
constexpr const char* kDumpPattern = "data/zagdat%i%c.txt";

// The world's milestones, in file order.
enum Event { RunLevel1 = 0, RunLevel2, MissionAccomplished, EventCount };
const std::vector<std::string>& eventNames();

// ---- The scene's images (shared with the other worlds of the track) ----

struct SceneImage {
    int slot;
    const char* id;
    double metres;
    double pixels;
};
// Slots 0 to 10 (the track scene, its props and the backdrop), 17 (the blade) and 18 to 23 (the
// flowers), in slot order.
const std::vector<SceneImage>& sceneImages();
void setSceneImages(ImageManager& images);
// Sets a world's own scene table in its slots.
void setSceneImages(ImageManager& images, const std::vector<SceneImage>& scene);
constexpr int kBladeSlot = 17;
constexpr int kFirstFlowerSlot = 18;
constexpr int kLastFlowerSlot = 23;
// The six dot images the worlds look up for their bursts: red, yellow, orange, green, purple and
// blue.
const std::array<const char*, 6>& dotImages();
// The burst's dot (an index into dotImages) for a flower's slot: flowers 1 and 2 orange, 4 and 5
// green, the others red.
int burstDot(int flowerSlot);

// ---- The blade ----

constexpr double kBladeStillSpeed = 0.5; // m/s: the blade unfolds below this horizontal speed
constexpr double kSpinUpRate = 2.0;      // spin level per second, up to 1
constexpr double kBladeTurnRate = 8.0;   // rad/s
constexpr double kBladeWrap = 6.28;      // the angle loses 2 pi once past this
constexpr double kBladeHeight = 3.4;     // m: the blade's height when out
constexpr double kScoreRate = 100.0;     // points per second with the blade out
constexpr const char* kHum = "Whirl";

// The blade's state: out or in, its spin level (0..1, also its drawn size and its hum's volume)
// and its angle.
struct Blade {
    bool usable = true;
    bool out = false;
    double spin = 0.0;
    double angle = 0.0;
};

// Whether the blade is out: usable and the driver's horizontal speed below 0.5 m/s.
bool bladeOut(bool usable, double vx);
// One running step of a blade that the world's own rule puts out or in: out, it spins up by 2
// per second to 1 with the hum at the spin level; in, its spin is 0 and the hum, when it was
// out, silenced at once.
void spinBlade(Blade& blade, bool out, double dt, SoundPlayer& sounds);
// Turns the blade by its rate over dt; the angle loses 2 pi once past 6.28.
void turnBlade(Blade& blade, double dt);
// One running step of the blade for the driver's horizontal speed: out (spin up by 2 per second
// to 1, the hum at the spin level) or in (spin 0, the hum silenced when it was out). Answers the
// score it earns over dt (100 per second while out).
double stepBlade(Blade& blade, double vx, double dt, SoundPlayer& sounds);
// The hum: started silent and looping when the run begins, so that its volume can follow the
// spin level.
void startHum(SoundPlayer& sounds);
// The pop distance for a spin level: 0.75 x spin + 0.75 m.
double popDistance(double spin);
bool pops(const Blade& blade, double bladeX, double bladeY, double flowerX, double flowerY);

// ---- The flowers ----

constexpr double kFlowerMinX = 6.0;
constexpr double kFlowerMaxX = 54.0;
constexpr double kPullInBeyond = 40.0; // m from the previous flower
constexpr double kPullInFraction = 0.6;
constexpr double kFlowerStartY = 38.0;
constexpr double kGroundY = -14.0;
constexpr double kLevel1FallSpeed = 7.0;
constexpr double kMinFlowerSpin = 2.0; // rad/s
constexpr double kMaxFlowerSpin = 6.0;
constexpr double kFirstPreviousX = 30.0;
constexpr int kGoal = 20;

// A draw farther than 40 m from the previous flower lands at 60 % of the distance.
double pullIn(double x, double previous);

// The level-2 fall speed as a table of the distance d to the previous flower: `nearest` below
// 1 m, falling from it by `firstSlope` per metre up to 22 m, from `middle` by `secondSlope` per
// metre up to 40 m, and `farthest` from 40 m on. Each world of the track has its own values.
struct FallSpeeds {
    double nearest;
    double firstSlope;
    double middle;
    double secondSlope;
    double farthest;
};
constexpr FallSpeeds kZagFallSpeeds{19.0, 7.0 / 21.0, 12.0, 4.5 / 18.0, 5.0};
// The level-2 fall speed (m/s) for the distance d (m) to the previous flower.
double level2FallSpeed(double d, const FallSpeeds& speeds = kZagFallSpeeds);

// Where a world's flowers come from: x drawn in [minX, maxX), and its level-2 fall speeds.
struct FlowerField {
    double minX;
    double maxX;
    FallSpeeds speeds;
};
constexpr FlowerField kZagField{kFlowerMinX, kFlowerMaxX, kZagFallSpeeds};

struct Flower {
    double x = kFirstPreviousX;
    double y = kFlowerStartY;
    double fallSpeed = kLevel1FallSpeed;
    double spin = 0.0;
    double angle = 0.0;
    int slot = kFirstFlowerSlot;
};
// A new flower after the previous one's x: its x (drawn in the field, pulled in), start height,
// fall speed for the level, spin (2 to 6 rad/s, either way) and image slot (18 to 23), from four
// uniform draws in that order.
Flower drawFlower(Random& random, double previousX, int level,
                  const FlowerField& field = kZagField);

// ---- The cart ----

constexpr double kGravity = 2.0;
constexpr double kTotalMass = 8.0;
constexpr double kHitchBreak = 2.35; // m between a tracker and the driver
constexpr double kCartX = 30.0;      // the driver's x at the start, and the track's centre
constexpr int kDriver = 0;
constexpr int kLeftWheel = 1;
constexpr int kRightWheel = 2;
constexpr int kLeftHitch = 3;
constexpr int kRightHitch = 4;
constexpr int kCommand = 4;               // command real: the anchors' target, -1..1
constexpr int kLevelInt = 127;            // command integer: the level the module asks for
constexpr double kTrackerHalfSpan = 25.0; // the anchors' mid-point is 30 + 25 u

// A hitch breaks when its tracker comes nearer than 2.35 m to the driver on its own side; the
// gap is (driver x - tracker 0 x) on the left, (tracker 1 x - driver x) on the right.
bool hitchBreaks(double gap);
// The wheel a landed level-2 flower takes: the one on the flower's side of the driver unless it
// is already lost, then the other one; -1 when both are gone.
int wheelLost(double flowerX, double driverX, bool leftLost, bool rightLost);

// ---- Carts built in code (the cart worlds share these builders over their own tables; their
// masses go through mission::defineMasses) ----

// A rod between two masses.
struct Rod {
    int a;
    int b;
};
// A cart's rods as constraints from `first` on, between masses counted from `firstMass`, with the
// rod picture; then its two wheels (masses firstMass + 1 and + 2) on horizontal fixed slots, the
// two constraints after the rods.
void defineCart(TinkerToy& craft, int first, std::span<const Rod> rods, int firstMass);
// The coil picture on springs 0 to count - 1.
void showSprings(TinkerToy& craft, int count);
// The single cart's carriage: trackers 0 and 1 following command real 4 along the track's two
// anchor lines, and springs 0 and 1 of that stiffness and damping from them to the left and the
// right hitch.
void trackHitches(TinkerToy& craft, double stiffness, double damping);

// Builds the cart on a fresh craft: five masses, one body with the driver at (30, 2), seven rods,
// the two wheels on fixed slots, gravity -2, two trackers following command real 4, and two
// springs from the trackers to the hitches.
void buildCraft(TinkerToy& craft);

// The level from command integer 127: 1 or 2.
int levelFrom(int command);

} // namespace carts

// The world's state for one entry, reset at every Init.
struct CartMission {
    int level = 1;
    bool competition = false;
    bool flowerFalling = false;
    bool newFlowerRequested = false;
    bool complete = false;
    carts::Blade blade;
    bool leftHitch = true;
    bool rightHitch = true;
    bool leftWheelLost = false;
    bool rightWheelLost = false;
    int popped = 0;
    int counted = 0;
    int goal = carts::kGoal;
    double score = 0.0;
    bool showPerformance = false;
    carts::Flower flower;
    double previousX = carts::kFirstPreviousX;
    double bestAtEntry = 0.0;
    bool newBest = false;
    std::string passLine;
    mission::DumpRecord dump;
    std::unique_ptr<Explosion> explosion;
    std::array<Tarn::Image*, 6> dots{}; // dotImages(), looked up at Init
    int pilotLines = 0;                 // display slots 0 to 3 of type 1
    // The world's own texts: 0 the score, 1 the best score.
    std::unique_ptr<std::string[]> texts;
};

namespace carts {

// Where a world of the track writes its billboard's lines (world metres): the x of every line,
// the heading and the count below it, the cheer and the competition's second line.
struct BoardLayout {
    double x;
    double heading;
    double count;
    double cheer;
    double level;
};
constexpr BoardLayout kZagBoard{8.49, 30.2, 28.4, 29.28, 28.5};

// Shows a heading and a line (none when empty) on billboard 0, centred, in the smaller font.
void showBoard(Zelvane& game, const BoardLayout& board, const std::string& heading, double headingY,
               const std::string& line = "", double lineY = 0.0, double size = 1.0);
// The count after a flower: "Complete:" and popped "/" goal in level 2, "Flowers:" and popped
// " of " counted in level 1.
void showCount(Zelvane& game, const CartMission& w, const BoardLayout& board);

// The track's view: 60 by 60 m, clamped to the room, zoom 1 on (30, 0).
void setTrackView(ViewManager& view);

// The run's variables as every Init sets them (the flower, the blade, the counts, the dump
// letter), leaving the explosion, the dots and the texts.
void resetRun(CartMission& w);

// The milestone record of the file (the cart worlds' three events and the best score), written
// once, and the best kept as the best at entry.
void enterMilestones(Zelvane& game, CartMission& w, const std::string& file);

// The cart worlds' strip chart in craft 0's block, at the box's screen fractions (left, bottom,
// right, top), with their trace limits.
DataPlot& makePlot(Zelvane& game, float left, float bottom, float right, float top);

// The first Update of the cart worlds that keep milestones: the level from command integer 127,
// command real 4 at 0, the music, the billboard, the console entry, the level's event counted and
// written; level 2 sets the goal, competition, the shown performance and the best text.
void firstUpdate(Zelvane& game, CartMission& w, int goal);

// Entering running: command byte 0 set, the hum started silent, the recorder's last point at
// (recorderX, 0), sensor reals 64 and 65 at 0, a flower requested and shown.
void enterRunning(Zelvane& game, CartMission& w, double recorderX);

// The control tick of a world with one sensed mass on the track centred at 30 m: sensor reals
// 128 to 131 from the mass (x - 30), 253 and 255, the strip chart (trace 5 the mass's x - 30,
// trace 2 sensor real 64, trace 1 command real 4), the dump on the right shoulder, the score
// text, the recorder's last point in 68 and 69 and the published keys.
void controlTick(Zelvane& game, CartMission& w, int sensedMass);

// What a completed mission does and writes.
struct PopRules {
    const char* passFile;
    const char* cheer;
    BoardLayout board;
    double particleRadius; // m, of the burst's dots
    bool keepsRecord;      // the best score, event 2 and the milestone file
};
constexpr PopRules kZagPop{kPassCodeFile, "Yippee!", kZagBoard, 0.1, true};

// A popped flower at the blade: the burst, "Poof", the counts and the billboard, a new flower
// requested; at level 2's goal the mission complete, "Cheer", the cheer on the billboard, and
// (where the world keeps them) the best and event 2, then the pass code and its console entry.
void popFlower(Zelvane& game, CartMission& w, const PopRules& rules);

// A hitch that breaks at a running step: its mass gone, a death sound, its mark cleared and the
// blade no longer usable.
void breakHitch(Zelvane& game, CartMission& w, bool& intact, int mass);
// The single cart's hitches against its trackers (craft 0), each gap measured from x (the
// driver's, or the pole's pivot's): a hitch still on breaks as hitchBreaks says.
void checkHitches(Zelvane& game, CartMission& w, double x);

// The falling flower at a running step (none while a new one is requested): it falls and spins;
// below groundY a new one is requested and, in level 2, the blade is no longer usable, a groan
// plays and `landed` takes its piece of the cart, while in level 1 it is counted on the board;
// otherwise a flower at the blade (bladeX, bladeY) pops by the rules.
void stepFlower(Zelvane& game, CartMission& w, double dt, double groundY, double bladeX,
                double bladeY, const BoardLayout& board, const PopRules& pop,
                const std::function<void()>& landed);

// A new flower falling: the last place moved to it, the request answered, and sensor reals 64 to
// 67 its x from trackX, its y and its velocity (0, minus the fall speed).
void startFlower(Zelvane& game, CartMission& w, const Flower& flower, double trackX);

// The track scene of the cart worlds, drawn after the strip chart: the backdrop, the carriage
// after the anchors, the props, the billboard, the blade at (bladeX, bladeY) when out, the burst,
// the pilot's panel and the shown performance.
void drawScene(Zelvane& game, Tarn::Graphics& g, const CartMission& w, double bladeX,
               double bladeY);
// The overlay: the falling flower, the completed level 2's texts, the veil.
void drawOverlay(Zelvane& game, Tarn::Graphics& g, const CartMission& w);

// The texts of a completed level-2 mission, centred: "Mission Complete.", with the performance
// shown the score and the best before this run (or "A New Personal Best!!"), and the pass-code
// line.
std::vector<mission::ScreenText> completeTexts(const CartMission& w);

} // namespace carts
