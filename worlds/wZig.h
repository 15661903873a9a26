#pragma once

// Zig (world 16, "Zig"): a cart on the track between two walls, flown by the pilot module alone
// through two one-way thrusters. Level 0 is a timed course: the cart crosses from one side of the
// track to the other eight times, each before the far side's dial has run down, then stops in the
// light over the middle and holds there for two seconds. Levels 1 and 2 are the falling-flower
// game of the cart world (worlds/wCarts.h), whose blade, hum, flowers and bursts Zig shares with
// its own values: level 1 counts the pops, level 2 asks for twenty in a row.
//
// The game object keeps one ZigMission record for the entry. The course's rules, the flowers'
// placement and the cut rules are free functions here that tests call without the game object.

#include "toolkit/Explosion.h"
#include "worlds/missionServices.h"
#include "worlds/wCarts.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Rotator;

namespace zig {

constexpr int kWorld = 16;
constexpr const char* kGroup = "Zig";
constexpr const char* kBoundaryPath = "res/zig/boundaryZig.bnd";
constexpr const char* kCraftPath = "res/zig/craftZig.ttm";
constexpr const char* kPassCodeFile = "passcodes/passZig.txt";
constexpr const char* kPassCode = "Event,SuccessZig";
constexpr const char* kDumpPattern = "data/zigdat%i%c.txt";
constexpr const char* kCourseDump = "data/zigdat0a.txt";
constexpr const char* kStopDump = "data/zigdat0b.txt";

// ---- The world's values ----

constexpr double kDomain = 60.0;        // m, the view's width and height
constexpr double kViewY = 14.0;         // the view's centre is (0, 14)
constexpr double kGravity = 2.0;        // m/s^2
constexpr double kSideThreshold = 12.0; // m: a side is reached beyond +-12
constexpr int kCrossings = 8;           // to make before the stop phase
constexpr int kCrossingsAfterFailedStop = 3;
constexpr double kDialTime = 4.0;        // s: a dial runs down from 6.28 to 0
constexpr double kStopDialTime = 3.7;    // s: the dials' run-down in the stop phase
constexpr double kDialOpen = 6.28;       // rad
constexpr double kTargetHalfWidth = 1.0; // m
constexpr double kHoldTime = 2.0;        // s on target that wins
constexpr int kFlowerSlots = 4;          // the ring of flowers
constexpr double kFlowerMinX = -26.0;    // m, the release range
constexpr double kFlowerMaxX = 26.0;
constexpr double kBladeTipY = carts::kBladeHeight; // 3.4 m
constexpr int kGoal = 20;                          // pops at level 2
constexpr double kThrustCutSpeedSquared = 500.0;   // (m/s)^2, after a lost part or a cut byte
constexpr int kFeedbackShowsTimer = 6; // the profile's feedback code that shows the timer
constexpr int kTextLines = 8;          // the world's heads-up lines
constexpr int kTimeLine = 0;
constexpr int kParamLine = 7;

// The masses: 0 the driver the rules watch, 3 the hub the sensors and the plot read.
constexpr int kDriver = 0;
constexpr int kHub = 3;
constexpr int kRight = 0; // command real 0 pushes right, command real 1 left
constexpr int kLeft = 1;
constexpr int kLevelInt = 127;

// Zig's level-2 fall speeds: 18 m/s near, 18 - (d - 1) 13/39, 10.5 - (d - 22) 5.5/18, 5.
constexpr carts::FallSpeeds kFallSpeeds{18.0, 13.0 / 39.0, 10.5, 5.5 / 18.0, 5.0};
constexpr carts::FlowerField kField{kFlowerMinX, kFlowerMaxX, kFallSpeeds};

// The image slots 0 to 24 of both scenes, in slot order.
const std::vector<carts::SceneImage>& sceneImages();

// The level from command integer 127, limited to 0..2.
int levelFrom(int command);
// The side to reach first from a uniform u: +1 when the integer part of 2u is 1, else -1.
int firstSide(double u);

// ---- The course (level 0) ----

// The dials are the play clock's rotators 0 (left) and 1 (right).
struct Dials {
    Rotator& left;
    Rotator& right;
    Rotator& of(int side) const { return side > 0 ? right : left; }
};
// Makes both dials open/close rotators that start open, running down in 4 s.
void setUpDials(const Dials& dials);

struct Course {
    int side = 1; // the side to reach next
    int crossings = 0;
    int toMake = kCrossings;
    double segmentStart = 0.0;
    bool tooSlow = false;
    bool onTarget = false;
    double onTargetSince = 0.0;
    bool stopped = false; // the level is won
    bool inStopPhase() const { return crossings >= toMake; }
};

// What one step of the course did, in the order it happened; the world plays and shows them.
enum class CourseEvent {
    TooSlow,     // the dial of the side to reach ran down
    LateArrival, // the side reached after its dial ran down: the crossings start again at 0
    Crossed,     // a crossing counted, the stop phase not yet reached
    StopPhase,   // the last crossing counted: stop in the light
    StopFailed,  // the dials ran down in the stop phase: three crossings again
    OnTarget,    // the dials stop
    GoBack,      // off target again: the dials run on
    Won,         // held on target long enough
};

// Entering running: the first side's dial starts closing unless it has closed.
void startCourse(Course& course, const Dials& dials);
// One running step of the course for the driver's x at the run time t (nothing once won).
std::vector<CourseEvent> stepCourse(Course& course, const Dials& dials, double x0, double t);

// ---- The flowers (levels 1 and 2) ----

struct FlowerSlot {
    bool active = false;
    carts::Flower flower;
};

// The command byte a level-2 miss cuts: with the driver left of the last placed flower byte 1
// (the right wheel) unless it is cut already, else byte 0; otherwise byte 0 first, then byte 1;
// -1 when both are cut.
int byteToCut(double x0, double lastFlowerX, bool cut0, bool cut1);
// Whether the thrust is cut: after a lost part or a cut byte, above sqrt(500) m/s.
bool thrustCut(bool partLost, bool byteCut, double vx, double vy);

// The final time's text: "%.2f" of the time, at most 15 characters.
std::string timeText(double seconds);

} // namespace zig

// The world's state for one entry, reset at every Init.
struct ZigMission {
    int level = 0;
    bool drawing = false; // set by the first Update of the entry
    bool showTimer = false;
    double runStart = 0.0;
    zig::Course course;
    bool secondRun = false; // the plot's second run has begun
    double finalTime = 0.0;
    std::string finalText;
    bool dumpsWritten = false;
    // Levels 1 and 2.
    bool competition = false;
    int goal = zig::kGoal;
    int popped = 0;
    int released = 0;
    bool whirlAllowed = true;
    carts::Blade blade;
    bool releaseDue = false;
    int nextSlot = 0;
    double previousX = 0.0;
    std::array<bool, 2> byteCut{};
    std::array<zig::FlowerSlot, zig::kFlowerSlots> flowers{};
    std::string passLine;
    mission::DumpRecord dump;
    bool aWasHeld = false;
    std::unique_ptr<Explosion> explosion;
    std::array<Tarn::Image*, 6> dots{};   // carts::dotImages(), looked up at Init
    int pilotLines = 0;                   // display slots 0 to 3 of type 1
    std::unique_ptr<std::string[]> texts; // the eight heads-up lines
    bool stopped() const { return course.stopped; }
};

namespace zig {

// A text over the scene with its alignment at its x: -1 right-aligned, 0 centred, 1 left-aligned.
struct OverlayText {
    mission::ScreenText text;
    int align = 0;
};
// The texts over the scene once a level is won, with their fonts (level 0: the result and, when
// the timer shows, the time and the data files' line; level 2: the pass-code line).
std::vector<OverlayText> completeTexts(const ZigMission& w);

} // namespace zig
